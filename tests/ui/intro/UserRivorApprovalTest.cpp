// The approval prompt as the client's screens' library shows it: the native
// screen in an intro container over the game (or over the open hub as its
// modal), shown once while one is up, and its three answers: use the
// network (the account confirmation is asked for with the approved
// invocation), go without (refused, closed, the denied invocation run) and
// the terms in the in-app browser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "OFClientCallRecord.h"
#include "OFCommonWebViewController.h"
#include "OFDashboardScreensUI.h"
#include "OFInvocation.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFRootController.h"
#include "OFSettings.h"
#include "OFUserRivorApprovalController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "VuzoVedev+LoginScreens.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

namespace {

bool rivorApprovalIsSky(const uint8_t* p) { return std::abs(p[0] - 107) < 4 && std::abs(p[1] - 170) < 4 && std::abs(p[2] - 230) < 4; }
bool isGreen(const uint8_t* p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }

// Counts how often the client runs it.
class CountingTarget : public NSObject {
    NS_CLASS(CountingTarget, NSObject)
public:
    void hit() { ++hits; }
    int hits = 0;
};
NS_IMPLEMENT_CLASS(CountingTarget, NSObject, cls.method("hit", &CountingTarget::hit);)

struct Counter {
    Ref<CountingTarget> target = NSMakeAutoreleased<CountingTarget>([](CountingTarget* t) { return t->init(); });
    Ref<OFInvocation> invocation = OFInvocation::invocationForTarget(target.get(), sel("hit"));
    int hits() const { return target->hits; }
};

// The game's first start: a player never asked, the client's screens
// installed as the game installs them; the hooks put back afterwards.
struct FirstStart {
    explicit FirstStart(const std::string& profile, DashboardPlayer player = {.approved = false, .loggedIn = false, .online = false})
        : game(profile, player) {
        OFDashboardScreensUI::install();
        VuzoVedev::setApplicationDisplayName("Bird Game");
        // A game that names its server: a game naming none offers no network.
        OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/");
        OFClientCallRecord::clear();
    }
    ~FirstStart() { VuzoVedev::setLoginScreens(saved); }

    OFRootController* root() const { return dynamic_cast<OFRootController*>(VuzoVedev::getRootController()); }
    OFIntroNavigationController* intro() const {
        return dynamic_cast<OFIntroNavigationController*>(VuzoVedev::activeIntroNavigationController());
    }
    OFUserRivorApprovalController* approval() const {
        OFIntroNavigationController* c = intro();
        return c ? dynamic_cast<OFUserRivorApprovalController*>(c->navController()->topViewController()) : nullptr;
    }
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        if (OFIntroNavigationController* c = intro())
            for (UIViewController* v : c->navController()->viewControllers()) names.push_back(v->className());
        return names;
    }
    // Asked as the game asks, in a turn of its own (so that what the turn
    // made is let go of as the run loop lets go of it).
    void prompt(OFInvocation* approved, OFInvocation* denied) {
        NSAutoreleasePool turn;
        VuzoVedev::presentUserRivorApprovalModalInvocation(approved, denied);
    }
    bool recordedPrompt() const {
        for (const auto& c : OFClientCallRecord::calls())
            if (c.selector == "presentUserRivorApprovalModalInvocation:deniedInvocation:") return true;
        return false;
    }
    UIView* button(const std::string& title) const {
        return game.driver().find([&](UIView* v) {
            auto* b = dynamic_cast<UIButton*>(v);
            return b && b->currentTitle() == title && UITestDriver::isShown(b);
        });
    }

    VuzoVedev::LoginScreens saved = OFCurrentLoginScreens();
    mutable DashboardOverGame game;
};

}  // namespace

