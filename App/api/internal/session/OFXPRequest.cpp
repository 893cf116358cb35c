/*
 * Builds an HTTP request, signs it, sends it through the session and delivers the outcome to the
 * responders. A factory attaches the HTTP request through setRequest, and execute passes the
 * object to the session, which starts the exchange with startHTTPRequest. The reply is first
 * decoded on the request's own thread into the mResponseAs members, then requestFinished hands
 * these out; requestFailed and forceFailure deliver an exception instead. The object keeps itself
 * alive through running_ during an exchange, so methods that clear it must not rely on the
 * caller's reference.
 */
#include "OFXPRequest.h"

#include "ExtendedFormRequest.h"
#include "ExtendedGetRequest.h"
#include "FormBuilder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSURL.h"
#include "OFJsonCoder.h"
#include "OFOAuthSignatureParameter.h"
#include "OFServerException.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFXPResponder.h"
#include "QueryBuilder.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFXPRequest, NSObject,
    cls.method("requestFinished:", &OFXPRequest::requestFinished);
    cls.method("requestFailed:", &OFXPRequest::requestFailed);
)

namespace {
constexpr double kTimeOutSeconds = 20.0;
// Retries come on top of the first attempt: if all three run to the time-out, the failure arrives
// after about 3 x 20 = 60 seconds.
constexpr int kRetriesOnTimeOut = 2;

std::string asciiText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
}  // namespace

bool OFXPRequest::init() { return true; }

OFXPRequest::~OFXPRequest() {
    if (mRequest) {
        // The HTTP request may outlive this object through other references, and it must not call
        // back a delegate that is gone.
        mRequest->setDelegate(nullptr);
        mRequest = nullptr;
    }
}

// --- factories ------------------------------------------------------------------

