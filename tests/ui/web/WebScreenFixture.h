#pragma once
// A web screen of the dashboard over the game, its pages from the loopback
// social server (signed, checked in its log) and from a second loopback host
// that is not the server; the application store's and the OAuth redirect's
// hosts set in the client's settings; addresses the system would open are
// recorded. The engine works in processes of its own, so waits are in real
// time, with the screens' clocks moved on a little each turn.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSRunLoop.h"
#include "HTTPTestServer.h"
#include "Network/NSURLRequest.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFSettings.h"
#include "OFWebViewController.h"
#include "SocialTestServer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"
#include "WebKit/UIWebView.h"
#include "../support/DashboardOverGame.h"

class WebScreenConnectedHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

constexpr const char* kStoreHost = "store.example";
constexpr const char* kRedirectHost = "signin.example";

struct WebScreenClient {
    DashboardOverGame game;
    SocialTestServer server;
    HTTPTestServer other;  // a host that is not the server
    WebScreenConnectedHost host;
    Ref<OFProvider> provider;
    std::vector<std::string> opened;
    UIApplication::URLOpener savedOpener;

    explicit WebScreenClient(const char* profile = "iphone") : game(profile, {}) {
        game.driver().wallClock().set(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        provider = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server.options().consumerKey, server.options().consumerSecret, server.url());
        }));
        provider->setHost(&host);
        server.addUser({"77", "Mira", 10});
        const SocialTestServer::Token token = server.issueAccessToken("77");
        provider->setAccessToken(token.token, token.secret);
        VuzoVedev::setProvider(provider.get());
        OFService::setProviderForActions(provider.get());
        OFSettings::instance()->setDefaultTag("store-link-host", kStoreHost);
        OFSettings::instance()->setDefaultTag("oauth-redirect-host", kRedirectHost);
        savedOpener = UIApplication::setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~WebScreenClient() {
        if (navigation) navigation->view()->removeFromSuperview();
        navigation = nullptr;
        UIApplication::setURLOpener(savedOpener);
        OFSettings::instance()->setDefaultTag("store-link-host", "");
        OFSettings::instance()->setDefaultTag("oauth-redirect-host", "");
        provider->shutdown();
        OFService::setProviderForActions(nullptr);
        VuzoVedev::setProvider(nullptr);
        provider->setHost(nullptr);
    }

    // Turns the run loops until the condition holds; false after `seconds`.
    template <class F>
    bool spinUntil(F done, double seconds = 30.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            game.driver().advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }

    // The screen at the top of a navigation stack of its own on the key
    // window, appeared (which asks for its page).
    Ref<UINavigationController> navigation;
    void show(OFWebViewController* screen, UIViewController* below = nullptr) {
        navigation = Ref<UINavigationController>::adopt(NSMake<UINavigationController>(
            [&](UINavigationController* n) { return n->initWithRootViewController(below ? below : screen); }));
        if (below) navigation->pushViewController(screen, false);
        UIWindow::keyWindow()->addSubview(navigation->view());
        navigation->view()->setFrame(UIWindow::keyWindow()->bounds());
        navigation->viewWillAppear(false);
        navigation->viewDidAppear(false);
        game.driver().advance(0.5);
    }

    static std::string documentOf(OFWebViewController* screen) {
        NSURLRequest* shown = screen->webView()->request();
        return shown ? shown->URL() : std::string();
    }
    // The page loaded and shown, its spinner stopped.
    bool settled(OFWebViewController* screen) {
        return spinUntil([&] { return !screen->webView()->isLoading() && !documentOf(screen).empty(); });
    }
};
