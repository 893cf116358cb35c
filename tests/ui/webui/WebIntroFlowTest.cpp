// The web intro flow in the intro container over the game, against the
// loopback server, with the real engine: its own pages from the client's
// resources, the approval and the addresses it opens, the bootstrap and the
// session cookie the page is told, closing, and the offline page when the
// server does not answer.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "../intro/IntroFlowFixture.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "HTTPTestServer.h"
#include "Network/NSHTTPCookie.h"
#include "Network/NSHTTPCookieStorage.h"
#include "Network/NSURLRequest.h"
#include "OFWebNavIntroFlowController.h"
#include "RefusingPort.h"
#include "UIKit/UIDevice.h"
#include "WebKit/UIWebView.h"

namespace {

// The flow, with every address its link policy was asked about.
class TestIntroFlow : public OFWebNavIntroFlowController {
    NS_CLASS(TestIntroFlow, OFWebNavIntroFlowController)
public:
    std::vector<std::string> asked;
    int starts = 0;
    void webViewDidStartLoad(UIWebView* view) override {
        ++starts;
        OFWebNavIntroFlowController::webViewDidStartLoad(view);
    }
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request, UIWebViewNavigationType type) override {
        asked.push_back(request->URL());
        return OFWebNavIntroFlowController::webViewShouldStartLoadWithRequest(view, request, type);
    }
    bool wasAsked(const std::string& url) const {
        for (const std::string& a : asked)
            if (a == url) return true;
        return false;
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(TestIntroFlow, OFWebNavIntroFlowController)

namespace {

// A page of the server's intro, which keeps what the bootstrap told it.
const char kServerPage[] =
    "<html><head><script>var told = [];"
    "var OF = { navigateToUrl: function (u) { window.location.href = u; } };"
    "function onBootstrap(r) { told.push(r); }</script></head><body>intro</body></html>";

struct Flow {
    IntroFlowClient client;
    Ref<TestIntroFlow> flow;
    HTTPTestServer other;

    explicit Flow(const char* profile = "iphone") : client({.profile = profile}) {
        for (const char* path : {"/intro/page", "/a"}) client.server.servePage(path, kServerPage);
        other.handle("/a", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& c) {
            c.respond(200, kServerPage, {{"Content-Type", "text/html"}});
        });
        flow = Ref<TestIntroFlow>::adopt(NSMake<TestIntroFlow>([](TestIntroFlow* f) {
            return f->initWithTitle("OFWebNavIntroFlowController", "testing.html", true);
        }));
        auto* intro = NSMakeAutoreleased<OFIntroNavigationController>(
            [&](OFIntroNavigationController* c) { return c->initWithNavigationController(flow.get()); });
        VuzoVedev::presentRootControllerWithModal(intro);
        client.driver().advance(0.7);
    }
    // The server's wait, still pending, would keep the flow into a later test.
    ~Flow() { NSObject::cancelPreviousPerformRequests(flow.get()); }
    UIWebView* web() const { return flow->webView(); }
    std::string document() const {
        NSURLRequest* shown = web() ? web()->request() : nullptr;
        return shown ? shown->URL() : std::string();
    }
    std::string eval(const std::string& script) { return web()->stringByEvaluatingJavaScriptFromString(script); }
    // The shown page has loaded and its address ends so (query left out).
    bool showing(const std::string& ending) {
        return client.spinUntil([&] {
            const std::string shown = document().substr(0, document().find('?'));
            return !web()->isLoading() && shown.ends_with(ending);
        });
    }
    void tap(const std::string& id) { eval("document.getElementById('" + id + "').click()"); }
    // The flow's own page has loaded and told the client so: its message is
    // a navigation of the page, which would replace one asked for before it.
    bool ready(const std::string& ending) {
        return showing(ending) && client.spinUntil([&] { return flow->wasAsked("vuzovedev://action/domLoaded"); });
    }
};

class WebIntroFlow : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(WebIntroFlow, OpensOnItsOwnFirstPageInTheIntroContainerAndApprovalWithoutAddressConfirmsOffline) {
    Flow f;
    ASSERT_NE(f.client.intro(), nullptr);
    EXPECT_EQ(f.client.intro()->navController(), f.flow.get());
    EXPECT_TRUE(f.flow->isNavigationBarHidden());
    ASSERT_TRUE(f.ready("/OFResources_Universal.bundle/OFIntroFlow.bundle/testing.html")) << f.document();
    EXPECT_NE(f.document().find("?landscape=1&orientation=3&server_url="), std::string::npos) << f.document();

    VuzoVedev::_resetHasUserSetRivorAccess();
    f.tap("approve");
    ASSERT_TRUE(f.showing("/OFIntroFlow.bundle/confirm.html")) << f.document();
    EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());
    EXPECT_NE(f.eval("document.body.textContent").find("You're in!"), std::string::npos);
}

TEST_F(WebIntroFlow, AddressesOpenAfterHalfASecondWithTheDeviceOnlyForTheServer) {
    Flow f;
    ASSERT_TRUE(f.ready("testing.html"));
    // The client's home keeps the device's identifier.
    const std::string udid = UIDevice::currentDevice()->uniqueIdentifier();
    for (char c : udid) ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-') << udid;
    const std::string server = f.client.server.url();
    const struct {
        const char* action;
        std::string url, opened;
    } cases[] = {
        {"navigateToURLWithUDID", server + "a?b=1", server + "a?b=1&udid=" + udid},
        {"navigateToURLWithUDID", server + "a", server + "a?udid=" + udid},
        {"navigateToURLWithUDID", f.other.url("/a?b=1"), f.other.url("/a?b=1")},
        {"approve", server + "intro/page", server + "intro/page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        VuzoVedev::_resetHasUserSetRivorAccess();
        NSMutableDictionary* options = NSMutableDictionary::dictionary();
        options->setObject(NSString::stringWithString(c.url), "url");
        f.flow->asked.clear();
        f.flow->performSelector(sel(std::string("action") + char(std::toupper(c.action[0])) + (c.action + 1) + ":"),
                                NSArg(static_cast<NSObject*>(options)));
        EXPECT_TRUE(VuzoVedev::hasUserApprovedRivor());
        f.client.driver().advance(0.4);
        EXPECT_FALSE(f.flow->wasAsked(c.opened)) << "not before half a second";
        f.client.driver().advance(0.15);
        ASSERT_TRUE(f.client.spinUntil([&] { return f.flow->wasAsked(c.opened); }));
        ASSERT_TRUE(f.client.spinUntil([&] { return !f.web()->isLoading() && f.document() == c.opened; }))
            << f.document();
    }
    EXPECT_EQ(f.client.server.requestsTo("/a")[0].param("udid"), udid);
}

TEST_F(WebIntroFlow, ApprovalInTheContainerReloadsThePageWithTheDeviceOnlyForTheServer) {
    Flow f;
    ASSERT_TRUE(f.ready("testing.html"));
    // A page of the client's resources reloads as it stands: a longer path names no file.
    const std::string own = f.flow->url();
    const std::string first = f.flow->initialRequestURL();
    f.flow->asked.clear();
    f.client.intro()->setApproved();
    EXPECT_EQ(f.flow->url(), own);
    ASSERT_TRUE(f.client.spinUntil([&] { return f.flow->wasAsked(first); }));
    ASSERT_TRUE(f.ready("testing.html"));

    // The server's page is asked for again with the device's identifier as its last part.
    const std::string udid = UIDevice::currentDevice()->uniqueIdentifier();
    const std::string page = f.client.server.url() + "intro/page";
    f.client.server.servePage("/intro/page/udid/" + udid, kServerPage);
    f.flow->setUrl(page);
    f.client.intro()->setApproved();
    EXPECT_EQ(f.flow->url(), page + "/udid/" + udid);
    ASSERT_TRUE(f.showing("/intro/page/udid/" + udid)) << f.document();
    EXPECT_EQ(f.client.server.requestsTo("/intro/page/udid/" + udid).size(), 1u);
}

// The session cookie the page's site holds now, as a request would carry it.
std::string sessionCookieFor(const std::string& url) {
    std::string header;
    for (NSObject* o : *NSHTTPCookieStorage::sharedHTTPCookieStorage()->cookiesForURL(NSURL::URLWithString(url)))
        if (auto* cookie = dynamic_cast<NSHTTPCookie*>(o); cookie && cookie->name() == "_of_session")
            header = "_of_session=" + cookie->value();
    return header;
}

TEST_F(WebIntroFlow, BootstrapTellsThePageWhetherItMadeAnAccountAndItsSessionCookie) {
    for (const char* userId : {"", "77"}) {
        SCOPED_TRACE(userId);
        Flow f;
        ASSERT_TRUE(f.ready("testing.html"));
        const std::string page = f.client.server.url() + "intro/page";
        f.web()->loadRequest(NSURLRequest::requestWithURL(page));
        ASSERT_TRUE(f.showing("/intro/page"));
        VuzoVedev::setUserApprovedRivor();
        NSMutableDictionary* options = NSMutableDictionary::dictionary();
        if (*userId) options->setObject(NSString::stringWithString(userId), "user_id");
        f.flow->actionBootstrap(options);
        ASSERT_TRUE(f.client.spinUntil([&] { return f.eval("told.length") == "1"; }));
        EXPECT_EQ(f.eval("told[0].newAccount"), *userId ? "false" : "true");
        EXPECT_EQ(f.flow->createdNewAccount(), !*userId);
        // The session the client opened with the server after the bootstrap.
        const std::string session = sessionCookieFor(page);
        EXPECT_FALSE(session.empty());
        EXPECT_EQ(f.eval("told[0].cookies"), session);
        const auto boots = f.client.server.requestsTo("/bootstrap.xml");
        ASSERT_EQ(boots.size(), 1u);
        if (*userId) EXPECT_EQ(boots[0].param("user_id"), userId);
        else EXPECT_EQ(boots[0].param("create_new_account"), "1");
        if (*userId) continue;

        // Whatever the cookie holds reaches the page as data; no cookie, "".
        NSHTTPCookieStorage* jar = NSHTTPCookieStorage::sharedHTTPCookieStorage();
        for (const char* value : {"a\"b\\c</script>\n'", ""}) {
            jar->deleteAllCookies();
            // Another cookie of the site and a session of another path are not the page's session.
            jar->setCookie(NSMakeAutoreleased<NSHTTPCookie>(
                [](NSHTTPCookie* k) { return k->initWithName("other", "x", "127.0.0.1", "/"); }));
            jar->setCookie(NSMakeAutoreleased<NSHTTPCookie>(
                [](NSHTTPCookie* k) { return k->initWithName("_of_session", "elsewhere", "127.0.0.1", "/nothere"); }));
            if (*value)
                jar->setCookie(NSMakeAutoreleased<NSHTTPCookie>(
                    [&](NSHTTPCookie* k) { return k->initWithName("_of_session", value, "127.0.0.1", "/"); }));
            f.eval("told = []");
            f.flow->bootstrapSucceeded();
            EXPECT_EQ(f.eval("told.length"), "1");
            EXPECT_EQ(f.eval("typeof told[0].cookies"), "string");
            EXPECT_EQ(f.eval("told[0].cookies"), *value ? std::string("_of_session=") + value : std::string());
        }
        jar->deleteAllCookies();
    }
}

TEST_F(WebIntroFlow, ClosingRecordsARefusalOnlyWhenThePlayerHadNotAnswered) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered);
        Flow f;
        ASSERT_TRUE(f.ready("testing.html"));
        VuzoVedev::_resetHasUserSetRivorAccess();
        if (answered) VuzoVedev::setUserApprovedRivor();
        Ref<IntroCompletionProbe> denied = NSCreate<IntroCompletionProbe>();
        f.flow->setOnDeniedInvocation(denied->invocation());
        f.tap("later");
        ASSERT_TRUE(f.client.spinUntil([&] { return !VuzoVedev::isShowingFullScreen(); }));
        EXPECT_EQ(denied->runs, answered ? 0 : 1);
        EXPECT_TRUE(VuzoVedev::hasUserSetRivorAccess());
        EXPECT_EQ(VuzoVedev::hasUserApprovedRivor(), answered);
    }
}

