// The web screen base through the real engine and the loopback server: the
// signed page request, the orientation told to the page, the spinner, the
// page's links and the error page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Network/NSURLConnection.h"
#include "OFURLRequestParameter.h"
#include "OFViewController.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "WebScreenFixture.h"

namespace {

// A server page with a link of each kind the screens meet, and a script
// that keeps what the screen tells it.
std::string linksPage(const std::string& otherHost) {
    // The ids are what click() looks up. The told array lets a test read back each setOrientation
    // call, and the relative address of the last link resolves against the server that sent the
    // page.
    return "<html><head><script>var told = []; function setOrientation(o) { told.push(o); }</script></head><body>"
           "<a id='push' href='vuzovedev:push?Leaderboard'>push</a>"
           "<a id='bare' href='vuzovedev:push'>bare</a>"
           "<a id='unknown' href='vuzovedev:nosuch?x'>unknown</a>"
           "<a id='pop' href='vuzovedev:pop'>pop</a>"
           "<a id='store' href='http://" + std::string(kStoreHost) + "/app/42'>store</a>"
           "<a id='redirect' href='http://" + std::string(kRedirectHost) + "/oauth/finish?x=1'>redirect</a>"
           "<a id='elsewhere' href='" + otherHost + "'>elsewhere</a>"
           "<a id='server' href='/pages/second'>server</a>"
           "</body></html>";
}

// A page of the server, with what the base answered to each link it met.
class TestWebPage : public OFWebViewController {
    NS_CLASS(TestWebPage, OFWebViewController)
public:
    // One entry for each question in the order asked, frames and the page's own load included, so
    // the same address can appear more than once.
    std::vector<std::pair<std::string, bool>> answers;
    std::string getAction() override { return action; }
    std::string getTitle() override { return "Links"; }
    NSArray* getParameters() override {
        // The space and the ampersand would split or change the value if the request did not
        // escape it.
        return NSArray::arrayWithObject(OFURLRequestParameter::parameterWithName("extra", "a b&c"));
    }
    // The base decides; this only notes its answer and passes it on unchanged, so the engine
    // behaves as it would with a plain screen.
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request, UIWebViewNavigationType type) override {
        const bool go = OFWebViewController::webViewShouldStartLoadWithRequest(view, request, type);
        answers.emplace_back(request->URL(), go);
        return go;
    }
    // Tells "not asked yet" from "refused", which answerTo() cannot do.
    bool answered(const std::string& prefix) const {
        for (const auto& a : answers)
            if (a.first.starts_with(prefix)) return true;
        return false;
    }
    // Joined to the server's address to make the page's path. A test that wants another page sets
    // it before show(), because appearing sends the request.
    std::string action = "pages/links";
    // Gives the first matching answer. False also means that no such address was asked about, so
    // wait for answered() first, as click() does.
    bool answerTo(const std::string& prefix) const {
        for (const auto& a : answers)
            if (a.first.starts_with(prefix)) return a.second;
        return false;
    }
};
NS_IMPLEMENT_CLASS(TestWebPage, OFWebViewController)

class WebViewScreenTest : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// Adds the pages these tests need to the base client. The base constructor runs first, so the
// provider is already installed when the page member is made, and the routes are in place before a
// test shows the page.
struct WebViewScreenClient : WebScreenClient {
    explicit WebViewScreenClient(const char* profile = "iphone") : WebScreenClient(profile) {
        // Copied into the handlers, which are called long after this constructor's local is gone.
        const std::string elsewhere = other.url("/elsewhere");
        server.route("GET", "/pages/links", [elsewhere](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200, linksPage(elsewhere), "text/html; charset=utf-8");
        });
        server.route("GET", "/oauth/finish", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200, "<html><body>signed in</body></html>", "text/html");
        });
        // A server page that sends the reader on to the other host.
        server.route("GET", "/pages/away", [elsewhere](const SocialTestServer::LoggedRequest&, const std::string&) {
            SocialTestServer::Reply moved(302, "", "text/html");
            moved.headers.push_back({"Location", elsewhere});
            return moved;
        });
        // Uses the ids push and redirect again, so that click() works the same on the other host's
        // page and only the page's origin differs.
        other.handle("/elsewhere", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            c.respond(200,
                      "<html><body><a id='push' href='vuzovedev:push?Leaderboard'>push</a>"
                      "<a id='redirect' href='http://" + std::string(kRedirectHost) + "/oauth/finish'>r</a></body></html>",
                      {{"Content-Type", "text/html"}});
        });
    }
    Ref<TestWebPage> page = Ref<TestWebPage>::adopt(NSMake<TestWebPage>([](TestWebPage* p) { return p->init(); }));

    // Follows the link as a reader's tap does and waits for the base's answer.
    bool click(const std::string& id, const std::string& answeredPrefix) {
        // The script only starts the navigation; the answer comes while the run loops turn. An
        // older answer with the same prefix would end the wait at once, so clear the answers first
        // where that can happen.
        page->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
        return spinUntil([&] { return page->answered(answeredPrefix); });
    }
    // Class names from the bottom of the stack to the top.
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (UIViewController* c : navigation->viewControllers()) names.push_back(c->className());
        return names;
    }
};

