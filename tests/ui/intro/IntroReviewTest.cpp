// Review pictures of the intro flow over the game, on the phone and on the
// large screen, each reached as a player meets it: the game's Scores button
// for a player who has not approved the network opens the approval screen,
// its "Use VuzoVedev" leads through "DoBootstrap" to the account screens the
// device's accounts decide, against the loopback server. The road with one
// account is followed to its end: the flow closes and the Scores button then
// opens the leaderboards. BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "IntroFlowFixture.h"
#include "OFAchievementService.h"
#include "OFBootstrapService.h"
#include "OFDashboardScreensUI.h"
#include "OFDoBootstrapController.h"
#include "OFExistingAccountController.h"
#include "OFIntroNavigationController.h"
#include "OFLeaderboardController.h"
#include "OFLinkSocialNetworksController.h"
#include "OFNewAccountController.h"
#include "OFPlayerBannerCell.h"
#include "OFRootController.h"
#include "OFSelectUserWidget.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFUserRivorApprovalController.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev+LoginScreens.h"

namespace {

void introReviewExpectContentCentred(UIViewController* screen);

// The client as the game starts it, with the screens' library's approval
// screen installed as the game installs it; the hooks put back afterwards.
struct IntroOverGame {
    explicit IntroOverGame(const std::string& profile, const std::vector<SocialTestServer::User>& deviceUsers)
        : client({.profile = profile, .pictures = true}) {
        OFDashboardScreensUI::install();
        VuzoVedev::setApplicationDisplayName("Bird Game");
        OFLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen();
        client.people->setDeviceUsers(deviceUsers);
    }
    ~IntroOverGame() { VuzoVedev::setLoginScreens(saved); }

    // The Scores button, then "Use VuzoVedev" on the approval screen.
    bool acceptFromScores() {
        VuzoVedev::launchDashboardWithHighscorePage("741567");
        client.driver().advance(0.7);
        if (!dynamic_cast<OFUserRivorApprovalController*>(client.top())) return false;
        if (VuzoVedev::isLargeScreen()) introReviewExpectContentCentred(client.top());
        UIView* use = button("Use VuzoVedev");
        if (!use) return false;
        client.driver().tap(use);
        client.driver().advance(0.7);
        return true;
    }
    template <class Screen>
    Screen* waitFor() {
        if (!client.spinUntil([&] { return dynamic_cast<Screen*>(client.top()) != nullptr; })) return nullptr;
        client.driver().advance(0.7);
        return dynamic_cast<Screen*>(client.top());
    }
    UIButton* button(const std::string& title) {
        return dynamic_cast<UIButton*>(client.driver().find([&](UIView* v) {
            auto* b = dynamic_cast<UIButton*>(v);
            return b && UITestDriver::isShown(b) && b->titleForState(UIControlStateNormal) == title;
        }));
    }
    bool shoot(const std::string& name) {
        client.driver().settle();
        return !client.picture(name).rgba.empty();
    }

