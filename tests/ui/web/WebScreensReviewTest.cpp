// Review pictures of the web screens in the dashboard opened over a frame of
// the game, on the phone and on the large screen: a server page inside the
// dashboard's frame, the error page and the in-app browser. With
// BIRD_WRITE_REVIEW set they go to tests/ui/review/web-*.png.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSURL.h"
#include "OFCommonWebViewController.h"
#include "OFControllerLoaderObjC.h"
#include "OFURLDispatcher.h"
#include "UIKit/UINavigationController.h"
#include "WebScreenFixture.h"

namespace {

bool isPageBlue(const uint8_t* p) { return p[2] > 150 && p[0] < 90 && p[1] < 140; }
bool webScreensIsLight(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

const char kHelpPage[] =
    "<html><head><meta name='viewport' content='width=device-width'></head>"
    "<body style='margin:0;background:#1c4f9c;color:white;font-family:sans-serif'>"
    "<h2 style='margin:16px'>How to fly</h2><p style='margin:16px'>Hold the right half of the screen to climb; "
    "let go to sink. Collect three seeds to use your bird's ability.</p></body></html>";

class WebScreensReviewTest : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// The page showing the text has loaded and its frames have reached the view.
bool webScreensDrawn(WebScreenClient& client, UIWebView* view, const std::string& text) {
    if (!client.spinUntil([&] {
            return !view->isLoading() &&
                   view->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''").find(text) !=
                       std::string::npos;
        }))
        return false;
    const uint64_t loaded = view->framesReceived();
    return client.spinUntil([&] { return view->framesReceived() > loaded + 1; }, 5) || loaded > 0;
}

TEST_F(WebScreensReviewTest, ServerPageErrorPageAndBrowserOverTheGame) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
        WebScreenClient client(profile);
        ASSERT_TRUE(client.game.ok());
        client.server.route("GET", "/help.iphone", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200, kHelpPage, "text/html; charset=utf-8");
        });
        client.other.handle("/guide", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            c.respond(200, kHelpPage, {{"Content-Type", "text/html; charset=utf-8"}});
        });
        VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
        client.game.driver().advance(0.7);
        OFControllerLoaderObjC::loader()->loadAndLaunch("Help", nullptr);
        client.game.driver().advance(0.7);
        auto* help = dynamic_cast<OFWebViewController*>(VuzoVedev::getActiveNavigationController()->topViewController());
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(webScreensDrawn(client, help->webView(), "How to fly"));
        EXPECT_TRUE(client.spinUntil([&] { return !help->loadingView()->isAnimating(); }));
        const UprightFrame page = client.game.picture("web-server-page" + suffix + ".png");
        // The page fills the dashboard's content frame.
        const CGRect frame = help->webView()->convertRectToView(help->webView()->bounds(), nullptr);
        const CGPoint mid = UITestDriver::landscapePoint(CGPointMake(frame.origin.x + frame.size.width / 2,
                                                                     frame.origin.y + frame.size.height / 2));
        EXPECT_GT(page.count(int(mid.x) - 20, int(mid.y) - 20, int(mid.x) + 20, int(mid.y) + 20, isPageBlue), 200);

        // The same screen when its page cannot be had.
        help->webViewDidFailLoadWithError(
            help->webView(),
            NSError::errorWithDomain(NSURLErrorDomain, -1004,
                                     NSDictionary::dictionaryWithObject(
                                         NSString::stringWithString("Could not connect to the server."), NSLocalizedDescriptionKey)));
        ASSERT_TRUE(webScreensDrawn(client, help->webView(), "Could not connect"));
        const UprightFrame error = client.game.picture("web-error-page" + suffix + ".png");
        // The white text on black, inside the content frame.
        EXPECT_GT(error.count(int(mid.x) - 150, int(mid.y) - 40, int(mid.x) + 150, int(mid.y) + 40, webScreensIsLight), 100);
        client.game.close();

        // The in-app browser over the game, opened by an action URL.
        OFURLDispatcher::defaultDispatcher()->dispatchAction(NSURL::URLWithString(
            "vuzovedev://x/openModalBrowser?url=" + NSStr::percentEncode(client.other.url("/guide"))));
        client.game.driver().advance(0.7);
        auto* stack = VuzoVedev::getActiveNavigationController();
        ASSERT_NE(stack, nullptr);
        auto* browser = dynamic_cast<OFCommonWebViewController*>(stack->topViewController());
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(webScreensDrawn(client, browser->webView(), "How to fly"));
        client.game.picture("web-in-app-browser" + suffix + ".png");
        client.game.driver().tap(client.game.driver().findByText("Done"));
        client.game.driver().advance(0.7);
    }
}