// The parameters the screen chose, without the signature's and the
// client's own (version, locale, session) that every signed request carries.
SocialTestServer::Params ownParameters(const SocialTestServer::LoggedRequest& r) {
    // Unlike the filter in the page tests, this one keeps landscape and orientation, which are
    // checked here.
    SocialTestServer::Params own;
    for (const auto& p : r.parameters)
        if (!p.first.starts_with("oauth_") && !p.first.starts_with("info_") && p.first != "session_id" &&
            p.first != "parental_controls_enabled")
            own.push_back(p);
    return own;
}

TEST_F(WebViewScreenTest, PageIsAskedForOnceSignedWithTheOrientationOnFirstAppearance) {
    struct Case {
        const char* profile;
        const char* orientation;
        const char* told;  // what the page hears at the second appearance
    };
    // The large screen sends "ipad" as its orientation and its page is told nothing later, hence
    // the empty string.
    for (const Case c : {Case{"iphone", "landscape", "landscape"}, Case{"ipad", "ipad", ""}}) {
        SCOPED_TRACE(c.profile);
        WebViewScreenClient client(c.profile);
        client.show(client.page.get());
        ASSERT_TRUE(client.spinUntil([&] { return !client.server.requestsTo("/pages/links").empty(); }));
        // The spinner turns while the page loads and stops when it is in.
        ASSERT_TRUE(client.spinUntil([&] { return client.page->loadingView()->isAnimating(); }));
        ASSERT_TRUE(client.settled(client.page.get()));
        // The spinner may stop a little after the engine reports the load done, so this waits
        // rather than looks once.
        EXPECT_TRUE(client.spinUntil([&] { return !client.page->loadingView()->isAnimating(); }));

        const auto log = client.server.requestsTo("/pages/links");
        // The first appearance has run in full by now; a second request would show here.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_TRUE(log[0].verified) << log[0].refusal;
        // The order counts too: the base's two orientation parameters come before those of
        // getParameters().
        EXPECT_EQ(ownParameters(log[0]),
                  (SocialTestServer::Params{{"landscape", "1"}, {"orientation", c.orientation}, {"extra", "a b&c"}}));
        EXPECT_EQ(client.page->title(), "Links");

        // Later appearances ask for nothing more, and tell a phone's page its orientation.
        client.navigation->viewWillAppear(false);
        // Appears a second time to show that the page is told on each appearance, not just once.
        client.navigation->viewWillAppear(false);
        // On the phone two appearances give "landscape,landscape"; on the large screen the list
        // stays empty.
        EXPECT_EQ(client.page->webView()->stringByEvaluatingJavaScriptFromString("told.join(',')"),
                  std::string(c.told) + (*c.told ? std::string(",") + c.told : ""));
        // A condition that never holds turns the loops for the full 0.3 seconds, time enough for a
        // stray request to reach the log before the count.
        client.spinUntil([] { return false; }, 0.3);
        EXPECT_EQ(client.server.requestsTo("/pages/links").size(), 1u);
    }
}

