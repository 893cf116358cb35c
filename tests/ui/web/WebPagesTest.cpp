// The game's web pages: each screen's server path and parameters as the
// loopback server receives them, signed; the launcher of a game's store page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "OFApplicationDescriptionController.h"
#include "OFControllerLoaderObjC.h"
#include "OFFeaturedGamesController.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFGameDiscoveryNewsItemController.h"
#include "OFHelpController.h"
#include "WebScreenFixture.h"

namespace {

// Shows web screens one at a time and compares what the loopback server logged with the path and
// parameters expected of each. The table test makes a screen, puts it on a WebScreenClient's
// navigation stack, which makes it ask for its page, and then takes it down before the next. The
// launcher test goes through the dashboard instead and reads the launched controller, not a
// request. The application id and the last launch belong to VuzoVedev rather than to the client,
// so each test resets the one it touched.
class WebPagesTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running, so the bodies can use web views
        // without asking again.
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// Leaves only what the screen itself chose, in the order logged. A request with oauth_ fields,
// landscape and app_banner_placement=playedGameCell comes down to the last pair alone.
SocialTestServer::Params pageParameters(const SocialTestServer::LoggedRequest& r) {
    SocialTestServer::Params own;
    for (const auto& p : r.parameters)
        if (!p.first.starts_with("oauth_") && !p.first.starts_with("info_") && p.first != "session_id" &&
            p.first != "parental_controls_enabled" && p.first != "landscape" && p.first != "orientation")
            own.push_back(p);
    return own;
}

TEST_F(WebPagesTest, EachPageAsksForItsPathWithItsParameters) {
    struct Case {
        const char* name;
        std::function<OFWebViewController*()> make;
        const char* path;
        SocialTestServer::Params params;
        const char* title;
    };
    // Screens are made by functions because the table is built before the client below has
    // installed its provider.
    const Case cases[] = {
        {"description without placement",
         [] { return OFApplicationDescriptionController::applicationDescriptionForId("42", ""); },
         "/client_applications/42/application_descriptions.iphone", {}, "Info"},
        {"description with placement",
         [] { return OFApplicationDescriptionController::applicationDescriptionForId("42", "playedGameCell"); },
         "/client_applications/42/application_descriptions.iphone", {{"app_banner_placement", "playedGameCell"}}, "Info"},
        {"description by loader parameters",
         [] {
             // The cast gives null if the loader makes nothing or something other than a web
             // screen; the assertion in the loop catches both.
             return dynamic_cast<OFWebViewController*>(OFControllerLoaderObjC::loader()->load(
                 "ApplicationDescription", NSDictionary::dictionaryWithObject(NSString::stringWithString("43"), "appid"),
                 nullptr));
         },
         "/client_applications/43/application_descriptions.iphone", {}, "Info"},
        {"featured games",
         [] { return dynamic_cast<OFWebViewController*>(OFControllerLoaderObjC::loader()->load("FeaturedGames")); },
         "/featured_apps_by_dev.iphone", {{"client_application_id", "bird-7"}}, "Featured Games"},
        {"help", [] { return dynamic_cast<OFWebViewController*>(OFControllerLoaderObjC::loader()->load("Help")); },
         "/help.iphone", {}, "Help"},
        {"news item",
         [] {
             auto* item = NSMakeAutoreleased<OFGameDiscoveryNewsItem>([](OFGameDiscoveryNewsItem* i) { return i->initWithId("9"); });
             auto* screen = NSMakeAutoreleased<OFGameDiscoveryNewsItemController>(
                 [](OFGameDiscoveryNewsItemController* c) { return c->init(); });
             // The item must be set before the screen is shown, since its id 9 becomes part of the
             // path asked for.
             screen->setNewsItem(item);
             return static_cast<OFWebViewController*>(screen);
         },
         "/game_discovery_news_items/9.iphone", {}, "News"},
    };
    WebScreenClient client;
    // Comes back as the client_application_id parameter of the featured games page.
    VuzoVedev::setClientApplicationId("bird-7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two cases share one path. Without clearing, the second would find the first's
        // request and count two.
        client.server.clearLog();
        OFWebViewController* screen = c.make();
        ASSERT_NE(screen, nullptr);
        Ref<OFWebViewController> hold(screen);
        client.show(screen);
        ASSERT_TRUE(client.spinUntil([&] { return !client.server.requestsTo(c.path).empty(); }));
        const auto log = client.server.requestsTo(c.path);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].verified) << log[0].refusal;
        EXPECT_EQ(pageParameters(log[0]), c.params);
        EXPECT_EQ(screen->title(), c.title);
        // show() only replaces the navigation controller, so the old view has to leave the window
        // here or it would stay under the next screen.
        client.navigation->view()->removeFromSuperview();
        client.navigation = nullptr;
    }
    VuzoVedev::setClientApplicationId("");
}

TEST_F(WebPagesTest, StorePageLauncherOpensTheDiscoveryTabOnTheGamesDescription) {
    WebScreenClient client;
    VuzoVedev::launchDashboardWithiPurchasePage("44");
    // Moves the screens' clocks on so that the dashboard has opened before its launch is read.
    client.game.driver().advance(0.7);
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(),
              (std::vector<std::string>{"GameDiscovery", "OFApplicationDescriptionController"}));
    NSArray* launched = VuzoVedev::lastLaunchedControllers();
    ASSERT_NE(launched, nullptr);
    auto* description = dynamic_cast<OFApplicationDescriptionController*>(launched->objectAtIndex(0));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->resourceId(), "44");
    // The caller gave only the game's id; the launcher adds this placement itself.
    EXPECT_EQ(description->appBannerPlacement(), "directDashboardLaunch");
    VuzoVedev::dismissDashboard();
    client.game.driver().advance(0.7);
    // The store page now stands on the catalogue's tab with its web view made:
    // it must not outlive the web engine at exit.
    VuzoVedev::forgetLastLaunch();
}

}  // namespace
