/*
 * Performs one OAuth request and turns its reply into credential changes, notifications and a
 * single callback. Connection callbacks fill the buffer, and the finish step reads tokens from the
 * body before it picks the success or failure invocation. A synchronous load uses the same token
 * reading but runs no invocation. The credential store is shared with whoever set it, and the
 * tokens it holds decide how a new one is classified. Credentials with a consumer key must be set
 * before loading.
 */
#include "OFOAuthAPIRequestLoader.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringUtilities.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFHTTPRequest.h"
#include "OFLogging.h"
#include "OFOAuthConnection.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "OFOAuthURLRequest.h"
#include "OFOAuthURLResponse.h"
#include "OFRequestHandlesForModule.h"
#include "OFURLRequestParameter.h"

NS_IMPLEMENT_CLASS(OFOAuthAPIRequestLoader, NSObject)

const char* const OFOAuthNotificationRequestTokenReceived = "OFOAuthNotificationRequestTokenReceived";
// Posted when a held request token is exchanged for an access token.
const char* const OFOAuthNotificationAccessTokenReceived = "OFOAuthNotificationAccessTokenReceived";
// Posted in place of the one above when an access token was already held and no request token was.
const char* const OFOAuthNotificationAccessTokenRefreshed = "OFOAuthNotificationAccessTokenRefreshed";
// Carries the parsed values only when the body reports "oauth_problem"; the posts for a failed
// connection or a bad status have no user info.
const char* const OFOAuthNotificationErrorHasOccurred = "OFOAuthNotificationErrorHasOccurred";

bool OFOAuthAPIRequestLoader::initWithRequest(OFOAuthURLRequest* request) {
    oauthRequest_ = request;
    dataBuffer_ = NSMutableData::data();
    return true;
}

bool OFOAuthAPIRequestLoader::initWithURL(NSURL* url) {
    auto* request = NSMakeAutoreleased<OFOAuthURLRequest>([&](OFOAuthURLRequest* r) { return r->initWithURL(url, nullptr); });
    return initWithRequest(request);
}

// The connection was given this loader as its delegate, so it is cancelled before the loader goes.
OFOAuthAPIRequestLoader::~OFOAuthAPIRequestLoader() { cancel(); }

// Made on first use, so callers need no null check, even before a response has arrived.
OFOAuthURLResponse* OFOAuthAPIRequestLoader::oauthResponse() {
    if (!oauthResponse_)
        oauthResponse_ = Ref<OFOAuthURLResponse>::adopt(NSMake<OFOAuthURLResponse>([](OFOAuthURLResponse*) { return true; }));
    return oauthResponse_;
}

// The text is built once and cached; code that changes the buffer must clear dataAsString_, or the
// old text would be returned.
NSString* OFOAuthAPIRequestLoader::responseString() {
    if (!dataAsString_ && dataBuffer_) {
        std::string text(dataBuffer_->view());
        if (oauthResponse()->encoding() == OFISOLatin1StringEncoding) {
            std::string utf8;
            // Each Latin-1 byte is its own code point, so byte E9 becomes the two UTF-8 bytes C3
            // A9. Other encodings are passed through as they came.
            for (unsigned char c : text) NSStr::appendUTF8(utf8, c);
            text = utf8;
        }
        dataAsString_ = NSString::stringWithString(text);
    }
    return dataAsString_;
}

void OFOAuthAPIRequestLoader::forceSetData(NSData* data) {
    dataBuffer_ = data ? NSMutableData::dataWithData(data) : NSMutableData::data();
    dataAsString_ = nullptr;
}

NSMutableURLRequest* OFOAuthAPIRequestLoader::getConfiguredRequest() {
    return OFOAuthConnection::configuredRequest(oauthRequest_, credentials_);
}

