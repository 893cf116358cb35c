#pragma once
// The Connect dialogs over the dashboard opened from the game, their pages
// and REST endpoint played by a loopback peer (the login host of the
// settings), a second loopback host that is not it, and recorders for what
// the session and the dialogs tell. The engine works in processes of its
// own, so waits are in real time, the screens' clocks moved on a little each
// turn; the wall clock starts at the machine's time so that expiries are real.
#include <chrono>
#include <string>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "../support/DashboardOverGame.h"
#include "FacebookTestServer.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSError.h"
#include "Foundation/NSRunLoop.h"
#include "HTTPTestServer.h"
#include "Network/NSURLRequest.h"
#include "OFFBLoginDialog.h"
#include "OFFBSession.h"
#include "OFSettings.h"
#include "WebKit/UIWebView.h"

namespace fbui {

class SessionEvents : public OFFBSessionDelegate {
public:
    void sessionDidLogin(OFFBSession*, uint64_t uid) override { events.push_back("login " + std::to_string(uid)); }
    bool respondsToSessionDidNotLogin() const override { return true; }
    void sessionDidNotLogin(OFFBSession*) override { events.push_back("not logged in"); }
    std::vector<std::string> events;
};

class DialogEvents : public OFFBDialogDelegate {
public:
    void dialogDidSucceed(OFTFBDialog*) override { events.push_back("succeeded"); }
    void dialogDidCancel(OFTFBDialog*) override { events.push_back("cancelled"); }
    void dialogDidFailWithError(OFTFBDialog*, NSError* e) override {
        events.push_back("failed " + e->domain() + " " + std::to_string(e->code()));
    }
    std::vector<std::string> events;
};

struct Client {
    FreshClientHome home;
    FacebookTestServer peer;
    HTTPTestServer other;  // a host that is not the login host
    DashboardOverGame game;
    SessionEvents sessionEvents;
    DialogEvents dialogEvents;
    Ref<OFFBSession> session;

    explicit Client(const char* profile = "iphone", bool withProxy = false) : game(profile, {}) {
        game.driver().wallClock().set(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
        OFSettings* settings = OFSettings::instance();
        settings->setDefaultTag("facebook-rest-url", peer.restURL());
        settings->setDefaultTag("facebook-rest-secure-url", peer.restURL());
        settings->setDefaultTag("facebook-login-url", peer.rootURL());
        session = withProxy ? OFFBSession::sessionForApplicationWithProxy("app-key", peer.proxyURL(), &sessionEvents)
                            : OFFBSession::sessionForApplication("app-key", peer.appSecret, &sessionEvents);
        OFFBSession::setSession(session.get());
    }
    ~Client() {
        for (UIView* v : game.driver().findAll([](UIView* v) { return dynamic_cast<OFTFBDialog*>(v) != nullptr; }))
            v->removeFromSuperview();
        if (session) session->delegates().clear();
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

    static std::string documentOf(OFTFBDialog* dialog) {
        NSURLRequest* shown = dialog->webView()->request();
        return shown ? shown->URL() : std::string();
    }
    // The page of that path shown and loaded, the spinner stopped.
    bool showing(OFTFBDialog* dialog, const std::string& path) {
        return spinUntil([&] {
            return documentOf(dialog).find(path) != std::string::npos && !dialog->webView()->isLoading() &&
                   !dialog->spinner()->isAnimating();
        });
    }
    // The page holds an element of that id (the page shown, not a form on its way there).
    bool holds(OFTFBDialog* dialog, const std::string& id) {
        return spinUntil([&] {
            return dialog->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id +
                                                                              "') ? 'yes' : 'no'") == "yes";
        });
    }
    // Presses the page's element (a submit button or a link) as a tap would.
    static void press(OFTFBDialog* dialog, const std::string& id) {
        dialog->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
    }
    bool onScreen(OFTFBDialog* dialog) const { return dialog->window() != nullptr; }

    // A session reply of the peer for the token exchange.
    void answerSession(const std::string& uid, const std::string& key, const std::string& secret,
                       const std::string& expires) {
        peer.reply("facebook.auth.getSession", "<?xml version=\"1.0\"?><auth_getSession_response><session_key>" + key +
                                                   "</session_key><uid>" + uid + "</uid><expires>" + expires +
                                                   "</expires><secret>" + secret + "</secret></auth_getSession_response>");
    }
};

}  // namespace fbui
