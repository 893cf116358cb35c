// The web view on the real engine: pages from fixture files and from a
// loopback server, questions to the delegate, synchronous script, failures
// and the frames copied into the view's layer. Waits are in real time: the
// engine works in processes of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSError.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "LoopbackHTTPServer.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSURL.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NSURLConnection.h"
#include "Network/NSURLRequest.h"
#include "TestPaths.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "WebKit/UIWebView.h"

namespace {

// Loading a page on a loaded machine can take seconds.
constexpr double kLoadBound = 30.0;

// The query is appended as it stands, so the caller gives the question mark: fileURL("page.html",
// "?one") ends in "web/page.html?one".
std::string fileURL(const std::string& name, const std::string& query = "") {
    return "file://" + fixturePath("web/" + name) + query;
}

// Turns the main run loop until the condition holds or the bound passes.
bool spinWebViewUntil(const std::function<bool()>& done, double bound = kLoadBound) {
    double until = NSClock::monotonic() + bound;
    // The condition is asked before the clock, so it runs at least once and a state already
    // reached passes whatever the bound. It runs again after every turn of the loop, so it must
    // bear being called many times.
    while (!done()) {
        if (NSClock::monotonic() > until) return false;
        // A pool for each turn releases what the callbacks autorelease as the wait goes on. An
        // object needed after the wait has to be held, as Recorder holds its errors in a Ref.
        NSAutoreleasePool pool;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

// Uses up its whole time, for checks that something does not happen: a late callback gets its
// chance to arrive before the test looks.
void spinFor(double seconds) {
    double until = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < until) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

// One call of webViewShouldStartLoadWithRequest, with the view's state copied at that moment,
// since the view's request may change once the answer is given.
struct Question {
    std::string url;
    std::string shownURL;  // the view's request when asked
    UIWebViewNavigationType type;
    UIWebViewNavigation asked;  // who asks, as the view tells it
};

class Recorder : public UIWebViewDelegate {
public:
    // In the order they were asked, refused ones included, so back() is the newest.
    std::vector<Question> questions;
    std::vector<std::string> events;  // "start", "finish", "fail DOMAIN CODE"
    std::vector<Ref<NSError>> errors;
    // Answers the question; nullptr allows everything.
    std::function<bool(UIWebView*, const std::string&, UIWebViewNavigationType)> policy;
    int depth = 0;        // callbacks running now
    // Set when a callback begins while another is still running, and not cleared again during the
    // test.
    bool reentered = false;

    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request,
                                           UIWebViewNavigationType type) override {
        Enter e(this);
        // Recorded before the policy runs, so a refused navigation is counted too and a policy
        // that runs script finds its own question in the list already. shownURL is empty while the
        // view has no request.
        questions.push_back({request->URL(), view->request() ? view->request()->URL() : "", type, view->navigationOf(request)});
        return policy ? policy(view, request->URL(), type) : true;
    }
    void webViewDidStartLoad(UIWebView*) override {
        Enter e(this);
        events.push_back("start");
    }
    void webViewDidFinishLoad(UIWebView*) override {
        Enter e(this);
        events.push_back("finish");
    }
    void webViewDidFailLoadWithError(UIWebView*, NSError* error) override {
        Enter e(this);
        events.push_back("fail " + error->domain() + " " + std::to_string(error->code()));
        // Added together with the "fail" event, so errors[0] belongs to the first failure in
        // events.
        errors.emplace_back(error);
    }
    // Counts by the beginning of the event: count("fail") takes in every failure whatever its
    // domain and code, and a longer prefix narrows it to one domain.
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

private:
    // Raises the depth for as long as a callback runs; the destructor lowers it on every way out,
    // also when the policy returns early. The first callback finds depth 0, one nested inside it
    // finds 1 and marks the reentry.
    struct Enter {
        explicit Enter(Recorder* r) : r(r) {
            if (r->depth++ > 0) r->reentered = true;
        }
        ~Enter() { --r->depth; }
        Recorder* r;
    };
};

// Counts the refreshes of a display link.
class FrameCounter : public NSObject {
    NS_CLASS(FrameCounter, NSObject)
    void frame() { ++frames; }
    int frames = 0;
};
// Registers the method by its name, which is how the sel("frame") given to the display link finds
// it.
NS_IMPLEMENT_CLASS(FrameCounter, NSObject,
    cls.method("frame", &FrameCounter::frame);
)

// A port on loopback where nothing listens.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so bind picks a free one and getsockname tells which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // The socket was never put to listening and is closed now, so a connection to its port is
    // refused rather than left hanging.
    close(fd);
    return ntohs(a.sin_port);
}

// The layer's pixel at a point of the view (RGBA).
std::vector<int> pixelAt(UIWebView* view, float x, float y) {
    CALayer* layer = view->layer();
    float scale = view->contentScaleFactor();
    // From points to pixels: at scale 2 the point (50, 20) is the pixel (100, 40). Fractions are
    // cut off.
    int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
    // Empty while the layer's contents do not reach the point, as before the first frame. A
    // comparison with a colour of four values is then simply false, so it can be polled; code that
    // indexes the result must check its size first.
    if (px < 0 || py < 0 || px >= layer->contentsWidth() || py >= layer->contentsHeight()) return {};
    // Rows lie top first without padding, four bytes to a pixel. In a layer 200 pixels wide the
    // pixel (100, 100) starts at byte (100 * 200 + 100) * 4 = 80400.
    const uint8_t* p = layer->contents().data() + (static_cast<size_t>(py) * layer->contentsWidth() + px) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Gives each test a new view of 200 by 150 points with the recorder as its delegate. The view
// stands in no window unless the test adds it to one. A load only begins when it is asked for; the
// callbacks come while the run loop turns, which is why the tests go through loaded() or
// spinWebViewUntil() before they look at results.
class WebViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Mesa's shader cache and the engine's own files stay in the test's scratch home.
        std::string home = NSHomeDirectory();
        // The environment passes to processes started later, so it is set once here, before the
        // suite makes its first view. The last argument replaces a value the caller's shell may
        // have set.
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("MESA_SHADER_CACHE_DIR", (home + "/cache/mesa").c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);
    }

    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "web engine unavailable";
        view = Ref<UIWebView>::adopt(new UIWebView());
        view->initWithFrame(CGRectMake(0, 0, 200, 150));
        view->setDelegate(&recorder);
    }
    void TearDown() override {
        // An alert left by a test that stopped halfway would be counted by the next one, which
        // waits for exactly one visible alert.
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
        // TearDown also runs after a skip in SetUp, when there is no view. The delegate is taken
        // off before the view is let go, so that its end reports nothing to the recorder.
        if (view) view->setDelegate(nullptr);
        view = nullptr;
    }

    void load(const std::string& url) { view->loadRequest(NSURLRequest::requestWithURL(url)); }
    // The count runs from the start of the test, not from the last load: a second load in the same
    // test needs loaded(2). A failure ends the wait early. Once a test has recorded one, this no
    // longer waits for a later load, and such tests wait on the finish count themselves.
    bool loaded(int finishes = 1) {
        return spinWebViewUntil([&] { return recorder.count("finish") >= finishes || recorder.count("fail") > 0; }) &&
               recorder.count("finish") >= finishes;
    }

    // Declared before the view and so destroyed after it.
    Recorder recorder;
    Ref<UIWebView> view;
};

