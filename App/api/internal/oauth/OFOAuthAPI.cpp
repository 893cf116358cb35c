/*
 * Runs the token life cycle of an OAuth client and builds its signed requests. The in-memory
 * credential store is filled from the keychain at init, and loaders share that store, so a token
 * reply changes it directly. The loader then posts a notification, and the observers registered
 * here write the new tokens to the keychain and start the refresh timer. The token URLs are set
 * separately after init and must be in place before a token loader is made or the timer fires.
 */
#include "OFOAuthAPI.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "OFLogging.h"
#include "OFOAuthKeychain.h"
#include "OFOAuthURLRequest.h"
#include "OFURLRequestParameter.h"
#include "UIKit/UIApplication.h"

// The selectors handed to the notification center and to invocations below use these registered
// names, so a renamed entry needs the same change in its sel() string.
NS_IMPLEMENT_CLASS(OFOAuthAPI, NSObject,
    cls.method("_requestTokenReceived:", &OFOAuthAPI::requestTokenReceived);
    cls.method("_accessTokenReceived:", &OFOAuthAPI::accessTokenReceived);
    cls.method("_automaticallyRefreshAccessToken:", &OFOAuthAPI::automaticallyRefreshAccessToken);
    cls.method("_authenticationRequestForRequestTokenSuccessfulLoad:",
               &OFOAuthAPI::authenticationRequestForRequestTokenSuccessfulLoad);
)

const char* const OFOAuthAutomaticTokenRefreshLastExpiryDate = "OFOAuthAutomaticTokenRefreshLastExpiryDate";

namespace {
// Every keychain item that is bound to one consumer key. Both the key change at init and
// removeAllCredentials blank exactly this list, so a new token item has to be added here to be
// forgotten with the rest. The consumer key itself is left out, as it must survive
// removeAllCredentials.
const char* const kTokenItems[] = {"oauth_token_request", "oauth_token_request_secret", "oauth_token_access",
                                   "oauth_token_access_secret", "oauth_session_handle"};
}

// Restores the client's state in a fixed order: the URLs first, because their hosts select the
// keychain items, then the key check, then the tokens, and the observers last, when the store they
// update exists.
bool OFOAuthAPI::initWithCredentials(NSDictionary* credentials, NSURL* authenticationURL, NSURL* baseURL) {
    authenticationURL_ = authenticationURL;
    baseURL_ = baseURL;
    // With null credentials the key is empty, the comparison below is skipped and whatever tokens
    // are stored are loaded.
    std::string consumerKey = credentials ? credentials->stringForKey(kOFOAuthCredentialConsumerKey) : "";
    std::string stored = findValueFromKeychainUsingName(kOFOAuthCredentialConsumerKey);
    credentials_ = Ref<OFOAuthCredentialConcreteStore>::adopt(
        NSMake<OFOAuthCredentialConcreteStore>([&](OFOAuthCredentialConcreteStore* s) { return s->initWithCredentials(credentials); }));
    // Tokens belong to the consumer that obtained them: another key discards
    // them. A missing key item is what a kill during the first write leaves,
    // so the tokens stay then. The key and the cleared tokens go in one write.
    if (!consumerKey.empty() && stored != consumerKey) {
        // With "A" stored and "B" passed, the list holds six entries: five blank tokens, then the
        // key. With nothing stored it holds just the key, and with "B" already stored no write
        // happens.
        std::vector<std::pair<std::string, std::string>> items;
        if (!stored.empty())
            for (const char* item : kTokenItems) items.emplace_back(item, "");
        items.emplace_back(kOFOAuthCredentialConsumerKey, consumerKey);
        if (!OFOAuthKeychain::set(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "", items))
            OFLog(100, "Failed adding %s to keychain", kOFOAuthCredentialConsumerKey);
    }
    // The tokens are read only after the write above, so those it blanked are not picked up again
    // for the new key.
    credentials_->setRequestToken(findValueFromKeychainUsingName("oauth_token_request"));
    credentials_->setRequestTokenSecret(findValueFromKeychainUsingName("oauth_token_request_secret"));
    credentials_->setAccessToken(findValueFromKeychainUsingName("oauth_token_access"));
    credentials_->setAccessTokenSecret(findValueFromKeychainUsingName("oauth_token_access_secret"));
    credentials_->setSessionHandle(findValueFromKeychainUsingName("oauth_session_handle"));
    activeLoaders_ = NSMutableArray::arrayWithCapacity(10);
    // Needs credentials_ to exist already, since the scheme's name is written into the store.
    setSignatureScheme(OFOAuthHMAC_SHA1SignatureScheme);
    auto* center = NSNotificationCenter::defaultCenter();
    // The null object means that the sender is not filtered, which the posts need: they too pass
    // null as their object.
    center->addObserver(this, sel("_requestTokenReceived:"), OFOAuthNotificationRequestTokenReceived, nullptr);
    center->addObserver(this, sel("_accessTokenReceived:"), OFOAuthNotificationAccessTokenReceived, nullptr);
    return true;
}

