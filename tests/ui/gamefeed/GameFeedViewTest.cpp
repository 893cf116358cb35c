// The feed strip: when it is made at all, its geometry per orientation and
// screen, its display states with the badge's fade on the manual clock,
// scrolling beside the badge, and where it sits over the game, read back
// from the compositor's GL picture.
#include <cmath>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/NSTimer.h"
#include "GameFeedFixture.h"
#include "ImageFixtures.h"
#include "OFBadgeView.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameFeedContent.h"
#include "OFGameFeedErrorItem.h"
#include "OFGameFeedItem.h"
#include "OFGameFeedView.h"
#include "VuzoVedev+NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFLogging.h"
#include "OFTouchView.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"

namespace {

UIImage* gameFeedSolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(w, h, rgba);
    return UIImage::imageWithData(NSData::dataWithBytes(png.data(), png.size()));
}

bool logged(const NSLogCapture& log, const std::string& text) {
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct GameFeedOrientation {
    explicit GameFeedOrientation(int o) : saved(VuzoVedev::getDashboardOrientation()) { VuzoVedev::setDashboardOrientation(o); }
    ~GameFeedOrientation() { VuzoVedev::setDashboardOrientation(saved); }
    int saved;
};

struct LogLevel {
    explicit LogLevel(int level) : saved(OFLogging::loggingLevel()) { OFLogging::setLoggingLevel(level); }
    ~LogLevel() { OFLogging::setLoggingLevel(saved); }
    int saved;
};

// A started client on a profile and dashboard orientation, a key window
// over the whole portrait screen, and strips whose items are plain feed
// items as wide as their data's "w" says.
class StripHost {
public:
    StripHost(const std::string& profile = "iphone", int orientation = 3) : client(profile), orientation_(orientation) {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
    }
    ~StripHost() {
        window->setHidden(true);
        UIWindow::resignKeyWindow();
    }
    bool reachable() {
        return client.waitFor([] { return OFReachability::reachability() == OFReachabilityReachable; });
    }
    OFGameFeedView* make(NSMutableDictionary* settings = nullptr) {
        if (!settings) settings = NSMutableDictionary::dictionary();
        settings->setObject(NSString::stringWithString("feed-config.json"), OFGameFeedSettingTestConfigFilename);
        OFGameFeedView* view = OFGameFeedView::gameFeedViewWithSettings(settings);
        if (view) view->setItemMaker([](NSDictionary* data) -> OFGameFeedItem* { return item(data->intForKey("w")); });
        return view;
    }
    static OFGameFeedItem* item(float width) {
        return NSMakeAutoreleased<OFGameFeedItem>([&](OFGameFeedItem* i) { return i->initWithFrame(CGRectMake(0, 0, width, 54)); });
    }
    // The feed's items as the server sends them, each of that width.
    void serve(std::initializer_list<int> widths) { serve(std::vector<int>(widths)); }
    void serve(const std::vector<int>& widths) {
        std::string body = "[";
        for (int w : widths) body += std::string(body.size() > 1 ? "," : "") + R"({"type":"post","w":)" + std::to_string(w) + "}";
        client.routes->setFeed(body + "]");
    }

    // A strip made, put on the window and past its configuration read.
    OFGameFeedView* shown() {
        OFGameFeedView* strip = make();
        if (!strip) return nullptr;
        window->addSubview(strip);
        client.driver->advance(0.2);
        return strip;
    }
    // The server's feed of these widths, fetched at once; true once shown.
    bool fill(OFGameFeedView* strip, const std::vector<int>& widths) {
        serve(widths);
        strip->refreshAlways();
        return client.waitFor([&] { return strip->display() == 4; });
    }

    GameFeedClient client;

private:
    GameFeedOrientation orientation_;

public:
    UIWindow* window = nullptr;
};

TEST(GameFeedView, IsMadeOnlyForAStartedClientThatAllowsUserContent) {
    {
        NSAutoreleasePool pool;
        UITestDriver driver;
        ASSERT_EQ(VuzoVedev::sharedInstance(), nullptr);
        NSLogCapture log;
        EXPECT_EQ(OFGameFeedView::gameFeedView(), nullptr);
        EXPECT_TRUE(logged(log, "You must initialize VuzoVedev before creating an OFGameFeedView."));
        driver.runReady();
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "the developer warning shows even with warnings off";
        EXPECT_EQ(UIAlertView::visibleAlerts()[0]->message(), "You must initialize VuzoVedev before creating an OFGameFeedView.");
        EXPECT_TRUE(driver.answerAlert("OK"));
    }
    StripHost host;
    LogLevel level(kOFLogRankDeveloperWarning);
    NSLogCapture log;
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(true);
    EXPECT_EQ(host.make(), nullptr);
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    EXPECT_TRUE(logged(log, "GameFeed is disabled when UGC is explicitly turned off by the developer"));
    EXPECT_NE(host.make(), nullptr);
}

TEST(GameFeedView, TurnsOnlyWithinItsKindOfOrientation) {
    StripHost host("iphone", 3);
    LogLevel level(kOFLogRankDeveloperWarning);
    OFGameFeedView* strip = host.make();
    ASSERT_NE(strip, nullptr);
    host.window->addSubview(strip);
    const CGPoint bottomOf3 = strip->center();
    strip->setOrientation(4);  // the other landscape: the bar goes to the other long side
    EXPECT_EQ(strip->orientation(), 4);
    EXPECT_NE(strip->center().x, bottomOf3.x);
    NSLogCapture log;
    strip->setOrientation(1);
    EXPECT_EQ(strip->orientation(), 4);
    EXPECT_TRUE(logged(log, "GameFeed will not rotate from landscape to portrait or vice versa.  If you want this to "
                            "work, you must recreate the game feed view."));
    strip->removeFromSuperview();
}

TEST(GameFeedView, GeometryPerOrientationAndScreen) {
    struct Case {
        const char* profile;
        int orientation;
        CGRect frame, scroll, button, badgeTouch;
        float contentHeight;
        bool forwards;
    } cases[] = {
        {"iphone", 1, CGRectMake(0, 404, 320, 76), CGRectMake(65, 0, 232, 76), CGRectMake(-65, 7, 65, 65), CGRectMake(0, 7, 65, 65), 76, false},
        {"iphone", 3, CGRectMake(0, 258, 480, 62), CGRectMake(65, 0, 307, 62), CGRectMake(-65, 5, 57, 57), CGRectMake(0, 5, 57, 57), 62, false},
        {"ipad", 3, CGRectMake(0, 706, 1024, 62), CGRectMake(65, 0, 921, 62), CGRectMake(-65, 5, 57, 57), CGRectMake(0, 5, 57, 57), 62, true},
        {"ipad", 1, CGRectMake(128, 706, 768, 62), CGRectMake(65, 0, 614, 62), CGRectMake(-65, 5, 57, 57), CGRectMake(0, 5, 57, 57), 62, true},
    };
    for (const Case& c : cases) {
        StripHost host(c.profile, c.orientation);
        ASSERT_TRUE(host.reachable());
        OFGameFeedView* strip = host.make();
        ASSERT_NE(strip, nullptr);
        const std::string what = std::string(c.profile) + " " + std::to_string(c.orientation);
        EXPECT_EQ(strip->frame(), c.frame) << what;
        EXPECT_EQ(strip->scrollView()->frame(), c.scroll) << what;
        EXPECT_EQ(strip->badgeButton()->frame(), c.button) << what;
        EXPECT_EQ(strip->badgeTouchView()->frame(), c.badgeTouch) << what;
        EXPECT_EQ(strip->badgeTouchView()->receiver(), strip->badgeButton()) << what;
        EXPECT_EQ(strip->touchView()->receiver(), strip->scrollView()) << what;
        EXPECT_EQ(strip->touchView()->forwardSubviewTouches(), c.forwards) << what;
        EXPECT_EQ(strip->badgeView()->superview(), strip->scrollView()) << what;
        // Two narrow items: the content is widened to the scroll view; items
        // start right of the badge, 3 points apart.
        host.serve({40, 50});
        strip->refreshAlways();
        ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4; })) << what;
        const CGSize content = strip->scrollView()->contentSize();
        EXPECT_EQ(content.width, c.scroll.size.width) << what;
        EXPECT_EQ(content.height, c.contentHeight) << what;
        auto* first = static_cast<OFGameFeedItem*>(strip->feedItems()->objectAtIndex(0));
        auto* second = static_cast<OFGameFeedItem*>(strip->feedItems()->objectAtIndex(1));
        const CGRect badge = strip->badgeView()->frame();
        EXPECT_EQ(first->frame(), CGRectMake(static_cast<int>(badge.origin.x + badge.size.width), 4, 40, 54)) << what;
        EXPECT_EQ(second->frame().origin.x, first->frame().origin.x + 43) << what;
        EXPECT_EQ(second->feedPosition(), 1) << what;
    }
}

