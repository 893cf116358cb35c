// The dashboard as the game's Scores button opens it (the high-score
// launcher), online and offline, on the landscape phone over a frame of the
// game: the client's own root, tabbed dashboard, tab file and art. Screens
// that are not built yet are not pushed; the picture shows what loads. The
// pixels are checked; with BIRD_WRITE_REVIEW set they are written to
// tests/ui/review/dashboard-from-scores-*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLDisplay.h"
#include "Foundation/NSBundle.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "OFControllerLoaderObjC.h"
#include "OFDelegatesContainer.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFProvider.h"
#include "OFReachability.h"
#include "OFRootController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFTickerProxy.h"
#include "OFUser.h"
#include "StandInGameFrame.h"
#include "../support/TestPlayer.h"
#include "UprightComposite.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

bool isSky(const uint8_t* p) { return std::abs(p[0] - 107) < 4 && std::abs(p[1] - 170) < 4 && std::abs(p[2] - 230) < 4; }

// The game frame in the portrait screen, the windows over it, read back and
// turned upright.
UprightFrame shoot(const std::string& reviewName) {
    UIApplication::sharedApplication()->layoutPass();
    drawStandInGameFramePortrait();
    return compositeUpright(320, 480, reviewName);
}

// The screen's size comes from the display, opened for the profile chosen
// first: each case opens its own.
struct FreshDisplay {
    FreshDisplay() { GLDisplay::shared().close(); }
    ~FreshDisplay() { GLDisplay::shared().close(); }
};

struct GameWithClient {
    FreshDisplay display;
    UITestDriver driver{"iphone", 3};
    std::string savedMain = NSBundle::mainBundle()->bundlePath();
    std::string savedPrefix = OFControllerLoaderObjC::classNamePrefix();
    std::string savedSuffix = OFControllerLoaderObjC::assetFileSuffix();
    Ref<UIWindow> window;

    explicit GameWithClient(bool online) {
        OFImageCache::initializeCache();
        // The client's bundle as the game ships it: tab file, layouts and art.
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        NSBundle* bundle = VuzoVedev::getResourceBundle();
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        VuzoVedev::setDashboardOrientation(3);
        VuzoVedev::createSharedInstance();
        signInTestPlayer(online);
        OFTickerProxy::instance()->reset();
        OFTickerProxy::instance()->_tickerMessagesReceived({"Mira flew 12,480 m through the cave. Can you beat her?"});
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window->makeKeyAndVisible();
    }
    ~GameWithClient() {
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::setDashboardOrientation(1);
        window->setHidden(true);
        UIWindow::resignKeyWindow();
        UIViewCompositor::shared().purge();
        OFTickerProxy::instance()->reset();
        OFImageLoader::resetRegisteredBundles();
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix);
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix);
        NSBundle::setMainBundlePath(savedMain);
        OFImageCache::shutdownCache();
    }
    OFTabbedDashboardController* dashboard() const {
        auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
        return root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    }
};

}  // namespace

TEST(DashboardFromGameReview, TheScoresButtonOpensTheDashboardOverTheGameOnlineAndOffline) {
    NSAutoreleasePool pool;
    for (bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        GameWithClient g(online);
        GLTestContext gl(320, 480);
        ASSERT_TRUE(gl.ok());
        // What the Scores button calls.
        VuzoVedev::launchDashboardWithHighscorePage("741567");
        g.driver.advance(0.7);
        OFTabbedDashboardController* dash = g.dashboard();
        ASSERT_NE(dash, nullptr);
        EXPECT_TRUE(VuzoVedev::dashboardVisible());
        OFTabBar* bar = dash->tabBar();
        ASSERT_EQ(bar->items().size(), 3u);
        EXPECT_EQ(bar->selectedTab()->viewControllerName(), "GameProfile");
        // Offline, only the offline tab can be chosen.
        EXPECT_EQ(bar->items()[0]->isDisabled(), !online);
        const UprightFrame f = shoot(online ? "dashboard-from-scores-online.png" : "dashboard-from-scores-offline.png");
        // The root's overlay darkens the whole game (no page of the real tab
        // file loads yet, so the game shows through, dimmed); the ticker's
        // strip runs along the top and the tab bar along the bottom.
        int sky = 0;
        for (int y = 30; y < 290; y += 4)
            for (int x = 0; x < 480; x += 4) sky += isSky(f.at(x, y));
        EXPECT_EQ(sky, 0);
        EXPECT_FALSE(isSky(f.at(240, 10)));
        const uint8_t* strip = f.at(400, 305);
        EXPECT_GT(strip[0] + strip[1] + strip[2], 450) << "the light grey of an inactive tab";
        VuzoVedev::dismissDashboard();
        g.driver.advance(0.7);
        EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
        const UprightFrame after = shoot("");
        EXPECT_TRUE(isSky(after.at(240, 160))) << "the game again once it has closed";
    }
}
