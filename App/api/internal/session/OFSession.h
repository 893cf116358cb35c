#pragma once
// The client's one session on the signed "xp/" path: the product key and
// secret that sign every request, the device session made before the first
// request that needs one (POST xp/devices), the user session made once a
// player has logged in (POST xp/sessions, which sets the "_of_session"
// cookie), the logout (DELETE xp/sessions), and the queue of requests held
// back while a session change is under way. Observers hear of logins,
// logouts and failures, the priority ones first.
//
// Main thread only; the queue and the flags are guarded all the same, so a
// stray call from another thread cannot corrupt them.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFDevice.h"
#include "OFUser.h"
#include "OFXPRequest.h"

class OFDevice;
class OFInvocation;
class OFPaginatedSeries;
class OFResourceRequest;
class OFServerException;
class OFSessionObserver;
class OFUser;
class OFXPRequest;

class OFSession : public NSObject {
    NS_CLASS(OFSession, NSObject)

    bool initWithProductKey(const std::string& productKey, const std::string& secret);
    ~OFSession() override;

    static std::string protocolVersion() { return "1.0"; }

    // Observers are not retained.
    void addObserver(OFSessionObserver* observer);
    void addPriorityObserver(OFSessionObserver* observer);
    // From both lists.
    void removeObserver(OFSessionObserver* observer);
    void removePriorityObserver(OFSessionObserver* observer) { removeObserver(observer); }

    // The entry of every signed request.
    void performRequest(OFXPRequest* request);

    void establishDeviceSession();
    void deviceSessionResponse(NSObject* request);

    // Answers whether a login was started or deferred until the device
    // session exists; NO while another session change is under way.
    bool loginUserId(const std::string& userId, const std::string& password);
    bool loginNewUser();
    void establishUserSessionForId(const std::string& userId, const std::string& password);
    void userSessionResponse(NSObject* request);
    void bootstrapSuccess(NSObject* series);
    void bootstrapFailure(NSObject* loader);

    // A logout asked for while another session change is under way is kept
    // and runs when that change ends with a player logged in.
    void logoutUser();
    void logoutResponse(NSObject* request);

    void processQueuedRequests();
    void failWithException(OFServerException* exception);

    bool sessionChangeAllowed() const;
    bool isDeviceSessionEstablished() const;
    bool isUserSessionEstablished() const;
    std::size_t queuedRequestCount() const;

    const std::string& productKey() const { return key_; }
    OFUser* currentUser() const { return currentUser_; }
    OFDevice* currentDevice() const { return currentDevice_; }
    // The parental controls of the current device (off without a device).
    bool parentalControlsEnabled() const;

private:
    enum Flag { kChangeUnderWay = 0, kDeviceSession, kUserSession, kUserSessionFirst, kFlagCount };
    bool flag(Flag f) const;
    void setFlag(Flag f, bool on);
    template <class F>
    void notify(F&& call);
    void startBootstrap(bool newAccount, const std::string& userId);
    // Keeps the first login asked for before the device session; later ones are dropped.
    void deferUntilDeviceSession(std::function<void()> call);
    // Runs the logout kept during a change, once the change is over.
    void runKeptLogout();

    // Sends one of the session's own requests, kept until it answers (it
    // answers to this session, which it does not retain).
    void send(OFResourceRequest* request);
    // Sends a request that changes the session, marking the change under way
    // until its answer.
    void sendSessionChange(OFResourceRequest* request);
    void answered(NSObject* request);

    std::vector<Ref<OFXPRequest>> inFlight_;
    std::vector<OFSessionObserver*> priorityObservers_;
    std::vector<OFSessionObserver*> observers_;
    std::string key_;
    std::string secret_;  // never logged
    std::function<void()> postDeviceCall_;  // the login to resume after the device session
    std::vector<Ref<OFXPRequest>> queuedRequests_;
    Ref<OFUser> currentUser_;
    Ref<OFDevice> currentDevice_;
    bool stateFlags_[kFlagCount] = {false, false, false, false};
    bool logoutKept_ = false;
    mutable std::recursive_mutex lock_;
};