TEST(GameFeedView, LoadingStateFadesTheBadgeInOnceAfterHalfASecond) {
    StripHost host;
    OFReachability::instance()->_setReachabilityFromFlags(0);  // no refresh of its own
    OFGameFeedView* strip = host.make();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->display(), 2);
    strip->setDisplay(1);
    EXPECT_EQ(strip->badgeButton()->alpha(), 0);
    EXPECT_EQ(strip->loadingView()->superview(), strip);
    NSTimer* fade = strip->fadeInButtonTimer();
    ASSERT_NE(fade, nullptr);
    host.client.driver->advance(0.3);
    // The feed's own offline item, read on another thread, can replace the
    // loading state this early on a slow machine; only while loading is the
    // repeated call a repeat.
    if (strip->display() == 1) {
        strip->setDisplay(1);  // again: the fade already under way goes on
        EXPECT_EQ(strip->fadeInButtonTimer(), fade);
        host.client.driver->advance(0.25);
        EXPECT_EQ(strip->fadeInButtonTimer(), nullptr);
    } else {
        host.client.driver->advance(0.25);
    }
    host.client.driver->advance(0.6);
    // Should a slow machine's frames have started the fade late, it still ends on the test's clock.
    for (int step = 0; step < 50 && strip->badgeButton()->layer()->presentationLayer()->opacity() < 1; ++step)
        host.client.driver->advance(0.02);
    EXPECT_EQ(strip->badgeButton()->layer()->presentationLayer()->opacity(), 1);
    EXPECT_EQ(strip->badgeView()->alpha(), 1);

    strip->setDisplay(2);  // left and entered again: hidden, then in after 0.5 s
    EXPECT_EQ(strip->loadingView()->superview(), nullptr);
    strip->setDisplay(1);
    EXPECT_EQ(strip->badgeButton()->alpha(), 0);
    // The loading view's own cycle may fade the badge in sooner (it shows
    // the badge when a cycle begins); by half a second it is in either way.
    host.client.driver->advance(0.55);
    EXPECT_EQ(strip->badgeButton()->alpha(), 1);
}