    VuzoVedev::LoginScreens saved = OFCurrentLoginScreens();
    IntroFlowClient client;
};

bool introReviewShown(const UIView* v) { return v && UITestDriver::isShown(v); }

const char* const kIntroProfiles[] = {"iphone", "ipad"};

// The large screen's intro panel in a picture, read back along its lowest
// band: the frame's edge runs down both sides to its rounded lower corners,
// and the screen's own ground fills the band to the bottom row, neither the
// light ground the frame ended over nor the dashboard's dark shadow.
void introReviewExpectPanelWholeToItsBottom(const UprightFrame& picture) {
    OFIntroNavigationController* intro = OFIntroNavigationController::activeIntroNavigationController();
    ASSERT_NE(intro, nullptr);
    UIView* panel = intro->view();
    const CGRect b = panel->bounds();
    const CGPoint a = UITestDriver::landscapePoint(panel->convertPointToWindow(b.origin));
    const CGPoint z = UITestDriver::landscapePoint(panel->convertPointToWindow(CGPointMake(b.size.width, b.size.height)));
    const int x0 = static_cast<int>(std::min(a.x, z.x)), x1 = static_cast<int>(std::max(a.x, z.x));
    const int y1 = static_cast<int>(std::max(a.y, z.y));
    ASSERT_EQ(picture.w, 1024);
    auto light = [](const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    auto dark = [](const uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
    for (int y = y1 - 60; y < y1; ++y) {
        SCOPED_TRACE(y1 - y);
        // Above the frame's rounded lower corners.
        for (int x : {x0 + 2, x1 - 3}) {
            if (y >= y1 - 8) break;
            const uint8_t* edge = picture.at(x, y);
            EXPECT_FALSE(light(edge)) << "the frame's edge at " << x << ": " << +edge[0] << " " << +edge[1] << " " << +edge[2];
            EXPECT_GT(edge[1], edge[0]) << "the frame's green at " << x;
        }
        for (int x : {x0 + 20, (x0 + x1) / 2, x1 - 21}) {
            const uint8_t* ground = picture.at(x, y);
            EXPECT_FALSE(light(ground) || dark(ground))
                << "the screen's ground at " << x << ": " << +ground[0] << " " << +ground[1] << " " << +ground[2];
        }
    }
}

// The large screen's intro screen, by the frames of what it shows (texts,
// controls, pictures, the spinner) in the panel the screen fills: the
// content stands in the middle, the space above it and the space below it
// within a tenth of the panel's height of each other, so that neither the
// top nor the bottom of the taller panel is left empty.
void introReviewExpectContentCentred(UIViewController* screen) {
    ASSERT_NE(screen, nullptr);
    UIView* panel = screen->view();
    const float H = panel->bounds().size.height;
    float top = H, bottom = 0;
    std::function<void(UIView*)> visit = [&](UIView* v) {
        for (UIView* sub : v->subviews()) {
            if (!introReviewShown(sub)) continue;
            auto* label = dynamic_cast<UILabel*>(sub);
            const bool shows = (label && !label->text().empty()) || dynamic_cast<UIControl*>(sub) ||
                               dynamic_cast<UIImageView*>(sub) || dynamic_cast<UIActivityIndicatorView*>(sub) ||
                               dynamic_cast<OFSelectUserWidget*>(sub);
            if (label && !shows) continue;
            if (!shows) {
                visit(sub);
                continue;
            }
            const CGRect r = sub->convertRectToView(sub->bounds(), panel);
            top = std::min(top, r.origin.y);
            bottom = std::max(bottom, r.origin.y + r.size.height);
        }
    };
    visit(panel);
    ASSERT_LT(top, bottom) << screen->className() << " shows nothing";
    const float above = top, below = H - bottom;
    EXPECT_LE(std::abs(above - below), H / 10) << screen->className() << ": " << above << " points above the content, "
                                              << below << " below it, in " << H;
}

}  // namespace

// One account on the device: "DoBootstrap" while it looks, "ExistingAccount"
// pushed at once with the account, "OK" to "LinkSocialNetworks", whose
// "Continue" closes the flow; the Scores button then opens the leaderboards.
TEST(IntroReview, TheGamesRoadWithOneAccount) {
    for (const char* profile : kIntroProfiles) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        IntroOverGame s(profile, {{"77", "Robin", 4100}});
        ASSERT_TRUE(s.client.picturesReady());
        // The search held until the picture of it working is taken.
        SocialTestServer::Fault held;
        held.hold = true;
        held.times = 1;
        s.client.server.setFault("/users/for_device.xml", held);
        ASSERT_TRUE(s.acceptFromScores()) << s.client.driver().dump();
        auto* boot = dynamic_cast<OFDoBootstrapController*>(s.client.top());
        ASSERT_NE(boot, nullptr) << s.client.driver().dump();
        EXPECT_TRUE(introReviewShown(boot->activityIndicator()));
        EXPECT_EQ(UITestDriver::textOf(boot->titleLabel()), "Looking up your account");
        EXPECT_TRUE(s.shoot("intro-do-bootstrap" + suffix));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());
        ASSERT_TRUE(s.client.spinUntil([&] { return s.client.server.heldCount("/users/for_device.xml") == 1; }));
        s.client.server.releaseHeld("/users/for_device.xml");

        auto* account = s.waitFor<OFExistingAccountController>();
        ASSERT_NE(account, nullptr) << s.client.driver().dump();
        EXPECT_EQ(s.client.server.requestsTo("/bootstrap.xml").at(0).param("user_id"), "77");
        EXPECT_EQ(UITestDriver::textOf(account->appNameLabel()), "Now Playing Bird Game");
        EXPECT_EQ(UITestDriver::textOf(account->usernameLabel()), "Robin");
        EXPECT_EQ(UITestDriver::textOf(account->scoreLabel()), "4100");
        EXPECT_TRUE(s.shoot("intro-existing-account" + suffix));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());

