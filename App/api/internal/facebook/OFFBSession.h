#pragma once
// The client's Facebook Connect session: the application's key and secret (or
// the address of a session proxy standing in for the secret), the signed-in
// user's id, session key, session secret and expiry, kept across launches in
// the user defaults under "OFFBUserId", "OFFBSessionKey", "OFFBSessionSecret"
// and "OFFBSessionExpires". It tells its delegates (not retained) about login
// and logout and paces REST requests: at most three start within a burst of
// two seconds, later ones wait in order for the next burst.
//
// The first session made while there is none becomes the global one.
// Endpoints are settings: "facebook-rest-url", "facebook-rest-secure-url",
// "facebook-video-upload-url" and "facebook-login-url" (the login host's root,
// whose cookies a logout deletes).
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFFBSessionDelegate.h"

class OFFBRequest;

class OFFBSession : public NSObject {
    NS_CLASS(OFFBSession, NSObject)

    // Autoreleased, with the delegate added (when not nullptr).
    static OFFBSession* sessionForApplication(const std::string& key, const std::string& secret,
                                              OFFBSessionDelegate* delegate);
    static OFFBSession* sessionForApplicationWithProxy(const std::string& key, const std::string& getSessionProxy,
                                                       OFFBSessionDelegate* delegate);
    // An empty secret or proxy means none.
    bool initWithKey(const std::string& key, const std::string& secret, const std::string& getSessionProxy);
    ~OFFBSession() override;

    // The global session, not retained.
    static OFFBSession* session();
    static void setSession(OFFBSession* session);

    // The REST endpoint over HTTP and over HTTPS, the video upload endpoint
    // and the login host's root address.
    static std::string apiURL();
    static std::string apiSecureURL();
    static std::string videoUploadURL();
    static std::string loginURL();

    bool isConnected() const { return !sessionKey_.empty(); }
    NSDate* expirationDate() const { return expirationDate_; }
    const std::string& sessionSecret() const { return sessionSecret_; }
    const std::string& sessionKey() const { return sessionKey_; }
    uint64_t uid() const { return uid_; }
    const std::string& getSessionProxy() const { return getSessionProxy_; }
    const std::string& apiSecret() const { return apiSecret_; }
    const std::string& apiKey() const { return apiKey_; }
    // Not retained: a delegate that goes away removes itself first.
    std::vector<OFFBSessionDelegate*>& delegates() { return delegates_; }

    // Stores and saves the session; delegates hear of it through `resume`.
    void begin(uint64_t uid, const std::string& sessionKey, const std::string& sessionSecret, NSDate* expires);
    // Restores the saved session: false (changing nothing) when there is no
    // user id or the saved expiry has passed; otherwise every delegate hears
    // `sessionDidLogin`.
    bool resume();
    // When not connected: `sessionDidNotLogin` to the delegates that take it.
    void cancelLogin();
    // Deletes the login host's cookies and the saved keys; a connected
    // session tells its delegates before and after.
    void logout();
    // The client's log-out: the global session logs out; with none made in
    // this run, what one would resume (the saved keys and the login host's
    // cookies) is deleted all the same, so the next player inherits nothing.
    static void logoutGlobalSession();
    // Starts the request now or queues it behind the current burst.
    void send(OFFBRequest* request);

    // The pacing steps, open to tests.
    bool performRequest(OFFBRequest* request, bool enqueue);
    unsigned queuedRequestCount() const { return requestQueue_ ? requestQueue_->count() : 0; }
    bool hasPendingFlush() const { return requestTimer_ != nullptr; }

private:
    void save();
    static void unsave();
    static void deleteFacebookCookies();
    void enqueueRequest(OFFBRequest* request);
    void startFlushTimer();
    void flushRequestQueue();
    void requestTimerReady();
    double secondsSinceBurstStart() const;

    std::vector<OFFBSessionDelegate*> delegates_;
    std::string apiKey_;
    std::string apiSecret_;
    std::string getSessionProxy_;
    uint64_t uid_ = 0;
    std::string sessionKey_;
    std::string sessionSecret_;
    Ref<NSDate> expirationDate_;
    Ref<NSMutableArray> requestQueue_;
    Ref<NSDate> lastRequestTime_;
    int requestBurstCount_ = 0;
    Ref<NSTimer> requestTimer_;
};