std::string OFXPRequest::baseURL() {
    std::string base = OFSettings::instance()->getSetting("server-url");
    // Works together with genRequestWithPath, which strips one leading "/" from the path: "base"
    // and "/xp/devices" join as "base/xp/devices", with a single slash between them. An empty
    // setting stays empty.
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

OFXPRequest* OFXPRequest::request() { return NSCreate<OFXPRequest>(); }

OFXPRequest* OFXPRequest::requestWithPath(const std::string& path, NSClass* requestClass) {
    OFXPRequest* r = request();
    r->genRequestWithPath(path, requestClass);
    return r;
}

OFXPRequest* OFXPRequest::getRequestWithPath(const std::string& path) {
    OFXPRequest* r = requestWithPath(path, ExtendedGetRequest::staticClass());
    r->mRequest->setRequestMethod("GET");
    return r;
}

OFXPRequest* OFXPRequest::getRequestWithPath(const std::string& path, NSDictionary* query) {
    return getRequestWithPath(embedQueryInPath(path, query));
}

OFXPRequest* OFXPRequest::getRequestWithPathAndQueryString(const std::string& path, const std::string& query) {
    // The query must already be escaped, and the "?" is added even when it is empty;
    // embedQueryInPath is the variant that escapes and leaves the path alone when there are no
    // pairs.
    return getRequestWithPath(path + "?" + query);
}

OFXPRequest* OFXPRequest::withBody(const std::string& path, const std::string& method, NSDictionary* body) {
    OFXPRequest* r = requestWithPath(path, ExtendedFormRequest::staticClass());
    // The cast holds because requestWithPath was just given the form class, for which
    // genRequestWithURL creates an ExtendedFormRequest.
    auto* form = static_cast<OFFormDataRequest*>(r->mRequest.get());
    form->setRequestMethod(method);
    FormBuilder builder(form);
    // The empty name makes the dictionary's own keys the top-level field names, without brackets.
    OFXPArgBuilder::flatten(body, "", builder);
    return r;
}

OFXPRequest* OFXPRequest::withBodyString(const std::string& path, const std::string& method,
                                         const std::string& body) {
    OFXPRequest* r = requestWithPath(path, ExtendedFormRequest::staticClass());
    OFHTTPRequest* http = r->mRequest;
    http->setRequestMethod(method);
    // The body is set as raw bytes here, not built from form fields, so its type is named by hand.
    // The caller must pass text that is already form-encoded.
    http->addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    http->setPostBody(NSMutableData::dataWithBytes(body.data(), body.size()));
    return r;
}

OFXPRequest* OFXPRequest::postRequestWithPath(const std::string& path, NSDictionary* body) {
    return withBody(path, "POST", body);
}

OFXPRequest* OFXPRequest::putRequestWithPath(const std::string& path, NSDictionary* body) {
    return withBody(path, "PUT", body);
}

OFXPRequest* OFXPRequest::postRequestWithPathAndBodyString(const std::string& path, const std::string& body) {
    return withBodyString(path, "POST", body);
}

OFXPRequest* OFXPRequest::putRequestWithPathAndBodyString(const std::string& path, const std::string& body) {
    return withBodyString(path, "PUT", body);
}

OFXPRequest* OFXPRequest::postRequestWithPathAndQuery(const std::string& path, NSDictionary* query) {
    QueryBuilder builder;
    OFXPArgBuilder::flatten(query, "", builder);
    // The pairs travel in the body and not in the URL: {a: 1, b: 2} posts "a=1&b=2".
    return postRequestWithPathAndBodyString(path, builder.queryString());
}

OFXPRequest* OFXPRequest::deleteRequestWithPath(const std::string& path) {
    OFXPRequest* r = requestWithPath(path, ExtendedGetRequest::staticClass());
    r->mRequest->setRequestMethod("DELETE");
    return r;
}

OFXPRequest* OFXPRequest::deleteRequestWithPath(const std::string& path, NSDictionary* query) {
    return deleteRequestWithPath(embedQueryInPath(path, query));
}

OFXPRequest* OFXPRequest::requestWithPath(const std::string& path, const std::string& method, NSDictionary* args) {
    // Methods are compared exactly, so "get" in lower case matches none of these and gives
    // nullptr.
    if (method == "GET") return getRequestWithPath(path, args);
    if (method == "POST") return postRequestWithPath(path, args);
    if (method == "PUT") return putRequestWithPath(path, args);
    if (method == "DELETE") return deleteRequestWithPath(path);
    return nullptr;
}

OFXPRequest* OFXPRequest::requestWithPathAndArgString(const std::string& path, const std::string& method,
                                                      const std::string& args) {
    if (method == "GET") return getRequestWithPathAndQueryString(path, args);
    if (method == "POST") return postRequestWithPathAndBodyString(path, args);
    if (method == "PUT") return putRequestWithPathAndBodyString(path, args);
    if (method == "DELETE") return deleteRequestWithPath(path);
    return nullptr;
}

std::string OFXPRequest::embedQueryInPath(const std::string& path, NSDictionary* query) {
    QueryBuilder builder;
    OFXPArgBuilder::flatten(query, "", builder);
    return builder.empty() ? path : path + "?" + builder.queryString();
}

// --- the HTTP request -------------------------------------------------------------

void OFXPRequest::genRequestWithPath(const std::string& path, NSClass* requestClass) {
    mPath = path;
    std::string relative = !path.empty() && path[0] == '/' ? path.substr(1) : path;
    genRequestWithURL(baseURL() + relative, requestClass);
}

void OFXPRequest::genRequestWithURL(const std::string& url, NSClass* requestClass) {
    NSURL* u = NSURL::URLWithString(url);
    // Any class other than ExtendedFormRequest, nullptr included, gives an ExtendedGetRequest. The
    // HTTP method is set afterwards by the factories, which is how DELETE shares the GET class.
    OFHTTPRequest* http = requestClass == ExtendedFormRequest::staticClass()
                              ? static_cast<OFHTTPRequest*>(ExtendedFormRequest::requestWithURL(u))
                              : static_cast<OFHTTPRequest*>(ExtendedGetRequest::requestWithURL(u));
    if (!http) return;
    http->setTimeOutSeconds(kTimeOutSeconds);
    http->setNumberOfTimesToRetryOnTimeout(kRetriesOnTimeOut);
    // Replies that name no charset are UTF-8 on this path.
    http->setDefaultResponseEncoding(OFUTF8StringEncoding);
    setRequest(http);
}

namespace {
void setBackPointer(OFHTTPRequest* http, OFXPRequest* xp) {
    if (auto* g = NSCast<ExtendedGetRequest>(http)) g->setXPRequest(xp);
    else if (auto* f = NSCast<ExtendedFormRequest>(http)) f->setXPRequest(xp);
}
}  // namespace

// Swaps the HTTP request and both links to it, the delegate and the back pointer. Passing nullptr
// is how a finished exchange is let go. The old request is unhooked so that a late callback from
// it cannot arrive here, and setting the same request again changes nothing, which keeps its links
// from being cleared.
void OFXPRequest::setRequest(OFHTTPRequest* request) {
    if (request == mRequest.get()) return;
    Ref<OFXPRequest> keep(this);  // the old request's back pointer may be the last reference
    Ref<OFHTTPRequest> old = mRequest;
    mRequest = request;
    if (request) {
        request->setDelegate(this);
        setBackPointer(request, this);
    }
    if (old) {
        old->setDelegate(nullptr);
        setBackPointer(old, nullptr);
    }
}

// --- responders -----------------------------------------------------------------------

OFXPRequest* OFXPRequest::onRespondText(OFXPResponder* responder) {
    mResponseText = responder;
    return this;
}

OFXPRequest* OFXPRequest::onRespondData(OFXPResponder* responder) {
    mResponseData = responder;
    return this;
}

OFXPRequest* OFXPRequest::onRespondJSON(OFXPResponder* responder) {
    mResponseJSON = responder;
    return this;
}

// --- running ----------------------------------------------------------------------------

void OFXPRequest::execute() {
    // The session may start the request now or hold it back, so a return from here does not mean
    // that anything was sent. Without a session the responders are called before execute returns.
    if (OFSession* session = VuzoVedev::session()) session->performRequest(this);
    else forceFailure(0);
}

void OFXPRequest::startHTTPRequest() {
    if (!mRequest || cancelled_) return;
    if (!OFSettings::instance()->isServerConfigured()) {
        // No server named: answered at once, as a connection that failed,
        // and nothing is sent.
        Ref<OFXPRequest> keep(this);
        failWithExceptionClass("", "No social server configured", 0);
        setRequest(nullptr);
        running_ = nullptr;
        return;
    }
    // Factories return autoreleased objects, so without this reference a request that its caller
    // does not keep could vanish before the reply comes.
    running_ = this;
    // A local reference keeps the HTTP request alive for the whole call, even if a callback clears
    // mRequest meanwhile.
    Ref<OFHTTPRequest> http = mRequest;
    http->startAsynchronous();
}

void OFXPRequest::cancel() {
    // Set even when there is no HTTP request, and never reset, so neither a later start nor a
    // retry sends this object again.
    cancelled_ = true;
    if (!mRequest) return;
    Ref<OFHTTPRequest> http = mRequest;
    // The delegate goes first, so the engine has nobody to report the cancellation to and the
    // responders hear nothing.
    http->setDelegate(nullptr);
    http->cancel();
    // Comes last because it may drop the final reference to this object.
    running_ = nullptr;
}

// Sends the request again on a copy of its HTTP request, going back through the session. The
// caller must hold a reference of its own, as requestFinished does with keep, since clearing
// running_ may release the last one. isSigned_ stays set, so signWithKey adds no headers to the
// copy.
void OFXPRequest::retry() {
    if (!mRequest) return;
    running_ = nullptr;  // the retried exchange holds it anew
    // The copy already comes with a reference, which adopt takes over without adding another.
    Ref<OFHTTPRequest> copy = Ref<OFHTTPRequest>::adopt(static_cast<OFHTTPRequest*>(mRequest->copy()));
    setRequest(copy);
    execute();
}

void OFXPRequest::signWithKey(const std::string& key, const std::string& secret) {
    if (!requiresSignature_ || isSigned_ || !mRequest) return;
    OFHTTPRequest* http = mRequest;
    const std::string& method = http->requestMethod();
    std::string body;
    if (method == "GET" || method == "DELETE") {
        // These methods carry their arguments in the URL, so the query string takes the body's
        // place in the signed text.
        body = http->url() ? http->url()->query() : "";
    } else {
        // The body has to be built before it is read, so that the signature covers the form
        // fields.
        http->buildPostBody();
        if (http->postBody()) body = std::string(http->postBody()->view());
    }
    std::string path = http->url() ? http->url()->path() : "";
    // With path "/p", secret "s", method "GET" and query "a=1" the signed text is "/p+s+GET+a=1",
    // and the HMAC key is "s&". Order and separators are part of the signature: a change to either
    // yields a different one.
    std::string text = path + "+" + secret + "+" + method + "+" + body;
    std::string signature = OFOAuthSignatureParameter::HMAC_SHA1Signature(text, secret + "&");
    http->addRequestHeader("X-OF-Signature", signature);
    http->addRequestHeader("X-OF-Key", key);
    isSigned_ = true;
}

// Prepares just the forms that the registered responders need, so responders have to be set before
// the reply arrives. The results wait in members until requestFinished reads them on the main
// thread.
void OFXPRequest::requestFinishedOnRequestThread(OFHTTPRequest* http) {
    OFServerException::registerForJsonCoding();
    NSData* bytes = http->responseData();
    // A JSON responder needs the text as well, since the decoder below reads it; this is why
    // mResponseAsString is never null there.
    if (mResponseText || mResponseJSON) {
        NSString* text = http->responseString();
        mResponseAsString = text ? text : NSString::stringWithString(asciiText(bytes ? bytes->view() : ""));
    }
    if (mResponseJSON) mResponseAsJSON = OFJsonCoder::decodeJson(mResponseAsString->string());
    if (mResponseData) mResponseAsData = bytes ? bytes : NSData::data();
}

void OFXPRequest::requestFinished(NSObject* httpRequest) {
    Ref<OFXPRequest> keep(this);
    auto* http = NSCast<OFHTTPRequest>(httpRequest);
    // A reply from a request that has since been replaced or released is dropped.
    if (!http || http != mRequest.get()) return;
    const int status = http->responseStatusCode();
    if (status == 401 && mRetryIfNotLoggedIn && !retriedAfterLogin_) {
        std::string userId = VuzoVedev::lastLoggedInUserId();
        OFSession* session = VuzoVedev::session();
        // An empty id and "0" both mean that no player is remembered; the 401 then goes to the
        // responders like any other status.
        if (!userId.empty() && userId != "0" && session) {
            // One silent re-login per request: a server that keeps refusing
            // gets the original and one retry, never a storm.
            retriedAfterLogin_ = true;
            // The login is asked for before the retry, so that the session change is under way
            // when the request reaches the session again and can be queued behind it.
            session->loginUserId(userId, "");
            retry();
            return;
        }
    }
    if (mResponseText) mResponseText->onResponseText(mResponseAsString ? mResponseAsString->string() : "", status);
    if (mResponseData) mResponseData->onResponseData(mResponseAsData, status);
    if (mResponseJSON) mResponseJSON->onResponseJSON(mResponseAsJSON, status);
    // Released after delivery, so the responders can still reach the HTTP request through
    // httpRequest().
    setRequest(nullptr);
    running_ = nullptr;
}

void OFXPRequest::requestFailed(NSObject* httpRequest) {
    Ref<OFXPRequest> keep(this);
    auto* http = NSCast<OFHTTPRequest>(httpRequest);
    if (!http || http != mRequest.get()) return;
    NSError* error = http->error();
    std::string message = error ? error->localizedDescription() : "";
    if (message.empty()) message = "Unknown connection failure";
    std::string escaped;
    for (char c : message) {
        if (c == '"') escaped += "\\\"";
        else escaped += c;
    }
    failWithExceptionClass("", escaped, 0);
    setRequest(nullptr);
    running_ = nullptr;
}

// Delivers a made-up server exception in place of a reply: its JSON text to the text and data
// responders, the object itself to the JSON responder. It leaves mRequest and running_ alone, so
// callers that end an exchange clear them afterwards.
void OFXPRequest::failWithExceptionClass(const std::string& exceptionClass, const std::string& message,
                                         int responseCode) {
    Ref<OFXPRequest> keep(this);
    OFServerException* exception = OFServerException::serverExceptionWithClass(exceptionClass, message);
    std::string json = OFJsonCoder::encodeObject(exception);
    if (mResponseText) mResponseText->onResponseText(json, responseCode);
    if (mResponseData) mResponseData->onResponseData(NSData::dataWithBytes(json.data(), json.size()), responseCode);
    if (mResponseJSON) mResponseJSON->onResponseJSON(exception, responseCode);
}

void OFXPRequest::forceFailure(int responseCode) {
    failWithExceptionClass("SessionFailure", "Request failed due to device/user session failure.", responseCode);
}
