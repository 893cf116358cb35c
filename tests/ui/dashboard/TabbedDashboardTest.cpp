// The tabbed dashboard read from its tab file: the bundle's, or a valid
// copy in the web-UI cache (a fixture folder here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "OFTabBar.h"
#include "OFTabBarContainer.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFTabbedDashboardPageController.h"
#include "OFTickerProxy.h"
#include "OFTickerView.h"
#include "OFViewController.h"
#include "UITestDriver.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"
#include "WebUICacheHome.h"

namespace fs = std::filesystem;

namespace {

// Two empty controllers for the fixture tab files to open. As they are distinct types, a
// dynamic_cast on a page's top controller tells which tab opened. The tab files name them
// "DashTestA" and "DashTestB", without the "OF" in front and the "Controller" behind, so renaming
// a class here means changing those strings too.
class OFDashTestAController : public OFViewController {
    NS_CLASS(OFDashTestAController, OFViewController)
};
class OFDashTestBController : public OFViewController {
    NS_CLASS(OFDashTestBController, OFViewController)
};

// One picture name serves for both the active and the inactive state. The arguments are pasted
// into the XML unescaped, so a "&" or "<" in one would make the whole tab file unreadable.
std::string tabEntry(const std::string& controller, const std::string& name, const std::string& image) {
    return "<dict><key>controller</key><string>" + controller + "</string><key>name</key><string>" + name +
           "</string><key>activeImage</key><string>" + image + "</string><key>inactiveImage</key><string>" + image +
           "</string></dict>";
}

// The entries become segments in the order given. Both defaultTab and offlineTab take a controller
// name such as "DashTestB", not the name shown on the segment.
std::string tabFile(const std::vector<std::string>& entries, const std::string& defaultTab, const std::string& offlineTab) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>tabs</key><array>";
    for (const auto& e : entries) s += e;
    return s + "</array><key>defaultTab</key><string>" + defaultTab + "</string><key>offlineTab</key><string>" +
           offlineTab + "</string></dict></plist>\n";
}

// The client's web-UI cache in a home of the test's own, holding a tab file
// and a picture as an earlier update left them.
struct CacheFixture : WebUICacheHome {
    // The target name is what "cache:tabbar/tab%@.png" expands to on a phone held in landscape, so
    // a tab entry with that image finds a real picture in the cache.
    CacheFixture() {
        copy(VuzoVedev::getResourceBundle()->pathForResource("OFTabBarDivider.png", ""), "tabbar/tabLandscape.png");
    }
    // The text goes in as it is, so a test can also store a broken file. The call needs its
    // qualifier: this one-argument write hides the two-argument one of the base.
    void write(const std::string& text) const { WebUICacheHome::write("tabbar/TabBar.plist", text); }
};

// Shows one dashboard in its own window for the length of a scope. The window is autoreleased, so
// the test's NSAutoreleasePool has to be declared before the host and outlive it. Tests make a new
// host after each change to the cached tab file.
struct TabbedDashboardHost {
    UIWindow* window = nullptr;
    OFTabbedDashboardController* dash = nullptr;
    explicit TabbedDashboardHost(bool online) {
        VuzoVedev::setSuccessfullyBootstrapped(online);
        // The bounds are read here once, which is why the tests set the dashboard orientation
        // before they make a host.
        const CGRect b = VuzoVedev::getDashboardBounds();
        window = NSMakeAutoreleased<UIWindow>([&](UIWindow* w) { return w->initWithFrame(b); });
        window->makeVisible();
        dash = NSCreate<OFTabbedDashboardController>();
        window->addSubview(dash->view());
        // Without a started client the dashboard opens offline; online is switched on as the client does.
        if (online) OFTabbedDashboardController::setOnlineMode(dash);
    }
    // The bootstrapped flag is static and would outlive the test, so it is put back to false for
    // whatever runs next.
    ~TabbedDashboardHost() {
        dash->view()->removeFromSuperview();
        window->setHidden(true);
        VuzoVedev::setSuccessfullyBootstrapped(false);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& item : dash->tabBar()->items()) out.push_back(item->name());
        return out;
    }
};

}  // namespace

NS_IMPLEMENT_CLASS(OFDashTestAController, OFViewController)
NS_IMPLEMENT_CLASS(OFDashTestBController, OFViewController)

