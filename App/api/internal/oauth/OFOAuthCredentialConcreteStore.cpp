/*
 * Keeps the client's OAuth values in one dictionary and turns them into the parameters and the key
 * that a signed request needs. The accessors go through value(), has() and set(), which hold the
 * lock for one dictionary operation at a time. The token parameter and the token secret are both
 * chosen by which tokens are present at the moment of the call, so setting or clearing a token
 * changes the next signing. oauthParameters() gathers the whole set, with a new timestamp and
 * nonce on each call.
 */
#include "OFOAuthCredentialConcreteStore.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFURLRequestParameter.h"

NS_IMPLEMENT_CLASS(OFOAuthCredentialConcreteStore, NSObject)

const char* const kOFOAuthCredentialConsumerKey = "kOFOAuthCredentialConsumerKey";
const char* const kOFOAuthCredentialConsumerSecret = "kOFOAuthCredentialConsumerSecret";
const char* const kOFOAuthCredentialRequestToken = "kOFOAuthCredentialRequestToken";
const char* const kOFOAuthCredentialRequestTokenSecret = "kOFOAuthCredentialRequestTokenSecret";
const char* const kOFOAuthCredentialAccessToken = "kOFOAuthCredentialAccessToken";
const char* const kOFOAuthCredentialAccessTokenSecret = "kOFOAuthCredentialAccessTokenSecret";
const char* const kOFOAuthCredentialSessionHandle = "kOFOAuthCredentialSessionHandle";
const char* const kOFOAuthSignatureMethod = "kOFOAuthSignatureMethod";

bool OFOAuthCredentialConcreteStore::initWithCredentials(const NSDictionary* credentials) {
    // The given entries go into a dictionary of the store's own, so later set calls do not change
    // the caller's. Without credentials it starts empty, and the tokens can still be set
    // afterwards.
    store_ = credentials ? NSMutableDictionary::dictionaryWithDictionary(credentials) : NSMutableDictionary::dictionary();
    return true;
}

void OFOAuthCredentialConcreteStore::set(const char* key, const std::string& v) {
    // std::mutex is not recursive: value(), has() and the accessors built on them must not be
    // called while this guard is held.
    std::lock_guard<std::mutex> guard(lock_);
    // Clearing has to remove the entry, because has() looks only for presence. An empty access
    // token left in the dictionary would still be preferred over a request token.
    if (v.empty()) store_->removeObjectForKey(key);
    else store_->setObject(NSString::stringWithString(v), key);
}

std::string OFOAuthCredentialConcreteStore::tokenSecret() const {
    if (hasAccessToken()) return accessTokenSecret();
    if (hasRequestToken()) return requestTokenSecret();
    return "";
}

std::string OFOAuthCredentialConcreteStore::signingKey() const {
    // Escaping both halves keeps the "&" between them the only one. The separator stays even
    // without a token: consumer secret "a&b" and no token secret give "a%26b&".
    return OFURIPercentEscape(consumerSecret()) + "&" + OFURIPercentEscape(tokenSecret());
}

std::string OFOAuthCredentialConcreteStore::timestamp() const {
    // The server holds the stamp against its own clock: it is the machine's
    // time, never the clock a fixed-step run drives for the game, which falls
    // behind on a slow machine until every signed request is refused.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return std::to_string(static_cast<int32_t>(seconds));
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthConsumerKeyParameter() const {
    return OFURLRequestParameter::parameterWithName("oauth_consumer_key", consumerKey());
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthTokenParameter() const {
    // The same preference as in tokenSecret(): the token sent must be the one whose secret goes
    // into the signing key, so change both together.
    if (hasAccessToken()) return OFURLRequestParameter::parameterWithName("oauth_token", accessToken());
    if (hasRequestToken()) return OFURLRequestParameter::parameterWithName("oauth_token", requestToken());
    return nullptr;
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthSignatureMethodParameter() const {
    return OFURLRequestParameter::parameterWithName("oauth_signature_method", signatureMethod());
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthTimestampParameter() const {
    return OFURLRequestParameter::parameterWithName("oauth_timestamp", timestamp());
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthNonceParameter() const {
    unsigned char b[16];
    if (getrandom(b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) {
        // The system's random source failed: fall back on time and address, still unique per call.
        static unsigned counter = 0;
        uint64_t t = static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(++counter) << 32);
        std::memcpy(b, &t, 8);
        std::memcpy(b + 8, &counter, sizeof counter);
    }
    // The two masks fix the UUID's marker bits and keep the rest. For example 0xAB in b[6] becomes
    // 0x4B, so the third group starts with 4; 0xFF in b[8] becomes 0xBF, and the fourth group
    // starts with 8, 9, A or B.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // variant
    static const char* hex = "0123456789ABCDEF";
    std::string uuid;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits: 32 digits
        // and 4 dashes.
        if (i == 4 || i == 6 || i == 8 || i == 10) uuid += '-';
        uuid += hex[b[i] >> 4];
        uuid += hex[b[i] & 15];
    }
    return OFURLRequestParameter::parameterWithName("oauth_nonce", uuid);
}

OFURLRequestParameter* OFOAuthCredentialConcreteStore::oauthVersionParameter() const {
    {
        // An entry of the parameter type under "versionParameter" replaces the default. No setter
        // writes that key, so it comes from the initial dictionary or through store(). The lock is
        // needed for the lookup only.
        std::lock_guard<std::mutex> guard(lock_);
        if (auto* ready = NSCast<OFURLRequestParameter>(store_->objectForKey("versionParameter"))) return ready;
    }
    return OFURLRequestParameter::parameterWithName("oauth_version", "1.0");
}

NSMutableArray* OFOAuthCredentialConcreteStore::oauthParameters() const {
    auto* a = NSMutableArray::array();
    a->addObject(oauthConsumerKeyParameter());
    // Left out while there is no token yet, as when a request token is first asked for; such a
    // request is signed with the consumer secret alone.
    if (auto* token = oauthTokenParameter()) a->addObject(token);
    a->addObject(oauthSignatureMethodParameter());
    a->addObject(oauthTimestampParameter());
    a->addObject(oauthNonceParameter());
    a->addObject(oauthVersionParameter());
    return a;
}
