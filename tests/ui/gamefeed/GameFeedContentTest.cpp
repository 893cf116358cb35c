// The feed's content against the loopback server: the configuration from
// the bundle, the feed request and its debounce, items built from the feed
// (also when the feed comes first), ad slots filled or removed, replies
// that are not what they should be, and cancelling the ads alone.
#include <time.h>

#include <algorithm>
#include <map>

#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSTimer.h"
#include "OFGameFeedConfiguration.h"
#include "OFHTTPRequest.h"
#include "OFJsonCoder.h"
#include "OFResourceRequest.h"
#include "OFSession.h"
#include "OFWebViewManifestService.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameFeedFixture.h"
#include "OFGameFeedContent.h"
#include "OFGameFeedContentDelegate.h"
#include "UIKit/UIView.h"

namespace {

// Makes plain views and remembers which item each shows.
class Strip : public OFGameFeedContentDelegate {
public:
    void gameFeedContentSetDisplay(int d) override { displays.push_back(d); }
    UIView* gameFeedContentMakeItem(NSDictionary* item) override {
        if (item->stringForKey("type") != "post") return nullptr;
        return make(item->stringForKey("name"));
    }
    UIView* gameFeedContentMakeAdSlot() override { return make("slot"); }
    void gameFeedContentReplaceAdSlot(UIView*, UIView*) override { ++replaced; }

    UIView* make(const std::string& name) {
        UIView* v = NSMakeAutoreleased<UIView>([](UIView* u) { return u->initWithFrame(CGRectMake(0, 0, 100, 60)); });
        names[v] = name;
        return v;
    }
    int display() const { return displays.empty() ? 0 : displays.back(); }

    std::vector<int> displays;
    std::map<const UIView*, std::string> names;
    int replaced = 0;
};

class GameFeedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.waitFor([] { return OFReachability::reachability() == OFReachabilityReachable; }));
        madeAt = client.driver->clock().now();
        content = Ref<OFGameFeedContent>::adopt(NSMake<OFGameFeedContent>(
            [&](OFGameFeedContent* c) { return c->initWithDelegate(&strip, nullptr, "feed-config.json"); }));
    }
    void TearDown() override { content->detach(); }

    void configure() {
        client.driver->advance(0.2);
        ASSERT_TRUE(content->ready());
    }
    // The items shown, by name, joined.
    std::string shown() const {
        std::string out;
        if (!content->feedItems()) return "<none>";
        for (NSObject* o : *content->feedItems()) out += strip.names.at(static_cast<UIView*>(o)) + " ";
        return out;
    }
    bool waitForItems(const std::string& expected) {
        return client.waitFor([&] { return strip.display() == 4 && shown() == expected && !content->currentADRequest(); });
    }

    GameFeedClient client;
    Strip strip;
    Ref<OFGameFeedContent> content;
    double madeAt = 0;  // on the test clock
};

// Without a test file the configuration comes from the web-UI cache, which
// the client seeds at start: the seed's file reaches the content (it names
// no item types yet, so the feed is not ready, but the customization is set).
TEST_F(GameFeedContentTest, TheConfigurationComesFromTheWebUICache) {
    Ref<OFGameFeedContent> cached = Ref<OFGameFeedContent>::adopt(
        NSMake<OFGameFeedContent>([&](OFGameFeedContent* c) { return c->initWithDelegate(&strip, nullptr); }));
    ASSERT_TRUE(client.waitFor([&] { return cached->customization()->containsKey("dpi"); }));
    EXPECT_EQ(cached->customization()->stringForKey("game_id"), GameFeedClient::kGameId);
    EXPECT_FALSE(cached->ready());
    EXPECT_EQ(cached->bundlePath(), OFWebViewManifestService::rootPath() + "/gamefeed");
    cached->detach();
}

