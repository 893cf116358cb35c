// The web navigation stack through the real engine, with its pages in the
// client's web-UI cache: the first request, the "vuzovedev" bridge and who
// may use it, native screens by name, the bar button, the layout and the
// load failures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "HTTPTestServer.h"
#include "OFControllerLoaderObjC.h"
#include "OFLogging.h"
#include "OFSettings.h"
#include "OFViewController.h"
#include "OFWebNavContentController.h"
#include "OFWebNavController.h"
#include "RefusingPort.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"
#include "WebUIFixture.h"

namespace {

// A page that keeps what native code told it, and follows addresses as a tap would.
const char kPage[] =
    "<html><head><script>"
    "var told = [];"
    "var OF = { navigateToUrl: function (u, o) { told.push('nav:' + u); },"
    "  goBack: function () { told.push('back'); },"
    "  tappedBarButton: function () { told.push('tap'); },"
    "  flags: { globalBarButton: '' } };"
    "function go(u) { var a = document.createElement('a'); a.href = u; document.body.appendChild(a); a.click(); }"
    "</script></head><body>page</body></html>";

// A native screen the bridge can name; only "x" has a setter.
class OFWebNavProbeController : public OFViewController {
    NS_CLASS(OFWebNavProbeController, OFViewController)
public:
    std::string x;
    // A value that is not an NSString leaves x as it was, so an empty x in a test means that no
    // string arrived here.
    void setX(NSObject* value) {
        if (auto* s = dynamic_cast<NSString*>(value)) x = s->string();
    }
};

// The stack, with the answers its link policy gave.
class TestWebNav : public OFWebNavController {
    NS_CLASS(TestWebNav, OFWebNavController)
public:
    std::vector<std::pair<std::string, bool>> answers;
    // The base class decides first and the answer is recorded afterwards, so once an address
    // appears in the list, the policy has already returned its decision for it.
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request, UIWebViewNavigationType type) override {
        const bool go = OFWebNavController::webViewShouldStartLoadWithRequest(view, request, type);
        answers.emplace_back(request->URL(), go);
        return go;
    }
    // Addresses are compared as whole strings, query included, and repeats add up: the same
    // address asked about twice gives 2. That is what lets follow() tell a new answer from an old
    // one.
    int answered(const std::string& url) const {
        int n = 0;
        for (const auto& a : answers) n += a.first == url;
        return n;
    }
};

}  // namespace

// The macro stands at global scope, which is why the unnamed namespace is closed before it and
// reopened after. Registering "setX:" is what makes the method reachable by selector; the C++
// member alone would not be.
NS_IMPLEMENT_CLASS(OFWebNavProbeController, OFViewController, cls.method("setX:", &OFWebNavProbeController::setX);)
NS_IMPLEMENT_CLASS(TestWebNav, OFWebNavController)

namespace {

// Joins the fixture's window, cache and clock to a live stack showing kPage. The base is destroyed
// after this struct's own destructor body, so the fixture's parts are still there while the stack
// is taken down.
struct WebNavStack : WebUIFixture {
    Ref<TestWebNav> nav;
    // Screens by name are found as the client names them, whatever ran before.
    std::string savedPrefix = OFControllerLoaderObjC::classNamePrefix();
    explicit WebNavStack(bool framed = false, const char* profile = "iphone") : WebUIFixture(profile) {
        // savedPrefix was filled by its initialiser before this body began, so it holds the
        // earlier prefix and not "OF". With "OF" set, the name WebNavProbe in a bridge address
        // leads to OFWebNavProbeController.
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        // The page is written before the stack that is given its path exists, so the first load
        // finds it in the cache.
        cache.write("navtest/page.html", kPage);
        nav = Ref<TestWebNav>::adopt(
            NSMake<TestWebNav>([&](TestWebNav* n) { return n->initWithTitle("Web", "navtest/page.html", framed); }));
        window->addSubview(nav->view());
        // The test puts the view into the window itself, so it also makes the two appearance
        // calls, in their usual order.
        nav->viewWillAppear(false);
        nav->viewDidAppear(false);
    }
    // The order matters: delayed calls are cancelled and the load is stopped while nav still
    // points to the controller, then the reference is dropped, and the class name prefix is put
    // back for the tests that follow.
    ~WebNavStack() {
        nav->view()->removeFromSuperview();
        // Nothing of this stack outlives the test: a delayed call would keep
        // the controller, and a page still loading would report to it in a
        // later test, from a home that is gone by then.
        NSObject::cancelPreviousPerformRequests(nav.get());
        nav->webView()->stopLoading();
        nav = nullptr;
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix);
    }
    std::string eval(const std::string& script) { return nav->webView()->stringByEvaluatingJavaScriptFromString(script); }
    // Follows the address from the page and waits until the stack has answered it.
    bool follow(const std::string& url) {
        // The count is taken before the click because the address may have been answered earlier
        // in the same test; waiting for a count above zero would then return at once.
        const int before = nav->answered(url);
        // The address goes into the script between single quotes without escaping, so it must not
        // hold a quote or a backslash. The shown page must define go(), as kPage does.
        eval("go(" + std::string("'") + url + "')");
        return spinUntil([&] { return nav->answered(url) > before; });
    }
};