TEST(GameFeedView, ItemsReplaceTheLoadingView) {
    StripHost host;
    ASSERT_TRUE(host.reachable());
    OFGameFeedView* strip = host.make();
    ASSERT_NE(strip, nullptr);
    host.window->addSubview(strip);
    EXPECT_EQ(strip->display(), 1);  // loading until the first reply, however soon it comes
    host.client.driver->advance(0.2);  // the configuration read
    // An empty feed: the loading view goes at once, also when a refresh
    // brings the very items already shown.
    for (int round = 0; round < 2; ++round) {
        host.serve({});
        strip->refreshAlways();
        EXPECT_EQ(strip->display(), 1);
        ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4; })) << round;
    }
    EXPECT_EQ(strip->loadingView()->superview(), nullptr);
    EXPECT_EQ(strip->scrollView()->contentSize().width, 307);

    // Items: the first fades in, then the loading view goes.
    strip->setDisplay(1);
    host.serve({120, 120, 120});
    strip->refreshAlways();
    ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4; }));
    auto* first = static_cast<OFGameFeedItem*>(strip->feedItems()->objectAtIndex(0));
    auto* last = static_cast<OFGameFeedItem*>(strip->feedItems()->objectAtIndex(2));
    EXPECT_EQ(strip->loadingView()->superview(), strip);
    // The first item's fade runs on the test's clock: it alone decides when the loading view goes.
    for (int step = 0; step < 300 && strip->loadingView()->superview(); ++step) host.client.driver->advance(0.01);
    ASSERT_EQ(strip->loadingView()->superview(), nullptr);
    EXPECT_EQ(first->alpha(), 1);
    host.client.driver->advance(1.2);
    EXPECT_EQ(last->alpha(), 1);
    EXPECT_EQ(strip->scrollView()->contentSize().width, static_cast<int>(strip->badgeView()->frame().origin.x +
                                                                         strip->badgeView()->frame().size.width) +
                                                            3 * 123);
    strip->removeFromSuperview();
}

