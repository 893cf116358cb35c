/*
 * Seeds the friends and inbox badges when the layout loads, then keeps them current from two
 * notifications, each of which also rewrites the tab's badge as the sum of both. Whenever the page
 * is about to appear it decides again whether the inbox row shows, and moves or restores the rows
 * around it. The restore relies on frames saved in awakeFromNib, so that has to run before the
 * first appearance. The menu buttons load a screen by name, while the banner opens the local
 * user's own profile on the framed stack.
 */
#include "OFMyRivorController.h"

#include <climits>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFBadgeView.h"
#include "OFControllerLoaderObjC.h"
#include "OFFramedNavigationController.h"
#include "OFProfileService.h"
#include "OFUser.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIView.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// The two selectors ending in a colon must stay spelled as in awakeFromNib, which hands the same
// strings to the notification center.
NS_IMPLEMENT_CLASS(OFMyRivorController, OFViewController,
    cls.field("friendsBadge", &OFMyRivorController::mFriendsBadge);
    cls.field("inboxBadge", &OFMyRivorController::mInboxBadge);
    cls.field("friendsPlayingThisGame", &OFMyRivorController::mFriendsPlayingThisGame);
    cls.field("inboxContainer", &OFMyRivorController::mInboxContainer);
    cls.field("settingsContainer", &OFMyRivorController::mSettingsContainer);
    cls.field("helpContainer", &OFMyRivorController::mHelpContainer);
    cls.method("onMyFriends", &OFMyRivorController::onMyFriends);
    cls.method("onMessageCenter", &OFMyRivorController::onMessageCenter);
    cls.method("onSettings", &OFMyRivorController::onSettings);
    cls.method("onHelp", &OFMyRivorController::onHelp);
    cls.method("onMyGames", &OFMyRivorController::onMyGames);
    cls.method("_pendingFriendsChanged:", &OFMyRivorController::_pendingFriendsChanged);
    cls.method("_inboxCountChanged:", &OFMyRivorController::_inboxCountChanged);
)

namespace {

// Counts come from the server: a badge shows 0 to INT_MAX, whatever was sent.
int badgeCount(long long n) {
    // Both limits are tested before the cast, because narrowing first could turn 4294967297 into
    // 1.
    if (n < 0) return 0;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// A missing notification, dictionary or number reads as 0, so such a notification clears the badge
// instead of leaving the old count.
int countIn(NSNotification* notification, const char* key) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    auto* number = info ? NSCast<NSNumber>(info->objectForKey(key)) : nullptr;
    if (!number) return 0;
    // Unsigned numbers are capped while still unsigned. Read as signed, 18446744073709551615 would
    // become -1 and show as 0; here it shows as INT_MAX.
    if (number->kind() == NSNumber::Kind::UnsignedInteger) {
        const unsigned long long n = number->unsignedLongLongValue();
        return n > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    }
    return badgeCount(number->longLongValue());
}

// A layout may leave a badge out; its count is then dropped.
void setBadge(OFBadgeView* badge, long long value) {
    if (badge) badge->setValue(badgeCount(value));
}

}  // namespace

OFMyRivorController::~OFMyRivorController() {
    // The center must not be left with a destroyed observer; a controller that never woke from its
    // layout has nothing to remove.
    if (mObserving) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void OFMyRivorController::awakeFromNib() {
    OFViewController::awakeFromNib();
    // The notifications only bring later changes, so the starting values are read directly.
    setBadge(mFriendsBadge, VuzoVedev::pendingFriendsCount());
    setBadge(mInboxBadge, VuzoVedev::unreadInboxTotal());
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("_pendingFriendsChanged:"), OFNSNotificationPendingFriendCountChanged, nullptr);
    center->addObserver(this, sel("_inboxCountChanged:"), OFNSNotificationUnreadInboxCountChanged, nullptr);
    mObserving = true;
    // A page without a context user counts as the player's own.
    OFUser* context = getPageContextUser();
    if (!context || context->isLocalUser()) OFProfileService::viewedOwnProfilePage();
    // Taken before viewWillAppear can move anything; these are the places the rows return to when
    // the inbox comes back.
    if (mSettingsContainer) mOriginalSettingsFrame = mSettingsContainer->frame();
    if (mHelpContainer) mOriginalHelpFrame = mHelpContainer->frame();
}

