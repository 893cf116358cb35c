#pragma once
// A request on the signed "xp/" path: an HTTP request of the client's engine
// to "<server-url><path>", with a form or query body, signed with the
// product key and secret (X-OF-Key, X-OF-Signature) and answered with JSON.
// Every request runs through the session (execute), which holds it back
// until the device session (and, when asked for, a user session) exists.
//
// The reply goes to up to three responders (not retained) as text, data and
// decoded JSON; a connection failure reaches them as the JSON of an
// OFServerException of class "ServerException" with code 0. A 401 while a
// player is remembered logs that player in again silently and retries the
// request once; a second 401 is delivered as it stands.
//
// Main thread: factories, execute, signing and delivery. Text and JSON are
// decoded on the HTTP request's own thread, before delivery.
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "OFHTTPRequest.h"

class NSClass;
class NSDictionary;
class OFHTTPRequest;
class OFXPResponder;

class OFXPRequest : public NSObject {
    NS_CLASS(OFXPRequest, NSObject)

    bool init() override;
    ~OFXPRequest() override;

    // --- factories (autoreleased, path set) -----------------------------------
    static OFXPRequest* request();
    // requestClass: ExtendedGetRequest or ExtendedFormRequest.
    static OFXPRequest* requestWithPath(const std::string& path, NSClass* requestClass);
    static OFXPRequest* getRequestWithPath(const std::string& path);
    static OFXPRequest* getRequestWithPath(const std::string& path, NSDictionary* query);
    static OFXPRequest* getRequestWithPathAndQueryString(const std::string& path, const std::string& query);
    static OFXPRequest* postRequestWithPath(const std::string& path, NSDictionary* body);
    static OFXPRequest* putRequestWithPath(const std::string& path, NSDictionary* body);
    static OFXPRequest* postRequestWithPathAndBodyString(const std::string& path, const std::string& body);
    static OFXPRequest* putRequestWithPathAndBodyString(const std::string& path, const std::string& body);
    // The dictionary as a query string, posted as the body.
    static OFXPRequest* postRequestWithPathAndQuery(const std::string& path, NSDictionary* query);
    static OFXPRequest* deleteRequestWithPath(const std::string& path);
    static OFXPRequest* deleteRequestWithPath(const std::string& path, NSDictionary* query);
    // By method: GET, POST, PUT, DELETE (arguments dropped); nullptr for any other.
    static OFXPRequest* requestWithPath(const std::string& path, const std::string& method, NSDictionary* args);
    static OFXPRequest* requestWithPathAndArgString(const std::string& path, const std::string& method,
                                                    const std::string& args);
    // "path?query", or the path unchanged when the dictionary gives no pairs.
    static std::string embedQueryInPath(const std::string& path, NSDictionary* query);
    // The server's base URL ("server-url" standardised), with a final "/".
    static std::string baseURL();

    // --- responders (answer the request, for chaining) -------------------------
    OFXPRequest* onRespondText(OFXPResponder* responder);
    OFXPRequest* onRespondData(OFXPResponder* responder);
    OFXPRequest* onRespondJSON(OFXPResponder* responder);

    // --- running ------------------------------------------------------------------
    // Hands the request to the client's session; without a running client it
    // fails at once as a session failure with code 0.
    virtual void execute();
    void cancel();
    void retry();
    // Once; only when the request requires a signature.
    void signWithKey(const std::string& key, const std::string& secret);
    void forceFailure(int responseCode);
    void failWithExceptionClass(const std::string& exceptionClass, const std::string& message, int responseCode);
    // The session starts the HTTP exchange with this.
    void startHTTPRequest();

    // The HTTP engine's delegate callbacks ("requestFinished:", "requestFailed:").
    void requestFinished(NSObject* httpRequest);
    void requestFailed(NSObject* httpRequest);
    // From the HTTP request's own thread, before the delegate hears of it.
    void requestFinishedOnRequestThread(OFHTTPRequest* httpRequest);

    void setRequest(OFHTTPRequest* request);
    OFHTTPRequest* httpRequest() const { return mRequest; }
    void genRequestWithPath(const std::string& path, NSClass* requestClass);
    void genRequestWithURL(const std::string& url, NSClass* requestClass);

    const std::string& path() const { return mPath; }
    NSString* responseAsString() const { return mResponseAsString; }
    NSObject* responseAsJSON() const { return mResponseAsJSON; }
    NSData* responseAsData() const { return mResponseAsData; }
    bool retryIfNotLoggedIn() const { return mRetryIfNotLoggedIn; }
    void setRetryIfNotLoggedIn(bool v) { mRetryIfNotLoggedIn = v; }
    bool requiresSignature() const { return requiresSignature_; }
    void setRequiresSignature(bool v) { requiresSignature_ = v; }
    bool requiresUserSession() const { return requiresUserSession_; }
    void setRequiresUserSession(bool v) { requiresUserSession_ = v; }
    bool requiresDeviceSession() const { return requiresDeviceSession_; }
    void setRequiresDeviceSession(bool v) { requiresDeviceSession_ = v; }
    bool isSigned() const { return isSigned_; }
    // Whether the request has already been retried after a re-login.
    bool hasRetriedAfterLogin() const { return retriedAfterLogin_; }

protected:
    OFXPResponder* mResponseText = nullptr;
    OFXPResponder* mResponseData = nullptr;
    OFXPResponder* mResponseJSON = nullptr;

private:
    static OFXPRequest* withBody(const std::string& path, const std::string& method, NSDictionary* body);
    static OFXPRequest* withBodyString(const std::string& path, const std::string& method, const std::string& body);

    Ref<OFHTTPRequest> mRequest;
    Ref<NSString> mResponseAsString;
    Ref<NSObject> mResponseAsJSON;
    Ref<NSData> mResponseAsData;
    std::string mPath;
    bool mRetryIfNotLoggedIn = true;
    bool isSigned_ = false;
    bool requiresSignature_ = true;
    bool requiresUserSession_ = true;
    bool requiresDeviceSession_ = true;
    bool retriedAfterLogin_ = false;
    // Cancelled before its exchange began (queued behind a session change):
    // it is never started, so nothing would ever deliver and let it go.
    bool cancelled_ = false;
    Ref<OFXPRequest> running_;  // itself, from the start of its exchange to the delivery
};