// The timer's callback holds a plain pointer to this client, so it has to be stopped here, or it
// would fire into a destroyed object. The observer registration is dropped for the same reason.
OFOAuthAPI::~OFOAuthAPI() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (refreshTimer_) refreshTimer_->invalidate();
}

// A failed write is logged only for a non-empty value; failing to blank an item passes silently.
void OFOAuthAPI::addToKeychainUsingName(const std::string& name, const std::string& value) {
    std::string domain = authenticationURL_ ? authenticationURL_->host() : "";
    std::string server = baseURL_ ? baseURL_->host() : "";
    // One write: replacing the item never leaves it removed and not yet added.
    if (!OFOAuthKeychain::set(domain, server, {{name, value}}) && !value.empty())
        OFLog(100, "Failed adding %s to keychain", name.c_str());
}

std::string OFOAuthAPI::findValueFromKeychainUsingName(const std::string& name) {
    return OFOAuthKeychain::find(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "", name);
}

void OFOAuthAPI::removeValueFromKeychainUsingName(const std::string& name) {
    OFOAuthKeychain::remove(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "", name);
}

// Scheme 2 gives RSA-SHA1 and 0 gives PLAINTEXT, while every other number, 1 or 7 alike, gives
// HMAC-SHA1. signatureScheme_ still keeps the number as passed.
void OFOAuthAPI::setSignatureScheme(int scheme) {
    signatureScheme_ = scheme;
    credentials_->setSignatureMethod(scheme == 2 ? "RSA-SHA1" : scheme == 0 ? "PLAINTEXT" : "HMAC-SHA1");
}

// Blanks the five token items in one keychain write and then the same five values in the store.
// The consumer key stays in both, so the client can start a new authorisation at once.
void OFOAuthAPI::removeAllCredentials() {
    std::vector<std::pair<std::string, std::string>> none;
    for (const char* item : kTokenItems) none.emplace_back(item, "");
    OFOAuthKeychain::set(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "", none);
    credentials_->setRequestToken("");
    credentials_->setRequestTokenSecret("");
    credentials_->setAccessToken("");
    credentials_->setAccessTokenSecret("");
    credentials_->setSessionHandle("");
}

// The old request token is cleared first because the loader decides what a reply means from the
// tokens held. With neither a request nor an access token in the store, an "oauth_token" reply is
// taken as a new request token; with a request token left over, the same reply would be taken as
// an access token.
OFOAuthAPIRequestLoader* OFOAuthAPI::createLoaderForRequestToken() {
    credentials_->setRequestToken("");
    credentials_->setRequestTokenSecret("");
    return createLoaderForMethod("", oauthRequestTokenURL_, nullptr, "GET",
                                 OFInvocation::invocationForTarget(this, sel("_authenticationRequestForRequestTokenSuccessfulLoad:")),
                                 nullptr);
}