// Clears what the last load left and cancels its connection, so a loader can be used again. The
// invocations are not restored: once taken, they must be set anew.
void OFOAuthAPIRequestLoader::loadSynchronously(bool synchronously) {
    gaveUp_ = false;
    dataBuffer_ = NSMutableData::data();
    oauthResponse_ = nullptr;
    dataAsString_ = nullptr;
    error_ = nullptr;
    if (Ref<OFOAuthConnection> old = takeConnection()) old->cancel();
    NSAssert(credentials_, "Unable to load without valid credentials");
    NSAssert(!credentials_->consumerKey().empty(), "Unable to load, credentials contain no consumer key");
    if (synchronously) {
        // Stays null if there is no response; oauthResponse() then makes an empty one.
        OFOAuthURLResponse* response = nullptr;
        NSData* body = OFOAuthConnection::sendSynchronousRequest(oauthRequest_, credentials_, &response, nullptr);
        forceSetData(body);
        oauthResponse_ = response;
        interrogateResponseForOAuthData();
    } else {
        loadAsynch();
    }
}

void OFOAuthAPIRequestLoader::loadAsynch() {
    gaveUp_ = false;
    Ref<OFOAuthConnection> made = OFOAuthConnection::connectionWithRequest(oauthRequest_, this, credentials_);
    // The lock is taken only after the connection is made, so a callback that needs it is not held
    // up by the setup.
    std::lock_guard<std::mutex> guard(stateLock_);
    activeConnection_ = std::move(made);
}

// The invocations are dropped before the connection is cancelled, so a load finishing meanwhile on
// another thread finds nothing to call, unless it had already taken them.
void OFOAuthAPIRequestLoader::cancel() {
    OFRequestHandlesForModule::completeRequest(this);
    takeInvocations(false);
    if (Ref<OFOAuthConnection> connection = takeConnection()) connection->cancel();
}

// The lock is not recursive: cancelling while holding it would deadlock if the cancel led back
// into this loader.
Ref<OFOAuthConnection> OFOAuthAPIRequestLoader::takeConnection() {
    std::lock_guard<std::mutex> guard(stateLock_);
    return std::move(activeConnection_);
}

// Clears both, whichever is asked for, so one load runs at most one invocation: a cancel or a
// second ending afterwards gets null.
Ref<OFInvocation> OFOAuthAPIRequestLoader::takeInvocations(bool success) {
    std::lock_guard<std::mutex> guard(stateLock_);
    Ref<OFInvocation> chosen = success ? successInvocation_ : failureInvocation_;
    successInvocation_ = nullptr;
    failureInvocation_ = nullptr;
    return chosen;
}

OFInvocation* OFOAuthAPIRequestLoader::successInvocation() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return successInvocation_;
}

void OFOAuthAPIRequestLoader::setSuccessInvocation(OFInvocation* i) {
    std::lock_guard<std::mutex> guard(stateLock_);
    successInvocation_ = i;
}

OFInvocation* OFOAuthAPIRequestLoader::failureInvocation() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return failureInvocation_;
}

void OFOAuthAPIRequestLoader::setFailureInvocation(OFInvocation* i) {
    std::lock_guard<std::mutex> guard(stateLock_);
    failureInvocation_ = i;
}

void OFOAuthAPIRequestLoader::connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) {
    if (gaveUp_) return;
    oauthResponse()->setUrlResponse(response);
}

void OFOAuthAPIRequestLoader::connectionDidReceiveData(NSURLConnection* connection, NSData* data) {
    if (gaveUp_ || !data) return;
    // Checked before appending, so the buffer does not pass the limit; a reply of exactly the
    // limit is accepted.
    if (dataBuffer_->length() + data->length() > OFMaxResponseDataLength) {
        // Held in memory whole, as the engine's replies are, and bounded as
        // they are: a server that sends more gets a failure, not our memory.
        gaveUp_ = true;
        // gaveUp_ is already set here, so callbacks still arriving during the cancel are ignored
        // and cannot report a second ending.
        if (Ref<OFOAuthConnection> running = takeConnection()) running->cancel();
        dataBuffer_ = NSMutableData::data();
        dataAsString_ = nullptr;
        // The shift by 20 turns bytes into whole MiB for the message: 1048576 would read as 1.
        NSError* error = NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum,
            NSDictionary::dictionaryWithObject(
                NSString::stringWithString("The reply is larger than the " + std::to_string(OFMaxResponseDataLength >> 20) +
                                           " MiB a request holds in memory"),
                NSLocalizedDescriptionKey));
        fail(connection, error);
        return;
    }
    dataBuffer_->appendData(data);
    dataAsString_ = nullptr;
}

