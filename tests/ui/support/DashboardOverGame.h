#pragma once
// The dashboard as the game opens it, over a frame of the game, on a chosen
// profile ("iphone", "ipad"): the client's bundle as the game ships it (tab
// file, layouts, art), the client's own root and tabbed dashboard, a player in
// the state asked for, and the picture the player sees, read back from the
// portrait screen and turned upright (landscape, y down). With
// BIRD_WRITE_REVIEW set a named picture is written to tests/ui/review/NAME.
//
//     DashboardOverGame g("ipad", {.approved = true, .loggedIn = true, .online = true});
//     g.openFromScores();
//     const UprightFrame f = g.picture("dashboard-from-scores-large.png");
#include <memory>
#include <string>

#include "Foundation/NSBundle.h"
#include "GL/GLDisplay.h"
#include "GLTestContext.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFReachability.h"
#include "OFRootController.h"
#include "OFTabbedDashboardController.h"
#include "OFTickerProxy.h"
#include "StandInGameFrame.h"
#include "TestPlayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "UprightComposite.h"
#include "VuzoVedev.h"

// The top windows over a frame of the game on the whole portrait screen,
// read back upright; written to tests/ui/review/NAME when asked.
inline UprightFrame pictureOverGame(const std::string& reviewName = "") {
    UIApplication::sharedApplication()->layoutPass();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);
    drawStandInGameFramePortrait(w, h);
    return compositeUpright(w, h, reviewName);
}

// Where the player stands with the client.
struct DashboardPlayer {
    bool approved = true;  // agreed to use the network
    bool loggedIn = true;  // logged in before: the tokens are kept
    bool online = true;    // this session's login went through, with a network
};

class DashboardOverGame {
public:
    DashboardOverGame(const std::string& profile, DashboardPlayer player)
        : closed_(), driver_(profile, 3) {
        OFImageCache::initializeCache();
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        NSBundle* bundle = VuzoVedev::getResourceBundle();
        OFImageLoader::registerResourceBundle(bundle);
        OFControllerLoaderObjC::registerResourceBundle(bundle);
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        VuzoVedev::setDashboardOrientation(3);
        VuzoVedev::createSharedInstance();
        if (player.approved && player.loggedIn) signInTestPlayer(player.online);
        else if (player.approved) VuzoVedev::setUserApprovedRivor();
        if (player.online) {
            OFReachability::initializeReachability();
            OFReachability::instance()->_setReachabilityFromFlags(kSCNetworkReachabilityFlagsReachable);
        }
        OFTickerProxy::instance()->reset();
        OFTickerProxy::instance()->_tickerMessagesReceived({"Mira flew 12,480 m through the cave. Can you beat her?"});
        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window_->makeKeyAndVisible();
        // Made last, so that its context is the current one the pictures draw in.
        gl_ = std::make_unique<GLTestContext>(screenWidth(), screenHeight());
    }
    ~DashboardOverGame() {
        VuzoVedev::destroySharedInstance();
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::_resetHasUserSetRivorAccess();
        VuzoVedev::setDashboardOrientation(1);
        window_->setHidden(true);
        UIWindow::resignKeyWindow();
        UIViewCompositor::shared().purge();
        OFTickerProxy::instance()->reset();
        OFImageLoader::resetRegisteredBundles();
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix_);
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix_);
        NSBundle::setMainBundlePath(savedMain_);
        OFImageCache::shutdownCache();
    }
    DashboardOverGame(const DashboardOverGame&) = delete;
    DashboardOverGame& operator=(const DashboardOverGame&) = delete;

    bool ok() const { return gl_ && gl_->ok(); }
    UITestDriver& driver() { return driver_; }

    // What the game's Scores button calls, and the dashboard's move-in played out.
    void openFromScores(const std::string& leaderboardId = "741567") {
        VuzoVedev::launchDashboardWithHighscorePage(leaderboardId);
        driver_.advance(0.7);
    }
    // Closed as its close button closes it, the move-out played out.
    void close() {
        VuzoVedev::dismissDashboard();
        driver_.advance(0.7);
    }
    OFTabbedDashboardController* dashboard() const {
        auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
        return root ? dynamic_cast<OFTabbedDashboardController*>(root->contentController()) : nullptr;
    }
    // The game with whatever is over it, upright.
    UprightFrame picture(const std::string& reviewName = "") const { return pictureOverGame(reviewName); }

private:
    // The screen's size comes from the display, opened for the profile chosen
    // first: the display is closed before the driver chooses and after the test.
    struct ClosedDisplay {
        ClosedDisplay() { GLDisplay::shared().close(); }
        ~ClosedDisplay() { GLDisplay::shared().close(); }
    };
    static int screenWidth() { return static_cast<int>(UIScreen::mainScreen()->bounds().size.width); }
    static int screenHeight() { return static_cast<int>(UIScreen::mainScreen()->bounds().size.height); }

    ClosedDisplay closed_;
    UITestDriver driver_;
    std::string savedMain_ = NSBundle::mainBundle()->bundlePath();
    std::string savedPrefix_ = OFControllerLoaderObjC::classNamePrefix();
    std::string savedSuffix_ = OFControllerLoaderObjC::assetFileSuffix();
    Ref<UIWindow> window_;
    std::unique_ptr<GLTestContext> gl_;
};