TEST_F(WebViewTest, FileURLKeepsItsQueryAndScriptAnswersAsStrings) {
    load(fileURL("page.html", "?landscape=1&orientation=3"));
    ASSERT_TRUE(loaded()) << testing::PrintToString(recorder.events);
    EXPECT_EQ(recorder.events.front(), "start");
    ASSERT_FALSE(recorder.questions.empty());
    // The application's own load is no click, so its type is Other.
    EXPECT_EQ(recorder.questions.front().type, UIWebViewNavigationTypeOther);
    ASSERT_NE(view->request(), nullptr);
    EXPECT_EQ(view->request()->URL(), fileURL("page.html", "?landscape=1&orientation=3"));
    EXPECT_FALSE(view->isLoading());

    // Answers are text, whatever the value's type: the number 2 comes back as "2". Undefined,
    // null, a thrown error and a syntax error all come back as the empty string, so a caller
    // cannot tell them apart by the answer.
    struct Case {
        const char* script;
        const char* answer;
    } cases[] = {
        {"location.search", "?landscape=1&orientation=3"},
        {"document.title", "Web Fixture"},
        {"1 + 1", "2"},
        {"undefined", ""},
        {"void 0", ""},
        {"null", ""},
        {"(function () { throw new Error('boom'); })()", ""},
        {"syntax error here (", ""},
        {"'caf\\u00e9'", "café"},
    };
    // In the last case the doubled backslash leaves the escape for JavaScript to read; the
    // character comes back as UTF-8.
    for (auto& c : cases) EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(c.script), c.answer) << c.script;
}

TEST_F(WebViewTest, HTMLStringLoadsWithItsBaseURL) {
    // Names under .invalid do not resolve, so the finished load shows that the base URL serves as
    // the page's address without being fetched.
    view->loadHTMLString("<html><head><title>Inline</title></head><body>hi</body></html>", "http://example.invalid/base/");
    ASSERT_TRUE(loaded()) << testing::PrintToString(recorder.events);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Inline");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.href"), "http://example.invalid/base/");
}

TEST_F(WebViewTest, RefusedLinkLoadsNothingAndReportsNothing) {
    // Refuses one scheme and allows the rest; rfind with position 0 tests the beginning of the
    // string. The fixture page itself has to pass, or there would be no link to click.
    recorder.policy = [](UIWebView*, const std::string& url, UIWebViewNavigationType) {
        return url.rfind("vuzovedev:", 0) != 0;
    };
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    // Both counts are taken after the page has loaded, so that what the click adds can be told
    // from what the load left.
    size_t asked = recorder.questions.size();
    size_t events = recorder.events.size();
    // The script's own answer comes back although its click leads to a refused navigation. The
    // question to the delegate may come later than this answer, so it is waited for.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.getElementById('push').click(); 'clicked'"),
              "clicked");
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.questions.size() > asked; }, 10));
    EXPECT_EQ(recorder.questions.back().url, "vuzovedev://action/push?name=X");
    EXPECT_EQ(recorder.questions.back().type, UIWebViewNavigationTypeLinkClicked);
    // While the delegate is asked, the view's request is still the page that holds the link.
    EXPECT_EQ(recorder.questions.back().shownURL, fileURL("page.html"));
    // A start or a failure caused by the refusal could come late; after half a second the list of
    // events must be as long as before.
    spinFor(0.5);
    EXPECT_EQ(recorder.events.size(), events) << testing::PrintToString(recorder.events);
    EXPECT_EQ(view->request()->URL(), fileURL("page.html"));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Web Fixture");
}

