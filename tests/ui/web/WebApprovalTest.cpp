// The web approval: its page asked for from the loopback server and loaded
// behind the game, shown on the screens' own (manual) clock: 1.0 s after a
// good page, at 5.0 s when the page keeps it waiting and the native screen
// 4.0 s later, the native screen at once for a page that is not the
// approval page; and the page's answers, honoured only from the server's page.
// The engine itself runs in real time: the waits for it turn the run loop
// without moving the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFDashboardScreensUI.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFNavigationController.h"
#include "OFRootController.h"
#include "OFUserRivorApprovalController.h"
#include "OFWebApprovalController.h"
#include "SocialTestServerWebApprovalRoutes.h"
#include "VuzoVedev+LoginScreens.h"
#include "WebScreenFixture.h"

namespace {

class ApprovalAnswer : public NSObject {
    NS_CLASS(ApprovalAnswer, NSObject)
public:
    void hit() { ++hits; }
    int hits = 0;
};
NS_IMPLEMENT_CLASS(ApprovalAnswer, NSObject, cls.method("hit", &ApprovalAnswer::hit);)

struct WebApproval : WebScreenClient {
    explicit WebApproval(const char* profile = "iphone") : WebScreenClient(profile) {
        OFDashboardScreensUI::install();
        VuzoVedev::setApplicationDisplayName("Bird Game");
        VuzoVedev::setUserDeniedRivor();
        VuzoVedev::LoginScreens screens = OFCurrentLoginScreens();
        screens.confirmAccount = [this](OFInvocation* onCompletion) { confirmations.push_back(onCompletion); };
        VuzoVedev::setLoginScreens(screens);
        approved = OFInvocation::invocationForTarget(approvedCount.get(), sel("hit"));
        denied = OFInvocation::invocationForTarget(deniedCount.get(), sel("hit"));
    }
    ~WebApproval() {
        if (screen) screen->webView()->stopLoading();
        VuzoVedev::setLoginScreens(saved);
    }

    // The flow as the client sets it up: the web screen at the root of a
    // stack in an intro container, its page asked for behind the game.
    void start() {
        screen = NSMakeAutoreleased<OFWebApprovalController>([](OFWebApprovalController* c) { return c->init(); });
        screen->setOnApprovedInvocation(approved);
        screen->setOnDeniedInvocation(denied);
        stack = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(screen); });
        stack->setNavigationBarHidden(true, false);
        intro = NSMakeAutoreleased<OFIntroNavigationController>(
            [&](OFIntroNavigationController* c) { return c->initWithNavigationController(stack); });
        screen->loadWebContent();
    }
    std::string path() const { return "/web_views/simple_intro/" + OFURIPercentEscape(VuzoVedev::applicationDisplayName()); }

    // Turns the run loop, the screens' clock standing, until the condition holds.
    template <class F>
    bool turnUntil(F done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    // The page has come and the screen has read it.
    bool pageRead() {
        if (!turnUntil([&] { return !screen->webView()->isLoading() && !documentOf(screen.get()).empty(); })) return false;
        for (int i = 0; i < 20; ++i) NSRunLoop::mainRunLoop()->runOnce(0.01);
        return true;
    }
    std::string top() const {
        UIViewController* c = stack->topViewController();
        return c ? c->className() : "";
    }
    bool containerShown() const {
        auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
        return root && root->contentController() == intro.get();
    }

    VuzoVedev::LoginScreens saved = OFCurrentLoginScreens();
    WebApprovalRoutes routes{server};
    std::vector<OFInvocation*> confirmations;
    Ref<ApprovalAnswer> approvedCount = NSMakeAutoreleased<ApprovalAnswer>([](ApprovalAnswer* a) { return a->init(); });
    Ref<ApprovalAnswer> deniedCount = NSMakeAutoreleased<ApprovalAnswer>([](ApprovalAnswer* a) { return a->init(); });
    Ref<OFInvocation> approved, denied;
    Ref<OFWebApprovalController> screen;
    Ref<OFNavigationController> stack;
    Ref<OFIntroNavigationController> intro;
};

