#pragma once
// One queued OAuth request: its loader, its type (0 silent, 1 and 2 with a
// notice banner while it runs, 3 silent and never showing an error), the
// notice, and whether it needs a signed-in player. Its failure path decides
// which error text the HTTP status or transport error deserves, then hands
// the loader on.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFProvider.h"

class OFInvocation;
class OFNotificationData;
class OFOAuthAPIRequestLoader;

enum OFActionRequestType {
    OFActionRequestSilent = 0,
    OFActionRequestForeground = 1,
    OFActionRequestBackground = 2,
    OFActionRequestSilentIgnoreErrors = 3,
};

class OFActionRequest : public NSObject {
    NS_CLASS(OFActionRequest, NSObject)

    // Autoreleased.
    static OFActionRequest* actionRequestWithLoader(OFOAuthAPIRequestLoader* loader, int requestType,
                                                    OFNotificationData* notice, bool requiresAuthentication);
    // Routes the loader's failure through this request's failure path first.
    bool initWithLoader(OFOAuthAPIRequestLoader* loader, int requestType, OFNotificationData* notice,
                        bool requiresAuthentication);

    // On the provider's request thread: starts the loader (or hands the
    // request to the login flow), then lets go of it.
    void dispatch(OFProvider* provider);
    // Gives the request up: the loader is never started, and the caller's
    // failure runs once, asynchronously, with a loader without a response.
    void abandonInLightOfASeriousError();
    // Gives the request up without telling anyone (a cancel).
    void discard();

    // The failure path (main thread): error texts, then the next invocation.
    void _onFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next);
    // Answers whether the status was handled so that no further text is due.
    bool _checkAndHandleHttpErrors(OFOAuthAPIRequestLoader* loader);

    bool failedNotAuthorized() const { return mPreviousHttpStatusCode.load() == 401; }
    int previousHttpStatusCode() const { return mPreviousHttpStatusCode.load(); }
    void setRequestDoesNotExpectAuthentication() { mRequiresAuthentication = false; }
    // The caller says what went wrong itself: an ordinary refusal or a
    // transport error shows no error of this layer. Maintenance (450), upgrade
    // (426), 430 and the not-authorised 401 are handled and recorded as for
    // any request, since they concern the whole client, not one screen.
    void setCallerTellsFailure() { mCallerTellsFailure = true; }
    bool callerTellsFailure() const { return mCallerTellsFailure.load(); }
    OFOAuthAPIRequestLoader* loader() const;
    int requestType() const { return mRequestType; }
    bool requiresAuthentication() const { return mRequiresAuthentication; }
    OFNotificationData* notice() const { return mNoticeData; }
    // The provider whose host decides the texts (not retained; set at queueing).
    void setProvider(OFProvider* provider);

    ~OFActionRequest() override;

private:
    Ref<OFOAuthAPIRequestLoader> takeLoader();

    // The provider it was queued with while that runs; nullptr once it shut
    // down. `queued` is false for a request never queued.
    OFProvider* runningProvider(bool& queued) const;

    mutable std::mutex mLock;  // guards mLoader and the provider's state
    Ref<OFOAuthAPIRequestLoader> mLoader;
    int mRequestType = 0;
    Ref<OFNotificationData> mNoticeData;
    std::atomic<int> mPreviousHttpStatusCode{0};
    std::atomic<bool> mRequiresAuthentication{true};
    std::atomic<bool> mCallerTellsFailure{false};
    std::weak_ptr<OFProvider::State> mProviderState;
    bool mQueued = false;
};
