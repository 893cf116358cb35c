#pragma once
// A started client signed in as player 77 of the loopback server, whose
// "server-url" names that server (for the signed and the XP paths), and a
// window with the dashboard's landscape view that framed stacks go on. The
// device profile is the fixture's parameter ("iphone" unless a test says).
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "OFFramedNavigationController.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFSettings.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "TestPaths.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

class FormFixture : public ::testing::Test {
protected:
    virtual std::string profile() const { return "iphone"; }

    void SetUp() override {
        driver_ = std::make_unique<UITestDriver>(profile());
        // Requests are signed with the time of day, which the server checks.
        driver_->wallClock().set(static_cast<double>(std::time(nullptr)));
        server_ = std::make_unique<SocialTestServer>();
        server_->addUser({"77", "Me"});
        // The project's bundle, with a settings file that names the loopback server.
        previousBundle_ = NSBundle::mainBundle()->bundlePath();
        for (const auto& entry : std::filesystem::directory_iterator(previousBundle_))
            if (entry.path().filename() != "vuzovedev_internal_settings.xml")
                std::filesystem::create_symlink(entry.path(), bundle_.file(entry.path().filename().string()));
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << server_->url()
            << "</server-url></environment-release></config>";
        NSBundle::setMainBundlePath(bundle_.path());
        OFSettings::deleteInstance();
        FreshClientHome::start(FreshClientHome::settings(), server_->options().consumerKey,
                               server_->options().consumerSecret);
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_->options().consumerKey, server_->options().consumerSecret,
                                         server_->url());
        }));
        ASSERT_TRUE(provider_);
        const SocialTestServer::Token token = server_->issueAccessToken("77");
        provider_->setAccessToken(token.token, token.secret);
        VuzoVedev::setProvider(provider_.get());
        VuzoVedev::setUserApprovedRivor();
        OFUser* me = NSCreate<OFUser>();
        me->setResourceId("77");
        me->setName("Me");
        VuzoVedev::setLocalUser(me);
        VuzoVedev::setSuccessfullyBootstrapped(true);

        const bool large = profile() == "ipad";
        const CGSize screen = large ? CGSizeMake(768, 1024) : CGSizeMake(320, 480);
        window_ = NSMakeAutoreleased<UIWindow>(
            [&](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, screen.width, screen.height)); });
        window_->makeVisible();
        window_->makeKeyWindow();
        dashboard_ = NSMakeAutoreleased<UIView>(
            [&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, screen.height, screen.width)); });
        dashboard_->setCenter(CGPointMake(screen.width / 2, screen.height / 2));
        dashboard_->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
        window_->addSubview(dashboard_);
    }
    void TearDown() override {
        UIKeyboard::reset();
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        if (window_) window_->setHidden(true);
        // Replies still on their way end before the server goes.
        waitUntil([] { return false; }, 0.2);
        VuzoVedev::setSuccessfullyBootstrapped(false);
        VuzoVedev::setLocalUser(nullptr);
        VuzoVedev::setProvider(nullptr);
        if (provider_) provider_->shutdown();
        server_.reset();
        VuzoVedev::shutdown();
        NSBundle::setMainBundlePath(previousBundle_);
        OFSettings::deleteInstance();
    }

    // Runs the replies that came in until `done` or `seconds` of real time.
    template <class F>
    bool waitUntil(F done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver_->advance(UITestDriver::kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void settle() {
        driver_->settle(2);
        window_->layoutIfNeeded();
    }
    // A framed stack in the window with this screen at its root.
    void show(UIViewController* root) {
        nav_ = NSMakeAutoreleased<OFFramedNavigationController>(
            [&](OFFramedNavigationController* n) { return n->initWithRootViewController(root); });
        dashboard_->addSubview(nav_->view());
        nav_->view()->setFrame(dashboard_->bounds());
        nav_->viewWillAppear(false);
        nav_->viewDidAppear(false);
        driver_->runReady();
        window_->layoutIfNeeded();
    }
    static UIAlertView* topAlert() {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    FreshClientHome home_;
    ScratchDir bundle_;
    std::string previousBundle_;
    std::unique_ptr<UITestDriver> driver_;
    std::unique_ptr<SocialTestServer> server_;
    Ref<OFProvider> provider_;
    Ref<UIWindow> window_;
    Ref<UIView> dashboard_;
    Ref<UINavigationController> nav_;
};
