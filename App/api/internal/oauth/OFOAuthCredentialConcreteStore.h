#pragma once
// The OAuth credentials of the client: consumer key and secret, request and
// access tokens with their secrets, the session handle and the signature
// method, kept in one dictionary under the names of their key constants.
// Makes the protocol parameters every signed request carries and the
// signing key. Reads and writes take the store's lock: the tokens are set on
// the main thread while the request thread signs with them.
#include <mutex>
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"

class OFURLRequestParameter;

extern const char* const kOFOAuthCredentialConsumerKey;
extern const char* const kOFOAuthCredentialConsumerSecret;
extern const char* const kOFOAuthCredentialRequestToken;
extern const char* const kOFOAuthCredentialRequestTokenSecret;
extern const char* const kOFOAuthCredentialAccessToken;
extern const char* const kOFOAuthCredentialAccessTokenSecret;
extern const char* const kOFOAuthCredentialSessionHandle;
extern const char* const kOFOAuthSignatureMethod;

class OFOAuthCredentialConcreteStore : public NSObject {
    NS_CLASS(OFOAuthCredentialConcreteStore, NSObject)

    bool initWithCredentials(const NSDictionary* credentials);

    std::string consumerKey() const { return value(kOFOAuthCredentialConsumerKey); }
    std::string consumerSecret() const { return value(kOFOAuthCredentialConsumerSecret); }
    std::string requestToken() const { return value(kOFOAuthCredentialRequestToken); }
    void setRequestToken(const std::string& v) { set(kOFOAuthCredentialRequestToken, v); }
    std::string requestTokenSecret() const { return value(kOFOAuthCredentialRequestTokenSecret); }
    void setRequestTokenSecret(const std::string& v) { set(kOFOAuthCredentialRequestTokenSecret, v); }
    std::string accessToken() const { return value(kOFOAuthCredentialAccessToken); }
    void setAccessToken(const std::string& v) { set(kOFOAuthCredentialAccessToken, v); }
    std::string accessTokenSecret() const { return value(kOFOAuthCredentialAccessTokenSecret); }
    void setAccessTokenSecret(const std::string& v) { set(kOFOAuthCredentialAccessTokenSecret, v); }
    std::string sessionHandle() const { return value(kOFOAuthCredentialSessionHandle); }
    void setSessionHandle(const std::string& v) { set(kOFOAuthCredentialSessionHandle, v); }
    std::string signatureMethod() const { return value(kOFOAuthSignatureMethod); }
    void setSignatureMethod(const std::string& v) { set(kOFOAuthSignatureMethod, v); }
    bool hasRequestToken() const { return has(kOFOAuthCredentialRequestToken); }
    bool hasAccessToken() const { return has(kOFOAuthCredentialAccessToken); }

    // The access token's secret with an access token, else the request
    // token's with a request token, else "".
    std::string tokenSecret() const;
    // escaped consumer secret & escaped token secret.
    std::string signingKey() const;
    // Whole seconds since 1970 (a signed 32-bit number), in decimal.
    std::string timestamp() const;

    OFURLRequestParameter* oauthConsumerKeyParameter() const;
    // nullptr without a token.
    OFURLRequestParameter* oauthTokenParameter() const;
    OFURLRequestParameter* oauthSignatureMethodParameter() const;
    OFURLRequestParameter* oauthTimestampParameter() const;
    // A fresh random UUID each call (36 characters, uppercase).
    OFURLRequestParameter* oauthNonceParameter() const;
    OFURLRequestParameter* oauthVersionParameter() const;
    // Consumer key, token (when any), signature method, timestamp, nonce, version.
    NSMutableArray* oauthParameters() const;

    NSMutableDictionary* store() const { return store_; }

private:
    std::string value(const char* key) const {
        std::lock_guard<std::mutex> guard(lock_);
        return store_->stringForKey(key);
    }
    bool has(const char* key) const {
        std::lock_guard<std::mutex> guard(lock_);
        return store_->objectForKey(key) != nullptr;
    }
    // An empty value removes the key.
    void set(const char* key, const std::string& v);

    Ref<NSMutableDictionary> store_;
    mutable std::mutex lock_;
};
