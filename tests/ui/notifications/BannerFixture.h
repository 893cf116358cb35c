#pragma once
// The in-game banners on the game's landscape phone: the client with the
// game's notification delegate (category 6 only), a portrait top window the
// dashboard draws turned (orientation 3), notification position 0, the
// bundle's layouts and art, and the manual clocks of the UI test driver.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLDisplay.h"
#include "OFImageCache.h"
#include "OFAchievement.h"
#include "OFControllerLoaderObjC.h"
#include "OFDelegatesContainer.h"
#include "OFNotification.h"
#include "OFNotificationBannerPresenter.h"
#include "OFNotificationData.h"
#include "OFNotificationDelegate.h"
#include "OFNotificationView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

// As the game answers: achievements only.
class GameLikeNotificationDelegate : public OFNotificationDelegate {
public:
    std::vector<std::string> disallowed, willShow;
    bool isVuzoVedevNotificationAllowed(OFNotificationData* n) override { return n->notificationCategory() == 6; }
    void handleDisallowedNotification(OFNotificationData* n) override { disallowed.push_back(n->notificationText()); }
    void notificationWillShow(OFNotificationData* n) override { willShow.push_back(n->notificationText()); }
};

class BannerFixture : public ::testing::Test {
protected:
    explicit BannerFixture(const std::string& profile = "iphone") : profile_(profile) {}

    void SetUp() override {
        GLDisplay::shared().close();  // a profile is chosen before the display opens
        OFImageCache::initializeCache();
        driver_ = std::make_unique<UITestDriver>(profile_, 3);
        VuzoVedev::createSharedInstance();
        VuzoVedev::setDashboardOrientation(3);
        VuzoVedev::setNotificationPosition(0);
        VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr, nullptr, &delegate_));
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        OFNotificationBannerPresenter::install();
        window_ = NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        window_->makeKeyAndVisible();
        OFNotification::sharedInstance()->clearDefaultNotice();
    }

    void TearDown() override {
        if (!window_) return;
        // Whatever is still on the screen leaves with the window.
        window_->setHidden(true);
        UIWindow::resignKeyWindow();
        for (UIView* v : window_->subviews()) v->removeFromSuperview();
        window_->release();
        OFNotification::setBanners(nullptr);
        OFControllerLoaderObjC::setAssetFileSuffix("");
        VuzoVedev::destroySharedInstance();
        driver_.reset();
        OFImageCache::shutdownCache();
        GLDisplay::shared().close();
    }

    static OFAchievement* achievement(const std::string& id, const std::string& title, unsigned score,
                                      const std::string& iconUrl = "") {
        OFAchievement* a = NSMakeAutoreleased<OFAchievement>([&](OFAchievement* x) { return x->initWithId(id); });
        a->title = title;
        a->gamerscore = score;
        a->iconUrl = iconUrl;
        return a;
    }

    template <class T>
    std::vector<T*> banners() const {
        std::vector<T*> out;
        for (UIView* v : window_->subviews())
            if (auto* b = dynamic_cast<T*>(v)) out.push_back(b);
        return out;
    }

    // A loaded banner of class T, not yet configured.
    template <class T>
    T* load(const std::string& name) {
        return dynamic_cast<T*>(OFControllerLoaderObjC::loader()->loadView(name));
    }

    NSAutoreleasePool pool_;
    std::string profile_;
    std::unique_ptr<UITestDriver> driver_;
    GameLikeNotificationDelegate delegate_;
    UIWindow* window_ = nullptr;
};

// Runs the main loop in 2 ms steps of the manual clock (the HTTP engine's
// work on the main thread is pumped by a timer) until `done`, at most
// `seconds` of real time: the replies come from another thread.
template <class Pred>
bool spinUntil(UITestDriver& driver, Pred done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        driver.advance(0.002);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