// Who asks for a navigation: the application for its own load, the main
// page, a frame of another host inside it (naming itself or not), a redirect.
// An address that is not the web's carries no Referer: in a page that holds
// frames only a link the main page followed names its asker.
TEST_F(WebViewTest, DelegateIsToldWhoAsks) {
    recorder.policy = [](UIWebView*, const std::string& url, UIWebViewNavigationType) {
        return url.rfind("vuzovedev:", 0) != 0;
    };
    // Two servers on two ports are two origins, which makes the frames below foreign to the page.
    LoopbackHTTPServer page, other;
    other.route("/frame", 200, "text/html",
                "<html><body><script>location.href = 'vuzovedev://action/framed';</script></body></html>");
    // The same move as in /frame, from a document that forbids the Referer, so the frame gives no
    // sign of itself at all.
    other.route("/quiet", 200, "text/html",
                "<html><head><meta name='referrer' content='no-referrer'></head><body>"
                "<script>location.href = 'vuzovedev://action/quiet';</script></body></html>");
    // A web address that answers with a redirect out of the web, so the delegate is asked twice:
    // for /away and then for the address it leads to.
    LoopbackHTTPServer::Response moved;
    moved.status = 302;
    moved.headers = {{"Location", "vuzovedev://action/redirected"}};
    other.route("/away", moved);
    page.route("/page", 200, "text/html", "<html><body>page</body></html>");
    // To another origin a browser by default sends the origin alone as Referer, without the path.
    // The asker of /away is therefore expected as this address and not as /page.
    const std::string pageOrigin = page.url("/");

    load(page.url("/page"));
    ASSERT_TRUE(loaded()) << testing::PrintToString(recorder.events);
    ASSERT_FALSE(recorder.questions.empty());
    EXPECT_TRUE(recorder.questions.front().asked.mainFrame);
    // No document asked for the first load, so none is named.
    EXPECT_EQ(recorder.questions.front().asked.documentURL, "");
    // Runs the script, waits until the address has been asked about and returns who asked. The
    // first question with that address wins, so each address can be used once in this test; a
    // second use would return the old answer. After a timeout the expectation has failed and an
    // empty navigation lets the test go on.
    auto ask = [&](const std::string& script, const std::string& url) {
        view->stringByEvaluatingJavaScriptFromString(script);
        const bool asked = spinWebViewUntil([&] {
            return std::any_of(recorder.questions.begin(), recorder.questions.end(),
                               [&](const Question& q) { return q.url == url; });
        });
        EXPECT_TRUE(asked) << url;
        for (const Question& q : recorder.questions)
            if (q.url == url) return q.asked;
        return UIWebViewNavigation{};
    };
    // Has to come before the frames are added. With the main page as the only document its script
    // move can be put down to it; the same kind of move further down, beside the frames, no longer
    // can.
    const auto alone = ask("location.href = 'vuzovedev://action/alone'; 1", "vuzovedev://action/alone");
    EXPECT_TRUE(alone.mainFrame);
    EXPECT_EQ(alone.documentURL, page.url("/page"));
    EXPECT_FALSE(alone.redirect);

    // The frame's script moves the frame itself as soon as it is loaded, so adding the element is
    // enough to bring the question.
    const auto framed = ask("var f = document.createElement('iframe'); f.src = '" + other.url("/frame") +
                                "'; document.body.appendChild(f); 1",
                            "vuzovedev://action/framed");
    EXPECT_FALSE(framed.mainFrame);
    EXPECT_EQ(framed.documentURL, "");
    const auto quiet = ask("var g = document.createElement('iframe'); g.src = '" + other.url("/quiet") +
                               "'; document.body.appendChild(g); 1",
                           "vuzovedev://action/quiet");
    EXPECT_FALSE(quiet.mainFrame);
    EXPECT_EQ(quiet.documentURL, "");

    // Beside those frames, the page's link names the page; a web address
    // names its asker by the Referer; a bare script move names none.
    const auto tapped = ask("var a = document.createElement('a'); a.href = 'vuzovedev://action/tapped';"
                            "document.body.appendChild(a); a.click(); 1",
                            "vuzovedev://action/tapped");
    EXPECT_TRUE(tapped.mainFrame);
    EXPECT_EQ(tapped.documentURL, page.url("/page"));
    EXPECT_FALSE(tapped.redirect);
    // The same script move as "alone", now with two frames in the page: it is not credited to the
    // main page.
    const auto scripted = ask("location.href = 'vuzovedev://action/scripted'; 1", "vuzovedev://action/scripted");
    EXPECT_FALSE(scripted.mainFrame);
    const auto web = ask("location.href = '" + other.url("/away") + "'; 1", other.url("/away"));
    EXPECT_TRUE(web.mainFrame);
    EXPECT_EQ(web.documentURL, pageOrigin);
    // The script does nothing here. The redirect was set going by /away above, and this waits for
    // the question that follows from it.
    const auto redirected = ask("1", "vuzovedev://action/redirected");
    EXPECT_TRUE(redirected.redirect);

    // A question not asked by the view: the main page's, from the document shown.
    Ref<NSURLRequest> plain(NSURLRequest::requestWithURL("vuzovedev://action/plain"));
    EXPECT_TRUE(view->navigationOf(plain.get()).mainFrame);
    // The refused addresses, the redirect among them, have left /page as the document shown.
    EXPECT_EQ(view->navigationOf(plain.get()).documentURL, page.url("/page"));
}