class WebApprovalTest : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// A good page: out of sight until 1.0 s after it came, then the container
// over the game with the page fading in; the 5.0 s timer shows nothing more.
TEST_F(WebApprovalTest, AGoodPageShowsOneSecondAfterItCame) {
    NSAutoreleasePool pool;
    WebApproval w;
    w.start();
    EXPECT_EQ(w.screen->getTitle(), "Approve OF");
    ASSERT_TRUE(w.pageRead());
    ASSERT_EQ(w.server.requestsTo(w.path()).size(), 1u) << "signed, for the game's name";
    EXPECT_FALSE(w.screen->isShown());
    EXPECT_FALSE(w.containerShown());
    EXPECT_EQ(w.screen->webView()->alpha(), 0.0f) << "loaded out of sight";
    EXPECT_EQ(w.screen->view()->window(), VuzoVedev::getTopApplicationWindow());
    w.game.driver().advance(0.9);
    EXPECT_FALSE(w.screen->isShown());
    w.game.driver().advance(0.15);
    EXPECT_TRUE(w.screen->isShown());
    EXPECT_TRUE(w.screen->isLoaded());
    EXPECT_TRUE(w.containerShown());
    w.game.driver().advance(0.7);
    EXPECT_EQ(w.screen->webView()->alpha(), 1.0f) << "faded in";
    EXPECT_TRUE(w.screen->view()->isDescendantOfView(w.intro->view())) << "back in its stack, over the game";
    w.game.driver().advance(5.0);
    EXPECT_EQ(w.top(), "OFWebApprovalController");
    EXPECT_TRUE(w.containerShown());
}

// A page that keeps the client waiting: the container at 5.0 s with the page
// still out of sight, and 4.0 s later the native screen in its place, handed
// both answers.
TEST_F(WebApprovalTest, APageThatNeverComesGivesWayToTheNativeScreen) {
    NSAutoreleasePool pool;
    WebApproval w;
    SocialTestServer::Fault stall;
    stall.hold = true;  // never let go: the page never comes
    w.server.setFault(w.path(), stall);
    w.start();
    ASSERT_TRUE(w.turnUntil([&] { return w.screen->webView()->isLoading(); }));
    w.game.driver().advance(4.9);
    EXPECT_FALSE(w.containerShown());
    w.game.driver().advance(0.2);
    EXPECT_TRUE(w.containerShown());
    EXPECT_TRUE(w.screen->isShown());
    EXPECT_FALSE(w.screen->isLoaded());
    EXPECT_EQ(w.screen->webView()->alpha(), 0.0f);
    EXPECT_EQ(w.top(), "OFWebApprovalController");
    w.game.driver().advance(3.8);
    EXPECT_EQ(w.top(), "OFWebApprovalController");
    w.game.driver().advance(0.3);
    ASSERT_TRUE(w.turnUntil([&] { return w.top() == "OFUserRivorApprovalController"; }, 5));
    auto* native = dynamic_cast<OFUserRivorApprovalController*>(w.stack->topViewController());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->approvedInvocation(), w.approved.get());
    EXPECT_EQ(native->deniedInvocation(), w.denied.get());
    EXPECT_EQ(w.stack->viewControllers().size(), 1u);
    EXPECT_TRUE(w.containerShown());
}

// The player opens the dashboard while the page still loads behind the game:
// the container comes up at once instead of at 5.0 s, a second opening adds
// nothing, and the native fallback runs once, 4.0 s after that first showing.
TEST_F(WebApprovalTest, ADashboardOpenedWhileThePageLoadsShowsItAtOnce) {
    NSAutoreleasePool pool;
    WebApproval w;
    SocialTestServer::Fault stall;
    stall.hold = true;  // never let go: the page never comes
    w.server.setFault(w.path(), stall);
    w.start();
    ASSERT_TRUE(w.turnUntil([&] { return w.screen->webView()->isLoading(); }));
    w.game.driver().advance(1.0);
    ASSERT_FALSE(w.containerShown());
    VuzoVedev::launchDashboard();
    EXPECT_TRUE(w.screen->isShown());
    EXPECT_TRUE(w.containerShown());
    w.game.driver().advance(2.0);
    VuzoVedev::launchDashboard();
    w.game.driver().advance(1.5);
    EXPECT_TRUE(w.containerShown());
    EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr) << "nothing laid over it";
    EXPECT_EQ(w.top(), "OFWebApprovalController");
    w.game.driver().advance(0.6);
    ASSERT_TRUE(w.turnUntil([&] { return w.top() == "OFUserRivorApprovalController"; }, 5))
        << "4.0 s after the first showing";
    w.game.driver().advance(6.0);
    EXPECT_EQ(w.stack->viewControllers().size(), 1u);
    EXPECT_EQ(w.top(), "OFUserRivorApprovalController");
    EXPECT_TRUE(w.containerShown());
}

