#pragma once
// An error: a domain, a code and a user-info dictionary whose
// "NSLocalizedDescription" entry is the text shown to people.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSDictionary;

extern const char* const NSLocalizedDescriptionKey;

class NSError : public NSObject {
    NS_CLASS(NSError, NSObject)

    // Autoreleased.
    static NSError* errorWithDomain(const std::string& domain, long code, NSDictionary* userInfo);
    bool initWithDomain(const std::string& domain, long code, NSDictionary* userInfo);

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    // nullptr when none was given.
    NSDictionary* userInfo() const { return userInfo_; }
    // The user info's description, else "The operation couldn't be completed. (DOMAIN error CODE.)".
    std::string localizedDescription() const;

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;

private:
    std::string domain_;
    long code_ = 0;
    Ref<NSDictionary> userInfo_;
};