// Taps one link per turn and checks four effects: the base's answer, the navigation stack, the
// addresses handed to the system, and whether the page stayed where it was.
TEST_F(WebViewScreenTest, LinksOfAServerPage) {
    struct Case {
        const char* id;
        const char* url;              // the address the base is asked about
        bool loads;                   // its answer
        std::vector<std::string> top; // the stack afterwards, bottom first
        bool opened;                  // handed to the system's opener
    };
    // The last two addresses are completed in the loop, since the ports are known only at run
    // time. An unknown action is answered with true, yet it changes neither the stack nor the
    // opened list.
    const std::vector<Case> cases = {
        {"push", "vuzovedev:push?Leaderboard", false, {"OFViewController", "TestWebPage", "OFLeaderboardController"}, false},
        {"bare", "vuzovedev:push", false, {"OFViewController", "TestWebPage"}, false},
        {"unknown", "vuzovedev:nosuch?x", true, {"OFViewController", "TestWebPage"}, false},
        {"pop", "vuzovedev:pop", false, {"OFViewController"}, false},
        {"store", "http://store.example/app/42", false, {"OFViewController", "TestWebPage"}, true},
        {"elsewhere", "http://127.0.0.1:", false, {"OFViewController", "TestWebPage"}, true},
        {"server", "http://127.0.0.1:", true, {"OFViewController", "TestWebPage"}, false},
    };
    WebViewScreenClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case needs a new page: pop takes the old one off the stack, and the server link
        // leads it away from the links.
        client.page = Ref<TestWebPage>::adopt(NSMake<TestWebPage>([](TestWebPage* p) { return p->init(); }));
        // There is no navigation on the first turn. Later the old view must leave the window, as
        // show() does not remove it.
        if (client.navigation) client.navigation->view()->removeFromSuperview();
        // Gives pop a screen to return to; with the page at the root there would be nothing below
        // it.
        OFViewController* below = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
        client.show(client.page.get(), below);
        ASSERT_TRUE(client.settled(client.page.get()));
        const std::string shown = client.documentOf(client.page.get());
        // Loading the page has itself been asked about and answered. Clearing after it has settled
        // leaves only what the tap causes.
        client.opened.clear();
        client.page->answers.clear();
        std::string prefix = c.url;
        if (std::string(c.id) == "elsewhere") prefix = client.other.url("/elsewhere");
        if (std::string(c.id) == "server") prefix = client.server.url() + "pages/second";
        ASSERT_TRUE(client.click(c.id, prefix));
        EXPECT_EQ(client.page->answerTo(prefix), c.loads);
        // Lets a push or pop animation finish before the stack is read.
        client.game.driver().advance(0.6);
        EXPECT_EQ(client.stack(), c.top);
        // Comparing whole lists also catches an address opened twice or one opened by a link that
        // should stay inside.
        EXPECT_EQ(client.opened, c.opened ? std::vector<std::string>{prefix} : std::vector<std::string>{});
        // A refused link must leave the document alone. After pop the page is off the stack, but
        // the client's own reference keeps it and its web view alive.
        if (!c.loads) {
            EXPECT_EQ(client.documentOf(client.page.get()), shown);
        }
    }
    // No link was asked for again signed.
    EXPECT_TRUE(client.server.requestsTo("/oauth/finish").empty());
}

TEST_F(WebViewScreenTest, RedirectLinkIsAskedForAgainSignedFromServerPagesOnly) {
    WebViewScreenClient client;
    client.show(client.page.get());
    ASSERT_TRUE(client.settled(client.page.get()));
    ASSERT_TRUE(client.click("redirect", "http://signin.example/"));
    EXPECT_FALSE(client.page->answerTo("http://signin.example/"));
    // The signed request follows the refusal, so it is waited for; this also makes log[0] below
    // valid.
    ASSERT_TRUE(client.spinUntil([&] { return !client.server.requestsTo("/oauth/finish").empty(); }));
    const auto log = client.server.requestsTo("/oauth/finish");
    EXPECT_TRUE(log[0].verified) << log[0].refusal;
    // The link's own x=1 is not carried over into the signed request.
    EXPECT_TRUE(ownParameters(log[0]).empty());
    EXPECT_EQ(client.page->requestNotice(), "Downloaded");
    // The answer to the signed request becomes the document shown.
    EXPECT_TRUE(client.spinUntil([&] { return client.documentOf(client.page.get()).find("/oauth/finish") != std::string::npos; }));
    // The refused address must not go to the system's browser as other outside links do.
    EXPECT_TRUE(client.opened.empty());
}

// The page starts on the server but is redirected to the other host. From then on its action link
// and its redirect link are both refused, because the page shown no longer comes from the server.
TEST_F(WebViewScreenTest, PageOfAnotherHostGetsNoActionsNorSignedRedirects) {
    WebViewScreenClient client;
    OFViewController* below = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
    // Set before show(), which sends the request.
    client.page->action = "pages/away";
    client.show(client.page.get(), below);
    // Waiting for the other host's address first matters: settled() alone could be satisfied by a
    // document from before the redirect.
    ASSERT_TRUE(client.spinUntil([&] { return client.documentOf(client.page.get()).starts_with(client.other.url("/")); }));
    ASSERT_TRUE(client.settled(client.page.get()));

    // Capturing starts after the load, so that only lines caused by the two taps are counted.
    NSLogCapture log;
    ASSERT_TRUE(client.click("push", "vuzovedev:push"));
    ASSERT_TRUE(client.click("redirect", "http://signin.example/"));
    EXPECT_FALSE(client.page->answerTo("vuzovedev:push"));
    EXPECT_FALSE(client.page->answerTo("http://signin.example/"));
    // Gives a wrongly accepted push time to reach the stack.
    client.game.driver().advance(0.6);
    EXPECT_EQ(client.stack(), (std::vector<std::string>{"OFViewController", "TestWebPage"}));
    EXPECT_TRUE(client.server.requestsTo("/oauth/finish").empty());
    std::size_t refusals = 0;
    // Each line holding the word adds one, however often it occurs in it.
    for (const std::string& line : log.lines()) refusals += line.find("Refused") != std::string::npos;
    // One for each tap: a refusal is logged, not silent.
    EXPECT_EQ(refusals, 2u);
}