class WebNavController : public testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies can use the web view
    // without asking again.
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(WebNavController, FirstRequestCarriesOrientationAndServerInOrderEscaped) {
    for (const bool withServer : {true, false}) {
        WebNavStack s;
        // The setting is cleared after the stack was made, so the first load may already have gone
        // out with the server's address. That is why the shown document is compared just in the
        // other case.
        if (!withServer) OFSettings::instance()->setDefaultTag("server-url", "");
        const std::string server = OFSettings::instance()->getSetting("server-url");
        ASSERT_TRUE(s.loaded(s.nav->webView()));
        std::string escaped;
        for (char c : server) escaped += c == ':' ? "%3A" : c == '/' ? "%2F" : std::string(1, c);
        const std::string expected = s.nav->url() + "?landscape=1&orientation=3" +
                                     (withServer ? "&server_url=" + escaped : std::string());
        EXPECT_TRUE(s.nav->url().starts_with("file://")) << s.nav->url();
        EXPECT_EQ(s.nav->initialRequestURL(), expected);
        if (withServer) {
            EXPECT_EQ(WebUIFixture::documentOf(s.nav->webView()), expected);
        }
    }
}

TEST_F(WebNavController, QueryOfABridgeAddressIsReadPlainly) {
    // The cases fix the reading rules: a repeated key keeps its last value, a value ends at a
    // second "=", "%20" becomes a space while "%41" stays as written, and a key without "=" reads
    // as empty.
    const struct {
        const char* url;
        const char* key;
        const char* value;
    } cases[] = {
        {"vuzovedev://action/x?a=1&a=2", "a", "2"},
        {"vuzovedev://action/x?a=b=c", "a", "b"},
        {"vuzovedev://action/x?a=%41", "a", "%41"},
        {"vuzovedev://action/x?title=Hi%20there&message=x", "title", "Hi there"},
        {"vuzovedev://action/x?flag&b=2", "flag", ""},
    };
    NSAutoreleasePool pool;
    for (const auto& c : cases) {
        NSDictionary* options = OFWebNavController::optionsForAction(NSURL::URLWithString(c.url));
        ASSERT_NE(options, nullptr) << c.url;
        EXPECT_EQ(options->stringForKey(c.key), c.value) << c.url;
    }
    // An address without a query gives null, not an empty dictionary, so callers have to expect
    // null options.
    EXPECT_EQ(OFWebNavController::optionsForAction(NSURL::URLWithString("vuzovedev://action/x")), nullptr);
    // A pair with an empty name is dropped and the pairs after it are still read, which leaves "b"
    // alone.
    NSDictionary* keyless = OFWebNavController::optionsForAction(NSURL::URLWithString("vuzovedev://action/x?=1&b=2"));
    ASSERT_NE(keyless, nullptr);
    EXPECT_EQ(keyless->allKeys(), std::vector<std::string>{"b"});
}

TEST_F(WebNavController, ActionsRunFromTheCachedPageAndNothingLoads) {
    WebNavStack s;
    ASSERT_TRUE(s.loaded(s.nav->webView()));
    const std::string document = WebUIFixture::documentOf(s.nav->webView());
    NSLogCapture log;

    ASSERT_TRUE(s.follow("vuzovedev://action/alert?title=Hi%20there&message=x"));
    // The string lists title, slash, message and semicolon for an alert. The same value is
    // expected again further down, which shows that the later addresses added none.
    EXPECT_EQ(WebUIFixture::alertTitles(), "Hi there/x;");
    // The policy answers false although the action ran: the address is a call to native code, and
    // the web view must not try to load it.
    EXPECT_FALSE(s.nav->answers.back().second);

    ASSERT_TRUE(s.follow("vuzovedev://action/nosuch?a=1"));
    EXPECT_TRUE(log.contains("Unhandled ACTION: vuzovedev://action/nosuch?a=1"));
    ASSERT_TRUE(s.follow("vuzovedev://elsewhere/alert?title=Other"));
    EXPECT_FALSE(s.nav->answers.back().second);
    EXPECT_EQ(WebUIFixture::alertTitles(), "Hi there/x;");
    // Moving the clock on lets delayed work run before the document is compared; checked at once,
    // a late navigation would go unnoticed.
    s.driver.advance(1);
    EXPECT_EQ(WebUIFixture::documentOf(s.nav->webView()), document);

    // A native screen by name, its parameters through the setters it has.
    ASSERT_TRUE(s.follow("vuzovedev://controller/WebNavProbe?x=1&title=Taken"));
    s.driver.advance(1);
    auto* probe = dynamic_cast<OFWebNavProbeController*>(s.nav->topViewController());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->x, "1");
    // The address carries title=Taken, yet the title stays empty: the probe registers a setter for
    // x and none for title.
    EXPECT_EQ(probe->title(), "");
    // A name the loader cannot make pushes nothing.
    ASSERT_TRUE(s.follow("vuzovedev://controller/NoSuchScreen"));
    EXPECT_EQ(s.nav->topViewController(), probe);
}

