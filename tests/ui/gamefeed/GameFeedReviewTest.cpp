// The feed strip as a game embeds it, over a frame of the game, read back
// from the compositor's GL picture on the phone and the large screen: items
// from the seed's configuration and the bundle's layouts with an ad and the
// branding tab, the loading, offline and server-error states, and the
// portrait strip. The pixels are checked; with BIRD_WRITE_REVIEW set they are
// written to tests/ui/review/gamefeed-*.png.
#include <string>

#include "../support/DashboardOverGame.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameFeedFixture.h"
#include "GLTestContext.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContent.h"
#include "OFGameFeedItem.h"
#include "OFGameFeedView.h"
#include "OFImageLoader.h"
#include "OFJsonCoder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

// Takes one feed strip through its loading, items, server-error and offline states over a game
// frame and judges three of the pictures by counting pixels of known colours. ReviewHost starts a
// client, registers the bundle, reads the configuration and opens a GL context; strip() makes the
// view with a fixed item layout, and picture() advances the clock and captures the frame. The test
// then feeds canned JSON through the client's routes, waits for the matching display state and
// captures again. The colour predicates take a pointer to a pixel's red, green and blue bytes and
// allow some tolerance.
bool gameFeedReviewIsSky(const uint8_t* p) { return std::abs(p[0] - 107) < 3 && std::abs(p[1] - 170) < 3 && std::abs(p[2] - 230) < 3; }
bool isBarGreen(const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2] && p[0] < 90; }
bool gameFeedIsLight(const uint8_t* p) { return p[0] > 190 && p[1] > 190 && p[2] > 190; }

// Three posts and one ad slot without content of its own; the slot is filled from kAds, which is
// why the test expects four items.
const char* const kFeed = R"([
  {"type":"post","kind":"score","id":"1","title":"Mira","text":"flew 12,480 m through the cave","action":"vuzovedev://dashboard/home"},
  {"type":"ad"},
  {"type":"post","kind":"challenge","id":"2","title":"Pablo challenged you","text":"Beat 9,120 m by Friday","action":"vuzovedev://dashboard/home"},
  {"type":"post","kind":"friend","id":"3","title":"Ann joined","text":"Your friend plays Bird Game","action":"vuzovedev://dashboard/home"}
])";
// A single ad for the single slot in kFeed. It has the type "post", so the one post layout that
// strip() keeps serves it too.
const char* const kAds = R"({"ads":[{"type":"post","kind":"ad","id":"ad1","title":"Sky Rally","text":"A new race in the clouds","action":"vuzovedev://dashboard/home"}]})";

// A started client on a profile, the project's bundle for layouts and art,
// a GL context to composite in, and a strip whose items come from the
// seed's configuration.
class ReviewHost {
public:
    // The client is built first and the orientation set after it, following the order of the
    // member declarations. The bundle is registered both for images and for layouts, and its
    // layout names are passed to the configuration along with the JSON.
    ReviewHost(const std::string& profile, int orientation) : client(profile), orientation_(orientation) {
        NSBundle* bundle = NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        NSData* file = NSData::dataWithContentsOfFile(std::string(BIRD_SOURCE_DIR) + "/resources/webui.bundle/gamefeed/ios/config.json");
        config_ = Ref<OFGameFeedConfiguration>::adopt(NSMake<OFGameFeedConfiguration>([&](OFGameFeedConfiguration* c) {
            return c->initWithJson(OFJsonCoder::decodeJsonFromData(file), OFGameFeedConfiguration::validNibNames(bundle), "2.12.3");
        }));
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        gl = std::make_unique<GLTestContext>(static_cast<int>(screen.width), static_cast<int>(screen.height));
    }
    // The compositor is purged while the GL context still exists: members are destroyed after this
    // body has run, starting with gl.
    ~ReviewHost() {
        UIViewCompositor::shared().purge();
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        OFImageLoader::resetRegisteredBundles();
    }
    // Returns null when the view is not made, so callers must check. The view is already in the
    // window on return, and its item maker is in place before any feed is fetched by the test.
    OFGameFeedView* strip() {
        NSMutableDictionary* settings = NSMutableDictionary::dictionary();
        settings->setObject(NSString::stringWithString("feed-config.json"), OFGameFeedSettingTestConfigFilename);
        settings->setObject(NSNumber::numberWithBool(true), OFGameFeedSettingShowTabView);
        settings->setObject(NSString::stringWithString("Bird Game"), OFGameFeedSettingTabText);
        OFGameFeedView* view = OFGameFeedView::gameFeedViewWithSettings(settings);
        if (!view) return nullptr;
        // One variant of the seed's type (the layout one), so that the picture is the same every run.
        NSDictionary* variant = dynamic_cast<NSDictionary*>(config_->configuration()->arrayForKey("post")->objectAtIndex(0));
        // Keeps the shape of the full configuration, a type name leading to an array of variants,
        // but with one entry, so there is nothing to choose between.
        Ref<NSDictionary> one = NSDictionary::dictionaryWithObject(NSArray::arrayWithObject(variant), "post");
        Ref<NSDictionary> custom = config_->defaultCustomization();
        // The maker holds references of its own to both dictionaries, because it is called long
        // after this function has returned.
        view->setItemMaker([one, custom](NSDictionary* data) -> OFGameFeedItem* {
            return OFGameFeedItem::gameFeedItemWithCustom(custom, data, one, "", nullptr);
        });
        window->addSubview(view);
        return view;
    }
    // The 0.6 s give a state set just before the call some frames to take effect before the pixels
    // are read.
    UprightFrame picture(const std::string& name) {
        client.driver->advance(0.6);
        return pictureOverGame(name);
    }

