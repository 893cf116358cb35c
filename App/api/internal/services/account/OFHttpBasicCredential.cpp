/*
 * Describes how a credential's ten fields travel between a reply's elements and the object.
 * dataDictionary gives each element a setter and getter selector, and the class registration
 * resolves those selectors to methods. Text fields use their plain accessors, whereas the two
 * flags go through string-converting ones. The credential belongs to OFUserService, which it
 * reports as its service.
 */
#include "OFHttpBasicCredential.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFUserService.h"

// Selector names are matched as text, including the colon that marks a setter's argument. Renaming
// one here means renaming it in dataDictionary too, and the compiler will not notice a mismatch.
NS_IMPLEMENT_CLASS(OFHttpBasicCredential, OFResource,
    cls.method("setUserId:", &OFHttpBasicCredential::setUserId);
    cls.method("userId", &OFHttpBasicCredential::userId);
    cls.method("setEmail:", &OFHttpBasicCredential::setEmail);
    cls.method("email", &OFHttpBasicCredential::email);
    cls.method("setCryptedPassword:", &OFHttpBasicCredential::setCryptedPassword);
    cls.method("cryptedPassword", &OFHttpBasicCredential::cryptedPassword);
    cls.method("setSalt:", &OFHttpBasicCredential::setSalt);
    cls.method("salt", &OFHttpBasicCredential::salt);
    cls.method("setRememberTokenFromString:", &OFHttpBasicCredential::setRememberTokenFromString);
    cls.method("getRememberTokenAsString", &OFHttpBasicCredential::getRememberTokenAsString);
    cls.method("setVerifiedFromString:", &OFHttpBasicCredential::setVerifiedFromString);
    cls.method("getVerifiedAsString", &OFHttpBasicCredential::getVerifiedAsString);
    cls.method("setRememberTokenExpiresAt:", &OFHttpBasicCredential::setRememberTokenExpiresAt);
    cls.method("rememberTokenExpiresAt", &OFHttpBasicCredential::rememberTokenExpiresAt);
    cls.method("setCreatedAt:", &OFHttpBasicCredential::setCreatedAt);
    cls.method("createdAt", &OFHttpBasicCredential::createdAt);
    cls.method("setUpdatedAt:", &OFHttpBasicCredential::setUpdatedAt);
    cls.method("updatedAt", &OFHttpBasicCredential::updatedAt);
    cls.method("setLastLoginAt:", &OFHttpBasicCredential::setLastLoginAt);
    cls.method("lastLoginAt", &OFHttpBasicCredential::lastLoginAt);)

OFService* OFHttpBasicCredential::service() const { return OFUserService::sharedInstance(); }

NSDictionary* OFHttpBasicCredential::dataDictionary() const {
    // The lambda runs on the first call only; later calls, from any instance, return the same
    // retained dictionary.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setUserId:"), sel("userId")), "user_id");
        m->setObject(OFResourceField::fieldSetter(sel("setEmail:"), sel("email")), "email");
        m->setObject(OFResourceField::fieldSetter(sel("setCryptedPassword:"), sel("cryptedPassword")), "crypted_password");
        m->setObject(OFResourceField::fieldSetter(sel("setSalt:"), sel("salt")), "salt");
        // The flag's ordinary accessors take and return bool, so the map names the string variants
        // instead; a true flag is written as "1".
        m->setObject(OFResourceField::fieldSetter(sel("setRememberTokenFromString:"), sel("getRememberTokenAsString")), "remember_token");
        m->setObject(OFResourceField::fieldSetter(sel("setVerifiedFromString:"), sel("getVerifiedAsString")), "verified");
        // The expiry and the three times below are passed through as text, with no date parsing,
        // so their format is whatever the reply held.
        m->setObject(OFResourceField::fieldSetter(sel("setRememberTokenExpiresAt:"), sel("rememberTokenExpiresAt")), "remember_token_expires_at");
        m->setObject(OFResourceField::fieldSetter(sel("setCreatedAt:"), sel("createdAt")), "created_at");
        m->setObject(OFResourceField::fieldSetter(sel("setUpdatedAt:"), sel("updatedAt")), "updated_at");
        m->setObject(OFResourceField::fieldSetter(sel("setLastLoginAt:"), sel("lastLoginAt")), "last_login_at");
        return m;
    }();
    return map;
}