// A feed of thousands: only the items within a screen's width of what the
// strip shows are in its scroll view, wherever it is scrolled.
TEST(GameFeedView, ALongFeedKeepsOnlyTheItemsNearTheScreenInItsScrollView) {
    StripHost host;
    ASSERT_TRUE(host.reachable());
    OFGameFeedView* strip = host.shown();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(host.fill(strip, std::vector<int>(10000, 120)));
    UIScrollView* scroll = strip->scrollView();
    NSMutableArray* items = strip->feedItems();
    ASSERT_EQ(items->count(), 10000u);
    auto attached = [&] {
        std::vector<size_t> at;
        for (size_t i = 0; i < items->count(); ++i)
            if (static_cast<UIView*>(items->objectAtIndex(i))->superview() == scroll) at.push_back(i);
        return at;
    };
    const float span = 3 * scroll->frame().size.width;  // a screen's width each side of the one shown
    const size_t most = static_cast<size_t>(span / 123) + 2;
    std::vector<size_t> at = attached();
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at.front(), 0u);
    EXPECT_LE(at.size(), most);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i], at[i - 1] + 1) << "a run without gaps";

    const struct {
        float offset;
        size_t mustHold;
    } stops[] = {{5000.f * 123, 5000}, {scroll->contentSize().width - scroll->frame().size.width, 9999}, {0, 0}};
    for (const auto& stop : stops) {
        scroll->setContentOffset(CGPointMake(stop.offset, 0));
        host.client.driver->advance(0.4);
        at = attached();
        ASSERT_FALSE(at.empty()) << stop.offset;
        EXPECT_LE(at.size(), most) << stop.offset;
        EXPECT_LE(at.front(), stop.mustHold) << stop.offset;
        EXPECT_GE(at.back(), stop.mustHold) << stop.offset;
    }
    // Items far off the screen were not faded one by one: they are simply there when scrolled to.
    EXPECT_EQ(static_cast<UIView*>(items->objectAtIndex(9999))->alpha(), 1);
    strip->removeFromSuperview();
}

TEST(GameFeedView, ScrollingPastTheBadgeMovesTheStripOnlyWithTwoItems) {
    struct Case {
        int orientation;
        std::initializer_list<int> widths;
        float movedTo;
    } cases[] = {
        {3, {300}, 65},
        {3, {300, 300, 300}, 86},
        {1, {300, 300}, 44},
    };
    for (const Case& c : cases) {
        StripHost host("iphone", c.orientation);
        ASSERT_TRUE(host.reachable());
        OFGameFeedView* strip = host.shown();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(host.fill(strip, c.widths));
        UIScrollView* scroll = strip->scrollView();
        scroll->setContentOffset(CGPointMake(70, 0));
        host.client.driver->advance(0.4);
        EXPECT_EQ(scroll->frame().origin.x, c.movedTo) << c.orientation << " " << c.widths.size();
        EXPECT_EQ(strip->badgeTouchView()->receiver(), nullptr);
        scroll->setContentOffset(CGPointMake(0, 0));
        host.client.driver->advance(0.4);
        EXPECT_EQ(scroll->frame().origin.x, 65);
        EXPECT_EQ(strip->badgeTouchView()->receiver(), strip->badgeButton());
        strip->removeFromSuperview();
    }
}

// Over the game: the bar's own background (a game-supplied red) on the
// player's bottom or top edge, upright; a bar the game places stays put.
TEST(GameFeedView, SitsOnTheEdgeOfTheScreenThePlayerSees) {
    StripHost host;
    struct Case {
        int alignment;
        int redY, clearY;
    } cases[] = {{0, 289, 200}, {1, 31, 200}};
    for (const Case& c : cases) {
        NSMutableDictionary* settings = NSMutableDictionary::dictionary();
        settings->setObject(NSNumber::numberWithInt(c.alignment), OFGameFeedSettingAlignment);
        settings->setObject(gameFeedSolidImage(8, 8, 220, 20, 20), OFGameFeedSettingFeedBackgroundImageLandscape);
        OFGameFeedView* strip = host.make(settings);
        ASSERT_NE(strip, nullptr);
        host.window->addSubview(strip);
        host.client.driver->advance(0.1);
        ASSERT_TRUE(host.client.driver->screenshot(""));
        for (int x : {5, 240, 475}) {
            const auto red = host.client.driver->screenshotPixel(x, c.redY);
            EXPECT_GT(red.r, 100) << c.alignment << " at " << x;
            EXPECT_LT(red.g, 60) << c.alignment << " at " << x;
            EXPECT_LT(host.client.driver->screenshotPixel(x, c.clearY).r, 180) << c.alignment << " at " << x;
        }
        strip->removeFromSuperview();
    }

    NSMutableDictionary* settings = NSMutableDictionary::dictionary();
    settings->setObject(NSNumber::numberWithInt(2), OFGameFeedSettingAlignment);
    settings->setObject(NSNumber::numberWithBool(true), OFGameFeedSettingAnimateIn);
    OFGameFeedView* custom = host.make(settings);
    ASSERT_NE(custom, nullptr);
    custom->setFrame(CGRectMake(10, 20, 300, 62));
    host.window->addSubview(custom);
    custom->animateIn();
    custom->moveViewOffscreen();
    host.client.driver->advance(0.5);
    EXPECT_EQ(custom->frame(), CGRectMake(10, 20, 300, 62));
    EXPECT_TRUE(CGAffineTransformIsIdentity(custom->transform()));
    custom->animateOutAndRemoveFromSuperview();
    EXPECT_EQ(custom->superview(), nullptr);
}

}  // namespace

