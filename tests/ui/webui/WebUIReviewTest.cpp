// Review pictures of the web screens over the game, on the phone and on the
// large screen, held sideways: the page application of the bundle pushed on
// the dashboard the game opens through the controller loader (no launcher
// reaches it), its home with the title image, its list from the loopback
// server, a push halfway and a choose sheet; and the web intro flow in the
// intro container, on its first page and its offline "confirm" page.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/webui-*.png.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "../dashboard/WebUICacheHome.h"
#include "../people/PeopleFixture.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Network/NSURLRequest.h"
#include "OFIntroNavigationController.h"
#include "OFWebNavIntroFlowController.h"
#include "OFWebUIController.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "WebKit/UIWebView.h"

namespace {

const char kTopScores[] =
    "{\"scores\": [{\"name\": \"Mira\", \"score\": \"12,480\"}, {\"name\": \"Robin\", \"score\": \"4,100\"},"
    "{\"name\": \"Kit\", \"score\": \"1,200\"}, {\"name\": \"Sam \\\"the wing\\\"\", \"score\": \"860\"}]}";

// The web-UI cache in a home of its own (made first: it resets the
// defaults), the dashboard over the game and a device session with the
// loopback server, which answers the list's request.
struct WebUIOnDashboard {
    WebUICacheHome cache;
    PeopleOnDashboard people;
    Ref<OFSession> session;

    explicit WebUIOnDashboard(const char* profile) : people(profile) {
        // One update run that finds no manifest: the seeded pages stand.
        cache.server.setFault("manifest", WebUITestServer::Fault::Status, 500);
        OFWebViewCacheLoader* loader = OFWebViewManifestService::loader();
        const int before = loader->runsFinished();
        OFWebViewManifestService::updateToManifest();
        WebUICacheHome::spinUntil([&] { return loader->runsFinished() > before; });

        people.server.route("GET", "/xp/webui/top_scores", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200, kTopScores, "application/json");
        });
        OFSettings::instance()->setDefaultTag("server-url", people.server.url());
        session = Ref<OFSession>::adopt(NSMake<OFSession>([&](OFSession* s) {
            return s->initWithProductKey(people.server.options().consumerKey, people.server.options().consumerSecret);
        }));
        VuzoVedev::setSession(session.get());
        session->establishDeviceSession();
        people.spinUntil([&] { return session->isDeviceSessionEstablished(); });
    }
    ~WebUIOnDashboard() { VuzoVedev::setSession(nullptr); }

    UITestDriver& driver() { return people.driver(); }
    OFWebUIController* ui() const { return dynamic_cast<OFWebUIController*>(people.top()); }
    std::string eval(const std::string& script) { return ui()->webView()->stringByEvaluatingJavaScriptFromString(script); }
    // Real time for the engine, the clock moved on a little each turn.
    template <class F>
    bool spinUntil(F done, double step = 0.02, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver().advance(step);
            NSRunLoop::mainRunLoop()->runOnce(0.005);
        }
        return true;
    }
    bool shows(int pages) {
        return spinUntil([&] { return eval("OF.pages.length") == std::to_string(pages) && ui()->pageFullyShown(); });
    }
    // The engine draws its frames in real time: a second of turns for the last one to arrive.
    UprightFrame picture(const std::string& name) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            driver().advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        driver().settle();
        return people.game->picture(name);
    }
};

