// The strip's animated loading view on the manual clock: the text's 3 s
// fade cycle with and without loading texts, the icons' fade-in and waves,
// and what leaving the window stops.
#include "Foundation/NSArray.h"
#include "Foundation/NSString.h"
#include "GameFeedFixture.h"
#include "OFImageLoader.h"
#include "OFGameFeedLoadingView.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

// Drives the feed strip's loading view on a clock the tests move by hand and compares opacities
// with where the animation should be. LoadingHost builds the stage: the image bundle is registered
// before the view is made, and the view stays out of the window so that each test decides when it
// enters. Times count from that moment, so a test sets its texts, adds the view, advances the
// client's driver and reads opacities through shown(). The destructor takes view and window down
// before it resets the bundles.
struct LoadingHost {
    LoadingHost() {
        OFImageLoader::registerResourceBundle(
            NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle"));
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
        view = NSMakeAutoreleased<OFGameFeedLoadingView>(
            [](OFGameFeedLoadingView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 62)); });
    }
    ~LoadingHost() {
        view->removeFromSuperview();
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        OFImageLoader::resetRegisteredBundles();
    }
    // Reads the presentation layer, which carries a running animation's value at the current clock
    // time; the layer itself would give the model value instead.
    float shown(UIView* v) const { return v->layer()->presentationLayer()->opacity(); }
    GameFeedClient client;
    UIWindow* window = nullptr;
    OFGameFeedLoadingView* view = nullptr;
};

TEST(GameFeedLoadingView, TheTextFadesInAndOutEveryCycle) {
    struct Case {
        const char* what;
        NSArray* texts;
        const char* shows;
    } cases[] = {
        {"no list", nullptr, "Loading... What's new?"},
        {"empty list", NSArray::array(), "Loading... What's new?"},
        {"one text", NSArray::arrayWithObject(NSString::stringWithString("Rivals are waiting")), "Rivals are waiting"},
    };
    for (const Case& c : cases) {
        LoadingHost host;
        host.view->setLoadingTextArray(c.texts);
        host.window->addSubview(host.view);
        UILabel* text = host.view->textLabel();
        // The four advances add up to 3 s (0.5 + 1.5 + 0.8 + 0.2), so each pass starts at the same
        // point of the fade; changing one alone puts later passes out of step.
        for (int cycle = 0; cycle < 3; ++cycle) {
            host.client.driver->advance(0.5);  // half-way in
            EXPECT_NEAR(host.shown(text), 0.5f, 0.1f) << c.what << " cycle " << cycle;
            host.client.driver->advance(1.5);  // held
            EXPECT_NEAR(host.shown(text), 1.0f, 0.01f) << c.what << " cycle " << cycle;
            host.client.driver->advance(0.8);  // fading out
            EXPECT_LT(host.shown(text), 0.7f) << c.what << " cycle " << cycle;
            host.client.driver->advance(0.2);  // the cycle ends and the next begins
            EXPECT_EQ(text->text(), c.shows) << c.what;
        }
    }
}

TEST(GameFeedLoadingView, IconsFadeInThenPulseAndStopOffTheScreen) {
    LoadingHost host;
    const auto& icons = host.view->icons();
    // Stops the test on a wrong count, since icons[4] is read below.
    ASSERT_EQ(icons.size(), 5u);
    // The bundle's icons, in a row 5 points apart.
    EXPECT_EQ(icons[0]->frame(), CGRectMake(static_cast<int>((480 - 205) / 2 + 13), 6, 28, 28));
    // Positions are cut to whole points: the first icon is at 137 + 13 = 150, because 275 / 2 is
    // an integer division, and each next one follows from its neighbour's frame.
    for (std::size_t i = 1; i < icons.size(); ++i)
        EXPECT_EQ(icons[i]->frame().origin.x,
                  static_cast<int>(icons[i - 1]->frame().origin.x + icons[i - 1]->frame().size.width + 5));
    host.window->addSubview(host.view);
    host.client.driver->advance(0.1);
    EXPECT_LT(host.shown(icons[0]), 0.5f);
    EXPECT_EQ(host.shown(icons[4]), 0);  // its turn comes 1.2 s in
    // With the 0.1 s before, the clock stands at 1.55 s, past the fifth icon's start at 1.2 s.
    host.client.driver->advance(1.45);   // all in; the first wave under way
    EXPECT_FALSE(icons[0]->layer()->animationKeys().empty());
    bool dimmed = false;
    // Samples for up to 2 s in steps of 0.05 s and stops at the first dip, so the test does not
    // depend on the exact moment of the wave.
    for (int step = 0; step < 40 && !dimmed; ++step) {
        host.client.driver->advance(0.05);
        dimmed = host.shown(icons[0]) < 0.99f;
    }
    EXPECT_TRUE(dimmed) << "the icons pulse after the fade-in";

    host.view->removeFromSuperview();
    for (const auto& icon : icons) EXPECT_TRUE(icon->layer()->animationKeys().empty());
    EXPECT_TRUE(host.view->textLabel()->layer()->animationKeys().empty());
    // Back in a window: the fade-in again, from nothing.
    host.window->addSubview(host.view);
    // The fifth icon still at 0 this early shows that the fade-in restarted rather than resumed.
    host.client.driver->advance(0.05);
    EXPECT_LT(host.shown(icons[0]), 0.3f);
    EXPECT_EQ(host.shown(icons[4]), 0);
}

}  // namespace
