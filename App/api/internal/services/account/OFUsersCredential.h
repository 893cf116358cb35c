/*
 * Keeps one credential as the server describes it: its type code, the address and update time of
 * its profile picture, and two flags. The type stays plain text, and isFacebook, isTwitter and
 * isHttpBasic compare it with fixed codes, so at most one of them is true and none is for an
 * unknown type. Both flags start as false and can be filled from text by their FromString setters.
 */
#pragma once
// A credential linked to the signed-in player ("users_credential"):
// a social network or the e-mail login.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFUsersCredential : public OFResource {
    NS_CLASS(OFUsersCredential, OFResource)

    static std::string getResourceName() { return "users_credential"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_users_credential_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& credentialType() const { return mCredentialType; }
    void setCredentialType(const std::string& v) { mCredentialType = v; }
    const std::string& credentialProfilePictureUrl() const { return mCredentialProfilePictureUrl; }
    void setCredentialProfilePictureUrl(const std::string& v) { mCredentialProfilePictureUrl = v; }
    // Kept as text and not parsed into a date, unlike the dates of OFSubscription.
    const std::string& profilePictureUpdatedAt() const { return mProfilePictureUpdatedAt; }
    void setProfilePictureUpdatedAt(const std::string& v) { mProfilePictureUpdatedAt = v; }
    bool isLinked() const { return mIsLinked; }
    void setIsLinked(bool v) { mIsLinked = v; }
    void setIsLinkedFromString(const std::string& v) { mIsLinked = boolFromString(v); }
    // The digit form belongs to this flag alone; the permissions flag below uses words.
    std::string getIsLinkedAsString() const { return mIsLinked ? "1" : "0"; }
    // YES only for the exact text "true".
    bool hasGlobalPermissions() const { return mHasGlobalPermissions; }
    // Both "1" and "TRUE" give false here, so this setter is not interchangeable with the
    // boolFromString conversion used for the linked flag.
    void setHasGlobalPermissionsFromString(const std::string& v) { mHasGlobalPermissions = v == "true"; }
    std::string getHasGlobalPermissionsAsString() const { return mHasGlobalPermissions ? "true" : "false"; }
    // The code for Facebook is "fbconnect". The codes in these three tests have to stay in step
    // with the table in getDisplayNameForCredentialType.
    bool isFacebook() const { return mCredentialType == "fbconnect"; }
    bool isTwitter() const { return mCredentialType == "twitter"; }
    bool isHttpBasic() const { return mCredentialType == "http_basic"; }
    // "Twitter", "Facebook", "Email & Password"; empty for other types.
    static std::string getDisplayNameForCredentialType(const std::string& type);

private:
    bool mHasGlobalPermissions = false;
public:

private:
    std::string mCredentialType;
    std::string mCredentialProfilePictureUrl;
    std::string mProfilePictureUpdatedAt;
    bool mIsLinked = false;
};