class WebUIReview : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(WebUIReview, PageApplicationOnTheDashboard) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        WebUIOnDashboard s(profile);
        ASSERT_TRUE(s.people.game->ok());
        s.people.openDashboard();
        UIViewController* below = s.people.top();
        ASSERT_TRUE(below && below->navigationController());
        const bool barBelow = below->navigationController()->isNavigationBarHidden();
        NSMutableDictionary* params = NSMutableDictionary::dictionary();
        params->setObject(NSString::stringWithString("home"), "initialPath");
        OFControllerLoaderObjC::loader()->loadAndLaunch("WebUI", params);
        s.driver().advance(0.6);
        ASSERT_NE(s.ui(), nullptr);
        ASSERT_TRUE(s.shows(1));
        ASSERT_TRUE(s.spinUntil([&] { return s.ui()->webView()->snapshot() != nullptr; }));
        auto* title = dynamic_cast<UIImageView*>(s.ui()->navBar()->topItem()->titleView());
        ASSERT_TRUE(title && title->image());
        // One bar: the web screens' own stands in for the dashboard's, and its
        // first page leads back to the screen below.
        UINavigationController* stack = s.ui()->navigationController();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack, below->navigationController());
        EXPECT_TRUE(stack->isNavigationBarHidden());
        UIBarButtonItem* out = s.ui()->navBar()->items().front()->leftBarButtonItem();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->title(), "Back");
        EXPECT_FALSE(s.picture("webui-home" + suffix).rgba.empty());

        // The list asks the server through the client and draws its rows.
        s.eval("OF.push('list', 'Top Scores')");
        ASSERT_TRUE(s.shows(2));
        ASSERT_TRUE(s.spinUntil([&] { return s.eval("document.querySelectorAll('.row .detail').length") == "4"; }));
        s.driver().advance(0.5);
        EXPECT_FALSE(s.picture("webui-list" + suffix).rgba.empty());

        // Back home, then the settings page slides in: halfway.
        s.eval("OF.goBack()");
        ASSERT_TRUE(s.shows(1));
        s.driver().advance(0.5);
        s.eval("OF.push('settings', 'Settings')");
        ASSERT_TRUE(s.spinUntil([&] { return s.ui()->view()->layer()->animationForKey(kCATransition) != nullptr; },
                                0.002));
        s.driver().advance(OFWebUIController::kSlideDuration / 2);
        // The page being left slides out beside the incoming one, cut at the web screens' bounds.
        int outgoing = 0;
        for (UIView* holder : s.ui()->view()->superview()->subviews())
            for (UIView* slide : holder->subviews())
                outgoing += holder != s.ui()->view() && holder->clipsToBounds() && slide->isHidden() &&
                            slide->layer()->animationForKey(kCATransition) != nullptr;
        EXPECT_EQ(outgoing, 1);
        EXPECT_FALSE(s.people.game->picture("webui-push-halfway" + suffix).rgba.empty());
        ASSERT_TRUE(s.shows(2));

        s.eval("OF.action.send('choose', {title: 'Share your score', options: [{title: 'Post to friends'},"
               "{title: 'Send as a challenge'}, {title: 'Cancel', cancel: true}]})");
        ASSERT_TRUE(s.spinUntil([] { return !UIActionSheet::visibleSheets().empty(); }));
        s.driver().advance(0.5);
        EXPECT_FALSE(s.picture("webui-choose-sheet" + suffix).rgba.empty());
        // On the large screen the sheet has no cancel button of its own: a tap outside cancels.
        UIActionSheet::visibleSheets().back()->dismissWithClickedButtonIndex(2, false);
        s.driver().advance(0.5);

        // Back on the first page, its "Back" leaves for the screen below, whose bar returns.
        s.eval("OF.goBack()");
        ASSERT_TRUE(s.shows(1));
        out = s.ui()->navBar()->items().front()->leftBarButtonItem();
        ASSERT_NE(out, nullptr);
        out->target()->performSelector(out->action());
        s.driver().advance(1.0);
        EXPECT_EQ(stack->topViewController(), below);
        EXPECT_EQ(stack->isNavigationBarHidden(), barBelow);
    }
}

TEST_F(WebUIReview, WebIntroFlowOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        DashboardOverGame g(profile, {.approved = false, .loggedIn = false, .online = true});
        ASSERT_TRUE(g.ok());
        Ref<OFWebNavIntroFlowController> flow(OFWebNavIntroFlowController::controller());
        auto* intro = NSMakeAutoreleased<OFIntroNavigationController>(
            [&](OFIntroNavigationController* c) { return c->initWithNavigationController(flow.get()); });
        VuzoVedev::presentRootControllerWithModal(intro);
        g.driver().advance(0.7);
        auto loaded = [&](const std::string& page) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < end) {
                NSURLRequest* shown = flow->webView()->request();
                const std::string url = shown ? shown->URL() : std::string();
                // Drawn: the page has told the client and the web view has faded in.
                if (!flow->webView()->isLoading() && url.substr(0, url.find('?')).ends_with(page) &&
                    flow->webView()->alpha() >= 1 && flow->webView()->snapshot())
                    return true;
                g.driver().advance(0.02);
                NSRunLoop::mainRunLoop()->runOnce(0.005);
            }
            return false;
        };
        // The engine draws its frames in real time: a second of turns for the last one to arrive.
        auto drawn = [&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < end) {
                g.driver().advance(0.02);
                NSRunLoop::mainRunLoop()->runOnce(0.01);
            }
            g.driver().settle();
        };
        ASSERT_TRUE(loaded("/OFIntroFlow.bundle/testing.html"));
        drawn();
        EXPECT_FALSE(g.picture("webui-intro-testing" + suffix).rgba.empty());

        flow->actionApprove(nullptr);
        ASSERT_TRUE(loaded("/OFIntroFlow.bundle/confirm.html"));
        drawn();
        EXPECT_FALSE(g.picture("webui-intro-confirm" + suffix).rgba.empty());
        VuzoVedev::dismissRootController();
        g.driver().advance(0.7);
    }
}

}  // namespace
