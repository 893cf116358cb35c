#pragma once
// One call to the social network's REST interface. `call` adds the standard
// parameters, signs them (MD5 over the parameters sorted by name without case
// and a secret) and sends them as a multipart POST; `post` sends parameters
// to a session proxy as a GET with a query string, unsigned. Both go through
// the session's pacing. The XML reply becomes values (OFFBXMLHandler); an
// "error_response" becomes an error whose code and description are the
// reply's "error_code" and "error_msg".
//
// Neither the session nor the delegate is retained. A running request is
// kept alive by its connection.
#include <cstddef>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "Network/NSURLConnection.h"
#include "OFFBRequestDelegate.h"

class NSDictionary;
class NSError;
class OFFBSession;

// The multipart boundary the requests and the Connect dialogs use.
extern const char* const kOFFBStringBoundary;
// A reply longer than this fails instead of being held.
constexpr std::size_t kOFFBRequestMaxReplyLength = 4u << 20;

class OFFBRequest : public NSObject, public NSURLConnectionDelegate {
    NS_CLASS(OFFBRequest, NSObject)

    // Autoreleased; the first two on the global session.
    static OFFBRequest* request();
    static OFFBRequest* requestWithDelegate(OFFBRequestDelegate* delegate);
    static OFFBRequest* requestWithSession(OFFBSession* session);
    static OFFBRequest* requestWithSession(OFFBSession* session, OFFBRequestDelegate* delegate);
    bool initWithSession(OFFBSession* session);
    ~OFFBRequest() override;

    // `params` may be nullptr; `dataParam` is nullptr, NSData or a UIImage (sent as PNG).
    void call(const std::string& method, NSDictionary* params, NSObject* dataParam = nullptr);
    void post(const std::string& url, NSDictionary* params);
    void cancel();
    // Starts the exchange; the session calls it when pacing lets the request go.
    void connect();

    std::string description() const override;

    OFFBRequestDelegate* delegate() const { return delegate_; }
    void setDelegate(OFFBRequestDelegate* d) { delegate_ = d; }
    NSObject* userInfo() const { return userInfo_; }
    void setUserInfo(NSObject* info) { userInfo_ = info; }
    OFFBSession* session() const { return session_; }
    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    NSMutableDictionary* params() const { return params_; }
    NSObject* dataParam() const { return dataParam_; }
    NSDate* timestamp() const { return timestamp_; }
    bool loading() const { return connection_ != nullptr; }

    // The steps, open to tests.
    bool isSpecialMethod() const;
    std::string generateSig() const;
    std::string generateGetURL() const;
    NSData* generatePostBody() const;
    static std::string md5HexDigest(const std::string& text);
    // The reply's value, or nullptr with `error` set.
    static NSObject* parseXMLResponse(const NSData* data, NSError** error);

    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) override;
    void connectionDidReceiveData(NSURLConnection*, NSData* data) override;
    void connectionDidFinishLoading(NSURLConnection*) override;
    void connectionDidFailWithError(NSURLConnection*, NSError* error) override;

private:
    static std::string urlForMethod(const std::string& method);
    static std::string generateCallId();
    void handleResponseData(const NSData* data);
    void failWithError(NSError* error);
    void finish();

    OFFBSession* session_ = nullptr;
    OFFBRequestDelegate* delegate_ = nullptr;
    std::string url_;
    std::string method_;
    Ref<NSObject> userInfo_;
    Ref<NSMutableDictionary> params_;
    NSObject* dataParam_ = nullptr;
    Ref<NSDate> timestamp_;
    Ref<NSURLConnection> connection_;
    Ref<NSMutableData> responseText_;
};