// The game's Scores button, for a player never asked: the approval screen
// in its container over the game, bar hidden, named after the game; a second
// prompt meanwhile adds nothing; nothing is left for the game to answer.
TEST(UserRivorApproval, TheScoresButtonShowsTheApprovalScreenOverTheGameOnce) {
    NSAutoreleasePool pool;
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        FirstStart s(profile);
        ASSERT_TRUE(s.game.ok());
        s.game.openFromScores();
        OFIntroNavigationController* intro = s.intro();
        ASSERT_NE(intro, nullptr);
        ASSERT_NE(s.root(), nullptr);
        EXPECT_EQ(s.root()->contentController(), intro) << "the container is the root's content, over the game";
        EXPECT_EQ(s.root()->modalViewController(), nullptr);
        EXPECT_EQ(s.stack(), std::vector<std::string>{"OFUserRivorApprovalController"});
        EXPECT_TRUE(intro->navController()->isNavigationBarHidden());
        OFUserRivorApprovalController* approval = s.approval();
        ASSERT_NE(approval, nullptr);
        EXPECT_TRUE(UITestDriver::isShown(approval->appNameLabel()));
        EXPECT_EQ(approval->appNameLabel()->text(), "Bird Game is VuzoVedev Enabled!");
        EXPECT_FALSE(intro->fullscreenFrame());
        EXPECT_FALSE(VuzoVedev::areErrorScreensAllowed());
        EXPECT_TRUE(VuzoVedev::isApprovalScreenOpen());
        // The use button's background stretches about its caps of 7.
        auto* use = dynamic_cast<UIButton*>(approval->view()->viewWithTag(1));
        ASSERT_NE(use, nullptr);
        ASSERT_NE(use->currentBackgroundImage(), nullptr);
        EXPECT_EQ(use->currentBackgroundImage()->leftCapWidth(), 7);
        EXPECT_EQ(use->currentBackgroundImage()->topCapHeight(), 7);
        for (const char* title : {"Use VuzoVedev", "No Thanks", "Terms of Service"})
            EXPECT_NE(s.button(title), nullptr) << title;
        // As the player sees it: the container covers the dashboard's place
        // (no sky of the game there), the use button's green inside it.
        const bool large = std::string(profile) == "ipad";
        const UprightFrame f = s.game.picture(large ? "intro-approval-large.png" : "intro-approval.png");
        const CGRect d = VuzoVedev::getDashboardBounds();
        const int x0 = static_cast<int>(d.origin.x), y0 = static_cast<int>(d.origin.y);
        EXPECT_EQ(f.count(x0 + 10, y0 + 10, x0 + static_cast<int>(d.size.width) - 10,
                          y0 + static_cast<int>(d.size.height) - 10, rivorApprovalIsSky),
                  0);
        const CGPoint useCentre = UITestDriver::centerOf(use);
        EXPECT_TRUE(isGreen(f.at(static_cast<int>(useCentre.x) - 60, static_cast<int>(useCentre.y))))
            << "the use button's face";

        VuzoVedev::presentUserRivorApprovalModalInvocation(nullptr, nullptr);
        VuzoVedev::launchDashboard();
        s.game.driver().advance(0.7);
        EXPECT_EQ(s.intro(), intro);
        EXPECT_EQ(s.root()->contentController(), intro);
        EXPECT_EQ(s.stack(), std::vector<std::string>{"OFUserRivorApprovalController"});
        EXPECT_FALSE(s.recordedPrompt());
    }
}

// Going without: the answer is "no", the flow closes and the denied
// invocation runs once; the approved one never.
TEST(UserRivorApproval, NoThanksRefusesClosesAndRunsTheDeniedInvocation) {
    NSAutoreleasePool pool;
    FirstStart s("iphone");
    ASSERT_TRUE(s.game.ok());
    Counter approved, denied;
    s.prompt(approved.invocation, denied.invocation);
    s.game.driver().advance(0.7);
    ASSERT_NE(s.approval(), nullptr);
    UIView* no = s.button("No Thanks");
    ASSERT_NE(no, nullptr);
    s.game.driver().tap(no);
    s.game.driver().advance(0.7);
    EXPECT_FALSE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_TRUE(VuzoVedev::hasUserSetRivorAccess()) << "the answer is kept: no prompt at the next start";
    EXPECT_EQ(denied.hits(), 1);
    EXPECT_EQ(approved.hits(), 0);
    EXPECT_FALSE(VuzoVedev::isApprovalScreenOpen());
    EXPECT_TRUE(VuzoVedev::areErrorScreensAllowed());
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr) << "the dashboard closed";
    EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
}