TEST(TabbedDashboard, TheBundlesTabFileGivesThreeSegmentsUnderTheTickerStrip) {
    // The pool comes first so that it is destroyed last, after the host's destructor has used the
    // window and the dashboard.
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    // Orientation 3 is a landscape one: ImageNamesTakeTheLayoutVariant pairs it with "Landscape"
    // on the phone, and 1 with "Portrait".
    VuzoVedev::setDashboardOrientation(3);
    TabbedDashboardHost d(true);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"Me", "This Game", "More Games"}));
    EXPECT_EQ(d.dash->defaultTab(), "GameProfile");
    EXPECT_EQ(d.dash->offlineTab(), "GameProfile");
    EXPECT_EQ(d.dash->tabBar()->style(), 2);
    EXPECT_EQ(d.dash->tabBar()->frame().size.height, 36.0f);
    // The ticker strip takes the top 24 points of the 320 point high landscape screen, so the
    // container starts at 24 and keeps 296.
    EXPECT_EQ(d.dash->containerView()->frame().origin.y, 24.0f);
    EXPECT_EQ(d.dash->containerView()->frame().size.height, 320.0f - 24.0f);
    EXPECT_EQ(d.dash->tabBar()->items()[0]->badgeSelector(), "myRivorBadge");
    EXPECT_EQ(d.dash->tabBar()->items()[1]->badgeSelector(), "nowPlayingBadge");
}

TEST(TabbedDashboard, AValidCachedFileWinsAndABrokenOneFallsBackToTheBundle) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    VuzoVedev::setDashboardOrientation(3);
    CacheFixture cache;
    // The default and the offline tab differ, so mixing up the two keys would fail the defaultTab
    // check below.
    cache.write(tabFile({tabEntry("DashTestA", "A", "cache:tabbar/tab%@.png"), tabEntry("DashTestB", "B", "x%@.png")},
                        "DashTestB", "DashTestA"));
    {
        TabbedDashboardHost d(true);
        EXPECT_EQ(d.names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(d.dash->defaultTab(), "DashTestB");
        // "%@" became "Landscape", and the "cache:" picture came from the cache.
        EXPECT_NE(d.dash->tabBar()->items()[0]->activeImage(), nullptr);
        d.dash->showTabViewControllerNamed("DashTestB");
        // The bar's selected controller is a page that wraps the tab's own controller, which sits
        // on top of the page's stack.
        auto* page = dynamic_cast<OFTabbedDashboardPageController*>(d.dash->tabBar()->selectedViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_NE(dynamic_cast<OFDashTestBController*>(page->topViewController()), nullptr);
        d.dash->showTabViewControllerNamed("DashTestA");
        // The page of tab B is still used after the switch to A: leaving a tab marks its page as
        // hidden and does not destroy it.
        EXPECT_TRUE(page->isInHiddenTab());
    }
    // One text cannot be parsed at all; the other is a well-formed property list whose dictionary
    // has no tabs. Each must lead to the bundle's tabs.
    for (const char* broken : {"not a property list", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"}) {
        cache.write(broken);
        TabbedDashboardHost d(true);
        EXPECT_EQ(d.names(), (std::vector<std::string>{"Me", "This Game", "More Games"})) << broken;
    }
    // The server has a newer tab file whose download has not finished: the
    // cached copy is stale, so the bundle's serves meanwhile.
    cache.write(tabFile({tabEntry("DashTestA", "A", ""), tabEntry("DashTestB", "B", "")}, "DashTestA", "DashTestA"));
    // Names and order differ from both the cached copy and the bundle's file, so the segment names
    // alone tell which of the three was read.
    const std::string newer =
        tabFile({tabEntry("DashTestB", "Second", ""), tabEntry("DashTestA", "First", "")}, "DashTestA", "DashTestA");
    cache.serve({{"tabbar/TabBar.plist", newer}});
    // The fault and the hold are set before the update starts. Set later, the download could
    // finish before the stale state is looked at.
    cache.server.setFault("assets", WebUITestServer::Fault::Status, 500);
    cache.server.holdSingleDownloads(true);
    OFWebViewManifestService::updateToManifest();
    ASSERT_TRUE(WebUICacheHome::spinUntil([&] { return cache.server.singlesInFlight() == 1; }));
    {
        TabbedDashboardHost d(true);
        EXPECT_EQ(d.names(), (std::vector<std::string>{"Me", "This Game", "More Games"}));
    }
    // Once it is in, the downloaded file wins.
    cache.server.holdSingleDownloads(false);
    OFWebViewCacheLoader* loader = OFWebViewManifestService::loader();
    // The hold has to be lifted before this wait, or the run could not finish. Only after it is
    // the new file sure to be in place for the next host.
    ASSERT_TRUE(WebUICacheHome::spinUntil([&] { return loader->runsFinished() == 1; }));
    TabbedDashboardHost d(true);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"Second", "First"}));
}