// A tap on the view is the engine's click where it lands: on the link it
// asks the delegate as a clicked link; beside it, nothing.
TEST_F(WebViewTest, TapOnALinkAsksAsAClickedLink) {
    recorder.policy = [](UIWebView*, const std::string& url, UIWebViewNavigationType) {
        return url.rfind("vuzovedev:", 0) != 0;
    };
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    // Hands the touch straight to the view, begun and ended at one point with no turn of the run
    // loop between. No window takes part, so the point is in the view's own coordinates.
    auto tap = [&](float x, float y) {
        Ref<UITouch> touch = Ref<UITouch>::adopt(new UITouch());
        touch->init();
        touch->setView(view.get());
        touch->placeAt(CGPointMake(x, y));
        touch->setTimestamp(NSClock::monotonic());
        UITouchSet* set = UITouchSet::setWithObject(touch.get());
        view->touchesBegan(set, nullptr);
        touch->setPhase(UITouchPhaseEnded);
        view->touchesEnded(set, nullptr);
    };
    size_t asked = recorder.questions.size();
    tap(150, 120);  // the page's empty part
    // A click is handled in the engine's process and a question would come with a delay, so the
    // test gives it time before it finds none.
    spinFor(0.5);
    EXPECT_EQ(recorder.questions.size(), asked);
    // The link's box, from the page itself.
    std::string box = view->stringByEvaluatingJavaScriptFromString(
        "var r = document.getElementById('push').getBoundingClientRect(); (r.left + r.width / 2) + ',' + (r.top + r.height / 2)");
    float x = 0, y = 0;
    // The page answers with the middle of the link's box: left 10 and width 40 would give x 30.
    // Asking for it keeps the test free of the fonts' measures.
    ASSERT_EQ(sscanf(box.c_str(), "%f,%f", &x, &y), 2) << box;
    tap(x, y);
    // The count from before the first tap still holds, since that tap asked nothing.
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.questions.size() > asked; }, 10));
    EXPECT_EQ(recorder.questions.back().url, "vuzovedev://action/push?name=X");
    EXPECT_EQ(recorder.questions.back().type, UIWebViewNavigationTypeLinkClicked);
}

// A second view (made related to the first) shows its own page and answers
// its own script.
TEST_F(WebViewTest, TwoViewsAtOnceKeepTheirOwnPages) {
    // Declared before the second view and so destroyed after it, since that view reports to it.
    Recorder other;
    Ref<UIWebView> second = Ref<UIWebView>::adopt(new UIWebView());
    second->initWithFrame(CGRectMake(0, 0, 100, 80));
    second->setDelegate(&other);
    load(fileURL("page.html", "?one"));
    second->loadRequest(NSURLRequest::requestWithURL(fileURL("page.html", "?two")));
    // Both loads run at the same time and may end in either order, so the wait is for both
    // recorders.
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("finish") > 0 && other.count("finish") > 0; }))
        << testing::PrintToString(recorder.events) << testing::PrintToString(other.events);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.search"), "?one");
    EXPECT_EQ(second->stringByEvaluatingJavaScriptFromString("location.search"), "?two");
    // The page is laid out to its own view's 100 by 80, not to the first view's 200 by 150.
    EXPECT_EQ(second->stringByEvaluatingJavaScriptFromString("innerWidth + 'x' + innerHeight"), "100x80");
    // TearDown looks after the fixture's view alone, so this one is detached here.
    second->setDelegate(nullptr);
}

// Typed text reaches the page's focused field, character by character.
TEST_F(WebViewTest, TypedTextReachesTheFocusedField) {
    view->loadHTMLString("<html><body><input id='f' autofocus></body></html>", "file:///");
    ASSERT_TRUE(loaded());
    // Sets the focus outright, so the test does not hang on when autofocus takes effect.
    view->stringByEvaluatingJavaScriptFromString("document.getElementById('f').focus(); 1");
    // Seven characters in eight bytes: the last is two bytes of UTF-8 and must arrive as one
    // character.
    view->insertText("Bird 1\xc3\xa9");
    // The text goes to another process, so the field is read again until it holds all of it.
    EXPECT_TRUE(spinWebViewUntil([&] {
        return view->stringByEvaluatingJavaScriptFromString("document.getElementById('f').value") == "Bird 1\xc3\xa9";
    }, 5)) << view->stringByEvaluatingJavaScriptFromString("document.getElementById('f').value");
}

