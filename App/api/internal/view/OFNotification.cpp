/*
 * Decides whether a notice may appear and hands it to the installed banners. Each show operation
 * moves to the main thread, asks the notification delegate, records the notice and looks for a
 * window to draw in; passGate does this for all but the request notice, which must also get its
 * loader started. The default notice and the history are guarded by mLock, as they can be reached
 * from several threads.
 */
#include "OFNotification.h"

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSThread.h"
#include "OFAchievement.h"
#include "OFChallengeToUser.h"
#include "OFLogging.h"
#include "OFNotificationBanners.h"
#include "OFNotificationDelegate.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFReceivedChallengeNotificationData.h"
#include "OFServerNotification.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFNotification, NSObject)

namespace {

// With no banners installed, notices still pass the gate and enter the history, but none is drawn.
OFNotificationBanners* g_banners = nullptr;

// Runs `work` on the main thread, keeping `held` alive until it has run.
void onMain(std::vector<Ref<NSObject>> held, std::function<void()> work) {
    // On the main thread the work runs before the show call returns; from any other thread it is
    // queued on the main run loop and the caller goes on at once.
    if (NSThread::isMainThread()) {
        work();
        return;
    }
    NSRunLoop::mainRunLoop()->perform([held = std::move(held), work = std::move(work)] { work(); });
}

}  // namespace

OFNotification* OFNotification::sharedInstance() {
    // Lives for the whole run: banners may be asked for from any thread at any time.
    static OFNotification* shared = NSMake<OFNotification>([](OFNotification* n) { return n->init(); });
    return shared;
}

void OFNotification::setBanners(OFNotificationBanners* banners) { g_banners = banners; }
OFNotificationBanners* OFNotification::banners() { return g_banners; }

// --- the gate ---------------------------------------------------------------------------

bool OFNotification::allowNotice(OFNotificationData* notice) {
    if (VuzoVedev::isDisabled()) return false;
    OFNotificationDelegate* delegate = VuzoVedev::getNotificationDelegate();
    // Without a delegate, or with one that does not answer the question, every notice is allowed.
    if (!delegate || !delegate->answersNotificationAllowed()) return true;
    return delegate->isVuzoVedevNotificationAllowed(notice);
}

void OFNotification::onNotificationWillShow(OFNotificationData* notice) {
    if (OFNotificationDelegate* delegate = VuzoVedev::getNotificationDelegate()) delegate->notificationWillShow(notice);
}

void OFNotification::handleDisallowedNotification(OFNotificationData* notice) {
    if (OFNotificationDelegate* delegate = VuzoVedev::getNotificationDelegate())
        delegate->handleDisallowedNotification(notice);
}

// The common gate: returns the view to draw in, or nullptr when the notice is refused or there is
// no window. A refusal goes to the delegate and is not recorded.
UIView* OFNotification::passGate(OFNotificationData* notice, bool background) {
    if (!allowNotice(notice)) {
        handleDisallowedNotification(notice);
        return nullptr;
    }
    // Recorded before the window is looked up, so the history also holds allowed notices that had
    // no window to appear in.
    record(notice, background);
    UIWindow* window = VuzoVedev::getTopApplicationWindow();
    if (!window) return nullptr;
    onNotificationWillShow(notice);
    return window;
}

// --- the show operations -------------------------------------------------------------------

void OFNotification::showBackgroundNotice(OFNotificationData* notice, const std::string& status) {
    if (!notice) return;
    Ref<OFNotification> self = this;
    onMain({notice}, [self, notice = Ref<OFNotificationData>(notice), status] {
        // Checked when the work runs, not when it was asked for. With the dashboard open the
        // notice is dropped without asking the delegate or entering the history.
        if (VuzoVedev::isDashboardHubOpen()) return;
        UIView* view = self->passGate(notice, true);
        if (view && g_banners) g_banners->showText(notice, status, view);
    });
}

// The request must go out whatever becomes of the notice, so each path either hands the loader to
// the banners or starts it here. That is why the steps of passGate are written out instead of
// called.
void OFNotification::showBackgroundNoticeForLoader(OFOAuthAPIRequestLoader* loader, OFNotificationData* notice) {
    if (!loader) return;
    Ref<OFNotification> self = this;
    onMain({loader, notice}, [self, loader = Ref<OFOAuthAPIRequestLoader>(loader),
                              notice = Ref<OFNotificationData>(notice)] {
        // A null notice means a silent request: it is loaded with no gate, record or banner.
        if (!notice) {
            loader->loadSynchronously(false);
            return;
        }
        if (!self->allowNotice(notice)) {
            // The load is started before the delegate hears of the refusal, so the request does
            // not wait on the delegate's handler.
            loader->loadSynchronously(false);
            self->handleDisallowedNotification(notice);
            return;
        }
        self->record(notice, true);
        UIWindow* view = VuzoVedev::getTopApplicationWindow();
        if (view) self->onNotificationWillShow(notice);
        // The banners take over the loader only when there is a window to show them in; otherwise
        // it is started directly.
        if (view && g_banners) g_banners->showRequest(loader, notice, view);
        else loader->loadSynchronously(false);
    });
}