// A server page may hold a frame of another host, or a frame of its own
// whose link leads to another host: neither is a reader's tap on the page,
// so neither loads nor goes to the system's browser. A tap on the page's
// own link still does.
TEST_F(WebViewScreenTest, FramesOfAnotherHostAreRefusedAndOpenNothing) {
    // The page framed holds a frame straight from the other host. The page innerout holds a frame
    // of the server whose script follows a link to the other host.
    struct Case {
        const char* page;
        bool tapAfter;  // the page's own link is tapped afterwards
    };
    for (const Case c : {Case{"framed", true}, Case{"innerout", false}}) {
        SCOPED_TRACE(c.page);
        WebViewScreenClient client;
        // The three addresses differ only in their query, so they reach the same handler but stay
        // distinct in the recorded answers.
        const std::string frame = client.other.url("/elsewhere?frame");
        const std::string inner = client.other.url("/elsewhere?inner");
        const std::string tap = client.other.url("/elsewhere?tap");
        // Captures by value, as the handler keeps its own copies of the addresses it writes into
        // the page.
        client.server.route("GET", "/pages/framed", [=](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200,
                                           "<html><body><a id='tap' href='" + tap + "'>tap</a><iframe src='" + frame +
                                               "'></iframe></body></html>",
                                           "text/html");
        });
        client.server.route("GET", "/pages/innerout", [](const SocialTestServer::LoggedRequest&, const std::string&) {
            return SocialTestServer::Reply(200, "<html><body><iframe src='/pages/inner'></iframe></body></html>",
                                           "text/html");
        });
        // Asked for by the frame, unsigned.
        client.server.servePage("/pages/inner", "<html><body><a id='out' href='" + inner +
                                                    "'>out</a><script>document.getElementById('out').click();</script>"
                                                    "</body></html>");
        OFViewController* below = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
        client.page->action = std::string("pages/") + c.page;
        client.show(client.page.get(), below);
        ASSERT_TRUE(client.settled(client.page.get()));
        // The address the frame tries to load: its own source in the first case, the target of the
        // scripted link in the second.
        const std::string asked = std::string(c.page) == "framed" ? frame : inner;
        ASSERT_TRUE(client.spinUntil([&] { return client.page->answered(asked); }));
        // Leaves time for an address to be opened wrongly before the empty list is checked.
        client.game.driver().advance(0.6);
        EXPECT_FALSE(client.page->answerTo(asked));
        EXPECT_TRUE(client.opened.empty());
        // The base's refusal comes before the load, so the other host is not even asked.
        EXPECT_EQ(client.other.hits("/elsewhere"), 0);
        if (c.tapAfter) {
            ASSERT_TRUE(client.click("tap", tap));
            // The tap gets the same answer as the frame did. The difference is that its address
            // goes to the system's opener, once.
            EXPECT_FALSE(client.page->answerTo(tap));
            EXPECT_EQ(client.opened, std::vector<std::string>{tap});
        }
    }
}