namespace {

// The strip's state items come from the client's own layouts.
struct ClientLayouts {
    ClientLayouts() {
        bundle = NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
        OFControllerLoaderObjC::registerResourceBundle(bundle);
    }
    NSBundle* bundle;
};

TEST(GameFeedView, TheServerErrorItemRefreshesWhenTapped) {
    StripHost host;
    ClientLayouts layouts;
    ASSERT_TRUE(host.reachable());
    OFGameFeedView* strip = host.make();
    ASSERT_NE(strip, nullptr);
    host.window->addSubview(strip);
    host.client.driver->advance(0.2);
    host.client.routes->setFeed("{}");
    strip->refreshAlways();
    ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 3; }));
    auto* error = dynamic_cast<OFGameFeedErrorItem*>(strip->serverErrorItem());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->superview(), strip->scrollView());
    const CGRect badge = strip->badgeView()->frame();
    EXPECT_EQ(error->frame().origin, CGPointMake(static_cast<int>(badge.origin.x + badge.size.width), 6));
    EXPECT_NE(host.client.driver->findByText("GameFeed is unavailable"), nullptr);
    ASSERT_NE(error->icon(), nullptr);
    EXPECT_NE(error->icon()->image(), nullptr);

    // A tap asks for the feed again (once the last refresh's wait is over).
    host.client.driver->advance(5.1);
    host.serve({100});
    const std::size_t before = host.client.feedRequests();
    host.client.driver->tap(error);
    ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4; }));
    EXPECT_EQ(host.client.feedRequests(), before + 1);
    EXPECT_EQ(error->superview(), nullptr);

    // Offline, the tap still posts the refresh, which shows the offline state.
    host.client.driver->advance(5.1);
    strip->setDisplay(3);
    OFReachability::instance()->_setReachabilityFromFlags(0);
    host.client.driver->advance(2.1);  // past the error item's tap pacing
    host.client.driver->tap(error);
    EXPECT_EQ(strip->display(), 2);
    ASSERT_NE(strip->offlineItem(), nullptr);
    EXPECT_EQ(strip->offlineItem()->superview(), strip->scrollView());
    EXPECT_NE(host.client.driver->findByText("You are offline"), nullptr);
    strip->removeFromSuperview();
}

}  // namespace

namespace {

// Items wholly on the screen are counted once each ("feed_item_show"), again
// after the dashboard closed; items off the screen are not.
TEST(GameFeedView, ShownItemsReachTheFeedLog) {
    StripHost host;
    ASSERT_TRUE(host.reachable());
    OFGameFeedView* strip = host.make();
    ASSERT_NE(strip, nullptr);
    strip->setItemMaker([](NSDictionary* data) -> OFGameFeedItem* {
        OFGameFeedItem* item = StripHost::item(static_cast<float>(data->intForKey("w")));
        item->setItemType("post");
        return item;
    });
    host.window->addSubview(strip);
    host.client.driver->advance(0.2);
    host.serve({200, 200, 200});  // the third lies past the screen's end
    strip->refreshAlways();
    ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4; }));
    auto shows = [] {
        auto events = GameFeedClient::feedEvents();
        return std::count(events.begin(), events.end(), "feed_item_show");
    };
    EXPECT_EQ(shows(), 2);
    NSDictionary* last = GameFeedClient::lastFeedEvent("feed_item_show");
    ASSERT_NE(last, nullptr);
    NSDictionary* params = last->dictionaryForKey("parameters");
    NSDictionary* where = params ? params : last;
    EXPECT_EQ(where->stringForKey("item_type"), "post");
    strip->checkItemVisibility();
    EXPECT_EQ(shows(), 2);
    NSNotificationCenter::defaultCenter()->postNotificationName(OFNSNotificationDashboardWillDisappear, nullptr);
    EXPECT_EQ(shows(), 4);
    auto events = GameFeedClient::feedEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "initialized");
    EXPECT_NE(std::find(events.begin(), events.end(), "game_feed_begin"), events.end());
    // Leaving the screen logs the end and sends the log on its way.
    strip->removeFromSuperview();
    EXPECT_TRUE(GameFeedClient::feedEvents().empty());
}

}  // namespace

