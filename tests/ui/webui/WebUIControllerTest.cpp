// The web UI controller with the page application of the bundle, in the real
// engine: the boot and the environment the page receives, the crash path,
// the actions with their JSON options and the queue the page fills, and the
// link policy before and after the boot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "HTTPTestServer.h"
#include "OFJsonCoder.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "OFWebUIController.h"
#include "OFWebUICrashReporter.h"
#include "WebUIFixture.h"

namespace {

// The controller with one more action, "probe", which keeps what reached it
// and which turn of the link policy it came in.
class TestWebUI : public OFWebUIController {
    NS_CLASS(TestWebUI, OFWebUIController)
public:
    // One probe as it arrived: its options written back to JSON text, and the value `turns` had at
    // that moment. Two calls with equal turns ran with no new question to the link policy between
    // them.
    struct Call {
        std::string options;
        int turn;
    };
    std::vector<Call> probes;
    int turns = 0;
    // The name is mapped once the base has set itself up, and before the page boots: the
    // environment's list of actions is expected to contain "probe". A failed base init is passed
    // on unmapped.
    bool initWithRootPage(const std::string& root, const std::string& path) {
        if (!OFWebUIController::initWithRootPage(root, path)) return false;
        mapAction("probe", sel("actionProbe:"));
        return true;
    }
    // Encoding the decoded options again lets tests compare plain text. A null object is kept as
    // "nil", which no JSON value encodes to, so missing options stay distinct from a JSON null.
    void actionProbe(NSObject* options) {
        probes.push_back({options ? OFJsonCoder::encodeObject(options) : std::string("nil"), turns});
    }
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request, UIWebViewNavigationType type) override {
        // Counted before the base runs, because the base dispatches actions from inside this call;
        // a probe it triggers then carries this call's number and not the previous one.
        ++turns;
        const bool go = OFWebUIController::webViewShouldStartLoadWithRequest(view, request, type);
        answers.emplace_back(request->URL(), go);
        return go;
    }
    // What the link policy answered, by address.
    std::vector<std::pair<std::string, bool>> answers;
    // Counts how often the policy was asked about exactly this address, whether it allowed or
    // refused the load.
    int answered(const std::string& url) const {
        int n = 0;
        for (const auto& a : answers) n += a.first == url;
        return n;
    }
};

}  // namespace

// The selector text must match the one given to mapAction in initWithRootPage, since that text is
// what ties the action name to the method.
NS_IMPLEMENT_CLASS(TestWebUI, OFWebUIController, cls.method("actionProbe:", &TestWebUI::actionProbe);)