// A page that is not the approval page (its body is of another class) is a
// server error: the native screen at once, shown without waiting.
TEST_F(WebApprovalTest, APageOfAnotherClassFallsBackAtOnce) {
    NSAutoreleasePool pool;
    WebApproval w;
    w.routes.setBodyClass("other");
    w.start();
    ASSERT_TRUE(w.turnUntil([&] { return w.top() == "OFUserRivorApprovalController"; }));
    EXPECT_TRUE(w.containerShown());
}

// The page's answers: from the server's page "approve" approves and asks
// for the account with the approved invocation, "decline" refuses, closes
// and runs the denied one; the same link on a page of another host does nothing.
TEST_F(WebApprovalTest, ThePagesAnswersCountOnlyFromTheServersPage) {
    NSAutoreleasePool pool;
    struct Case {
        const char* link;
        bool fromServer;
        bool approves, declines;
    };
    for (const Case& k : {Case{"approve", true, true, false}, Case{"decline", true, false, true},
                          Case{"approve", false, false, false}}) {
        SCOPED_TRACE(std::string(k.link) + (k.fromServer ? " from the server" : " from another host"));
        WebApproval w;
        if (!k.fromServer) {
            // The server sends the reader on to a copy of the page on another host.
            const std::string elsewhere = w.other.url("/intro");
            w.other.handle("/intro", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
                c.respond(200, WebApprovalRoutes::page("landscape"), {{"Content-Type", "text/html"}});
            });
            w.server.route("GET", w.path(), [elsewhere](const SocialTestServer::LoggedRequest&, const std::string&) {
                SocialTestServer::Reply moved(302, "", "text/html");
                moved.headers.push_back({"Location", elsewhere});
                return moved;
            });
        }
        w.start();
        ASSERT_TRUE(w.pageRead());
        EXPECT_EQ(WebScreenClient::documentOf(w.screen.get()).starts_with(w.other.url("/")), !k.fromServer);
        w.game.driver().advance(1.7);
        ASSERT_TRUE(w.containerShown());
        w.screen->webView()->stringByEvaluatingJavaScriptFromString(std::string("document.getElementById('") + k.link +
                                                                     "').click()");
        w.turnUntil([&] { return !w.confirmations.empty() || w.deniedCount->hits > 0; }, k.approves || k.declines ? 10 : 1);
        w.game.driver().advance(0.7);
        EXPECT_EQ(VuzoVedev::hasUserApprovedRivor(), k.approves);
        EXPECT_EQ(w.confirmations, k.approves ? std::vector<OFInvocation*>{w.approved.get()} : std::vector<OFInvocation*>{});
        EXPECT_EQ(w.deniedCount->hits, k.declines ? 1 : 0);
        EXPECT_EQ(w.approvedCount->hits, 0);
        EXPECT_EQ(VuzoVedev::getRootController() != nullptr, !k.declines) << "declining closes the flow";
    }
}

// Review pictures of the page as the player meets it: the game's Scores
// button, for a player who has not approved, while the page is loading
// behind the game, brings it up; shown once it has faded in.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
TEST_F(WebApprovalTest, ReviewThePageOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        NSAutoreleasePool pool;
        WebApproval w(profile);
        ASSERT_TRUE(w.game.ok());
        w.start();
        ASSERT_TRUE(w.pageRead());
        w.game.openFromScores();
        EXPECT_TRUE(w.containerShown());
        w.game.driver().advance(1.8);
        ASSERT_TRUE(w.screen->isLoaded());
        EXPECT_EQ(w.screen->webView()->alpha(), 1.0f);
        // The page's frames, drawn at the size it has in the container, reach the view.
        UIWebView* view = w.screen->webView();
        // The page's own pale ground (#eef2ee) where the page lies. The web
        // process paints on its own time (slow on a loaded machine): the
        // picture is taken again as its frames arrive, up to a bound.
        const CGPoint mid = UITestDriver::centerOf(view);
        auto pageGround = [&](const UprightFrame& f) {
            return f.count(int(mid.x) - 20, int(mid.y) + 40, int(mid.x) + 20, int(mid.y) + 60, [](const uint8_t* p) {
                return std::abs(p[0] - 0xee) < 6 && std::abs(p[1] - 0xf2) < 6 && std::abs(p[2] - 0xee) < 6;
            });
        };
        UprightFrame f;
        for (int attempt = 0; attempt < 6; ++attempt) {
            const uint64_t drawn = view->framesReceived();
            w.spinUntil([&] { return view->framesReceived() > drawn + 1; }, 5);
            w.game.driver().settle();
            f = w.game.picture(std::string("intro-web-approval-") + profile + ".png");
            if (pageGround(f) > 400) break;
        }
        EXPECT_GT(pageGround(f), 400) << "the page, not the stack's background over it";
    }
}

}  // namespace