TEST_F(WebNavController, BridgeRefusesPagesOfAnotherHost) {
    HTTPTestServer other;
    other.handle("/page", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.respond(200, kPage, {{"Content-Type", "text/html"}});
    });
    WebNavStack s;
    ASSERT_TRUE(s.loaded(s.nav->webView()));
    // The depth is noted before the foreign page loads, so a screen pushed by the refused
    // controller call would show as a larger count.
    const size_t depth = s.nav->viewControllers().size();
    s.nav->webView()->loadRequest(NSURLRequest::requestWithURL(other.url("/page")));
    // Both conditions are needed: the address can change before loading ends, and follow() needs
    // the page's script to be in place.
    ASSERT_TRUE(s.spinUntil([&] { return WebUIFixture::documentOf(s.nav->webView()) == other.url("/page") &&
                                         !s.nav->webView()->isLoading(); }));
    NSLogCapture log;
    ASSERT_TRUE(s.follow("vuzovedev://action/alert?title=Hi"));
    ASSERT_TRUE(s.follow("vuzovedev://controller/WebNavProbe?x=1"));
    s.driver.advance(1);
    EXPECT_EQ(WebUIFixture::alertTitles(), "");
    EXPECT_EQ(s.nav->viewControllers().size(), depth);
    EXPECT_TRUE(log.contains("Refused a bridge call"));
}

// A trusted page may hold frames of another host, and its links may lead to
// a host that answers with a redirect to the bridge: only the page's own
// calls run, whether the page is the cache's or the server's.
TEST_F(WebNavController, BridgeIsThePagesOwnNotAFramesNorARedirects) {
    HTTPTestServer trusted, other;
    other.handle("/frame", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        // The frame navigates itself to the bridge as soon as its script runs, with no tap and no
        // help from the page around it.
        c.respond(200, "<html><body><script>location.href = 'vuzovedev://action/alert?title=Framed';</script></body></html>",
                  {{"Content-Type", "text/html"}});
    });
    other.handle("/away", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.respond(302, "", {{"Location", "vuzovedev://action/alert?title=Redirected"}});
    });
    trusted.handle("/page", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.respond(200, kPage, {{"Content-Type", "text/html"}});
    });
    const std::string framed = "vuzovedev://action/alert?title=Framed";
    const std::string redirected = "vuzovedev://action/alert?title=Redirected";
    for (const bool fromServer : {false, true}) {
        SCOPED_TRACE(fromServer ? "server page" : "cache page");
        WebNavStack s;
        ASSERT_TRUE(s.loaded(s.nav->webView()));
        if (fromServer) {
            // This makes the host of /page the configured server. In
            // BridgeRefusesPagesOfAnotherHost the setting is left alone, and the same page content
            // is refused.
            OFSettings::instance()->setDefaultTag("server-url", trusted.url("/"));
            s.nav->webView()->loadRequest(NSURLRequest::requestWithURL(trusted.url("/page")));
            ASSERT_TRUE(s.spinUntil([&] { return WebUIFixture::documentOf(s.nav->webView()) == trusted.url("/page") &&
                                                 !s.nav->webView()->isLoading(); }));
        }
        const std::string document = WebUIFixture::documentOf(s.nav->webView());
        // The script ends with a plain string so that the evaluation yields 'added' and not the
        // element that appendChild returns.
        s.eval("var f = document.createElement('iframe'); f.src = '" + other.url("/frame") +
               "'; document.body.appendChild(f); 'added'");
        // The stack is new in each round, so a count above zero is enough here. follow() does not
        // fit, since the frame makes this request and not the page's go().
        ASSERT_TRUE(s.spinUntil([&] { return s.nav->answered(framed) > 0; }));
        // follow() returns once the http address has been answered; the redirect's target is a
        // separate question to the policy, which the next line waits for.
        ASSERT_TRUE(s.follow(other.url("/away")));
        ASSERT_TRUE(s.spinUntil([&] { return s.nav->answered(redirected) > 0; }));
        s.driver.advance(1);
        EXPECT_EQ(WebUIFixture::alertTitles(), "");
        EXPECT_EQ(WebUIFixture::documentOf(s.nav->webView()), document);
        if (fromServer) {
            // The server's page, frame and all, still calls the bridge itself.
            ASSERT_TRUE(s.follow("vuzovedev://action/alert?title=Own"));
            // The exact match also shows that neither the framed nor the redirected alert turned
            // up late. The message part is empty because the address gives none.
            EXPECT_EQ(WebUIFixture::alertTitles(), "Own/;");
        }
    }
}

