#pragma once
// The server's web-UI manifest, parsed from its text: one line per file
// ("path hash"), "@path hash" for a file every page needs, "-path" for a file
// the item above needs, "#" comments. Lines with a path that would leave the
// cache folder (absolute, "..", backslashes) are refused as syntax errors.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFWebViewManifestItem.h"

class OFWebViewManifestData : public NSObject {
    NS_CLASS(OFWebViewManifestData, NSObject)

public:
    bool init() override;
    void populateWithData(std::string_view body);

    std::map<std::string, Ref<OFWebViewManifestItem>>& objects() { return objects_; }
    const std::map<std::string, Ref<OFWebViewManifestItem>>& objects() const { return objects_; }
    std::set<std::string>& globalObjects() { return globalObjects_; }
    const std::set<std::string>& globalObjects() const { return globalObjects_; }
    // nullptr when the manifest does not list the path.
    OFWebViewManifestItem* itemForPath(const std::string& path) const;

    // Whether a manifest path may name a file under the cache folder.
    static bool isSafePath(const std::string& path);

private:
    std::map<std::string, Ref<OFWebViewManifestItem>> objects_;
    std::set<std::string> globalObjects_;
};
