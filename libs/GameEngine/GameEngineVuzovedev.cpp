/*
 * Starts the social client and sends achievements, scores and requests for screens to the right
 * service. Each opening method asks useGameCenter at the moment of the call, then goes either to a
 * Game Center screen or to the client's dashboard. Game Center screens pass through
 * presentGameCenter, which keeps one holder controller whose view carries the screen; the finish
 * callbacks take that holder down again. The leaderboard mappings read in init translate the
 * client's leaderboard ids into Game Center categories.
 */
#include "GameEngineVuzovedev.h"

#include <cstdlib>

#include "CCDirector.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameEngineStorage.h"
#include "OFAchievementService.h"
#include "OFDashboardScreensUI.h"
#include "OFDelegatesContainer.h"
#include "OFHighScoreService.h"
#include "OFInvocation.h"
#include "OFNotificationBannerPresenter.h"
#include "OFNotificationData.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(GameEngineVuzovedev, NSObject)

namespace {
// Holds the owned reference from NSMake for the rest of the run; nothing here releases it.
GameEngineVuzovedev* g_vuzovedev = nullptr;
constexpr const char* kDisplayName = "Bird Game";

NSDictionary* vuzovedevBundlePlist(const std::string& name) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "plist");
    // A file absent from the bundle gives nullptr, which callers have to test for.
    return path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
}

// -1, 0 or 1 as a is below, equal to or above b, comparing the dot-separated
// parts as numbers (a missing part counts as 0).
int compareVersions(const std::string& a, const std::string& b) {
    // "4.10" is above "4.9" because 10 > 9 as numbers, though as text it would sort below. "4.1"
    // equals "4.1.0", since the missing third part counts as 0.
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        size_t ei = a.find('.', i), ej = b.find('.', j);
        if (ei == std::string::npos) ei = a.size();
        if (ej == std::string::npos) ej = b.size();
        // Once a string is used up, its index can be one past its size, where substr would throw;
        // the test avoids that call. strtol reads leading digits only, so a part without them
        // counts as 0.
        const long x = i < a.size() ? std::strtol(a.substr(i, ei - i).c_str(), nullptr, 10) : 0;
        const long y = j < b.size() ? std::strtol(b.substr(j, ej - j).c_str(), nullptr, 10) : 0;
        if (x != y) return x < y ? -1 : 1;
        i = ei + 1;
        j = ej + 1;
    }
    return 0;
}
}  // namespace

GameEngineVuzovedev* GameEngineVuzovedev::Instance() {
    // The pointer is set only after init has returned. Code reached from init must therefore not
    // call Instance, which would find it still null and start a second object.
    if (!g_vuzovedev) g_vuzovedev = NSMake<GameEngineVuzovedev>([](GameEngineVuzovedev* v) { return v->init(); });
    return g_vuzovedev;
}

NSDictionary* GameEngineVuzovedev::clientSettings() {
    return NSDictionary::dictionaryWithEntries({
        {"DashboardOrientation", NSNumber::numberWithInt(3)},
        {"ShortDisplayName", NSString::stringWithString(kDisplayName)},
        {"VuzoVedevSettingNotificationPosition", NSNumber::numberWithUnsignedInt(0)},
        {"VuzoVedevSettingGameCenterEnabled", NSNumber::numberWithBool(true)},
        {"VuzoVedevSettingDevelopmentMode", NSNumber::numberWithInt(0)},
    });
}

bool GameEngineVuzovedev::init() {
    vuzovedevInitialized_ = true;
    // A missing file is not fatal: openLeaderboardFor then passes an empty category.
    mappings_ = vuzovedevBundlePlist("OFGameCenter");
    if (!mappings_) NSLog("GameEngineVuzovedev: no OFGameCenter.plist, Game Center shows its default leaderboard");
    NSDictionary* deployment = vuzovedevBundlePlist("Deployment");
    // A missing plist becomes empty strings, so one check covers both an absent file and empty
    // entries. The client is started either way, and the log line is the only sign.
    const std::string key = deployment ? deployment->stringForKey("SocialProductKey") : "";
    const std::string secret = deployment ? deployment->stringForKey("SocialProductSecret") : "";
    if (key.empty() || secret.empty()) NSLog("GameEngineVuzovedev: Deployment.plist has no social product key or secret");
    // The client's notices become banners over the game.
    OFNotificationBannerPresenter::install();
    // The Scores and Achievements buttons open the client's own dashboard.
    OFDashboardScreensUI::install();
    // Comes after both install calls, so the banners and the dashboard are in place before the
    // client starts. Passing this makes the client ask isVuzoVedevNotificationAllowed about its
    // notices.
    VuzoVedev::initializeWithProductKey(key, secret, kDisplayName, clientSettings(),
                                        OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, nullptr, this));
    return true;
}

void GameEngineVuzovedev::unlockAchievement(const std::string& achievementId) {
    // Reports the achievement as fully complete; no partial progress is sent from here.
    OFAchievementService::updateAchievement(achievementId, 100.0, true);
}

void GameEngineVuzovedev::submitForLeaderboard(const std::string& leaderboardId, int score,
                                               const std::string& displayText) {
    // The invocations have no target, so the caller gets no word of how the submission ended.
    OFHighScoreService::setHighScore(static_cast<int64_t>(score), displayText, leaderboardId, true,
                                     OFInvocation::invocationForTarget(nullptr, nullptr),
                                     OFInvocation::invocationForTarget(nullptr, nullptr));
}

bool GameEngineVuzovedev::approveIfNotApproved() {
    if (VuzoVedev::hasUserApprovedRivor()) return true;
    // The answer is false whatever the player then chooses on the screen. A caller has to ask
    // again later to see the new state.
    VuzoVedev::presentUserRivorApprovalModalInvocation(OFInvocation::invocationForTarget(nullptr, nullptr),
                                                       OFInvocation::invocationForTarget(nullptr, nullptr));
    return false;
}