// Relies on the request token still being in the store: the loader takes the reply as the exchange
// for an access token when a request token is held and no access token is.
OFOAuthAPIRequestLoader* OFOAuthAPI::createLoaderForAccessToken() {
    return createLoaderForMethod("", oauthGetAccessTokenURL_, nullptr, "GET", nullptr, nullptr);
}

// Builds the loader without starting it, so a caller can still change it. The loader gets the
// client's own credential store, so tokens in its reply show up in this client too.
OFOAuthAPIRequestLoader* OFOAuthAPI::createLoaderForMethod(const std::string& method, NSURL* url,
                                                           const NSArray* parameters, const std::string& httpMethod,
                                                           OFInvocation* success, OFInvocation* failure) {
    NSURL* target = url;
    if (!method.empty()) {
        // The method is resolved as a relative address against url, and an absolute one would
        // replace it.
        target = NSURL::URLWithString(method, url);
    } else if (!url || (url->path().empty() && url->query().empty())) {
        NSException::raise("OFOAuthNilMethodRequestException",
                           "Nil was passed as the method to be performed on " + (url ? url->absoluteString() : std::string("(null)")));
    }
    auto* request = NSMakeAutoreleased<OFOAuthURLRequest>([&](OFOAuthURLRequest* r) { return r->initWithURL(target, parameters); });
    request->setHTTPMethod(httpMethod);
    auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([&](OFOAuthAPIRequestLoader* l) { return l->initWithRequest(request); });
    loader->setCredentials(credentials_);
    loader->setSuccessInvocation(success);
    loader->setFailureInvocation(failure);
    return loader;
}

void OFOAuthAPI::performMethod(const std::string& method, OFInvocation* success, OFInvocation* failure) {
    performMethod(method, baseURL_, nullptr, "GET", success, failure);
}

void OFOAuthAPI::performMethod(const std::string& method, NSURL* url, const NSArray* parameters, OFInvocation* success,
                               OFInvocation* failure) {
    performMethod(method, url, parameters, "GET", success, failure);
}

// The other overloads end here, filling in the base URL and "GET". The load is asynchronous, so
// this returns before the reply, and the outcome arrives through one of the two invocations,
// either of which may be null.
void OFOAuthAPI::performMethod(const std::string& method, NSURL* url, const NSArray* parameters,
                               const std::string& httpMethod, OFInvocation* success, OFInvocation* failure) {
    createLoaderForMethod(method, url, parameters, httpMethod, success, failure)->loadSynchronously(false);
}

NSData* OFOAuthAPI::dataForMethod(const std::string& method) { return dataForURL(baseURL_, method, nullptr); }

NSData* OFOAuthAPI::dataForMethod(const std::string& method, const NSArray* parameters) {
    return dataForURL(baseURL_, method, parameters);
}

// Blocks the calling thread until the reply is in and returns its body. The loader is
// autoreleased, so a caller that keeps the data past the current pool must retain it. No
// invocation is set, and a failure is not reported separately.
NSData* OFOAuthAPI::dataForURL(NSURL* url, const std::string& method, const NSArray* parameters) {
    NSURL* target = method.empty() ? url : NSURL::URLWithString(method, url);
    auto* request = NSMakeAutoreleased<OFOAuthURLRequest>([&](OFOAuthURLRequest* r) { return r->initWithURL(target, parameters); });
    auto* loader = NSMakeAutoreleased<OFOAuthAPIRequestLoader>([&](OFOAuthAPIRequestLoader* l) { return l->initWithRequest(request); });
    loader->setCredentials(credentials_);
    // The synchronous load also reads tokens from the body, so even a plain data call can change
    // the credentials.
    loader->loadSynchronously(true);
    return loader->data();
}