// Hands errors straight to the screen's failure callback, so each kind can be tried without a real
// network fault. The cases run on one page in turn, and the two that must change nothing come
// first, while the server's page is still up.
TEST_F(WebViewScreenTest, FailedLoadsShowTheErrorPage) {
    // The text goes in as the localized description, the part of the error that the page may
    // quote.
    auto described = [](const char* domain, long code, const std::string& text) {
        return NSError::errorWithDomain(domain, code,
                                        NSDictionary::dictionaryWithObject(NSString::stringWithString(text), NSLocalizedDescriptionKey));
    };
    struct Case {
        const char* name;
        NSError* error;
        const char* shows;  // "" for an error that changes nothing
        bool greyLine;
    };
    WebViewScreenClient client;
    // Over another screen, so that its bar has the Back button the message names.
    OFViewController* below = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
    client.show(client.page.get(), below);
    ASSERT_TRUE(client.settled(client.page.get()));
    // Domain and code decide together: -1009 gives the offline message in NSURLErrorDomain, but
    // only the general one in another domain. The last case has markup in its description.
    const Case cases[] = {
        {"cancelled", described(NSURLErrorDomain, -999, "cancelled"), "", false},
        {"interrupted", described(WebKitErrorDomain, 102, "interrupted"), "", false},
        {"offline", described(NSURLErrorDomain, -1009, "offline"), "You must be connected to the Internet.", true},
        {"offline elsewhere", described("OtherDomain", -1009, "not here"),
         "Oops! An Error Occurred. Press the Back button to return to the previous screen.", true},
        {"markup", described(NSURLErrorDomain, -1004, "<b>x</b>"), "<b>x</b>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, as the page may by then show the previous case's error.
        const std::string before = client.page->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText");
        client.page->webViewDidFailLoadWithError(client.page->webView(), c.error);
        // The old page still counts as settled right after the call. The pause lets the error page
        // begin to load, or show that none is coming.
        client.spinUntil([] { return false; }, 0.3);
        ASSERT_TRUE(client.settled(client.page.get()));
        const std::string text = client.page->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText");
        if (!*c.shows) {
            EXPECT_EQ(text, before);
            // The checks below are about the error page, which these errors must not bring up.
            continue;
        }
        EXPECT_NE(text.find(c.shows), std::string::npos) << text;
        // The description has to be escaped: its tags are read as text and make no element.
        EXPECT_EQ(client.page->webView()->stringByEvaluatingJavaScriptFromString("String(document.querySelectorAll('b').length)"), "0");
        EXPECT_EQ(client.page->webView()->stringByEvaluatingJavaScriptFromString(
                      "document.querySelector('i') ? document.querySelector('i').style.color : ''"),
                  c.greyLine ? "gray" : "");
        EXPECT_FALSE(client.page->loadingView()->isAnimating());
    }
}

// The error page sends the player to the button that leaves the page on its
// screen, as the bar shows it, and names none where the bar has none.
TEST_F(WebViewScreenTest, TheErrorPageNamesOnlyTheButtonItsScreenHas) {
    // A null title means no screen below at all, while an empty one means a screen without a
    // title; the error page words these differently.
    struct Case {
        const char* name;
        const char* below;  // the title of the screen under the page; nullptr: none
        const char* says;   // "" names no button
    };
    const Case cases[] = {
        {"over an untitled screen", "", "Press the Back button to return to the previous screen."},
        {"over a titled screen", "Fan Club", "Press the Fan Club button to return to the previous screen."},
        {"the first screen of its stack", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebViewScreenClient client;
        // With null, show() makes the page the root of the stack, so its bar has no button to go
        // back with.
        OFViewController* below = nullptr;
        if (c.below) {
            below = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
            below->setTitle(c.below);
        }
        client.show(client.page.get(), below);
        ASSERT_TRUE(client.settled(client.page.get()));
        client.page->webViewDidFailLoadWithError(
            client.page->webView(),
            NSError::errorWithDomain(NSURLErrorDomain, -1004,
                                     NSDictionary::dictionaryWithObject(NSString::stringWithString("Could not connect."),
                                                                        NSLocalizedDescriptionKey)));
        // Waits for the error's own text, which the links page does not contain, so the old page
        // cannot pass for the new one.
        ASSERT_TRUE(client.spinUntil([&] {
            return client.page->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText").find(
                       "Could not connect.") != std::string::npos;
        }));
        const std::string text = client.page->webView()->stringByEvaluatingJavaScriptFromString("document.body.innerText");
        EXPECT_NE(text.find("Oops! An Error Occurred."), std::string::npos) << text;
        if (*c.says) {
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        } else {
            // Looks for the start of the sentence, so a button of whatever name would be noticed.
            EXPECT_EQ(text.find("Press the"), std::string::npos) << text;
        }
    }
}

// A refused connection from the engine itself ends on the error page.
TEST_F(WebViewScreenTest, RefusedConnectionEndsOnTheErrorPage) {
    WebViewScreenClient client;
    // Set before show(), so that the very first request for the page meets the dropped connection.
    client.server.setFault("/pages/links", SocialTestServer::Fault{.dropConnection = true, .times = -1});
    client.show(client.page.get());
    // There may be no document body while the load is failing; the script then gives an empty
    // string and the wait goes on.
    ASSERT_TRUE(client.spinUntil([&] {
        return client.page->webView()->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''")
                   .find("Oops! An Error Occurred.") != std::string::npos;
    }));
    // The spinner must stop after a failure as well, or the error page would look as if it were
    // still loading.
    EXPECT_TRUE(client.spinUntil([&] { return !client.page->loadingView()->isAnimating(); }));
}

}  // namespace
