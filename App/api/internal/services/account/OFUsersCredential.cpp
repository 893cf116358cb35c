/*
 * Links the server's fields of a credential to its accessors and translates type codes into names
 * for display. The registration and dataDictionary work as a pair: the selectors listed in the
 * second have to be published by the first. The two flags pass through accessors that convert from
 * and to text, and each flag has its own text form.
 */
#include "OFUsersCredential.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFUsersCredentialService.h"

NS_IMPLEMENT_CLASS(OFUsersCredential, OFResource,
    cls.method("setCredentialType:", &OFUsersCredential::setCredentialType);
    cls.method("credentialType", &OFUsersCredential::credentialType);
    cls.method("setCredentialProfilePictureUrl:", &OFUsersCredential::setCredentialProfilePictureUrl);
    cls.method("credentialProfilePictureUrl", &OFUsersCredential::credentialProfilePictureUrl);
    cls.method("setProfilePictureUpdatedAt:", &OFUsersCredential::setProfilePictureUpdatedAt);
    cls.method("profilePictureUpdatedAt", &OFUsersCredential::profilePictureUpdatedAt);
    cls.method("setHasGlobalPermissionsFromString:", &OFUsersCredential::setHasGlobalPermissionsFromString);
    cls.method("getHasGlobalPermissionsAsString", &OFUsersCredential::getHasGlobalPermissionsAsString);
    cls.method("setIsLinkedFromString:", &OFUsersCredential::setIsLinkedFromString);
    cls.method("getIsLinkedAsString", &OFUsersCredential::getIsLinkedAsString);)

OFService* OFUsersCredential::service() const { return OFUsersCredentialService::sharedInstance(); }

NSDictionary* OFUsersCredential::dataDictionary() const {
    // One dictionary serves all credentials and is created on first use. The retain keeps it
    // beyond that call, and callers must not change it.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setCredentialType:"), sel("credentialType")), "credential_type");
        m->setObject(OFResourceField::fieldSetter(sel("setCredentialProfilePictureUrl:"), sel("credentialProfilePictureUrl")), "profile_picture_url");
        m->setObject(OFResourceField::fieldSetter(sel("setProfilePictureUpdatedAt:"), sel("profilePictureUpdatedAt")), "profile_picture_updated_at");
        // This flag is written as "true" or "false", unlike is_linked, which is written as "1" or
        // "0".
        m->setObject(OFResourceField::fieldSetter(sel("setHasGlobalPermissionsFromString:"), sel("getHasGlobalPermissionsAsString")), "has_global_permissions");
        m->setObject(OFResourceField::fieldSetter(sel("setIsLinkedFromString:"), sel("getIsLinkedAsString")), "is_linked");
        return m;
    }();
    return map;
}

std::string OFUsersCredential::getDisplayNameForCredentialType(const std::string& type) {
    static const std::pair<const char*, const char*> names[] = {
        {"twitter", "Twitter"}, {"fbconnect", "Facebook"}, {"http_basic", "Email & Password"}};
    // Since type is a std::string, == compares characters and not pointers, and case matters:
    // "fbconnect" gives "Facebook", while "FBConnect" matches no entry.
    for (const auto& [t, name] : names)
        if (type == t) return name;
    // An unlisted type is not treated as an error, so code that shows the name has to be ready for
    // empty text.
    return "";
}
