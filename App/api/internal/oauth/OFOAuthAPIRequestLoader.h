#pragma once
// Loads one signed request, asynchronously (success or failure invocation,
// called with the loader) or synchronously, collects the reply (at most
// OFMaxResponseDataLength bytes of it: a longer one fails) and updates
// the credentials from the "oauth_*" values a reply body carries, posting
// the token notifications.
#include <mutex>

#include <string>

#include "Foundation/NSMutableData.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "Network/NSURLConnection.h"
#include "Foundation/NSError.h"
#include "OFInvocation.h"
#include "OFOAuthConnection.h"
#include "OFOAuthCredentialConcreteStore.h"
#include "OFOAuthURLRequest.h"
#include "OFOAuthURLResponse.h"

extern const char* const OFOAuthNotificationRequestTokenReceived;
extern const char* const OFOAuthNotificationAccessTokenReceived;
extern const char* const OFOAuthNotificationAccessTokenRefreshed;
extern const char* const OFOAuthNotificationErrorHasOccurred;

class OFOAuthAPIRequestLoader : public NSObject, public NSURLConnectionDelegate {
    NS_CLASS(OFOAuthAPIRequestLoader, NSObject)

    bool initWithRequest(OFOAuthURLRequest* request);
    bool initWithURL(NSURL* url);
    ~OFOAuthAPIRequestLoader() override;

    void loadSynchronously(bool synchronously);
    void loadAsynch();
    NSMutableURLRequest* getConfiguredRequest();
    void cancel();
    void forceSetData(NSData* data);

    OFOAuthCredentialConcreteStore* credentials() const { return credentials_; }
    void setCredentials(OFOAuthCredentialConcreteStore* c) { credentials_ = c; }
    OFOAuthURLRequest* oauthRequest() const { return oauthRequest_; }
    OFOAuthURLResponse* oauthResponse();
    NSMutableData* data() const { return dataBuffer_; }
    NSString* responseString();
    NSError* error() const { return error_; }
    OFInvocation* successInvocation() const;
    void setSuccessInvocation(OFInvocation* i);
    OFInvocation* failureInvocation() const;
    void setFailureInvocation(OFInvocation* i);

    void connectionDidReceiveResponse(NSURLConnection*, NSHTTPURLResponse* response) override;
    void connectionDidReceiveData(NSURLConnection*, NSData* data) override;
    void connectionDidFailWithError(NSURLConnection*, NSError* error) override;
    void connectionDidFinishLoading(NSURLConnection*) override;

    // The reply handling (also run after a synchronous load).
    void interrogateResponseForOAuthData();

private:
    // The failure: the error notification, then the failure invocation, once.
    void fail(NSURLConnection* connection, NSError* error);

    Ref<OFOAuthCredentialConcreteStore> credentials_;
    Ref<OFOAuthURLRequest> oauthRequest_;
    Ref<OFOAuthURLResponse> oauthResponse_;
    Ref<NSMutableData> dataBuffer_;
    Ref<NSString> dataAsString_;
    Ref<NSError> error_;
    // The invocations and the connection: a loader loaded on one thread may
    // be cancelled from another (the provider's), so they change under the lock.
    mutable std::mutex stateLock_;
    Ref<OFInvocation> successInvocation_, failureInvocation_;
    Ref<OFOAuthConnection> activeConnection_;
    // The connection, taken out under the lock (the caller cancels it outside).
    Ref<OFOAuthConnection> takeConnection();
    // Both invocations taken out under the lock; answers the one asked for.
    Ref<OFInvocation> takeInvocations(bool success);
    // The reply outgrew what a request holds: nothing more of it is taken.
    bool gaveUp_ = false;
};