TEST_F(GameFeedContentTest, RefreshesWithinFiveSecondsSendOneRequest) {
    configure();
    EXPECT_EQ(content->customization()->stringForKey("game_id"), GameFeedClient::kGameId);
    EXPECT_EQ(content->customization()->stringForKey("server_url"), client.server.url());
    client.routes->setFeed(R"([{"type":"post","name":"a"},{"type":"post","name":"b"}])");
    const double start = client.driver->clock().now();
    content->refresh();
    EXPECT_EQ(strip.display(), 1);
    ASSERT_TRUE(waitForItems("a b "));

    content->refresh();
    const double elapsed = client.driver->clock().now() - start;
    ASSERT_LT(elapsed, 4.8) << "the reply took too long on the manual clock for this check";
    client.driver->advance(4.9 - elapsed);
    content->refresh();
    client.linger();
    EXPECT_EQ(client.feedRequests(), 1u);

    client.driver->advance(5.1 - (client.driver->clock().now() - start));
    content->refresh();
    ASSERT_TRUE(client.waitFor([&] { return client.feedRequests() == 2; }));
    content->refreshAlways();  // within the new wait: bypasses it
    ASSERT_TRUE(client.waitFor([&] { return client.feedRequests() == 3; }));
    client.linger();
    EXPECT_EQ(client.feedRequests(), 3u);
    auto events = GameFeedClient::feedEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "game_feed_begin_loading"), 3);
}

TEST_F(GameFeedContentTest, AFeedBeforeTheConfigurationWaitsForIt) {
    client.routes->setFeed(R"([{"type":"post","name":"early"},{"type":"unknown","name":"x"}])");
    // The configuration's timer (0.1 s on the test clock) must not fire first.
    content->refresh();
    ASSERT_TRUE(client.waitBefore(madeAt + 0.1, [&] { return content->itemsWaiting() != nullptr; }));
    EXPECT_FALSE(content->ready());
    EXPECT_EQ(strip.display(), 1);
    client.driver->advance(0.2);
    EXPECT_EQ(content->itemsWaiting(), nullptr);
    EXPECT_EQ(strip.display(), 4);
    EXPECT_EQ(shown(), "early ");
}

TEST_F(GameFeedContentTest, FeedRepliesThatAreNoListAreServerErrors) {
    configure();
    struct Case {
        const char* body;
        int status;
        int display;
        const char* items;
    } cases[] = {
        {"{}", 200, 3, "<none>"},
        // A reply of one member is that member (as every resource reply).
        {R"({"game_feed":[{"type":"post","name":"a"}]})", 200, 4, "a "},
        {"\"text\"", 200, 3, "<none>"},
        {"not json at all", 200, 3, "<none>"},
        {R"([{"type":"post","name":"a"}])", 500, 3, "<none>"},
        {R"([1, "x", null, {"type":"post","name":"ok"}, {"name":"untyped"}])", 200, 4, "ok "},
    };
    for (const Case& c : cases) {
        client.routes->setFeed(c.body, c.status);
        strip.displays.clear();
        const std::size_t before = client.feedRequests();
        content->refreshAlways();
        ASSERT_TRUE(client.waitFor([&] { return client.feedRequests() == before + 1 && !content->currentRequest(); }))
            << c.body;
        EXPECT_EQ(strip.display(), c.display) << c.body;
        if (c.display == 3) EXPECT_EQ(GameFeedClient::feedEvents().back(), "game_feed_items_load_failed") << c.body;
        else EXPECT_EQ(shown(), c.items) << c.body;
    }
}

TEST_F(GameFeedContentTest, AdSlotsAreFilledInOrderAndTheRestRemoved) {
    configure();
    client.routes->setFeed(R"([{"type":"ad"},{"type":"post","name":"p"},{"type":"ad"},{"type":"ad"}])");
    client.routes->setAds(R"({"ads":[{"type":"bad"},{"type":"post","name":"x"},{"type":"post","name":"y"}]})");
    content->setLoadStartDate(NSDate::timeIntervalSinceReferenceDateNow());
    content->refresh();
    ASSERT_TRUE(client.waitFor([&] { return client.server.requestsTo("/ads/3.json").size() == 1; }));
    EXPECT_EQ(client.server.requestsTo("/ads/3.json")[0].param("game_id"), GameFeedClient::kGameId);
    ASSERT_TRUE(waitForItems("x p y "));
    EXPECT_EQ(strip.replaced, 2);
    EXPECT_EQ(content->pendingAds(), nullptr);
    NSDictionary* shownEvent = GameFeedClient::lastFeedEvent("game_feed_ads_shown");
    ASSERT_NE(shownEvent, nullptr);
    EXPECT_NE(shownEvent->objectForKey("duration"), nullptr);
}