TEST_F(WebIntroFlow, AServerThatDoesNotAnswerOrRefusesGivesTheOfflineIndex) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        Flow f;
        ASSERT_TRUE(f.ready("testing.html"));
        // The flow's own pages start no wait, however long the clock runs.
        f.client.driver().advance(OFWebNavIntroFlowController::kServerTimeout + 1);
        EXPECT_TRUE(f.showing("testing.html"));
        RefusingPort port;
        // Held for good: the page never answers, however slow the machine.
        SocialTestServer::Fault never;
        never.hold = true;
        f.client.server.setFault("/intro/page", never);
        const std::string address = refused ? port.url() : f.client.server.url() + "intro/page";
        f.web()->loadRequest(NSURLRequest::requestWithURL(address));
        const int starts = f.flow->starts;
        if (!refused) {
            // The wait starts when the engine says the load began.
            ASSERT_TRUE(f.client.spinUntil([&] { return f.flow->starts > starts; }));
            f.client.driver().advance(OFWebNavIntroFlowController::kServerTimeout - 1);
            EXPECT_TRUE(f.web()->isLoading()) << "still waiting before the time is up";
            f.client.driver().advance(1.5);
        }
        ASSERT_TRUE(f.showing("/OFIntroFlow.bundle/index.html")) << f.document();
        EXPECT_NE(f.eval("document.body.textContent").find("No connection"), std::string::npos);
    }
}

}  // namespace
