// The notification gate: which notices reach the banner classes and which
// reach the game's delegate instead, with a real top window and the client's
// own state. The banner classes here only record what they were handed.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "GL/GLDisplay.h"
#include "OFAchievement.h"
#include "OFDelegatesContainer.h"
#include "OFNotification.h"
#include "OFNotificationBanners.h"
#include "OFNotificationData.h"
#include "OFNotificationDelegate.h"
#include "OFServerNotification.h"
#include "OFUnlockedAchievementNotificationData.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

// One row for each banner call, whatever its kind, so that tests can compare order and content in
// a single list. The view is kept to be compared, not owned.
struct Shown {
    std::string kind, text, status;
    int category, type;
    UIView* view;
};

// Takes the place of the real banners. Nothing is drawn: a row in the list means that the gate let
// the notice through and chose this kind of banner and this view.
class RecordingBanners : public OFNotificationBanners {
public:
    std::vector<Shown> shown;
    void showText(OFNotificationData* n, const std::string& status, UIView* view) override {
        shown.push_back({"text", n->notificationText(), status, n->notificationCategory(), n->notificationType(), view});
    }
    void showRequest(OFOAuthAPIRequestLoader*, OFNotificationData* n, UIView* view) override {
        shown.push_back({"request", n->notificationText(), "", n->notificationCategory(), n->notificationType(), view});
    }
    void showAchievement(OFUnlockedAchievementNotificationData* d, UIView* view) override {
        shown.push_back({"achievement", d->notificationText(), "", d->notificationCategory(), d->notificationType(), view});
    }
    void showChallenge(OFReceivedChallengeNotificationData*, UIView* view) override {
        // The challenge data is not read; text and status stay empty, and category and type are
        // fixed values.
        shown.push_back({"challenge", "", "", 3, 5, view});
    }
    void showServer(OFServerNotification* s, UIView* view) override {
        // A server notice is recorded with zeros for category and type, so those fields tell
        // nothing about what the gate asked.
        shown.push_back({"server", s->text(), "", 0, 0, view});
    }
};

// Lets category 6 only, as the game does; records what it is told.
class CategorySixDelegate : public OFNotificationDelegate {
public:
    // Stands for whether the delegate implements the question at all. When it is false the gate is
    // expected not to ask, and to show the notice.
    bool answers = true;
    std::vector<std::string> calls;
    bool answersNotificationAllowed() const override { return answers; }
    bool isVuzoVedevNotificationAllowed(OFNotificationData* n) override {
        // Logged before the decision, so a refused notice leaves its question in the list too.
        calls.push_back("allowed? " + n->notificationText());
        return n->notificationCategory() == 6;
    }
    void handleDisallowedNotification(OFNotificationData* n) override { calls.push_back("disallowed " + n->notificationText()); }
    void notificationWillShow(OFNotificationData* n) override { calls.push_back("will show " + n->notificationText()); }
};

// Sets up a client, a visible key window, the recording banners and the delegate, which makes the
// full path from notice to banner run. Tests then change one condition at a time: the delegate,
// the disabled flag, the hub, the window or the thread.
class NotificationGate : public ::testing::Test {
protected:
    void SetUp() override {
        VuzoVedev::createSharedInstance();
        // The notification delegate is the third argument; the other two delegates are left out.
        VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, nullptr, &delegate_));
        window_ = NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window_->makeKeyAndVisible();
        OFNotification::setBanners(&banners_);
        // The notification object is shared between tests, so a stored notice or remembered text
        // from an earlier one would change what this one sees.
        OFNotification::sharedInstance()->clearDefaultNotice();
        OFNotification::sharedInstance()->clearShownTexts();
    }
    void TearDown() override {
        // The banners are a member of the fixture and die with it, so the shared object must let
        // go of them first.
        OFNotification::setBanners(nullptr);
        OFNotification::sharedInstance()->clearDefaultNotice();
        // Cleared here and not in the tests that set them, because a failed ASSERT leaves the test
        // body early but still reaches TearDown.
        VuzoVedev::setDashboardHubOpen(false);
        VuzoVedev::setDisabled(false);
        window_->setHidden(true);
        UIWindow::resignKeyWindow();
        // NSMake hands over a reference of its own, unlike NSMakeAutoreleased, so the window is
        // released by hand.
        window_->release();
        VuzoVedev::destroySharedInstance();
        GLDisplay::shared().close();  // later tests choose their own device profile
    }
    OFAchievement* achievement() {
        return NSMakeAutoreleased<OFAchievement>([](OFAchievement* a) { return a->initWithId("974032"); });
    }

    // Declared first and therefore destroyed last: autoreleased objects from the test live until
    // the other members are gone.
    NSAutoreleasePool pool_;
    CategorySixDelegate delegate_;
    RecordingBanners banners_;
    UIWindow* window_ = nullptr;
};

