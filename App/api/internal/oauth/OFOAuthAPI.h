#pragma once
// The client's OAuth 1.0 client: owns the credential store, keeps the tokens
// in the keychain so an authorised player stays authorised across launches,
// forgets them when the game's consumer key changes, makes loaders for the
// token steps and for signed server requests, and refreshes the access token
// on a timer when the server gives it an expiry.
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSURL.h"
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthCredentialConcreteStore.h"

enum OFOAuthSignatureScheme { OFOAuthPlainTextSignatureScheme = 0, OFOAuthHMAC_SHA1SignatureScheme = 1,
                              OFOAuthRSA_SHA1SignatureScheme = 2 };

extern const char* const OFOAuthAutomaticTokenRefreshLastExpiryDate;

class OFOAuthAPI : public NSObject {
    NS_CLASS(OFOAuthAPI, NSObject)

    bool initWithCredentials(NSDictionary* credentials, NSURL* authenticationURL, NSURL* baseURL);
    bool initWithCredentials(NSDictionary* credentials, NSURL* baseURL) {
        return initWithCredentials(credentials, baseURL, baseURL);
    }
    ~OFOAuthAPI() override;

    // Keychain items of this server (security domain = authentication host, server = base host).
    void addToKeychainUsingName(const std::string& name, const std::string& value);
    std::string findValueFromKeychainUsingName(const std::string& name);
    void removeValueFromKeychainUsingName(const std::string& name);

    bool isAuthenticated() const { return credentials_ && credentials_->hasAccessToken(); }
    bool shouldAccessTokenBeRefreshed() const { return false; }
    std::string getRequestToken() const { return credentials_->requestToken(); }
    std::string getAccessToken() const { return credentials_->accessToken(); }
    void setSignatureScheme(int scheme);
    int signatureScheme() const { return signatureScheme_; }

    // Autoreleased, not started.
    OFOAuthAPIRequestLoader* createLoaderForRequestToken();
    OFOAuthAPIRequestLoader* createLoaderForAccessToken();
    // An empty method path with a URL without path and query raises "OFOAuthNilMethodRequestException".
    OFOAuthAPIRequestLoader* createLoaderForMethod(const std::string& method, NSURL* url, const NSArray* parameters,
                                                   const std::string& httpMethod, OFInvocation* success,
                                                   OFInvocation* failure);
    void performMethod(const std::string& method, OFInvocation* success, OFInvocation* failure);
    void performMethod(const std::string& method, NSURL* url, const NSArray* parameters, OFInvocation* success,
                       OFInvocation* failure);
    void performMethod(const std::string& method, NSURL* url, const NSArray* parameters, const std::string& httpMethod,
                       OFInvocation* success, OFInvocation* failure);
    NSData* dataForMethod(const std::string& method);
    NSData* dataForMethod(const std::string& method, const NSArray* parameters);
    NSData* dataForURL(NSURL* url, const std::string& method, const NSArray* parameters);

    void removeAllCredentials();
    void setAccessTokenAndSecret(const std::string& token, const std::string& secret);

    void requestTokenReceived(NSNotification* notification);
    void accessTokenReceived(NSNotification* notification);
    void automaticallyRefreshAccessToken(NSTimer* timer);
    void authenticationRequestForUserPermissionsConfirmationAtURL(NSURL* url);
    void authenticationRequestForRequestTokenSuccessfulLoad(NSObject*) {}

    OFOAuthCredentialConcreteStore* credentials() const { return credentials_; }
    NSURL* baseURL() const { return baseURL_; }
    NSURL* authenticationURL() const { return authenticationURL_; }
    NSURL* oauthRequestTokenURL() const { return oauthRequestTokenURL_; }
    void setOauthRequestTokenURL(NSURL* u) { oauthRequestTokenURL_ = u; }
    NSURL* oauthAuthorizeTokenURL() const { return oauthAuthorizeTokenURL_; }
    void setOauthAuthorizeTokenURL(NSURL* u) { oauthAuthorizeTokenURL_ = u; }
    NSURL* oauthGetAccessTokenURL() const { return oauthGetAccessTokenURL_; }
    void setOauthGetAccessTokenURL(NSURL* u) { oauthGetAccessTokenURL_ = u; }
    NSTimer* refreshTimer() const { return refreshTimer_; }
    NSMutableArray* activeLoaders() const { return activeLoaders_; }

private:
    Ref<OFOAuthCredentialConcreteStore> credentials_;
    Ref<NSURL> baseURL_, authenticationURL_, oauthRequestTokenURL_, oauthAuthorizeTokenURL_, oauthGetAccessTokenURL_;
    int signatureScheme_ = OFOAuthHMAC_SHA1SignatureScheme;
    Ref<NSMutableArray> activeLoaders_;
    Ref<NSTimer> refreshTimer_;
};
