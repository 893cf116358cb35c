#pragma once
// The client started as the game starts it, against the loopback server (its
// bundle's settings name the server and a support address), with a player who
// declined the network on an earlier start, so that nothing is asked at
// start-up: a test approves (as the approval screen does) and the intro flow
// runs over the game. The layouts and art are the bundle's; the account
// screens can be stand-ins found first through the loader's override prefix
// (`standIns`).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "GL/GLDisplay.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFContentFrameView.h"
#include "OFIntroNavigationController.h"
#include "OFInvocation.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "OFViewController.h"
#include "SocialTestServer.h"
#include "SocialTestServerPeopleRoutes.h"
#include "TestPaths.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"
#include "../support/DashboardOverGame.h"

// Counts how often the flow's completion ran.
class IntroCompletionProbe : public NSObject {
    NS_CLASS(IntroCompletionProbe, NSObject)
public:
    void done() { ++runs; }
    int runs = 0;
    OFInvocation* invocation() { return OFInvocation::invocationForTarget(this, sel("done")); }
};

// An account screen another step builds: records what it was handed.
class IntroTestAccountScreen : public OFViewController {
    NS_CLASS(IntroTestAccountScreen, OFViewController)
public:
    Ref<OFInvocation> completion;
    bool hideNavigationBar = false, closeDashboardOnCompletion = false, contentFrameHidden = false;
    void setOnCompletionInvocation(OFInvocation* i) { completion = i; }
    void setHideNavigationBar(bool b) { hideNavigationBar = b; }
    void setCloseDashboardOnCompletion(bool b) { closeDashboardOnCompletion = b; }
    void hideContentFrame() { contentFrameHidden = true; }
};
// The picker's widget as the picker hands it out.
class IntroTestUserWidget : public NSObject {
    NS_CLASS(IntroTestUserWidget, NSObject)
public:
    bool headerHidden = false;
    Ref<NSArray> users;
    void setHideHeader(bool b) { headerHidden = b; }
    void setUserResources(NSArray* a) { users = a; }
};
class IntroTestExistingAccountController : public IntroTestAccountScreen {
    NS_CLASS(IntroTestExistingAccountController, IntroTestAccountScreen)
};
class IntroTestExistingAccountMultipleController : public IntroTestAccountScreen {
    NS_CLASS(IntroTestExistingAccountMultipleController, IntroTestAccountScreen)
public:
    Ref<IntroTestUserWidget> widget = NSCreate<IntroTestUserWidget>();
    NSObject* selectUserWidget() { return widget.get(); }
};
class IntroTestNewAccountController : public IntroTestAccountScreen {
    NS_CLASS(IntroTestNewAccountController, IntroTestAccountScreen)
};

// The screens after the account screens, under the prefix "IntroLater".
class IntroLaterLinkSocialNetworksController : public IntroTestAccountScreen {
    NS_CLASS(IntroLaterLinkSocialNetworksController, IntroTestAccountScreen)
};
class IntroLaterVuzoVedevAccountLoginController : public IntroTestAccountScreen {
    NS_CLASS(IntroLaterVuzoVedevAccountLoginController, IntroTestAccountScreen)
public:
    Ref<OFInvocation> cancel;
    void setOnCancelInvocation(OFInvocation* i) { cancel = i; }
};

inline SocialTestServer::Fault faultWithStatus(int status) {
    SocialTestServer::Fault fault;
    fault.status = status;
    return fault;
}

struct IntroFlowOptions {
    std::string profile = "iphone";
    // Screens found first under this loader prefix: "IntroTest" (the
    // account screens after "DoBootstrap"), "IntroLater" (the screens
    // after those), "" (none).
    std::string standIns;
    // The game's frame drawn under the screens, for pictures of them.
    bool pictures = false;
};