// Three notices with categories 6, 4 and 6 meet a delegate that accepts 6 alone, so two banners
// appear and the middle one is handed back.
TEST_F(NotificationGate, TheGamesDelegateLetsAchievementsThroughAndHearsOfEveryOtherNotice) {
    OFNotification* n = OFNotification::sharedInstance();
    n->showAchievementNotice(achievement(), 100.0);
    n->showBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4));
    n->showBackgroundNotice(OFNotificationData::dataWithText("Submitted Achievements To Server", 6, 1), "");

    ASSERT_EQ(banners_.shown.size(), 2u);
    EXPECT_EQ(banners_.shown[0].kind, "achievement");
    EXPECT_EQ(banners_.shown[0].text, "Achievement Unlocked!");
    EXPECT_EQ(banners_.shown[0].category, 6);
    EXPECT_EQ(banners_.shown[0].type, 4);
    EXPECT_EQ(banners_.shown[0].view, window_) << "on the top window";
    EXPECT_EQ(banners_.shown[1].text, "Submitted Achievements To Server");
    // The order matters: each notice is asked about first, then comes either "will show" or
    // "disallowed", before the next notice begins.
    EXPECT_EQ(delegate_.calls, (std::vector<std::string>{
                                   "allowed? Achievement Unlocked!", "will show Achievement Unlocked!",
                                   "allowed? New high score!", "disallowed New high score!",
                                   "allowed? Submitted Achievements To Server",
                                   "will show Submitted Achievements To Server"}));
}

// With nobody to ask, or a delegate that does not take the question, the default is to show, even
// for categories 8 and 4 that this delegate would refuse.
TEST_F(NotificationGate, WithoutAnAnswerEveryNoticeShows) {
    struct Case {
        const char* name;
        bool delegate, answers;
    };
    for (const Case& c : {Case{"no delegate", false, false}, Case{"a delegate without the question", true, false}}) {
        SCOPED_TRACE(c.name);
        // Both rounds run in one fixture, so what the first recorded has to go before the second
        // is counted.
        banners_.shown.clear();
        delegate_.calls.clear();
        delegate_.answers = c.answers;
        VuzoVedev::setDelegates(
            OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, nullptr, c.delegate ? &delegate_ : nullptr));
        OFNotification* n = OFNotification::sharedInstance();
        n->showBackgroundNotice(OFNotificationData::dataWithText("Ann is online", 8, 6));
        n->showBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4), "HighScoreNotificationIcon.png");
        n->showAchievementNotice(achievement(), 40.0);
        ASSERT_EQ(banners_.shown.size(), 3u);
        EXPECT_EQ(banners_.shown[1].status, "HighScoreNotificationIcon.png");
        // Three notices give three "will show" calls and no "allowed?"; had the question been put
        // as well, there would be more.
        EXPECT_EQ(delegate_.calls.size(), c.delegate ? 3u : 0u) << "only notificationWillShow";
    }
}

TEST_F(NotificationGate, ADisabledClientShowsNothingAndTellsTheDelegate) {
    VuzoVedev::setDisabled(true);
    OFNotification::sharedInstance()->showAchievementNotice(achievement(), 100.0);
    EXPECT_TRUE(banners_.shown.empty());
    // Category 6 would have been accepted, yet there is no "allowed?" entry: the disabled client
    // refuses before asking.
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"disallowed Achievement Unlocked!"});
}

TEST_F(NotificationGate, WhileTheHubIsOpenBackgroundNoticesAreDroppedSilently) {
    VuzoVedev::setDashboardHubOpen(true);
    ASSERT_TRUE(VuzoVedev::isDashboardHubOpen());
    OFNotification* n = OFNotification::sharedInstance();
    // Again category 6, which the delegate accepts, so it is the open hub that stops this notice.
    // Achievement notices are exempt, as the second half shows.
    n->showBackgroundNotice(OFNotificationData::dataWithText("Downloaded Leaderboards", 6, 2));
    EXPECT_TRUE(delegate_.calls.empty()) << "no delegate call at all";
    EXPECT_TRUE(banners_.shown.empty());
    n->showAchievementNotice(achievement(), 100.0);
    ASSERT_EQ(banners_.shown.size(), 1u);
    EXPECT_EQ(banners_.shown[0].kind, "achievement");
}

