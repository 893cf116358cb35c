#pragma once
// The web screens over a window of their own, with the client's web-UI cache
// in a home of the test's own: the test writes pages into the cache as an
// update would have left them. The engine works in processes of its own, so
// waits are in real time, the screens' clocks moved on a little each turn.
#include <chrono>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "SocialTestServer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"
#include "WebKit/UIWebView.h"
#include "../dashboard/WebUICacheHome.h"

struct WebUIFixture {
    UITestDriver driver;
    WebUICacheHome cache;
    UIWindow* window = nullptr;

    explicit WebUIFixture(const char* profile = "iphone") : driver(profile, 3) {
        VuzoVedev::setDashboardOrientation(3);
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(VuzoVedev::getDashboardBounds()); });
        window->retain();
        window->makeVisible();
        // One update run that finds no manifest: the seeded and written files stand.
        cache.server.setFault("manifest", WebUITestServer::Fault::Status, 500);
        OFWebViewCacheLoader* loader = OFWebViewManifestService::loader();
        const int before = loader->runsFinished();
        OFWebViewManifestService::updateToManifest();
        WebUICacheHome::spinUntil([&] { return loader->runsFinished() > before; });
    }
    ~WebUIFixture() {
        // Calls already queued (a cache readiness told on the next turn) run
        // while this test's home still stands, not in the next test.
        driver.runReady();
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        for (UIView* v : window->subviews()) v->removeFromSuperview();
        window->setHidden(true);
        window->release();
    }

    // Turns the run loops until the condition holds; false after `seconds`.
    template <class F>
    bool spinUntil(F done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            driver.advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    static std::string documentOf(UIWebView* web) {
        NSURLRequest* shown = web ? web->request() : nullptr;
        return shown ? shown->URL() : std::string();
    }
    bool loaded(UIWebView* web) {
        return spinUntil([&] { return !web->isLoading() && !documentOf(web).empty(); });
    }
    static std::string alertTitles() {
        std::string titles;
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) titles += alert->title() + "/" + alert->message() + ";";
        return titles;
    }
};

// The loopback social server as the client's server, with the client's
// device session: what the screens send through the signed request layer
// reaches it. Made after the fixture, whose cache has then done its update.
struct LoopbackSession {
    SocialTestServer server;
    Ref<OFSession> session;

    explicit LoopbackSession(WebUIFixture& fixture) : ownsClient_(!VuzoVedev::isInitialized()) {
        // The session is the client's: a client must stand to hold it.
        if (ownsClient_) VuzoVedev::createSharedInstance();
        OFSettings::instance()->setDefaultTag("server-url", server.url());
        session = Ref<OFSession>::adopt(NSMake<OFSession>([&](OFSession* s) {
            return s->initWithProductKey(server.options().consumerKey, server.options().consumerSecret);
        }));
        VuzoVedev::setSession(session.get());
        session->establishDeviceSession();
        fixture.spinUntil([&] { return session->isDeviceSessionEstablished(); });
    }
    ~LoopbackSession() {
        VuzoVedev::setSession(nullptr);
        if (ownsClient_) VuzoVedev::destroySharedInstance();
    }
    LoopbackSession(const LoopbackSession&) = delete;
    LoopbackSession& operator=(const LoopbackSession&) = delete;

private:
    bool ownsClient_;
};
