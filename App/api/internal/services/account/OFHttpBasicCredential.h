/*
 * Carries the credential's fields as plain values with no checks or conversion beyond the two
 * flags. Each flag has a bool pair for code and a string pair for the field map, both working on
 * the same member.
 */
#pragma once
// A player's e-mail and password credential ("http_basic_credential").
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFHttpBasicCredential : public OFResource {
    NS_CLASS(OFHttpBasicCredential, OFResource)

    static std::string getResourceName() { return "http_basic_credential"; }
    std::string resourceName() const override { return getResourceName(); }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& userId() const { return mUserId; }
    void setUserId(const std::string& v) { mUserId = v; }
    const std::string& email() const { return mEmail; }
    void setEmail(const std::string& v) { mEmail = v; }
    // Stored and returned exactly as received; no hashing takes place in this class.
    const std::string& cryptedPassword() const { return mCryptedPassword; }
    void setCryptedPassword(const std::string& v) { mCryptedPassword = v; }
    const std::string& salt() const { return mSalt; }
    void setSalt(const std::string& v) { mSalt = v; }
    bool rememberToken() const { return mRememberToken; }
    void setRememberToken(bool v) { mRememberToken = v; }
    // Only a yes or no is kept from the element, not its original text.
    void setRememberTokenFromString(const std::string& v) { mRememberToken = boolFromString(v); }
    // Writes "1" or "0" whatever spelling was read, so a value may not come back in the form it
    // arrived in.
    std::string getRememberTokenAsString() const { return mRememberToken ? "1" : "0"; }
    bool verified() const { return mVerified; }
    void setVerified(bool v) { mVerified = v; }
    void setVerifiedFromString(const std::string& v) { mVerified = boolFromString(v); }
    std::string getVerifiedAsString() const { return mVerified ? "1" : "0"; }
    // Times are strings here, unlike OFTimeStamp, which parses its date; a caller that compares
    // them must parse them first.
    const std::string& rememberTokenExpiresAt() const { return mRememberTokenExpiresAt; }
    void setRememberTokenExpiresAt(const std::string& v) { mRememberTokenExpiresAt = v; }
    const std::string& createdAt() const { return mCreatedAt; }
    void setCreatedAt(const std::string& v) { mCreatedAt = v; }
    const std::string& updatedAt() const { return mUpdatedAt; }
    void setUpdatedAt(const std::string& v) { mUpdatedAt = v; }
    const std::string& lastLoginAt() const { return mLastLoginAt; }
    void setLastLoginAt(const std::string& v) { mLastLoginAt = v; }

private:
    std::string mUserId;
    std::string mEmail;
    std::string mCryptedPassword;
    std::string mSalt;
    // Both flags start false, so a reply that omits them leaves the credential unremembered and
    // unverified.
    bool mRememberToken = false;
    bool mVerified = false;
    std::string mRememberTokenExpiresAt;
    std::string mCreatedAt;
    std::string mUpdatedAt;
    std::string mLastLoginAt;
};