void OFOAuthAPIRequestLoader::connectionDidFailWithError(NSURLConnection* connection, NSError* error) {
    if (gaveUp_) return;
    fail(connection, error);
}

void OFOAuthAPIRequestLoader::fail(NSURLConnection*, NSError* error) {
    // The invocation may drop the last outside reference to this loader; this one keeps it alive
    // until the method ends.
    Ref<OFOAuthAPIRequestLoader> keep(this);
    // Set before the notification and the invocation, so their receivers can read error().
    error_ = error;
    NSNotificationCenter::defaultCenter()->postNotificationName(OFOAuthNotificationErrorHasOccurred, nullptr);
    Ref<OFInvocation> failure = takeInvocations(false);
    if (failure) failure->invokeWith(this);
    takeConnection();
}

void OFOAuthAPIRequestLoader::connectionDidFinishLoading(NSURLConnection*) {
    if (gaveUp_) return;
    Ref<OFOAuthAPIRequestLoader> keep(this);
    // Comes before the invocation, so a success handler already sees the new tokens in the
    // credentials.
    interrogateResponseForOAuthData();
    // Without a response the status is 0, which counts as a failure.
    long status = oauthResponse()->urlResponse() ? oauthResponse()->urlResponse()->statusCode() : 0;
    const bool succeeded = status >= 200 && status <= 299;
    if (!succeeded) {
        // A 403 posts no error notification, but the failure invocation still runs.
        if (status != 403)
            NSNotificationCenter::defaultCenter()->postNotificationName(OFOAuthNotificationErrorHasOccurred, nullptr);
        OFLog(100, "VuzoVedev Server request failed with error: %s", ("status " + std::to_string(status)).c_str());
    }
    Ref<OFInvocation> chosen = takeInvocations(succeeded);
    if (chosen) chosen->invokeWith(this);
    takeConnection();
}

// Looks only at bodies that begin with "oauth"; any other reply is left alone. The tokens held
// before the reply then decide its meaning: none held makes it a request token, a request token
// alone makes it an access token, and an access token alone makes it a refresh. With both held,
// nothing changes.
void OFOAuthAPIRequestLoader::interrogateResponseForOAuthData() {
    NSString* text = responseString();
    std::string body = text ? text->string() : "";
    if (body.size() < 6 || body.compare(0, 5, "oauth") != 0) return;
    NSMutableDictionary* values = OFURLRequestParameter::parameterDictionaryFromString(body);
    oauthResponse()->setOauthParameters(values);
    auto* center = NSNotificationCenter::defaultCenter();
    if (body.size() >= 14 && body.compare(0, 13, "oauth_problem") == 0) {
        center->postNotificationName(OFOAuthNotificationErrorHasOccurred, nullptr, values);
        return;
    }
    // The prefix also matches a body starting with "oauth_token_secret", hence the separate check
    // that "oauth_token" itself was parsed.
    if (body.size() < 12 || body.compare(0, 11, "oauth_token") != 0 || values->count() == 0 ||
        !values->objectForKey("oauth_token") || !credentials_)
        return;
    std::string token = values->stringForKey("oauth_token");
    std::string secret = values->stringForKey("oauth_token_secret");
    bool request = credentials_->hasRequestToken(), access = credentials_->hasAccessToken();
    if (!request && !access) {
        credentials_->setRequestToken(token);
        credentials_->setRequestTokenSecret(secret);
        center->postNotificationName(OFOAuthNotificationRequestTokenReceived, nullptr, values);
    } else if (request && !access) {
        // Cleared so that the next token reply is treated as a refresh and not as another
        // exchange.
        credentials_->setRequestToken("");
        credentials_->setRequestTokenSecret("");
        credentials_->setAccessToken(token);
        credentials_->setAccessTokenSecret(secret);
        center->postNotificationName(OFOAuthNotificationAccessTokenReceived, nullptr, values);
    } else if (!request && access) {
        credentials_->setAccessToken(token);
        credentials_->setAccessTokenSecret(secret);
        center->postNotificationName(OFOAuthNotificationAccessTokenRefreshed, nullptr, values);
    }
}