// The page's bridge: a navigation asks the delegate, which pulls the page's
// queued values by script while it answers.
TEST_F(WebViewTest, DelegateEvaluatesScriptWhileAnsweringANavigation) {
    std::vector<std::string> pulled;
    recorder.policy = [&](UIWebView* v, const std::string& url, UIWebViewNavigationType) {
        if (url.rfind("vuzovedev:", 0) != 0) return true;
        // Runs inside the delegate's callback, while the engine is still waiting to hear whether
        // it may navigate. The script must be answered all the same; a view that held back script
        // until the decision would stall here.
        pulled.push_back(v->stringByEvaluatingJavaScriptFromString("window.queue.shift()"));
        return false;
    };
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    size_t asked = recorder.questions.size();
    view->stringByEvaluatingJavaScriptFromString("location.href = 'vuzovedev://a'");
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.questions.size() > asked; }, 10));
    EXPECT_EQ(recorder.questions.back().url, "vuzovedev://a");
    // A move made by script counts as Other, unlike the click on a link.
    EXPECT_EQ(recorder.questions.back().type, UIWebViewNavigationTypeOther);
    // One value pulled means the delegate was asked once for this address; a second question would
    // have taken the next value as well.
    ASSERT_EQ(pulled, std::vector<std::string>{"first"});
    // shift() removed "first", and one more value is left in the page's queue.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("window.queue.length"), "1");
    // Waiting for the script's answer inside the callback must not let another delegate callback
    // in.
    EXPECT_FALSE(recorder.reentered);
    EXPECT_EQ(recorder.count("fail"), 0);
}

TEST_F(WebViewTest, ReplacedLoadReportsCancelled) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response silent;
    // The request is taken and left without an answer, so the load stays open until something ends
    // it.
    silent.behaviour = LoopbackHTTPServer::Behaviour::Silent;
    server.route("/slow", silent);
    load(server.url("/slow"));
    // The first load has to be really under way when the second replaces it, which the server
    // shows by having received the request.
    ASSERT_TRUE(spinWebViewUntil([&] { return server.hits("/slow") > 0; }));
    load(fileURL("page.html"));
    // loaded() would not do here: the expected failure of the first load would end its wait before
    // the second page is there.
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("finish") > 0; }));
    // The one failure belongs to the replaced load; the page that took its place finishes without
    // any.
    ASSERT_EQ(recorder.count("fail"), 1) << testing::PrintToString(recorder.events);
    EXPECT_EQ(recorder.errors[0]->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder.errors[0]->code(), NSURLErrorCancelled);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Web Fixture");
}

TEST_F(WebViewTest, StopLoadingReportsCancelled) {
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response silent;
    silent.behaviour = LoopbackHTTPServer::Behaviour::Silent;
    server.route("/slow", silent);
    load(server.url("/slow"));
    ASSERT_TRUE(spinWebViewUntil([&] { return server.hits("/slow") > 0; }));
    EXPECT_TRUE(view->isLoading());
    view->stopLoading();
    // The delegate may hear of the stop after stopLoading() has returned, so the report is waited
    // for.
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("fail") > 0; }));
    EXPECT_EQ(recorder.errors[0]->code(), NSURLErrorCancelled);
    EXPECT_EQ(recorder.count("finish"), 0);
}

TEST_F(WebViewTest, RefusedConnectionFailsTheLoad) {
    // Nothing listens on the port, so the load fails by refusal and not by a time limit.
    load("http://127.0.0.1:" + std::to_string(closedPort()) + "/page.html");
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("fail") > 0; }));
    EXPECT_EQ(recorder.errors[0]->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder.errors[0]->code(), NSURLErrorCannotConnectToHost) << recorder.errors[0]->localizedDescription();
    EXPECT_EQ(recorder.count("finish"), 0);
}

TEST_F(WebViewTest, PageFromLoopbackServerGetsTheRequestHeaders) {
    LoopbackHTTPServer server;
    server.route("/page", 200, "text/html", "<html><head><title>Served</title></head><body></body></html>");
    // The server finds its route by the path alone: the request for /page?x=1 is answered by, and
    // recorded under, "/page".
    NSMutableURLRequest* request = NSMutableURLRequest::requestWithURL(server.url("/page?x=1"));
    // The value comes first, then the header's name.
    request->setValue("yes", "X-Bird-Test");
    view->loadRequest(request);
    ASSERT_TRUE(loaded()) << testing::PrintToString(recorder.events);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Served");
    EXPECT_NE(server.lastRequestHead("/page").find("X-Bird-Test: yes"), std::string::npos)
        << server.lastRequestHead("/page");
}