// Takes a token obtained elsewhere. The store is set here, and the posted notification leads back
// to accessTokenReceived, which does the keychain write, so both ways of getting a token share one
// saving path.
void OFOAuthAPI::setAccessTokenAndSecret(const std::string& token, const std::string& secret) {
    credentials_->setAccessToken(token);
    credentials_->setAccessTokenSecret(secret);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        OFOAuthNotificationAccessTokenReceived, nullptr,
        NSDictionary::dictionaryWithEntries({{"oauth_token", NSString::stringWithString(token)},
                                             {"oauth_token_secret", NSString::stringWithString(secret)}}));
}

// Only saves: the loader put the token and secret into the store before posting.
void OFOAuthAPI::requestTokenReceived(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    if (!info) return;
    if (!OFOAuthKeychain::set(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "",
                              {{"oauth_token_request", info->stringForKey("oauth_token")},
                               {"oauth_token_request_secret", info->stringForKey("oauth_token_secret")}}))
        OFLog(100, "Failed adding %s to keychain", "oauth_token_request");
}

// Blanks the request token items in the same write that stores the access token, because the
// exchange has used them up. At the next launch the loader then finds an access token without a
// request token, which is its refresh case.
void OFOAuthAPI::accessTokenReceived(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    if (!info) return;
    std::string handle = info->stringForKey("oauth_session_handle");
    // The token, its secret and handle change together in one write, so a
    // kill never leaves a token with another token's secret.
    if (!OFOAuthKeychain::set(authenticationURL_ ? authenticationURL_->host() : "", baseURL_ ? baseURL_->host() : "",
                              {{"oauth_token_request", ""},
                               {"oauth_token_request_secret", ""},
                               {"oauth_token_access", info->stringForKey("oauth_token")},
                               {"oauth_token_access_secret", info->stringForKey("oauth_token_secret")},
                               {"oauth_session_handle", handle}}))
        OFLog(100, "Failed adding %s to keychain", "oauth_token_access");
    // The refresh asks with the handle, so the store needs it too (not only the keychain).
    if (!handle.empty()) credentials_->setSessionHandle(handle);
    // The expiry is a count of seconds: "3600" gives 3600, while text without a leading number
    // gives 0 from atol. Negative values are raised to 0, so the saved date is not before now.
    long seconds = std::atol(info->stringForKey("oauth_expires_in").c_str());
    if (seconds < 0) seconds = 0;
    NSUserDefaults::standardUserDefaults()->setDouble(NSDate::timeIntervalSinceReferenceDateNow() + seconds,
                                                      OFOAuthAutomaticTokenRefreshLastExpiryDate);
    // One repeating timer serves the client. A later reply moves the saved expiry date but leaves
    // the running timer at its first interval, and an expiry of 0 starts none, which avoids a
    // timer firing without pause.
    if (!refreshTimer_ && seconds >= 1) {
        // The timer does not keep the client alive; the client's end stops it.
        OFOAuthAPI* self = this;
        refreshTimer_ = NSTimer::scheduledTimerWithTimeInterval(static_cast<double>(seconds), true,
                                                               [self](NSTimer* t) { self->automaticallyRefreshAccessToken(t); });
    }
}

// Uses the access token URL as it stands, with the session handle as an extra parameter. No
// invocations are passed because the loader itself replaces the token and secret in the store when
// the reply comes.
void OFOAuthAPI::automaticallyRefreshAccessToken(NSTimer*) {
    auto* parameters = NSMutableArray::array();
    parameters->addObject(OFURLRequestParameter::parameterWithName("oauth_session_handle", credentials_->sessionHandle()));
    performMethod("", oauthGetAccessTokenURL_, parameters, "GET", nullptr, nullptr);
}

// The user's approval happens outside this client, in whatever application opens the address; a
// null url is ignored.
void OFOAuthAPI::authenticationRequestForUserPermissionsConfirmationAtURL(NSURL* url) {
    if (url) UIApplication::sharedApplication()->openURL(url->absoluteString());
}