void OFNotification::showAchievementNotice(OFAchievement* achievement, double percentComplete) {
    Ref<OFNotification> self = this;
    onMain({achievement}, [self, achievement = Ref<OFAchievement>(achievement), percentComplete] {
        // The notice data is built inside the work, on the main thread; the Ref keeps the
        // achievement alive until then.
        OFUnlockedAchievementNotificationData* data =
            OFUnlockedAchievementNotificationData::dataWithAchievement(achievement, percentComplete);
        UIView* view = self->passGate(data, false);
        if (view && g_banners) g_banners->showAchievement(data, view);
    });
}

void OFNotification::showChallengeNotice(OFChallengeToUser* challenge) {
    Ref<OFNotification> self = this;
    onMain({challenge}, [self, challenge = Ref<OFChallengeToUser>(challenge)] {
        OFReceivedChallengeNotificationData* data =
            OFReceivedChallengeNotificationData::dataWithChallengeToUser(challenge);
        UIView* view = self->passGate(data, false);
        if (view && g_banners) g_banners->showChallenge(data, view);
    });
}

void OFNotification::showServerNotification(OFServerNotification* notification) {
    if (!notification) return;
    OFLog(kOFLogRankDiagnostic, "Server notification: %s", notification->text().c_str());
    Ref<OFNotification> self = this;
    onMain({notification}, [self, notification = Ref<OFServerNotification>(notification)] {
        // A server notification takes its category and type from the default notice, or uses 8 and
        // 0 when none is set. The data made from them serves the gate and the history, while the
        // banner receives the notification itself.
        int category = 8, type = 0;
        if (Ref<OFNotificationData> stored = self->defaultBackgroundNotice()) {
            category = stored->notificationCategory();
            type = stored->notificationType();
        }
        OFNotificationData* data = OFNotificationData::dataWithText(notification->text(), category, type);
        UIView* view = self->passGate(data, false);
        if (view && g_banners) g_banners->showServer(notification, view);
    });
}

// --- the default notice --------------------------------------------------------------------

void OFNotification::setDefaultBackgroundNotice(OFNotificationData* notice, const std::string& status) {
    // Notice and status change under one lock, so showDefaultNotice cannot pick up a notice with
    // another one's status.
    std::lock_guard<std::mutex> guard(mLock);
    mDefaultNotice = notice;
    mDefaultStatus = status;
}

void OFNotification::clearDefaultNotice() { setDefaultBackgroundNotice(nullptr, ""); }

OFNotificationData* OFNotification::defaultBackgroundNotice() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mDefaultNotice;
}

std::string OFNotification::defaultStatus() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mDefaultStatus;
}

void OFNotification::showDefaultNotice() {
    Ref<OFNotificationData> notice;
    std::string status;
    {
        // The pair is copied and the lock let go before showing. On the main thread
        // showBackgroundNotice runs at once and reaches record, which takes mLock again;
        // std::mutex is not recursive, so holding it here would deadlock.
        std::lock_guard<std::mutex> guard(mLock);
        notice = mDefaultNotice;
        status = mDefaultStatus;
    }
    if (notice) showBackgroundNotice(notice, status);
    // The default notice is used up by one showing. Queued work holds its own reference, so
    // clearing it here does not affect a notice still waiting to appear.
    clearDefaultNotice();
}

// --- history -------------------------------------------------------------------------------

void OFNotification::record(OFNotificationData* notice, bool background) {
    std::lock_guard<std::mutex> guard(mLock);
    mShown.push_back(notice->notificationText());
    // Each list keeps the last 64 entries; the 65th pushes out the oldest.
    if (mShown.size() > 64) mShown.erase(mShown.begin());
    // Only background notices are kept as objects, while the texts cover every kind, so positions
    // in the two lists do not correspond.
    if (background) {
        mShownNotices.emplace_back(notice);
        if (mShownNotices.size() > 64) mShownNotices.erase(mShownNotices.begin());
    }
}

// Returns a copy made under the lock, which later notices do not change.
std::vector<std::string> OFNotification::shownTexts() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mShown;
}

std::vector<Ref<OFNotificationData>> OFNotification::shownNotices() const {
    std::lock_guard<std::mutex> guard(mLock);
    return mShownNotices;
}

void OFNotification::clearShownTexts() {
    std::lock_guard<std::mutex> guard(mLock);
    mShown.clear();
    mShownNotices.clear();
}