TEST_F(WebViewTest, FramesLandInTheLayerAndFollowScriptChanges) {
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    // Red page, blue block in the top left corner.
    ASSERT_TRUE(spinWebViewUntil([&] { return pixelAt(view.get(), 100, 100) == std::vector<int>{255, 0, 0, 255}; }, 10))
        << testing::PrintToString(pixelAt(view.get(), 100, 100));
    // At scale 1 a pixel is a point, so the layer has the view's own size.
    EXPECT_EQ(view->layer()->contentsWidth(), 200);
    EXPECT_EQ(view->layer()->contentsHeight(), 150);
    EXPECT_EQ(pixelAt(view.get(), 20, 20), (std::vector<int>{0, 0, 255, 255}));
    // Both elements are painted, so the green covers the page whichever of them drew the red.
    view->stringByEvaluatingJavaScriptFromString(
        "document.documentElement.style.background = document.body.style.background = 'rgb(0, 255, 0)'");
    EXPECT_TRUE(spinWebViewUntil([&] { return pixelAt(view.get(), 100, 100) == std::vector<int>{0, 255, 0, 255}; }, 5))
        << testing::PrintToString(pixelAt(view.get(), 100, 100));

    // The engine follows the view's size and scale.
    view->setFrame(CGRectMake(0, 0, 120, 80));
    // At scale 2 the 120 by 80 points need a frame of 240 by 160 pixels.
    view->setContentScaleFactor(2);
    view->layoutIfNeeded();
    EXPECT_TRUE(spinWebViewUntil([&] { return view->layer()->contentsWidth() == 240 && view->layer()->contentsHeight() == 160; }, 10))
        << view->layer()->contentsWidth() << "x" << view->layer()->contentsHeight();
    // The page goes on measuring in points; the doubling shows in devicePixelRatio alone.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("innerWidth + 'x' + innerHeight + '@' + devicePixelRatio"),
              "120x80@2");
}

TEST_F(WebViewTest, ClearPageShowsWhatLiesBehind) {
    view->setOpaque(false);
    load(fileURL("clear.html"));
    ASSERT_TRUE(loaded());
    // Waiting for the painted corner makes sure that a frame is there. Without one pixelAt returns
    // an empty vector, and the index into it below would be out of range.
    ASSERT_TRUE(spinWebViewUntil([&] { return pixelAt(view.get(), 20, 20) == std::vector<int>{0, 255, 0, 255}; }, 10))
        << testing::PrintToString(pixelAt(view.get(), 20, 20));
    // Alpha 0: where the page paints nothing the layer stays clear, not white.
    EXPECT_EQ(pixelAt(view.get(), 150, 100)[3], 0);
}

TEST_F(WebViewTest, ScriptLoopAnswersEmptyInTimeAndAKilledProcessFailsTheLoad) {
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    // The frame loop goes on meanwhile, at the display's rate.
    FrameCounter* counter = NSMakeAutoreleased<FrameCounter>([](FrameCounter* c) { return c->init(); });
    CADisplayLink* link = CADisplayLink::displayLinkWithTarget(counter, sel("frame"));
    link->addToRunLoop(NSRunLoop::mainRunLoop());
    // The platform's own wait, whatever the test programs give a loaded machine.
    const double wait = UIWebView::scriptAnswerWait();
    UIWebView::setScriptAnswerWait(2.0);
    double start = NSClock::monotonic();
    // The script does not end by itself, so the call returns when the wait of 2 seconds is over,
    // with the same empty answer as a failed script.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("for (;;) {}"), "");
    double took = NSClock::monotonic() - start;
    UIWebView::setScriptAnswerWait(wait);
    link->invalidate();
    // A little below the 2 seconds for the clock's grain, and well above them for a loaded
    // machine, but far from hanging.
    EXPECT_GE(took, 1.9);
    EXPECT_LT(took, 3.5);
    // Two seconds at 60 a second are about 120 frames; half of that proves that the run loop kept
    // turning during the call.
    EXPECT_GE(counter->frames, 60) << "frames in " << took << " s";
    // The other side: waiting for script must not drive the link faster than the display. After
    // 2.0 seconds at most 122 refreshes may have been counted.
    EXPECT_LE(counter->frames, static_cast<int>(took * 60) + 2);

    // The page's process is still caught in the loop, so it is ended from outside.
    view->terminateWebProcessForTesting();
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("fail") > 0; }, 10));
    // A lost process is reported in the engine's own domain, unlike the network failures in the
    // tests above.
    EXPECT_EQ(recorder.errors.back()->domain(), WebKitErrorDomain);

    load(fileURL("page.html", "?again"));
    // The recorded failure would end the wait of loaded() at once, so the finishes are counted
    // here: one from the first load, one from this. The same view can load again after its process
    // was killed.
    ASSERT_TRUE(spinWebViewUntil([&] { return recorder.count("finish") == 2; })) << testing::PrintToString(recorder.events);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("location.search"), "?again");
}