// A page the server does not have: Help inside the dashboard and the terms
// in the in-app browser say so on the page, not the server's own "not
// found" body, drawn over the game; the status goes to the log.
TEST_F(WebScreensReviewTest, APageTheServerDoesNotHaveSaysSo) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string(profile) == "ipad" ? "-large" : "";
        WebScreenClient client(profile);
        ASSERT_TRUE(client.game.ok());
        auto pageText = [](UIWebView* view) {
            return view->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
        };
        VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
        client.game.driver().advance(0.7);
        OFControllerLoaderObjC::loader()->loadAndLaunch("Help", nullptr);
        client.game.driver().advance(0.7);
        auto* help = dynamic_cast<OFWebViewController*>(VuzoVedev::getActiveNavigationController()->topViewController());
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(webScreensDrawn(client, help->webView(), "The server has no such page."));
        EXPECT_NE(pageText(help->webView()).find("Oops! An Error Occurred."), std::string::npos);
        // The way out it names is on the screen: the bar's Back button.
        EXPECT_NE(pageText(help->webView()).find("Press the Back button"), std::string::npos) << pageText(help->webView());
        EXPECT_NE(client.game.driver().findByText("Back"), nullptr);
        EXPECT_EQ(pageText(help->webView()).find("no such path"), std::string::npos);
        EXPECT_FALSE(help->loadingView()->isAnimating());
        const UprightFrame error = client.game.picture("web-help-not-found" + suffix + ".png");
        const CGRect frame = help->webView()->convertRectToView(help->webView()->bounds(), nullptr);
        const CGPoint mid = UITestDriver::landscapePoint(CGPointMake(frame.origin.x + frame.size.width / 2,
                                                                     frame.origin.y + frame.size.height / 2));
        EXPECT_GT(error.count(int(mid.x) - 150, int(mid.y) - 40, int(mid.x) + 150, int(mid.y) + 40, webScreensIsLight), 100);
        client.game.close();

        // The service's terms in the in-app browser, from a host without them.
        client.other.handle("/tos.iphone", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            c.respond(404, "<error>no such path</error>", {{"Content-Type", "text/html; charset=utf-8"}});
        });
        OFURLDispatcher::defaultDispatcher()->dispatchAction(NSURL::URLWithString(
            "vuzovedev://x/openModalBrowser?url=" + NSStr::percentEncode(client.other.url("/tos.iphone"))));
        client.game.driver().advance(0.7);
        auto* stack = VuzoVedev::getActiveNavigationController();
        ASSERT_NE(stack, nullptr);
        auto* browser = dynamic_cast<OFCommonWebViewController*>(stack->topViewController());
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(webScreensDrawn(client, browser->webView(), "The server has no such page."));
        EXPECT_EQ(pageText(browser->webView()).find("no such path"), std::string::npos);
        // The browser has no Back button: its message names its Done button.
        EXPECT_NE(pageText(browser->webView()).find("Press the Done button"), std::string::npos)
            << pageText(browser->webView());
        EXPECT_EQ(pageText(browser->webView()).find("Back"), std::string::npos);
        EXPECT_EQ(client.game.driver().findByText("Back"), nullptr);
        client.game.picture("web-terms-not-found" + suffix + ".png");
        client.game.driver().tap(client.game.driver().findByText("Done"));
        client.game.driver().advance(0.7);
    }
}

}  // namespace