bool GameEngineVuzovedev::useGameCenter() const {
    // Read afresh on each call, so a changed preference takes effect the next time a screen is
    // opened. Availability is checked only when the player prefers Game Center.
    return GameEngineStorage::Instance()->getPreferredOnlineService() == 1 && isGameCenterAvailable();
}

void GameEngineVuzovedev::openLeaderboardFor(const std::string& leaderboardId) {
    if (useGameCenter()) {
        // Without mappings, or without a "Leaderboards" dictionary in them, the category is empty,
        // the same value gameCenterViewLeaderboard uses for the default board.
        NSDictionary* boards = mappings_ ? mappings_->dictionaryForKey("Leaderboards") : nullptr;
        gameCenterViewLeaderboardCategory(boards ? boards->stringForKey(leaderboardId) : "");
    } else {
        VuzoVedev::launchDashboardWithHighscorePage(leaderboardId);
    }
}

void GameEngineVuzovedev::openLeaderboard() {
    // The Game Center branch checks availability a second time inside openGameCenterLeaderboard,
    // which can also be reached directly by name and so cannot rely on the caller.
    if (useGameCenter()) openGameCenterLeaderboard();
    else VuzoVedev::launchDashboardWithListLeaderboardsPage();
}

void GameEngineVuzovedev::openAchievements() {
    if (useGameCenter()) gameCenterViewAchievments();
    else VuzoVedev::launchDashboardWithAchievementsPage();
}

void GameEngineVuzovedev::openCommunity() { VuzoVedev::launchDashboard(); }

void GameEngineVuzovedev::openGameCenterLeaderboard() {
    // Without Game Center its button opens the client's leaderboards instead
    // of a screen that cannot be made.
    if (isGameCenterAvailable()) gameCenterViewLeaderboard();
    else VuzoVedev::launchDashboardWithListLeaderboardsPage();
}

bool GameEngineVuzovedev::openByName(const std::string& message) {
    // Names must match exactly, including case. True means that the name was known, not that a
    // screen appeared; an unknown name opens nothing.
    if (message == "openLeaderboard") openLeaderboard();
    else if (message == "openAchievements") openAchievements();
    else if (message == "openCommunity") openCommunity();
    else if (message == "openGameCenterLeaderboard") openGameCenterLeaderboard();
    else return false;
    return true;
}

void GameEngineVuzovedev::presentGameCenter(UIViewController* controller) {
    // The holder has a plain view of its own, into which the Game Center view is placed, so
    // closing has a single parent view to take off the screen. It is made before the controller is
    // checked and dropped again when there is none.
    gameCenterViewController_ = Ref<UIViewController>::adopt(NSMake<UIViewController>([](UIViewController* c) {
        c->setView(NSMakeAutoreleased<UIView>([](UIView* v) { return v->init(); }));
        return true;
    }));
    if (!controller) {
        // Game Center's screen cannot be made (absent on this platform): the holder goes.
        NSLog("GameEngineVuzovedev: Game Center's screen is not available");
        gameCenterViewController_ = nullptr;
        return;
    }
    // With no GL view the holder is kept but not attached, so nothing shows.
    if (EAGLView* glView = CCDirector::sharedDirector()->openGLView()) glView->addSubview(gameCenterViewController_->view());
    if (controller->view()) gameCenterViewController_->view()->addSubview(controller->view());
}

void GameEngineVuzovedev::gameCenterViewLeaderboardCategory(const std::string& category) {
    presentGameCenter(GKLeaderboardViewController::controllerWithCategory(category, this));
}

void GameEngineVuzovedev::gameCenterViewLeaderboard() { gameCenterViewLeaderboardCategory(""); }

void GameEngineVuzovedev::gameCenterViewAchievments() {
    presentGameCenter(GKAchievementViewController::controllerWithDelegate(this));
}

void GameEngineVuzovedev::closeGameCenter() {
    // Nothing is open, or it was closed already, so a repeated finish callback does no harm.
    if (!gameCenterViewController_) return;
    if (UIView* view = gameCenterViewController_->view()) {
        for (UIView* child : view->subviews())
            child->removeFromSuperview();
        view->removeFromSuperview();
    }
    // Dropped last, because the view used above is reached through this controller.
    gameCenterViewController_ = nullptr;
}

// Both finish callbacks close the same way, since the two kinds of screen share one holder.
void GameEngineVuzovedev::leaderboardViewControllerDidFinish(GKLeaderboardViewController*) { closeGameCenter(); }

void GameEngineVuzovedev::achievementViewControllerDidFinish(GKAchievementViewController*) { closeGameCenter(); }

bool GameEngineVuzovedev::isGameCenterAvailable(bool gameKitPresent, const std::string& systemVersion) {
    // "4.1" passes, "4.0.2" fails because 0 < 1 in the second part, and "10.0" passes because 10 >
    // 4. When the kit is absent the version is not compared at all.
    return gameKitPresent && compareVersions(systemVersion, "4.1") >= 0;
}

bool GameEngineVuzovedev::isGameCenterAvailable() const {
    // The facts are gathered here and judged by the static overload, which can thus be called with
    // any version without a device.
    return isGameCenterAvailable(GKLeaderboardViewController::gameCenterPresent(),
                                 UIDevice::currentDevice()->systemVersion());
}

bool GameEngineVuzovedev::isVuzoVedevNotificationAllowed(OFNotificationData* notification) {
    // A null notification is refused before its category is read.
    return notification && notification->notificationCategory() == 6;
}