// The platform's store is the one store: its cookies go with the page's
// request, the page's come back into it, and its deletions reach the engine.
TEST_F(WebViewTest, CookiesGoThroughThePlatformsStore) {
    NSHTTPCookieStorage* store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    // The store is shared by the whole program; it is emptied here and at the end, so that neither
    // earlier nor later tests see these cookies.
    store->deleteAllCookies();
    LoopbackHTTPServer server;
    LoopbackHTTPServer::Response page;
    page.contentType = "text/html";
    page.body = "<html><head><title>Cookies</title><script>document.cookie = 'script=2; path=/';</script></head></html>";
    // Three cookies by three ways: this one by the response's header, "script" by the page and
    // "session" put into the store by the application.
    page.headers = {{"Set-Cookie", "served=1; Path=/"}};
    server.route("/page", page);
    Ref<NSHTTPCookie> session = Ref<NSHTTPCookie>::adopt(new NSHTTPCookie());
    ASSERT_TRUE(session->initWithName("session", "abc", "127.0.0.1", "/"));
    store->setCookie(session.get());

    load(server.url("/page"));
    ASSERT_TRUE(loaded()) << testing::PrintToString(recorder.events);
    EXPECT_NE(server.lastRequestHead("/page").find("session=abc"), std::string::npos) << server.lastRequestHead("/page");
    // Writes the store's cookies for the server as "name=value;" one after another, so the number
    // of semicolons is the number of cookies. A missing array counts as no cookies.
    auto stored = [&] {
        std::string all;
        NSArray* cookies = store->cookiesForURL(NSURL::URLWithString(server.url("/")));
        for (unsigned i = 0; cookies && i < cookies->count(); ++i) {
            auto* c = static_cast<NSHTTPCookie*>(cookies->objectAtIndex(i));
            all += c->name() + "=" + c->value() + ";";
        }
        return all;
    };
    // In the store by the time the delegate hears the page has loaded.
    std::string after = stored();
    EXPECT_NE(after.find("served=1;"), std::string::npos) << after;
    EXPECT_NE(after.find("script=2;"), std::string::npos) << after;
    EXPECT_NE(after.find("session=abc;"), std::string::npos) << after;
    EXPECT_EQ(std::count(after.begin(), after.end(), ';'), 3) << after;  // no doubles

    // A logout through the platform's store: the engine forgets the cookie too.
    store->deleteCookie(session.get());
    // The first load already counted one finish, hence loaded(2) below.
    load(server.url("/page"));
    ASSERT_TRUE(loaded(2)) << testing::PrintToString(recorder.events);
    // lastRequestHead is now the second request's.
    EXPECT_EQ(server.lastRequestHead("/page").find("session="), std::string::npos) << server.lastRequestHead("/page");
    // Still sent, so the deletion took the one cookie and not the whole session with the server.
    EXPECT_NE(server.lastRequestHead("/page").find("served=1"), std::string::npos) << server.lastRequestHead("/page");
    store->deleteAllCookies();
}

// alert() and confirm() come up as alerts; the page waits for the answer and
// then goes on with it.
TEST_F(WebViewTest, PageDialogsAreAlertsAndThePageGoesOnWhenAnswered) {
    load(fileURL("page.html"));
    ASSERT_TRUE(loaded());
    // The timer lets this script answer before the dialog opens. Called directly, alert() would
    // hold the script, and this call with it, until someone pressed the button.
    view->stringByEvaluatingJavaScriptFromString(
        "setTimeout(function () { alert('x'); window.after = 'went on'; }, 0); 1");
    ASSERT_TRUE(spinWebViewUntil([] { return UIAlertView::visibleAlerts().size() == 1; }, 10));
    UIAlertView* alert = UIAlertView::visibleAlerts()[0];
    EXPECT_EQ(alert->message(), "x");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    ASSERT_TRUE(alert->tapButtonAtIndex(0));
    // The assignment stands after alert() in the page, so the value appears once the dialog has
    // returned.
    EXPECT_TRUE(spinWebViewUntil([&] { return view->stringByEvaluatingJavaScriptFromString("window.after") == "went on"; }, 10));
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    // Button 1 makes confirm() return true and button 0 makes it return false.
    struct Case {
        int button;
        const char* answer;
    } cases[] = {{1, "true"}, {0, "false"}};
    for (auto& c : cases) {
        // Clears the last round's answer before asking anew.
        view->stringByEvaluatingJavaScriptFromString(
            "window.answer = undefined; setTimeout(function () { window.answer = confirm('sure?'); }, 0); 1");
        ASSERT_TRUE(spinWebViewUntil([] { return UIAlertView::visibleAlerts().size() == 1; }, 10));
        UIAlertView* confirm = UIAlertView::visibleAlerts()[0];
        EXPECT_EQ(confirm->message(), "sure?");
        EXPECT_EQ(confirm->numberOfButtons(), 2);
        ASSERT_TRUE(confirm->tapButtonAtIndex(c.button));
        // String() turns an answer not yet given into "undefined", which matches neither expected
        // text, so the wait goes on until confirm() has returned.
        EXPECT_TRUE(spinWebViewUntil([&] { return view->stringByEvaluatingJavaScriptFromString("String(window.answer)") == c.answer; }, 10))
            << c.answer;
    }
}

// A whole tap at a point of the view, handed to it directly without the window looking for what
// lies under the finger.
void tapView(UIView* view, float x, float y) {
    Ref<UITouch> touch = Ref<UITouch>::adopt(new UITouch());
    touch->init();
    touch->setView(view);
    touch->placeAt(CGPointMake(x, y));
    touch->setTimestamp(NSClock::monotonic());
    UITouchSet* set = UITouchSet::setWithObject(touch.get());
    view->touchesBegan(set, nullptr);
    touch->setPhase(UITouchPhaseEnded);
    view->touchesEnded(set, nullptr);
}