// The delegate is still asked, because the question comes before the window matters, but it hears
// neither "will show" nor "disallowed" afterwards.
TEST_F(NotificationGate, WithoutATopWindowNothingShowsAndNoDelegateHearsOfIt) {
    // Every window off the screen, those earlier tests left too.
    std::vector<UIWindow*> hidden;
    // Remembers what was visible, so the windows of other tests can be shown again. The fixture's
    // own window is left hidden, as TearDown hides it in any case.
    for (UIWindow* w : UIWindow::windowsOnScreen()) {
        w->setHidden(true);
        hidden.push_back(w);
    }
    UIWindow::resignKeyWindow();
    ASSERT_EQ(VuzoVedev::getTopApplicationWindow(), nullptr);
    OFNotification::sharedInstance()->showAchievementNotice(achievement(), 100.0);
    EXPECT_TRUE(banners_.shown.empty());
    EXPECT_EQ(delegate_.calls, std::vector<std::string>{"allowed? Achievement Unlocked!"});
    for (UIWindow* w : hidden)
        if (w != window_) w->setHidden(false);
}

TEST_F(NotificationGate, TheDefaultNoticeShowsOnceAndIsAlwaysCleared) {
    // Without delegates there is no question to refuse category 4, so the result depends on the
    // stored notice alone.
    VuzoVedev::setDelegates(nullptr);
    OFNotification* n = OFNotification::sharedInstance();
    n->showDefaultNotice();
    EXPECT_TRUE(banners_.shown.empty()) << "nothing stored: only cleared";
    EXPECT_EQ(n->defaultBackgroundNotice(), nullptr);

    n->setDefaultBackgroundNotice(OFNotificationData::dataWithText("New high score!", 4, 4), "Status.png");
    n->showDefaultNotice();
    ASSERT_EQ(banners_.shown.size(), 1u);
    EXPECT_EQ(banners_.shown[0].text, "New high score!");
    EXPECT_EQ(banners_.shown[0].status, "Status.png");
    // Showing uses up both the notice and its status image, which is why the third call below adds
    // no banner.
    EXPECT_EQ(n->defaultBackgroundNotice(), nullptr);
    EXPECT_EQ(n->defaultStatus(), "");
    n->showDefaultNotice();
    EXPECT_EQ(banners_.shown.size(), 1u) << "shown once";
}

// The question needs a category, and the server notice borrows it from the stored default notice.
// With nothing stored it counts as 8 and is refused; with a stored notice of category 6 it passes,
// and the banner still carries the server's text.
TEST_F(NotificationGate, AServerNoticeTakesTheStoredNoticesCategoryForTheQuestion) {
    OFServerNotification* server = NSCreate<OFServerNotification>();
    server->setText("Double seeds today");
    OFNotification* n = OFNotification::sharedInstance();
    n->showServerNotification(server);
    EXPECT_TRUE(banners_.shown.empty()) << "category 8 by default: refused";
    n->setDefaultBackgroundNotice(OFNotificationData::dataWithText("Submitted Unlocked Achivements", 6, 1));
    n->showServerNotification(server);
    ASSERT_EQ(banners_.shown.size(), 1u);
    EXPECT_EQ(banners_.shown[0].kind, "server");
    EXPECT_EQ(banners_.shown[0].text, "Double seeds today");
}

TEST_F(NotificationGate, ANoticeFromAnotherThreadShowsOnTheMainThread) {
    VuzoVedev::setDelegates(nullptr);
    // Joining before the first check means the call has fully returned, so the empty list shows
    // that the notice was queued and not merely late.
    std::thread([] {
        OFNotification::sharedInstance()->showBackgroundNotice(OFNotificationData::dataWithText("Ann is online", 8, 6));
    }).join();
    EXPECT_TRUE(banners_.shown.empty()) << "not on the caller's thread";
    // Gives the main loop a turn to deliver the queued notice, waiting half a second at most.
    NSRunLoop::mainRunLoop()->runOnce(0.5);
    ASSERT_EQ(banners_.shown.size(), 1u);
    EXPECT_EQ(banners_.shown[0].text, "Ann is online");
}

}  // namespace