TEST_F(WebNavController, RightButtonEditTogglesDoneAndEveryTapReachesThePage) {
    WebNavStack s;
    ASSERT_TRUE(s.loaded(s.nav->webView()));
    const struct {
        const char* title;
        std::vector<std::pair<std::string, UIBarButtonItemStyle>> afterTaps;
    } cases[] = {
        {"Edit", {{"Done", UIBarButtonItemStyleDone}, {"Edit", UIBarButtonItemStyleBordered}}},
        {"Share", {{"Share", UIBarButtonItemStyleBordered}, {"Share", UIBarButtonItemStyleBordered}}},
    };
    for (const auto& c : cases) {
        NSAutoreleasePool pool;
        // Both cases use the same page, so the first one's taps are cleared; otherwise the second
        // would read four entries in place of two.
        s.eval("told = []");
        NSDictionary* options = OFWebNavController::optionsForAction(
            NSURL::URLWithString(std::string("vuzovedev://action/addBarButton?barButton=") + c.title));
        s.nav->actionAddBarButton(options);
        // Set after its delay, not at once.
        s.driver.advance(0.05);
        UIBarButtonItem* button = s.nav->topViewController()->navigationItem()->rightBarButtonItem();
        // In the second round the first round's "Edit" button may still be in place, so the check
        // is that the new title is absent, not that there is no button.
        EXPECT_TRUE(!button || button->title() != c.title) << c.title;
        s.driver.advance(0.1);
        button = s.nav->topViewController()->navigationItem()->rightBarButtonItem();
        ASSERT_NE(button, nullptr);
        // The button starts with the case's own title. "Edit" turns into "Done" on the first tap
        // and back on the second, while "Share" keeps its title and style.
        for (const auto& [title, style] : c.afterTaps) {
            button->sendAction();
            EXPECT_EQ(button->title(), title);
            EXPECT_EQ(button->style(), style);
        }
        EXPECT_EQ(s.eval("told.join(',')"), "tap,tap") << c.title;
    }
}

TEST_F(WebNavController, PagesAreLaidOutUnderTheBarAndInsideTheFrameWhenFramed) {
    for (const bool framed : {false, true}) {
        WebNavStack s(framed);
        const float bar = s.nav->navigationBar()->frame().size.height;
        const CGRect rect = s.nav->layoutRect();
        // The inset is the total for both sides: framed, the width is 480 - 12 = 468 and the web
        // view starts at x = 6. With a bar 32 high, the height would be 320 - 32 - 12 = 276.
        const float inset = framed ? 12 : 0;
        EXPECT_EQ(rect.size.width, 480 - inset) << framed;
        EXPECT_EQ(rect.size.height, 320 - bar - inset) << framed;
        EXPECT_EQ(s.nav->contentFrameView() != nullptr, framed);
        // The page's own view holds the web view at its inset.
        OFWebNavContentController* page = s.nav->topPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(s.nav->webView()->superview(), page->view());
        EXPECT_EQ(s.nav->webView()->frame().origin.x, framed ? 6 : 0);
    }
}

TEST_F(WebNavController, FailedLoadAlertsButASupersededOneDoesNot) {
    WebNavStack s;
    ASSERT_TRUE(s.loaded(s.nav->webView()));
    const struct {
        const char* domain;
        long code;
    } ignored[] = {{"NSURLErrorDomain", -999}, {WebKitErrorDomain, 102}};
    for (const auto& e : ignored) {
        // The errors are handed straight to the delegate method with no load behind them, so the
        // absence of an alert can be checked at once.
        s.nav->webViewDidFailLoadWithError(s.nav->webView(), NSError::errorWithDomain(e.domain, e.code, nullptr));
        EXPECT_EQ(WebUIFixture::alertTitles(), "") << e.code;
    }
    RefusingPort refusing;
    // The capture starts before the load so that the message logged on failure falls within it.
    NSLogCapture log;
    s.nav->webView()->loadRequest(NSURLRequest::requestWithURL(refusing.url()));
    // This failure comes through the engine and takes time. Waiting for a non-empty list works
    // because the ignored errors above left it empty.
    ASSERT_TRUE(s.spinUntil([] { return !WebUIFixture::alertTitles().empty(); }));
    EXPECT_EQ(WebUIFixture::alertTitles(),
              "Failed to load/Sorry, but we had a problem displaying this screen.  Please try again soon.;");
    EXPECT_TRUE(log.contains("OFWebNavController load error:"));
}

}  // namespace