// A tap makes the view first responder; the keyboard shows only while a
// field of the page has the focus, and what it types reaches that field.
TEST_F(WebViewTest, KeyboardShowsForAFocusedFieldAndTypesIntoIt) {
    // The view is put in a key window because this test is about first responder and keyboard. It
    // sits at the window's origin.
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
    window->makeKeyAndVisible();
    window->addSubview(view.get());
    // Fixed places make the taps below certain: the field covers x 10 to 130 and y 10 to 40, the
    // button x 10 to 90 and y 60 to 90. The point (150, 120) lies on neither.
    view->loadHTMLString("<html><body style='margin:0'>"
                         "<input id='f' style='position:absolute;left:10px;top:10px;width:120px;height:30px'>"
                         "<button id='b' style='position:absolute;left:10px;top:60px;width:80px;height:30px'>Go</button>"
                         "</body></html>",
                         "file:///");
    ASSERT_TRUE(loaded());
    auto field = [&] { return view->stringByEvaluatingJavaScriptFromString("document.getElementById('f').value"); };

    tapView(view.get(), 150, 120);  // the page's empty part
    spinFor(0.5);
    // The tap makes the view first responder even where the page has nothing to type into; the
    // keyboard waits for a focused field.
    EXPECT_TRUE(view->isFirstResponder());
    EXPECT_FALSE(view->pageFieldFocused());
    EXPECT_FALSE(UIKeyboard::isVisible());

    tapView(view.get(), 50, 25);  // the field
    ASSERT_TRUE(spinWebViewUntil([] { return UIKeyboard::isVisible(); }, 10));
    // Goes in through the keyboard and not through the view's insertText, so the whole way from
    // key to field is tested.
    UIKeyboard::insertText("Hi!");
    EXPECT_TRUE(spinWebViewUntil([&] { return field() == "Hi!"; }, 5)) << field();
    UIKeyboard::deleteBackward();
    EXPECT_TRUE(spinWebViewUntil([&] { return field() == "Hi"; }, 5)) << field();

    tapView(view.get(), 40, 75);  // a button takes no text
    ASSERT_TRUE(spinWebViewUntil([&] { return !view->pageFieldFocused(); }, 10));
    // The keyboard may still be sliding out at this moment, so being visible is allowed while it
    // moves.
    EXPECT_FALSE(UIKeyboard::isVisible() && !UIKeyboard::isMoving());

    tapView(view.get(), 50, 25);
    ASSERT_TRUE(spinWebViewUntil([&] { return view->pageFieldFocused(); }, 10));
    // The two expectations that follow have no wait between: view and field must have given up the
    // focus when dismiss() returns.
    UIKeyboard::dismiss();  // Escape
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_FALSE(view->pageFieldFocused());
    // The keyboard's state belongs to the program and not to this view, so it is put back for the
    // tests that come after.
    UIKeyboard::reset();
    view->removeFromSuperview();
}

// The wheel scrolls the page, 40 points a notch; a snapshot is the last frame.
TEST_F(WebViewTest, WheelScrollsThePageAndTheSnapshotIsTheLastFrame) {
    // Before the first frame there is no image to give.
    EXPECT_EQ(view->snapshot(), nullptr);
    // 3000 points of height in a view of 150 leave room to scroll.
    view->loadHTMLString("<html><body style='margin:0;height:3000px;background:#20a040'></body></html>", "file:///");
    ASSERT_TRUE(loaded());
    // A wheel turned before the first frame is composited can land before the page's
    // scrolling is set up; a player cannot turn it on a page not yet on the screen.
    ASSERT_TRUE(spinWebViewUntil([&] {
        // The page's colour is 32, 160, 64, so green above 150 and red below 60 recognise it with
        // some room. The size is checked first because pixelAt is empty until a frame has come.
        std::vector<int> p = pixelAt(view.get(), 100, 75);
        return p.size() == 4 && p[1] > 150 && p[0] < 60;
    }, 10));
    auto scrollY = [&] { return view->stringByEvaluatingJavaScriptFromString("String(window.scrollY)"); };
    // Three notches of 40 points give 120; the one turned back below leaves 80.
    EXPECT_TRUE(view->wheelTurned(0, 3, CGPointMake(100, 75)));
    EXPECT_TRUE(spinWebViewUntil([&] { return scrollY() == "120"; }, 10)) << scrollY();
    EXPECT_TRUE(view->wheelTurned(0, -1, CGPointMake(100, 75)));
    EXPECT_TRUE(spinWebViewUntil([&] { return scrollY() == "80"; }, 10)) << scrollY();

    ASSERT_TRUE(spinWebViewUntil([&] {
        std::vector<int> p = pixelAt(view.get(), 100, 75);
        return p.size() == 4 && p[1] > 150 && p[0] < 60;
    }, 10));
    // The run loop does not turn between this and the comparison at the end, so both are taken
    // from the same frame.
    UIImage* shot = view->snapshot();
    ASSERT_NE(shot, nullptr);
    CALayer* layer = view->layer();
    ASSERT_EQ(CGImageGetWidth(shot->CGImage()), static_cast<size_t>(layer->contentsWidth()));
    ASSERT_EQ(CGImageGetHeight(shot->CGImage()), static_cast<size_t>(layer->contentsHeight()));
    // The same reckoning as in pixelAt, at scale 1: the pixel (100, 75) starts at byte (75 * 200 +
    // 100) * 4 = 60400.
    const uint8_t* p = shot->CGImage()->pixels() + (75 * static_cast<size_t>(layer->contentsWidth()) + 100) * 4;
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), pixelAt(view.get(), 100, 75));
}

}  // namespace
