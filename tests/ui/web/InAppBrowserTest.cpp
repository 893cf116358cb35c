// The in-app browser: loading an address, its Done button inside and
// outside the dashboard, and the action URL that opens it over the game.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSURL.h"
#include "OFClientCallRecord.h"
#include "OFCommonWebViewController.h"
#include "OFControllerLoaderObjC.h"
#include "OFURLDispatcher.h"
#include "OFViewController.h"
#include "UIKit/UINavigationController.h"
#include "WebScreenFixture.h"

namespace {

// Runs the browser screen on a real web engine against a page from a test HTTP server. Some tests
// load the controller and hand it an address directly; another sends an action URL through the
// dispatcher and then looks for the browser on the active navigation stack. Loading is waited for
// with spinUntil, while presenting and closing need the driver's clock advanced before the result
// is checked. Without an engine the setup skips the test before its body runs.
class InAppBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// The page is registered in the constructor, so it can be served before a test asks for any
// address.
struct BrowserClient : WebScreenClient {
    BrowserClient() {
        other.handle("/page", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            c.respond(200, "<html><body>a page</body></html>", {{"Content-Type", "text/html"}});
        });
    }
    // Reads the address from the web view's own request, a second witness beside the controller's
    // navigationUrl. Empty when there is no request yet.
    std::string shown(OFCommonWebViewController* browser) const {
        NSURLRequest* r = browser->webView()->request();
        return r ? r->URL() : std::string();
    }
    // Null both when no navigation stack is active and when another screen is on top, so a test
    // can use it to show that no browser opened.
    OFCommonWebViewController* topBrowser() {
        auto* stack = dynamic_cast<UINavigationController*>(VuzoVedev::getActiveNavigationController());
        return stack ? dynamic_cast<OFCommonWebViewController*>(stack->topViewController()) : nullptr;
    }
};

TEST_F(InAppBrowserTest, LoadsWebAddressesAndKeepsThePageForNil) {
    BrowserClient client;
    auto* browser = dynamic_cast<OFCommonWebViewController*>(OFControllerLoaderObjC::loader()->load("CommonWebView"));
    ASSERT_NE(browser, nullptr);
    const std::string page = client.other.url("/page");
    browser->loadUrl(NSString::stringWithString(page));
    // Both conditions are needed: the request can already carry the address while the page is
    // still loading.
    ASSERT_TRUE(client.spinUntil([&] { return client.shown(browser) == page && !browser->webView()->isLoading(); }));
    EXPECT_EQ(browser->navigationUrl(), page);

    // Nothing, or an address that is not a web one, changes nothing.
    browser->loadUrl(nullptr);
    browser->loadUrl(NSString::stringWithString("file:///etc/passwd"));
    // The condition never holds, so this spends the full half second and gives an unwanted load
    // time to show itself before the checks.
    client.spinUntil([] { return false; }, 0.5);
    EXPECT_EQ(browser->navigationUrl(), page);
    EXPECT_EQ(client.shown(browser), page);
    // The text proves that the document itself is still there, not just its address.
    EXPECT_EQ(browser->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "a page");
}

// A browser that shows nothing yet says why it refuses an address, rather
// than staying blank.
TEST_F(InAppBrowserTest, AnEmptyBrowserSaysWhyItRefusesAnAddress) {
    BrowserClient client;
    auto* browser = dynamic_cast<OFCommonWebViewController*>(OFControllerLoaderObjC::loader()->load("CommonWebView"));
    ASSERT_NE(browser, nullptr);
    browser->loadUrl(NSString::stringWithString("file:///etc/passwd"));
    // The script answers with empty text while the document has no body, so it can be polled from
    // the start.
    const auto says = [&](const std::string& what) {
        const std::string text =
            browser->webView()->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
        return text.find(what) != std::string::npos;
    };
    EXPECT_TRUE(client.spinUntil([&] { return says("This page is not available in this game."); }));
    // The refused address is not taken over as the current one, even though a notice is on
    // display.
    EXPECT_EQ(browser->navigationUrl(), "");
}

TEST_F(InAppBrowserTest, ActionURLShowsTheBrowserOverTheGameAndDoneClosesIt) {
    BrowserClient client;
    // Emptied first, so that the check for no client calls covers this test alone.
    OFClientCallRecord::clear();
    const std::string page = client.other.url("/page");
    // The page address is percent-encoded to travel as the single value of url; its own colon and
    // slashes would otherwise mix with those of the action URL.
    OFURLDispatcher::defaultDispatcher()->dispatchAction(
        NSURL::URLWithString("vuzovedev://x/openModalBrowser?url=" + NSStr::percentEncode(page)));
    client.game.driver().advance(0.7);
    OFCommonWebViewController* browser = client.topBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isDashbaordModal());
    EXPECT_EQ(browser->navigationUrl(), page);
    EXPECT_TRUE(UITestDriver::isShown(browser->view()));
    EXPECT_TRUE(OFClientCallRecord::calls().empty());

    client.game.driver().tap(client.game.driver().findByText("Done"));
    client.game.driver().advance(0.7);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
    // The button has left the screen too, not only the controller.
    EXPECT_EQ(client.game.driver().findByText("Done"), nullptr);

    // A file address from server data shows nothing.
    OFURLDispatcher::defaultDispatcher()->dispatchAction(
        NSURL::URLWithString("vuzovedev://x/openModalBrowser?url=file%3A%2F%2F%2Fetc%2Fpasswd"));
    // Waits as long as the successful opening above did, so finding no browser cannot just mean
    // looking too early. The first browser had to be closed before this, or topBrowser would still
    // find it.
    client.game.driver().advance(0.7);
    EXPECT_EQ(client.topBrowser(), nullptr);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
}

TEST_F(InAppBrowserTest, DoneOutsideTheDashboardOnlyDismissesTheBrowser) {
    BrowserClient client;
    OFViewController* presenter = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
    // The presenter's view goes straight into the key window, so the browser is presented with no
    // dashboard around it.
    UIWindow::keyWindow()->addSubview(presenter->view());
    auto* browser = dynamic_cast<OFCommonWebViewController*>(OFControllerLoaderObjC::loader()->load("CommonWebView"));
    ASSERT_NE(browser, nullptr);
    UINavigationController* stack = NSMakeAutoreleased<UINavigationController>(
        [&](UINavigationController* n) { return n->initWithRootViewController(browser); });
    presenter->presentModalViewController(stack, false);
    client.game.driver().advance(0.7);
    // The modal controller is the navigation stack, not the browser at its root, so Done has to
    // dismiss the whole stack.
    ASSERT_EQ(presenter->modalViewController(), stack);
    client.game.driver().tap(client.game.driver().findByText("Done"));
    client.game.driver().advance(0.7);
    EXPECT_EQ(presenter->modalViewController(), nullptr);
    // Only the modal part goes away; the screen that presented it stays visible.
    EXPECT_TRUE(UITestDriver::isShown(presenter->view()));
    // The window holds on to its subviews, so the view is taken out here rather than left for
    // later tests.
    presenter->view()->removeFromSuperview();
}

}  // namespace