        UIButton* ok = s.button("OK");
        ASSERT_NE(ok, nullptr);
        s.client.driver().tap(ok);
        s.client.driver().advance(0.7);
        auto* links = dynamic_cast<OFLinkSocialNetworksController*>(s.client.top());
        ASSERT_NE(links, nullptr) << s.client.driver().dump();
        EXPECT_TRUE(s.shoot("intro-link-social-networks" + suffix));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());
        if (std::string(profile) == "ipad") introReviewExpectPanelWholeToItsBottom(s.client.picture());

        UIButton* next = s.button("Continue");
        ASSERT_NE(next, nullptr);
        s.client.driver().tap(next);
        s.client.driver().advance(1.4);
        EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
        EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());

        // The approval is remembered: the Scores button opens the leaderboards.
        if (VuzoVedev::isShowingFullScreen()) {
            VuzoVedev::dismissDashboard();
            s.client.driver().advance(0.7);
        }
        VuzoVedev::launchDashboardWithHighscorePage("741567");
        s.client.driver().advance(0.7);
        auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
        ASSERT_NE(root, nullptr);
        EXPECT_NE(dynamic_cast<OFTabbedDashboardController*>(root->contentController()), nullptr)
            << s.client.driver().dump();
        EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr) << "no second approval";
    }
}

// The points a run's unlock earned stay the player's: after the unlock went
// to the server, the next start's login (a bootstrap for the same player)
// hands the local player back with them, and the "Me" tab's banner shows
// them; the server kept the points before the unlock, so the banner read
// the old count once the game started again.
TEST(IntroReview, ARunsUnlockStaysInTheMeBannersPointsAfterTheNextLogin) {
    IntroOverGame s("iphone", {{"77", "Robin", 4100}});
    s.client.server.defineAchievement({"974032", "First flight", "A first run", 10});
    ASSERT_TRUE(s.acceptFromScores()) << s.client.driver().dump();
    ASSERT_NE(s.waitFor<OFExistingAccountController>(), nullptr) << s.client.driver().dump();
    for (const char* title : {"OK", "Continue"}) {
        UIButton* next = s.button(title);
        ASSERT_NE(next, nullptr) << title << "\n" << s.client.driver().dump();
        s.client.driver().tap(next);
        s.client.driver().advance(1.4);
    }
    ASSERT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
    if (VuzoVedev::isShowingFullScreen()) {
        VuzoVedev::dismissDashboard();
        s.client.driver().advance(0.7);
    }

    // The run's unlock, as the game sends it.
    OFAchievementService::updateAchievement("974032", 100, false);
    ASSERT_TRUE(s.client.spinUntil([&] {
        for (const auto& a : s.client.server.achievements())
            if (a.userId == "77" && a.achievementId == "974032" && a.percentComplete == 100) return true;
        return false;
    }));
    s.client.driver().advance(0.5);
    // The next start logs the same player in.
    Ref<IntroCompletionProbe> loggedIn = NSCreate<IntroCompletionProbe>(), failed = NSCreate<IntroCompletionProbe>();
    OFBootstrapService::doBootstrapWithNewAccount(false, "77", loggedIn->invocation(), failed->invocation());
    ASSERT_TRUE(s.client.spinUntil([&] { return loggedIn->runs + failed->runs > 0; }));
    ASSERT_EQ(loggedIn->runs, 1);
    ASSERT_NE(VuzoVedev::localUser(), nullptr);
    EXPECT_EQ(VuzoVedev::localUser()->gamerScore(), 4110);

    VuzoVedev::launchDashboardWithHighscorePage("741567");
    s.client.driver().advance(0.7);
    auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
    auto* dash = root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    ASSERT_TRUE(dash && dash->tabBar()) << s.client.driver().dump();
    OFTabBarItem* me = nullptr;
    for (const Ref<OFTabBarItem>& item : dash->tabBar()->items())
        if (item->viewControllerName() == "MyRivor") me = item.get();
    ASSERT_NE(me, nullptr);
    s.client.driver().tap(me);
    s.client.driver().advance(0.7);
    auto* banner = dynamic_cast<OFPlayerBannerCell*>(s.client.driver().find([](UIView* v) {
        return dynamic_cast<OFPlayerBannerCell*>(v) && UITestDriver::isShown(v);
    }));
    ASSERT_NE(banner, nullptr) << s.client.driver().dump();
    EXPECT_EQ(UITestDriver::textOf(banner->rivorPtsLabel()), "4110");
}