// Using the network: the answer is "yes" and the account confirmation is
// asked for with the approved invocation (which that flow runs at its end).
TEST(UserRivorApproval, UseTheNetworkApprovesAndAsksForTheAccountWithTheApprovedInvocation) {
    NSAutoreleasePool pool;
    FirstStart s("iphone");
    ASSERT_TRUE(s.game.ok());
    std::vector<OFInvocation*> asked;
    VuzoVedev::LoginScreens screens = OFCurrentLoginScreens();
    screens.confirmAccount = [&](OFInvocation* onCompletion) { asked.push_back(onCompletion); };
    VuzoVedev::setLoginScreens(screens);
    Counter approved, denied;
    s.prompt(approved.invocation, denied.invocation);
    s.game.driver().advance(0.7);
    UIView* use = s.button("Use VuzoVedev");
    ASSERT_NE(use, nullptr);
    s.game.driver().tap(use);
    s.game.driver().advance(0.1);
    EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_EQ(asked, (std::vector<OFInvocation*>{approved.invocation.get()}));
    EXPECT_FALSE(VuzoVedev::isApprovalScreenOpen());
    EXPECT_EQ(denied.hits(), 0);
    EXPECT_EQ(approved.hits(), 0) << "run by the account flow when it ends, not before";
}

// With the hub open (a player who declined opens the dashboard and is asked
// again from inside it): the flow is the root's modal, and going without
// takes only the modal away.
TEST(UserRivorApproval, OverTheOpenHubTheFlowIsTheRootsModal) {
    NSAutoreleasePool pool;
    FirstStart s("iphone", {.approved = true, .loggedIn = true, .online = true});
    ASSERT_TRUE(s.game.ok());
    s.game.openFromScores();
    ASSERT_NE(s.game.dashboard(), nullptr);
    VuzoVedev::setUserDeniedRivor();
    s.prompt(nullptr, nullptr);
    s.game.driver().advance(0.7);
    ASSERT_NE(s.intro(), nullptr);
    EXPECT_EQ(s.root()->modalViewController(), s.intro());
    EXPECT_NE(s.game.dashboard(), nullptr);
    UIView* no = s.button("No Thanks");
    ASSERT_NE(no, nullptr);
    s.game.driver().tap(no);
    s.game.driver().advance(0.7);
    ASSERT_NE(s.root(), nullptr);
    EXPECT_EQ(s.root()->modalViewController(), nullptr);
    EXPECT_NE(s.game.dashboard(), nullptr) << "the hub stays open";
    EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
}

// The terms: the in-app browser, titled, on the deployment's "tos.iphone",
// as the root's modal over the approval screen; its Done takes it away and
// leaves the approval screen, on the phone and on the large screen (where the
// root shows its modals inside the content, and Done once closed nothing).
TEST(UserRivorApproval, TermsOpenInTheInAppBrowserAndDoneLeavesTheApproval) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        NSAutoreleasePool pool;
        FirstStart s(profile);
        ASSERT_TRUE(s.game.ok());
        struct ServerUrl {
            std::string saved = OFSettings::instance()->getSetting("server-url");
            ServerUrl() { OFSettings::instance()->setDefaultTag("server-url", "http://127.0.0.1:9/"); }
            ~ServerUrl() { OFSettings::instance()->setDefaultTag("server-url", saved); }
        } server;
        s.game.openFromScores();
        UIView* terms = s.button("Terms of Service");
        ASSERT_NE(terms, nullptr);
        s.game.driver().tap(terms);
        s.game.driver().advance(0.7);
        auto* nav = dynamic_cast<UINavigationController*>(s.root()->modalViewController());
        ASSERT_NE(nav, nullptr);
        auto* web = dynamic_cast<OFCommonWebViewController*>(nav->topViewController());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->title(), "Terms of Service");
        EXPECT_EQ(web->navigationUrl(), "http://127.0.0.1:9/tos.iphone");
        EXPECT_NE(s.approval(), nullptr) << "the approval waits under it";

        // Held here: once dismissed, nothing else keeps the browser.
        Ref<OFCommonWebViewController> keepWeb(web);
        UIView* done = s.game.driver().findByText("Done");
        ASSERT_NE(done, nullptr);
        s.game.driver().tap(done);
        s.game.driver().advance(0.7);
        EXPECT_EQ(s.root()->modalViewController(), nullptr);
        EXPECT_EQ(s.game.driver().findByText("Done"), nullptr);
        ASSERT_NE(s.approval(), nullptr);
        EXPECT_TRUE(UITestDriver::isShown(s.approval()->view()));
        UIView* no = s.button("No Thanks");
        ASSERT_NE(no, nullptr) << "the approval's answers are there to press";
        s.game.driver().tap(no);
        s.game.driver().advance(0.7);
        EXPECT_EQ(VuzoVedev::activeIntroNavigationController(), nullptr);
    }
}