TEST_F(GameFeedContentTest, AdRepliesThatFailRemoveEverySlot) {
    configure();
    struct Case {
        const char* body;
        int status;
        const char* event;
    } cases[] = {
        {R"([{"type":"post","name":"x"}])", 200, "game_feed_ads_load_failed"},  // not an object
        {"garbage", 200, "game_feed_ads_load_failed"},
        {R"({"ads":[{"type":"post","name":"x"}]})", 503, "game_feed_ads_load_failed"},
        {R"({"ads":"none"})", 200, "game_feed_ads_shown"},  // an object without ads: too few ads
    };
    int round = 0;
    for (const Case& c : cases) {
        // A different feed each round, so that it counts as new items.
        client.routes->setFeed(std::string(R"([{"type":"ad"},{"type":"post","name":"p)") + std::to_string(round) +
                               R"("},{"type":"ad"}])");
        client.routes->setAds(c.body, c.status);
        content->refreshAlways();
        ASSERT_TRUE(waitForItems("p" + std::to_string(round) + " ")) << c.body << ": " << shown();
        EXPECT_EQ(GameFeedClient::feedEvents().back(), c.event) << c.body;
        ++round;
    }
}

// The ads of the old feed are dropped while a new feed is on its way: the
// new feed still arrives and is shown.
TEST_F(GameFeedContentTest, CancellingTheAdsLeavesTheFeedRequest) {
    configure();
    client.routes->setFeed(R"([{"type":"ad"},{"type":"post","name":"old"}])");
    // Both answers wait until the test lets them go: the old ads' never does.
    SocialTestServer::Fault held;
    held.hold = true;
    client.server.setFault("/ads/1.json", held);
    content->refresh();
    ASSERT_TRUE(client.waitFor([&] { return content->currentADRequest() != nullptr; }));

    client.routes->setFeed(R"([{"type":"post","name":"new"}])");
    const std::string feedPath = std::string("/xp/games/") + GameFeedClient::kGameId + "/feed.json";
    client.server.setFault(feedPath, held);
    content->refreshAlways();
    ASSERT_NE(content->currentRequest(), nullptr);
    content->cancelCurrentADRequest();
    EXPECT_EQ(content->currentADRequest(), nullptr);
    EXPECT_NE(content->currentRequest(), nullptr);
    ASSERT_TRUE(client.waitFor([&] { return client.server.heldCount(feedPath) == 1; }));
    client.server.releaseHeld(feedPath);
    ASSERT_TRUE(waitForItems("new "));
}

// Ten thousand items, half of them ad slots of which the ad reply fills
// fewer than half, are built and placed within a bound of the thread's own
// processor time (which a busy machine does not stretch).
TEST_F(GameFeedContentTest, TenThousandItemsAreBuiltInBoundedProcessorTime) {
    configure();
    std::string feed = "[";
    for (int i = 0; i < 10000; ++i)
        feed += std::string(i ? "," : "") + (i % 2 ? R"({"type":"ad"})" : R"({"type":"post","name":"p"})");
    feed += "]";
    std::string ads = R"({"ads":[)";
    for (int i = 0; i < 2000; ++i) ads += std::string(i ? "," : "") + R"({"type":"post","name":"ad"})";
    ads += "]}";
    NSObject* items = OFJsonCoder::decodeJson(feed);
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
    };
    const double start = cpu();
    content->onResponseJSON(items, 200);
    ASSERT_EQ(content->feedItems()->count(), 10000u);
    ASSERT_EQ(content->pendingAds()->count(), 5000u);
    content->cancelCurrentADRequest();
    content->adResponseSuccess(ads);
    const double spent = cpu() - start;
    EXPECT_EQ(content->feedItems()->count(), 7000u);
    EXPECT_EQ(strip.display(), 4);
    EXPECT_LT(spent, 5.0);
}

}  // namespace