// "DoBootstrap" when the search fails: "Error", the failure text with the
// support address, and the button that closes the flow.
TEST(IntroReview, DoBootstrapInError) {
    for (const char* profile : kIntroProfiles) {
        SCOPED_TRACE(profile);
        IntroOverGame s(profile, {{"77", "Robin", 4100}});
        ASSERT_TRUE(s.client.picturesReady());
        s.client.server.setFault("/users/for_device.xml", faultWithStatus(500));
        ASSERT_TRUE(s.acceptFromScores()) << s.client.driver().dump();
        auto* boot = dynamic_cast<OFDoBootstrapController*>(s.client.top());
        ASSERT_NE(boot, nullptr) << s.client.driver().dump();
        ASSERT_TRUE(s.client.spinUntil([&] { return introReviewShown(boot->skipButton()); })) << s.client.driver().dump();
        s.client.driver().advance(0.7);
        EXPECT_EQ(UITestDriver::textOf(boot->titleLabel()), "Error");
        EXPECT_TRUE(introReviewShown(boot->messageLabel()));
        EXPECT_TRUE(s.shoot(std::string("intro-do-bootstrap-error-") + profile + ".png"));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());
    }
}

// Several accounts: the picker with the device's accounts.
TEST(IntroReview, ExistingAccountMultiple) {
    for (const char* profile : kIntroProfiles) {
        SCOPED_TRACE(profile);
        IntroOverGame s(profile, {{"77", "Robin", 4100}, {"78", "Kit", 1200}});
        ASSERT_TRUE(s.client.picturesReady());
        ASSERT_TRUE(s.acceptFromScores()) << s.client.driver().dump();
        auto* picker = s.waitFor<OFExistingAccountController>();
        ASSERT_NE(picker, nullptr) << s.client.driver().dump();
        ASSERT_NE(picker->selectUserWidget(), nullptr);
        s.client.spinUntil([] { return false; }, 0.5);  // the rows' pictures
        EXPECT_NE(s.client.driver().findByText("Kit"), nullptr) << s.client.driver().dump();
        EXPECT_TRUE(s.shoot(std::string("intro-existing-account-multiple-") + profile + ".png"));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());
    }
}

// No account: "NewAccount"; a name the server refuses gives the form's
// alert, a new one travels under "Submitting name...".
TEST(IntroReview, NewAccountWithItsAlertAndTheNameOverlay) {
    for (const char* profile : kIntroProfiles) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        IntroOverGame s(profile, {});
        ASSERT_TRUE(s.client.picturesReady());
        ASSERT_TRUE(s.acceptFromScores()) << s.client.driver().dump();
        auto* account = s.waitFor<OFNewAccountController>();
        ASSERT_NE(account, nullptr) << s.client.driver().dump();
        EXPECT_TRUE(s.shoot("intro-new-account" + suffix));
        if (std::string(profile) == "ipad") introReviewExpectContentCentred(s.client.top());
        if (std::string(profile) == "ipad") introReviewExpectPanelWholeToItsBottom(s.client.picture());
        // The grey and the green button of a pair stand level.
        EXPECT_EQ(account->useDefaultNameButton()->frame().size.height, account->acceptNameButton()->frame().size.height);
        EXPECT_EQ(account->alreadyHaveAccountButton()->frame().size.height,
                  account->acceptNameButton()->frame().size.height);

        UITextField* field = account->nameEntryField();
        s.client.driver().tap(field);
        field->setText("");
        s.client.driver().typeText("Kit");  // another player's name
        account->textFieldShouldReturn(field);  // the keyboard's Done
        ASSERT_TRUE(s.client.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }))
            << s.client.driver().dump();
        s.client.driver().advance(0.5);
        EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "Oops! There was a problem:");
        EXPECT_TRUE(s.shoot("intro-form-error" + suffix));
        UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
        s.client.driver().advance(0.5);

        SocialTestServer::Fault held;
        held.hold = true;
        held.times = 1;
        s.client.server.setFault("/users/update_name.xml", held);
        s.client.driver().tap(field);
        field->setText("");
        s.client.driver().typeText("Wren");
        account->textFieldShouldReturn(field);
        s.client.driver().advance(0.5);
        ASSERT_NE(account->loadingView(), nullptr) << s.client.driver().dump();
        EXPECT_NE(s.client.driver().findByText(OFNewAccountController::kSubmittingNameText), nullptr);
        EXPECT_TRUE(s.shoot("intro-new-account-name-overlay" + suffix));
        ASSERT_TRUE(s.client.spinUntil([&] { return s.client.server.heldCount("/users/update_name.xml") == 1; }));
        s.client.server.releaseHeld("/users/update_name.xml");
        ASSERT_TRUE(s.client.spinUntil([&] { return VuzoVedev::lastLoggedInUserName() == "Wren"; }));
    }
}