    GameFeedClient client;

private:
    // Saves the dashboard orientation before changing it and puts it back at the end, so one case
    // does not leak into the next. As a member declared after client, it is restored before the
    // client is destroyed.
    struct Orientation {
        explicit Orientation(int o) : saved(VuzoVedev::getDashboardOrientation()) { VuzoVedev::setDashboardOrientation(o); }
        ~Orientation() { VuzoVedev::setDashboardOrientation(saved); }
        int saved;
    } orientation_;
    Ref<OFGameFeedConfiguration> config_;

public:
    UIWindow* window = nullptr;
    std::unique_ptr<GLTestContext> gl;
};

TEST(GameFeedReview, TheStripOverTheGameInEachState) {
    struct Case {
        const char* profile;
        int orientation;
        const char* suffix;
    } cases[] = {{"iphone", 3, "iphone"}, {"ipad", 3, "ipad"}, {"iphone", 1, "iphone-portrait"}};
    for (const Case& c : cases) {
        ReviewHost host(c.profile, c.orientation);
        ASSERT_TRUE(host.gl->ok());
        // Without a reachable network the strip would show its offline state instead of loading.
        ASSERT_TRUE(host.client.waitFor([] { return OFReachability::reachability() == OFReachabilityReachable; }));
        OFGameFeedView* strip = host.strip();
        ASSERT_NE(strip, nullptr);
        const std::string suffix = std::string("-") + c.suffix + ".png";
        const bool landscape = c.orientation == 3;
        // The bar's rows in the upright picture: along the bottom edge.
        const UprightFrame loading = host.picture("gamefeed-loading" + suffix);
        // The bar is 62 points high in landscape and 76 on the iphone in portrait. An ipad
        // portrait strip is 62 high, so adding that case needs more than the landscape test here.
        const int W = loading.w, H = loading.h, bar = landscape ? 62 : 76;
        // The extra 20 rows leave out the branding tab, which rises 16 points above the bar. The
        // sky must fill more than the equivalent of 20 full rows.
        EXPECT_GT(loading.count(0, 0, W, H - bar - 20, gameFeedReviewIsSky), W * 20) << c.suffix;

        host.client.routes->setFeed(kFeed);
        host.client.routes->setAds(kAds);
        strip->refreshAlways();
        // Display 4 means that items are shown. The ads arrive separately, so the wait also covers
        // them; otherwise the picture could lack the fourth item.
        ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 4 && strip->content()->pendingAds() == nullptr; })) << c.suffix;
        // Steps for at most 4 s (200 times 0.02) until the loading view has left; the 1.5 s after
        // that let the remaining items finish fading in.
        for (int step = 0; step < 200 && strip->loadingView()->superview(); ++step) host.client.driver->advance(0.02);
        host.client.driver->advance(1.5);
        const UprightFrame items = host.picture("gamefeed-items" + suffix);
        EXPECT_EQ(strip->feedItems()->count(), 4u) << c.suffix;
        // More than a third of the bar must be green: for a bar 480 by 62 that is over 9920
        // pixels.
        EXPECT_GT(items.count(0, H - bar, W, H, isBarGreen), W * bar / 3) << c.suffix;
        // Starting at x = 70 skips the badge, which takes the first 65 points, so its light pixels
        // cannot pass for text.
        EXPECT_GT(items.count(70, H - bar, W, H, gameFeedIsLight), 40) << c.suffix << ": the items' text";

        // An object where the feed should be an array leads to display 3, the server error.
        host.client.routes->setFeed("{}");
        // A refresh soon after the last one is held back; 5.1 s gets past that wait.
        host.client.driver->advance(5.1);
        strip->refreshAlways();
        ASSERT_TRUE(host.client.waitFor([&] { return strip->display() == 3; })) << c.suffix;
        host.picture("gamefeed-server-error" + suffix);

        // Sets the offline state directly, with the network still reachable.
        strip->setDisplay(2);
        const UprightFrame offline = host.picture("gamefeed-offline" + suffix);
        EXPECT_GT(offline.count(70, H - bar, W, H, gameFeedIsLight), 40) << c.suffix << ": the offline text";
        strip->removeFromSuperview();
    }
}

}  // namespace