TEST(TabbedDashboard, ASingleTabHidesTheBarAndItsPageTakesTheFullHeight) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    VuzoVedev::setDashboardOrientation(3);
    CacheFixture cache;
    cache.write(tabFile({tabEntry("DashTestA", "A", "")}, "DashTestA", "DashTestA"));
    TabbedDashboardHost d(true);
    EXPECT_TRUE(d.dash->tabBar()->isHidden());
    d.dash->showTabViewControllerNamed("DashTestA");
    UIViewController* page = d.dash->tabBar()->selectedViewController();
    ASSERT_NE(page, nullptr);
    // With the bar hidden no height is set aside for it: the page is as high as the container.
    EXPECT_EQ(page->view()->frame().size.height, d.dash->containerView()->bounds().size.height);
}

TEST(TabbedDashboard, ImageNamesTakeTheLayoutVariant) {
    struct Case {
        const char* profile;
        int orientation;
        const char* variant;
    } cases[] = {{"iphone", 3, "Landscape"}, {"iphone", 1, "Portrait"}, {"ipad", 3, "IPad"}};
    // The driver is made anew in each round because it fixes the device. The last case shares
    // orientation 3 with the first yet gives "IPad": on the large screen the device decides, not
    // the orientation.
    for (const Case& c : cases) {
        UITestDriver driver(c.profile, c.orientation);
        VuzoVedev::setDashboardOrientation(c.orientation);
        EXPECT_EQ(OFTabbedDashboardController::layoutVariant(), c.variant) << c.profile << c.orientation;
        // For the second case "Tab%@.png" becomes "TabPortrait.png". A name without "%@", as
        // below, comes back unchanged.
        EXPECT_EQ(OFTabbedDashboardController::expandImageName("Tab%@.png", c.variant), std::string("Tab") + c.variant + ".png");
    }
    EXPECT_EQ(OFTabbedDashboardController::expandImageName("Plain.png", "IPad"), "Plain.png");
    // The orientation is set through a static call and stays after the test, so the landscape one
    // used by the other tests is put back.
    VuzoVedev::setDashboardOrientation(3);
}

TEST(TabbedDashboard, OfflineSelectsTheOfflineTabAndGreysTheOthersOnlineEnablesThemAgain) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    VuzoVedev::setDashboardOrientation(3);
    CacheFixture cache;
    // The offline tab is the second and the default the first, so opening the default while
    // offline would show as a wrong selection.
    cache.write(tabFile({tabEntry("DashTestA", "A", "OFTabBarOverlappingSegment.png"),
                         tabEntry("DashTestB", "B", "OFTabBarOverlappingSegment.png")},
                        "DashTestA", "DashTestB"));
    TabbedDashboardHost d(false);
    OFTabBar* bar = d.dash->tabBar();
    ASSERT_EQ(bar->items().size(), 2u);
    EXPECT_EQ(bar->selectedTab(), bar->items()[1].get());
    EXPECT_TRUE(bar->items()[0]->isDisabled());
    EXPECT_FALSE(bar->items()[1]->isDisabled());

    OFTabbedDashboardController::setOnlineMode(d.dash);
    EXPECT_FALSE(bar->items()[0]->isDisabled());
    // Going online only enables the other tabs. The selection stays on the offline tab and does
    // not jump to the default, "DashTestA".
    EXPECT_EQ(bar->selectedTab(), bar->items()[1].get());
}

TEST(TabbedDashboard, TheTickerStripShowsTheNextMessageAndItsCloseButtonWaitsForAVisibleDashboard) {
    NSAutoreleasePool pool;
    UITestDriver driver("iphone", 3);
    VuzoVedev::setDashboardOrientation(3);
    // The proxy is shared by all tests in the process, so lines left by an earlier one are dropped
    // before and after this test.
    OFTickerProxy::instance()->reset();
    // The lines are handed in as if they had been received, so the test needs no server.
    OFTickerProxy::instance()->_tickerMessagesReceived({"Welcome back to the cave", "Mira is playing"});
    {
        TabbedDashboardHost d(true);
        OFTickerView* ticker = d.dash->tickerView();
        ASSERT_NE(ticker, nullptr);
        EXPECT_EQ(ticker->frame().size.height, 24.0f);
        EXPECT_EQ(ticker->text(), "Welcome back to the cave");
        // One full scroll plus a tenth of a second, enough to pass the moment when the first line
        // gives way to the second.
        driver.advance(ticker->scrollDuration() + 0.1);
        EXPECT_EQ(ticker->text(), "Mira is playing");  // the next one follows at once
        // The client reports no dashboard on screen: the X leaves it alone
        // (closing an open one is the presentation's test).
        ASSERT_FALSE(VuzoVedev::dashboardVisible());
        driver.tap(ticker->xButton());
        EXPECT_EQ(ticker->text(), "Mira is playing");
        EXPECT_FALSE(VuzoVedev::dashboardVisible());
    }
    OFTickerProxy::instance()->reset();
}