void OFMyRivorController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // The rows are placed relative to each other, so a layout lacking one of them keeps its own
    // arrangement.
    if (!mInboxContainer || !mSettingsContainer || !mHelpContainer) return;
    if (!VuzoVedev::allowUserGeneratedContent()) {
        mInboxContainer->setHidden(true);
        // The inbox itself is never moved, so repeating this on each appearance gives the same
        // result. With the inbox at y 100 and settings 50 high, settings goes to 100 and help to
        // 150 when stacked, or to 100 when side by side.
        const float top = mInboxContainer->frame().origin.y;
        CGRect settings = mSettingsContainer->frame();
        settings.origin.y = top;
        mSettingsContainer->setFrame(settings);
        CGRect help = mHelpContainer->frame();
        // Side by side in landscape and on a large screen, stacked otherwise.
        help.origin.y = VuzoVedev::isInLandscapeMode() || VuzoVedev::isLargeScreen() ? top : CGRectGetMaxY(settings);
        mHelpContainer->setFrame(help);
    } else if (mInboxContainer->isHidden()) {
        // The hidden flag doubles as the record that the rows were moved; while it is clear, the
        // frames are left alone.
        mInboxContainer->setHidden(false);
        mSettingsContainer->setFrame(mOriginalSettingsFrame);
        mHelpContainer->setFrame(mOriginalHelpFrame);
    }
}

OFResource* OFMyRivorController::getBannerResource() { return VuzoVedev::localUser(); }

void OFMyRivorController::onBannerClicked() {
    OFUser* user = VuzoVedev::localUser();
    auto* nav = dynamic_cast<OFFramedNavigationController*>(VuzoVedev::getActiveNavigationController());
    if (!user || !nav) return;
    // The own profile already on top: nothing to open.
    UIViewController* top = nav->visibleViewController();
    // Both the class and the player must match: another player's profile on top does not stop the
    // own one from opening. An empty stack gives a null cast, which ends the test before the class
    // name is read.
    auto* shown = dynamic_cast<OFViewController*>(top);
    if (shown && top->className() == "OFProfileController" && shown->getPageContextUser() &&
        shown->getPageContextUser()->resourceId() == user->resourceId())
        return;
    UIViewController* profile = OFControllerLoaderObjC::loader()->load("Profile");
    if (!profile) return;
    profile->setTitle(user->name());
    nav->pushViewController(profile, true, user);
}

// Does nothing when the screen can't be loaded or this page is on no stack.
void OFMyRivorController::pushNamed(const std::string& name) {
    UIViewController* next = OFControllerLoaderObjC::loader()->load(name);
    if (next && navigationController()) navigationController()->pushViewController(next, true);
}

void OFMyRivorController::onMyFriends() { pushNamed("Friends"); }
void OFMyRivorController::onMessageCenter() { pushNamed("InboxTopLevel"); }
void OFMyRivorController::onSettings() { pushNamed("UserSetting"); }
void OFMyRivorController::onHelp() { pushNamed("Help"); }

void OFMyRivorController::onMyGames() {
    OFControllerLoaderObjC::loader()->loadAndLaunch(
        "PlayedGame", NSDictionary::dictionaryWithObject(NSString::stringWithString("my_games"), "context"));
}

void OFMyRivorController::_pendingFriendsChanged(NSNotification* notification) {
    // The badge is set first because refreshTabBadge reads the counts back from the badges, not
    // from the notification.
    setBadge(mFriendsBadge, countIn(notification, OFNSNotificationInfoPendingFriendCount));
    refreshTabBadge();
}

void OFMyRivorController::_inboxCountChanged(NSNotification* notification) {
    setBadge(mInboxBadge, countIn(notification, OFNSNotificationInfoUnreadInboxCount));
    refreshTabBadge();
}

void OFMyRivorController::refreshTabBadge() {
    // Added as long long, since two full badges would overflow an int: 2147483647 twice is
    // 4294967294, which is then capped to 2147483647. Ordinary counts of 3 and 4 give "7".
    const long long sum = static_cast<long long>(mFriendsBadge ? mFriendsBadge->value() : 0) +
                          (mInboxBadge ? mInboxBadge->value() : 0);
    setBadgeValue(NSFormat("%d", badgeCount(sum)));
}