class IntroFlowClient {
public:
    explicit IntroFlowClient(IntroFlowOptions options = {}) : driver_(options.profile, 3) {
        server.addUser({"77", "Robin", 4100});
        server.addUser({"78", "Kit", 1200});
        people = installPeopleRoutes(server);
        // Signed requests carry the wall clock's time, which the server checks.
        driver_.wallClock().set(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        // The game's bundle: the settings file beside the client's resources.
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << server.url()
            << "</server-url><support-email>help@vuzovedev.localhost</support-email>"
               "</environment-release></config>";
        std::filesystem::create_symlink(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle",
                                        bundle_.file("OFResources_Universal.bundle"));
        // The game's own art the platform's controls draw with.
        for (const char* art : {"UISwitchOn", "UISwitchOff", "UISwitchKnob"})
            for (const char* scale : {"", "@2x"})
                std::filesystem::create_symlink(std::string(BIRD_SOURCE_DIR) + "/resources/" + art + scale + ".png",
                                                bundle_.file(std::string(art) + scale + ".png"));
        // The game's offline config, as a game ships it: without one the
        // client warns the developer with an alert over the screens.
        std::filesystem::create_symlink(std::string(BIRD_SOURCE_DIR) + "/resources/vuzovedev_offline_config.xml",
                                        bundle_.file("vuzovedev_offline_config.xml"));
        NSBundle::setMainBundlePath(bundle_.path());
        OFSettings::deleteInstance();
        OFImageCache::initializeCache();
        NSBundle* resources = VuzoVedev::getResourceBundle();
        OFImageLoader::registerResourceBundle(resources);
        OFControllerLoaderObjC::registerResourceBundle(resources);
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        window_ = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window_->makeKeyAndVisible();
        // Declined before: the start asks nothing and logs nobody in.
        NSUserDefaults::standardUserDefaults()->setObject(NSString::stringWithString("NO"),
                                                          "VuzoVedevUserOptionUserRivorApproval");
        FreshClientHome::start(FreshClientHome::settings({{"VuzoVedevSettingGameCenterEnabled",
                                                           NSNumber::numberWithBool(false)}}),
                               server.options().consumerKey, server.options().consumerSecret);
        setConnected(true);
        // After the start, which sets the loader's names as the game asks.
        if (!options.standIns.empty()) {
            OFControllerLoaderObjC::setOverrideClassNamePrefix(options.standIns);
            OFControllerLoaderObjC::setOverrideAssetFileSuffix(options.standIns);
        }
        // Made last, so that its context is the current one the pictures draw in.
        if (options.pictures) gl_ = std::make_unique<GLTestContext>(screenWidth(), screenHeight());
    }
    ~IntroFlowClient() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (VuzoVedev::isShowingFullScreen()) {
            VuzoVedev::dismissRootController();
            driver_.advance(0.7);
        }
        VuzoVedev::shutdown();
        window_->setHidden(true);
        UIWindow::resignKeyWindow();
        if (gl_) UIViewCompositor::shared().purge();
        OFControllerLoaderObjC::setOverrideClassNamePrefix(savedOverridePrefix_);
        OFControllerLoaderObjC::setOverrideAssetFileSuffix(savedOverrideSuffix_);
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix_);
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix_);
        OFImageLoader::resetRegisteredBundles();
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFImageCache::shutdownCache();
        NSBundle::setMainBundlePath(savedMain_);
        OFSettings::deleteInstance();
    }
    IntroFlowClient(const IntroFlowClient&) = delete;
    IntroFlowClient& operator=(const IntroFlowClient&) = delete;

    UITestDriver& driver() { return driver_; }
    bool picturesReady() const { return gl_ && gl_->ok(); }
    // The game with the screens over it, upright (written to tests/ui/review/NAME when asked).
    UprightFrame picture(const std::string& reviewName = "") const { return pictureOverGame(reviewName); }

    void setConnected(bool connected) {
        OFReachability::initializeReachability();
        OFReachability::instance()->_setReachabilityFromFlags(connected ? kSCNetworkReachabilityFlagsReachable : 0);
    }
    // The player accepts on the approval screen: the account confirmation opens.
    void approve() {
        VuzoVedev::userDidApproveRivor(true, completion->invocation());
        driver_.advance(0.7);
    }

    OFIntroNavigationController* intro() const { return OFIntroNavigationController::activeIntroNavigationController(); }
    UINavigationController* stack() const { return intro() ? intro()->navController() : nullptr; }
    UIViewController* top() const { return stack() ? stack()->topViewController() : nullptr; }
    std::vector<std::string> screens() const {
        std::vector<std::string> names;
        if (UINavigationController* s = stack())
            for (UIViewController* c : s->viewControllers()) names.push_back(c->className());
        return names;
    }
    template <class T>
    T* screen() const {
        if (UINavigationController* s = stack())
            for (UIViewController* c : s->viewControllers())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // Steps the manual clocks in small frames until `done`, at most `seconds`
    // of real time: the server answers from another thread.
    template <class Pred>
    // Real time for the loopback server's replies, which a slow build (the
    // thread checker's) on a busy machine can hold back for many seconds.
    bool spinUntil(Pred done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver_.advance(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    size_t requests(const std::string& path) const { return server.requestsTo(path).size(); }

private:
    static int screenWidth() { return static_cast<int>(UIScreen::mainScreen()->bounds().size.width); }
    static int screenHeight() { return static_cast<int>(UIScreen::mainScreen()->bounds().size.height); }
    struct ClosedDisplay {
        ClosedDisplay() { GLDisplay::shared().close(); }
        ~ClosedDisplay() { GLDisplay::shared().close(); }
    };

public:
    NSAutoreleasePool pool;
    SocialTestServer server;
    std::shared_ptr<PeopleRoutes> people;
    Ref<IntroCompletionProbe> completion = NSCreate<IntroCompletionProbe>();

private:
    ScratchDir bundle_;
    FreshClientHome home_;
    ClosedDisplay closed_;
    UITestDriver driver_;
    Ref<UIWindow> window_;
    std::unique_ptr<GLTestContext> gl_;
    std::string savedMain_ = NSBundle::mainBundle()->bundlePath();
    std::string savedPrefix_ = OFControllerLoaderObjC::classNamePrefix();
    std::string savedSuffix_ = OFControllerLoaderObjC::assetFileSuffix();
    std::string savedOverridePrefix_ = OFControllerLoaderObjC::overrideClassNamePrefix();
    std::string savedOverrideSuffix_ = OFControllerLoaderObjC::overrideAssetFileSuffix();
};