namespace {

// Building the fixture and opening the controller are separate steps, so that a test can first
// change settings, install a user or write a broken page into the cache.
struct WebUI : WebUIFixture {
    Ref<TestWebUI> ui;
    WebUI() {}
    void open(const std::string& path = "home") {
        ui = Ref<TestWebUI>::adopt(NSMake<TestWebUI>([&](TestWebUI* c) { return c->initWithRootPage("index.html", path); }));
        ui->view()->setFrame(window->bounds());
        window->addSubview(ui->view());
    }
    // Runs before the base destructor, so the controller lets go of its view and page while the
    // window and the cache home still exist. `ui` is null in a test that ended before opening one.
    ~WebUI() {
        if (ui) ui->view()->removeFromSuperview();
        ui = nullptr;
    }
    // Results come back as text, which is why tests compare numbers and booleans with "1" or
    // "true".
    std::string eval(const std::string& script) { return ui->webView()->stringByEvaluatingJavaScriptFromString(script); }
    bool booted() {
        // Both sides must agree: the client has marked the environment as loaded, and the page has
        // received exactly one pushed path. The script is not evaluated until the first half
        // holds; a second push would make this time out.
        return spinUntil([&] { return ui->envIsLoaded() && eval("OF.received.pushed.length") == "1"; });
    }
};

class WebUIController : public testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, and the fixtures are built in the
        // bodies, so nothing is set up without an engine.
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(WebUIController, PageIsBootedWithTheEnvironmentInOrderThenPushedItsFirstPath) {
    // Object.keys lists such names in insertion order, so comparing the joined text checks the
    // order as well as the set; an added, missing or moved key fails.
    const std::string all = "orientation,dpi,serverUrl,platform,hasNativeInterface,locale,actions,device,user,game,supports";
    const struct {
        bool server;
        bool user;
        const char* keys;
    } cases[] = {
        {true, true, all.c_str()},
        {true, false, "orientation,dpi,serverUrl,platform,hasNativeInterface,locale,actions,device,game,supports"},
        {false, true, "orientation,dpi"},
    };
    // The third row has a user but no server, and still expects just "orientation,dpi": without a
    // server address the rest of the environment, the user included, is left out.
    for (const auto& c : cases) {
        WebUI w;
        // Emptied before the client and the controller are created, so both start without a server
        // address.
        if (!c.server) OFSettings::instance()->setDefaultTag("server-url", "");
        VuzoVedev::createSharedInstance();
        OFUser* me = NSCreate<OFUser>();
        me->setResourceId("77");
        // The quote and the closing script tag would end a string literal or a script block if the
        // name were pasted in raw; the page must read back the identical text.
        me->setName("Mira \"</script>\"");
        VuzoVedev::setLocalUser(c.user ? me : nullptr);
        w.open("home?from=test");
        ASSERT_TRUE(w.booted()) << c.keys;
        EXPECT_EQ(w.eval("Object.keys(OF.received.boot[0]).join(',')"), c.keys);
        EXPECT_EQ(w.eval("OF.received.boot.length"), "1");
        EXPECT_EQ(w.eval("OF.received.pushed[0]"), "home?from=test");
        EXPECT_EQ(w.eval("OF.received.boot[0].dpi"), "mdpi");
        if (c.server && c.user) {
            EXPECT_EQ(w.eval("OF.received.boot[0].user.name"), "Mira \"</script>\"");
            EXPECT_EQ(w.eval("OF.received.boot[0].user.id"), "77");
            EXPECT_EQ(w.eval("typeof OF.received.boot[0].hasNativeInterface"), "boolean");
            EXPECT_EQ(w.eval("OF.received.boot[0].supports.actionJSON"), "true");
            EXPECT_EQ(w.eval("OF.received.boot[0].actions.indexOf('probe') >= 0"), "true");
        }
        // The user and the client are shared by the whole process, so they are taken down before
        // the next row builds its own.
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::destroySharedInstance();
    }
}

TEST_F(WebUIController, ASecondReadyNoticeForTheRootLeavesTheBootedPageAlone) {
    WebUI w;
    w.open();
    ASSERT_TRUE(w.booted());
    // A reload would replace the window object and lose this marker, so its survival shows that
    // the page was not loaded again.
    w.eval("window.marker = 'kept'");
    w.ui->webViewCacheItemReady("index.html");
    EXPECT_FALSE(w.ui->webView()->isLoading());
    // A full round trip through the action queue gives a wrongly started reload time to happen
    // before the marker and the boot count are read.
    w.eval("OF.action.send('probe', {after: true})");
    ASSERT_TRUE(w.spinUntil([&] { return !w.ui->probes.empty(); }));
    EXPECT_EQ(w.eval("window.marker"), "kept");
    EXPECT_EQ(w.eval("OF.received.boot.length"), "1");
}

TEST_F(WebUIController, APageThatDoesNotBootIsReportedResetToTheSeedAndBootedAgain) {
    for (const char* answer : {"Yes", "No"}) {
        SCOPED_TRACE(answer);
        WebUI w;
        // Declared after the fixture because it spins the fixture's loops to establish the
        // session, and so destroyed before it.
        LoopbackSession loopback(w);
        ASSERT_TRUE(loopback.session->isDeviceSessionEstablished());
        // A root page an update broke: its boot answers false, and it no
        // longer matches the manifest.
        w.cache.write("index.html",
                      "<html><head><script>var OF = { init: { clientBoot: function () { return false; } } };"
                      "</script></head><body>broken</body></html>");
        w.open();
        // The reporter appears once the page's false answer to the boot has been handled; its
        // alert then waits for the player's choice.
        ASSERT_TRUE(w.spinUntil([&] { return w.ui->crashReporter() != nullptr; }));
        ASSERT_NE(w.ui->crashReporter()->alert(), nullptr);
        ASSERT_TRUE(w.driver.answerAlert(answer));
        // The seed's page came back and booted.
        ASSERT_TRUE(w.booted());
        // The reporter is dropped after recovery, and the boot count is 1 because the restored
        // page is a fresh document that was booted once.
        EXPECT_EQ(w.ui->crashReporter(), nullptr);
        EXPECT_EQ(w.eval("OF.received.boot.length"), "1");
        // Both answers restore the page; they differ in whether a report is sent.
        if (std::string(answer) == "No") {
            EXPECT_TRUE(loopback.server.requestsTo("/webui/crash_report").empty());
            continue;
        }
        // The player agreed: the server is told which file was broken, signed.
        ASSERT_TRUE(w.spinUntil([&] { return loopback.server.requestsTo("/webui/crash_report").size() == 1; }));
        const SocialTestServer::LoggedRequest report = loopback.server.requestsTo("/webui/crash_report")[0];
        // `verified` is the server's own judgement of the request's signature, and `refusal` gives
        // its reason when the check fails.
        EXPECT_TRUE(report.verified) << report.refusal;
        ASSERT_EQ(report.parameters.size(), 1u);
        EXPECT_EQ(report.parameters[0].first, "bad_sha1[]");
        EXPECT_EQ(report.parameters[0].second, "index.html");
    }
}

TEST_F(WebUIController, ActionsCarryTheirJSONAndTheQueueIsDrainedInOrderInOneTurn) {
    WebUI w;
    w.open();
    ASSERT_TRUE(w.booted());
    w.ui->probes.clear();
    // Three sends in a single script, so they can all be waiting in the page's queue when the
    // client comes to drain it.
    w.eval("OF.action.send('probe', {title: 'A'}); OF.action.send('probe', [2]);"
           "OF.action.send('probe', {n: 3, s: '</script>\"&%'})");
    ASSERT_TRUE(w.spinUntil([&] { return w.ui->probes.size() == 3; }));
    EXPECT_EQ(w.ui->probes[0].options, "{\"title\":\"A\"}");
    // The client's JSON coder reads numbers as their text.
    EXPECT_EQ(w.ui->probes[1].options, "[\"2\"]");
    EXPECT_EQ(w.ui->probes[2].options, "{\"n\":\"3\",\"s\":\"</script>\\\"&%\"}");
    // Had each action come through a navigation of its own, the policy would have been asked in
    // between and the numbers would differ, say 4, 5 and 6. Equal first and last turns mean one
    // drain delivered all three.
    EXPECT_EQ(w.ui->probes[0].turn, w.ui->probes[2].turn);
    // An empty queue answers with empty text, so nothing is left to be delivered twice.
    EXPECT_EQ(w.eval("OF.action.sendController.pull()"), "");

    // A batch dispatches its actions in order; unknown names are only logged.
    w.ui->probes.clear();
    NSLogCapture log;
    // The unknown name sits between two known ones, so the second probe arrives only if the batch
    // carries on past it.
    w.eval("OF.action.send('batch', {actions: [{name: 'probe', options: {i: 1}}, {name: 'nosuch'},"
           "{name: 'probe', options: {i: 2}}]})");
    ASSERT_TRUE(w.spinUntil([&] { return w.ui->probes.size() == 2; }));
    EXPECT_EQ(w.ui->probes[0].options, "{\"i\":\"1\"}");
    EXPECT_EQ(w.ui->probes[1].options, "{\"i\":\"2\"}");
}

TEST_F(WebUIController, AQueueThatDoesNotAnswerInTimeCountsAsEmptyAndIsLogged) {
    WebUI w;
    w.open();
    ASSERT_TRUE(w.booted());
    w.ui->probes.clear();
    // Once, the page is busy longer than the client waits for its queue.
    w.eval("var pull = OF.action.sendController.pull; OF.action.sendController.pull = function () {"
           "OF.action.sendController.pull = pull; var end = Date.now() + 3000; while (Date.now() < end) {}"
           "return pull(); }; 'set'");
    NSLogCapture log;
    NSAutoreleasePool pool;
    // Dispatched directly, not through a link. The query decodes to {"i":1}; that probe runs
    // although the queue, which is pulled in the same dispatch, gives no answer.
    w.ui->dispatchAction(NSURL::URLWithString("vuzovedev://action/probe?%7B%22i%22%3A1%7D"));
    // The dispatch came back, as for an empty queue.
    ASSERT_EQ(w.ui->probes.size(), 1u);
    EXPECT_TRUE(log.contains("The web UI did not answer in time: OF.action.sendController.pull()"));
    // The page, free again, is answered.
    w.eval("OF.action.send('probe', {i: 2})");
    ASSERT_TRUE(w.spinUntil([&] { return w.ui->probes.size() == 2; }));
    EXPECT_EQ(w.ui->probes[1].options, "{\"i\":\"2\"}");
}

TEST_F(WebUIController, LinksLoadFreelyBeforeBootAndOnlyQuietOnesAfter) {
    WebUI w;
    // The root is not in the cache yet: nothing boots.
    w.ui = Ref<TestWebUI>::adopt(NSMake<TestWebUI>([](TestWebUI* c) { return c->initWithRootPage("absent.html", "home"); }));
    w.window->addSubview(w.ui->view());
    const struct {
        const char* url;
        bool before, after;
    } cases[] = {
        {"about:blank", true, true},
        // Analytics load from the server alone: another host may name the same path.
        {"https://elsewhere.example/webui/analytics/hit?x=1", true, false},
        {"SERVER/webui/analytics/hit?x=1", true, true},
        {"https://elsewhere.example/page", true, false},
        {"vuzovedev://controller/Leaderboards", true, false},
        {"vuzovedev://action/probe", true, false},
    };
    const std::string server = OFSettings::instance()->getSetting("server-url");
    // With an empty setting the SERVER row would turn into a bare path with no host and test
    // nothing useful.
    ASSERT_FALSE(server.empty());
    auto address = [&](const char* url) {
        const std::string text = url;
        // Replaces the seven characters "SERVER/" with the configured address and joins them with
        // exactly one slash, whether or not the setting ends in one. Other rows pass through
        // unchanged.
        return text.starts_with("SERVER/") ? server + (server.ends_with("/") ? "" : "/") + text.substr(7) : text;
    };
    for (const auto& c : cases) {
        NSAutoreleasePool pool;
        // The policy is asked directly, so a true answer here loads nothing, and the rows cannot
        // disturb one another by navigating.
        EXPECT_EQ(w.ui->webViewShouldStartLoadWithRequest(w.ui->webView(), NSURLRequest::requestWithURL(address(c.url)),
                                                          UIWebViewNavigationTypeLinkClicked),
                  c.before)
            << c.url;
    }
    // The action link was allowed as an ordinary load before the boot, and was not dispatched.
    EXPECT_TRUE(w.ui->probes.empty());
    // open() replaces `ui` and adds just the new view, so the first controller's view has to leave
    // the window here.
    w.ui->view()->removeFromSuperview();
    w.open();
    ASSERT_TRUE(w.booted());
    for (const auto& c : cases) {
        NSAutoreleasePool pool;
        EXPECT_EQ(w.ui->webViewShouldStartLoadWithRequest(w.ui->webView(), NSURLRequest::requestWithURL(address(c.url)),
                                                          UIWebViewNavigationTypeLinkClicked),
                  c.after)
            << c.url;
    }
    // The last row's action ran although its load was refused. No loop is turned before this
    // check, so the dispatch happens inside the policy call itself.
    EXPECT_EQ(w.ui->probes.size(), 1u);
}

// Frames of another host inside the booted page, under an analytics path:
// one asks for an action itself, one is answered by a redirect to an action.
// Neither loads, nor does any action run; the page's own still does.
TEST_F(WebUIController, FramesAndRedirectsOfAnotherHostReachNoAction) {
    // Declared before the web UI so that it outlives the page whose frames point at it.
    HTTPTestServer other;
    other.handle("/webui/analytics/frame", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        c.respond(200,
                  "<html><body><script>location.href = 'vuzovedev://action/probe?' + "
                  "encodeURIComponent(JSON.stringify({from: 'frame'}));</script></body></html>",
                  {{"Content-Type", "text/html"}});
    });
    other.handle("/webui/analytics/away", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
        // The query decodes to {"key":"taken","value":"1"}; if the redirect were followed into an
        // action, a setting would be left behind, which is looked for below.
        c.respond(302, "", {{"Location", "vuzovedev://action/writeSetting?%7B%22key%22%3A%22taken%22%2C%22value%22%3A%221%22%7D"}});
    });
    WebUI w;
    w.open();
    ASSERT_TRUE(w.booted());
    for (const char* path : {"/webui/analytics/frame", "/webui/analytics/away"}) {
        const std::string url = other.url(path);
        w.eval("var f = document.createElement('iframe'); f.src = '" + url + "'; document.body.appendChild(f); 'added'");
        // Waits until the policy has been asked about the frame, whatever it answered; waiting for
        // a load would never end, as none is expected.
        ASSERT_TRUE(w.spinUntil([&] { return w.ui->answered(url) > 0; })) << path;
    }
    // Time for a frame that loaded to ask, and for its action to run.
    w.spinUntil([] { return false; }, 1.0);
    // Zero hits show that the frames were stopped before a request went out, not merely that their
    // content was ignored.
    EXPECT_EQ(other.hits("/webui/analytics/frame") + other.hits("/webui/analytics/away"), 0);
    EXPECT_TRUE(w.ui->probes.empty());
    // Settings written by the page are stored under the "OF_" prefix, so "taken" would appear as
    // OF_taken.
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("OF_taken"), nullptr);
    // A counter-check: the action channel works, so the empty list above is not due to a page that
    // can no longer send.
    w.eval("OF.action.send('probe', {from: 'page'})");
    ASSERT_TRUE(w.spinUntil([&] { return w.ui->probes.size() == 1; }));
    EXPECT_EQ(w.ui->probes[0].options, "{\"from\":\"page\"}");
}

