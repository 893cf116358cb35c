#pragma once
// One file of the server's web-UI manifest: its path, the server's hash of
// it and the paths a page needs besides itself.
#include <set>
#include <string>

#include "Foundation/NSObject.h"

class OFWebViewManifestItem : public NSObject {
    NS_CLASS(OFWebViewManifestItem, NSObject)

public:
    bool initWithPath(const std::string& path, const std::string& hash);

    const std::string& path() const { return path_; }
    const std::string& serverHash() const { return serverHash_; }
    std::set<std::string>& dependentObjects() { return dependentObjects_; }
    const std::set<std::string>& dependentObjects() const { return dependentObjects_; }

    std::string description() const override;

private:
    std::string path_;
    std::string serverHash_;
    std::set<std::string> dependentObjects_;
};
