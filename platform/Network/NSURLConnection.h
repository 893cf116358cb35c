#pragma once
// URL loading over libcurl, one HTTP(S) exchange per connection.
//
// An asynchronous connection runs its transfer on a thread of its own and
// calls its delegate on the run loop of the thread that started it: the
// response head, the body in pieces, then either the finish or one failure.
// The connection retains its delegate (when it is an object) until then.
// After cancel the delegate hears nothing more. Redirects are followed (at
// most 10, http and https only): within the request's origin as the request
// was; to another scheme, host or port as a GET without the caller's headers
// and body; from https to plain http not at all (a failure). A 401 with a
// challenge goes to the delegate's authentication callback before anything
// else is delivered.
// The request's time-out bounds the connection set-up and every stretch
// without progress.
//
// Failures are errors of NSURLErrorDomain with its negative codes.
#include <cstddef>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "Foundation/Ref.h"

class NSData;
class NSError;
class NSHTTPURLResponse;
class NSURLAuthenticationChallenge;
class NSURLConnection;

extern const char* const NSURLErrorDomain;
enum : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorUserCancelledAuthentication = -1012,
    NSURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    NSURLErrorDataLengthExceedsMaximum = -1103,
};

// The most reply bytes an exchange holds in memory (a synchronous request's
// data, a challenge's body); a longer reply fails with
// NSURLErrorDataLengthExceedsMaximum. Bodies handed to a delegate in pieces
// are not held.
constexpr std::size_t NSURLConnectionMaxReplyLength = 32u << 20;

// Every method is optional.
class NSURLConnectionDelegate {
public:
    virtual ~NSURLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse*) {}
    virtual void connectionDidReceiveData(NSURLConnection*, NSData*) {}
    virtual void connectionDidFinishLoading(NSURLConnection*) {}
    virtual void connectionDidFailWithError(NSURLConnection*, NSError*) {}
    // Without an answer the load continues without a credential.
    virtual void connectionDidReceiveAuthenticationChallenge(NSURLConnection*, NSURLAuthenticationChallenge*) {}
};

class NSURLConnection : public NSObject {
    NS_CLASS(NSURLConnection, NSObject)

    // Autoreleased; started at once.
    static NSURLConnection* connectionWithRequest(const NSURLRequest* request, NSURLConnectionDelegate* delegate);
    bool initWithRequest(const NSURLRequest* request, NSURLConnectionDelegate* delegate, bool startImmediately = true);
    ~NSURLConnection() override;

    void start();
    // No callback after this; the transfer is stopped within about a second.
    void cancel();
    const NSURLRequest* originalRequest() const { return request_; }

    // Loads on the calling thread. The data (autoreleased, possibly empty) of
    // any response that arrived, or nullptr with `error` set. A 401 is
    // answered like any other response.
    static NSData* sendSynchronousRequest(const NSURLRequest* request, NSHTTPURLResponse** response, NSError** error);

    struct Transfer;

private:
    Ref<NSURLRequest> request_;
    NSURLConnectionDelegate* delegate_ = nullptr;
    Ref<NSObject> retainedDelegate_;
    Ref<NSRunLoop> loop_;
    std::shared_ptr<Transfer> transfer_;
    std::function<void(std::function<void()>, bool)> post_;
    bool started_ = false;
    bool done_ = false;
};