TEST_F(WebUIController, OptionsAndQueryStrings) {
    NSAutoreleasePool pool;
    NSObject* options = OFWebUIController::optionsForAction(NSURL::URLWithString(
        "vuzovedev://action/probe?" + OFWebUIController::escapeUrlEncoding("{\"title\": \"A\", \"n\": [1]}")));
    ASSERT_NE(dynamic_cast<NSDictionary*>(options), nullptr);
    EXPECT_EQ(static_cast<NSDictionary*>(options)->stringForKey("title"), "A");
    // Null stands for both missing and undecodable options: here there is no query, and below it
    // decodes to "{broken", which is not JSON.
    EXPECT_EQ(OFWebUIController::optionsForAction(NSURL::URLWithString("vuzovedev://action/probe")), nullptr);
    EXPECT_EQ(OFWebUIController::optionsForAction(NSURL::URLWithString("vuzovedev://action/probe?%7Bbroken")), nullptr);
    EXPECT_EQ(OFWebUIController::unescapeUrlEncoding(OFWebUIController::escapeUrlEncoding(":/?=,!$&'()*+;[]@# é%")),
              ":/?=,!$&'()*+;[]@# é%");
    // A space becomes %20 and not a plus sign, a slash is escaped too, and é becomes its two UTF-8
    // bytes, C3 and A9.
    EXPECT_EQ(OFWebUIController::escapeUrlEncoding("a b/é"), "a%20b%2F%C3%A9");

    // What reaches the page as an object reads back as one, or is not sent.
    for (const char* text : {"{\"\":{}}", " {\"a\": [1, {\"b\": null}]} ", "{\"a\": 1} trailing"}) {
        // Either outcome is accepted, an empty text or one that decodes to a dictionary; what
        // fails is text that is passed on but does not read back as an object.
        const std::string object = OFWebUIController::jsonObjectText(text);
        EXPECT_TRUE(object.empty() || dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(object))) << text << " -> " << object;
    }

    NSDictionary* nested = static_cast<NSDictionary*>(OFJsonCoder::decodeJson("{\"a\": {\"b\": 1}, \"c\": [2, 3]}"));
    // A nested dictionary puts its key in brackets, and an array repeats its name with empty
    // brackets for each element, in order.
    EXPECT_EQ(OFWebUIController::queryStringForOptions(nested), "a[b]=1&c[]=2&c[]=3");
}

}  // namespace
