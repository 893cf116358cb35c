/*
 * Lets a test run the client against a local server and read back what came of it. ServerBundle
 * writes the server's URL into a settings file and makes that file's directory the main bundle.
 * ClientAndServer ties the server, that bundle and the home together, and its start() launches the
 * client with the server's own consumer key and secret. Replies collect in the vectors of
 * XPTestResponder, and session events collect as strings in Observer.
 */
#pragma once
// A started client pointed at the loopback server through its bundle's
// settings, in a home of its own, and a responder that records what a
// signed request delivers.
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "../core/FreshClientHome.h"
#include "HTTPTestSupport.h"
#include "OFServerException.h"
#include "OFSession.h"
#include "OFSessionObserver.h"
#include "OFSettings.h"
#include "OFXPResponder.h"
#include "SocialTestServer.h"
#include "TestPaths.h"

class XPTestResponder : public NSObject, public OFXPResponder {
    NS_CLASS(XPTestResponder, NSObject)
public:
    void onResponseText(const std::string& t, int code) override {
        texts.push_back(t);
        codes.push_back(code);
    }
    // A null body is stored as "<nil>", which keeps it apart from an empty one. The status is not
    // stored, so codes holds entries from the text and JSON callbacks only.
    void onResponseData(NSData* d, int) override { data.push_back(d ? std::string(d->view()) : "<nil>"); }
    void onResponseJSON(NSObject* j, int code) override {
        json.push_back(j);
        codes.push_back(code);
    }
    // Takes the larger count, so one reply delivered as both text and JSON counts once. Deliveries
    // of data alone are not counted.
    std::size_t answers() const { return std::max(texts.size(), json.size()); }
    // Gives nullptr both when there is no i-th JSON answer and when that answer is not an
    // exception.
    OFServerException* exception(std::size_t i = 0) const {
        return i < json.size() ? NSCast<OFServerException>(json[i].get()) : nullptr;
    }
    std::vector<std::string> texts, data;
    std::vector<Ref<NSObject>> json;
    std::vector<int> codes;
};

namespace sessiontest {

using httptest::spinUntil;
using Responder = XPTestResponder;

// Flattens each event to one string, so a test can compare whole sequences. A first login of user
// 1 reads "login:1:nil".
class Observer : public OFSessionObserver {
public:
    void sessionDidLoginUser(OFSession*, OFUser* user, OFUser* previous) override {
        events.push_back("login:" + (user ? user->userId() : std::string("nil")) + ":" +
                         (previous ? previous->userId() : std::string("nil")));
    }
    void sessionDidLoginOnlyXpUser(OFSession*, OFUser* user) override {
        events.push_back("xplogin:" + (user ? user->userId() : std::string("nil")));
    }
    void sessionDidLogoutUser(OFSession*, OFUser* user) override {
        events.push_back("logout:" + (user ? user->userId() : std::string("nil")));
    }
    void sessionFailureWithException(OFSession*, OFServerException* e) override {
        events.push_back("failure:" + (e ? e->className() : std::string("nil")));
    }
    std::vector<std::string> events;
};

// The bundle's settings file naming the server (none for ""); set before the
// client starts.
class ServerBundle {
public:
    // `more`: further settings elements.
    explicit ServerBundle(const std::string& serverUrl, const std::string& more = "")
        : previous_(NSBundle::mainBundle()->bundlePath()) {
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before the bundle path changes.
        std::ofstream(dir_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release>"
            << (serverUrl.empty() ? "" : "<server-url>" + serverUrl + "</server-url>") << more
            << "</environment-release></config>";
        NSBundle::setMainBundlePath(dir_.path());
        // Drops settings already loaded from the earlier bundle. The destructor does the same
        // after putting the old path back.
        OFSettings::deleteInstance();
    }
    ~ServerBundle() {
        NSBundle::setMainBundlePath(previous_);
        OFSettings::deleteInstance();
    }
    ServerBundle(const ServerBundle&) = delete;
    ServerBundle& operator=(const ServerBundle&) = delete;

private:
    ScratchDir dir_;
    std::string previous_;
};

// Server, bundle and home, in the order they must come and go.
struct ClientAndServer {
    // Reads server.url() while building bundle, which works only because server is declared before
    // it.
    explicit ClientAndServer(const std::string& moreSettings = "") : bundle(server.url(), moreSettings) {}
    // Kept apart from the constructor so that a test can add routes and users first, or leave the
    // client unstarted.
    void start() {
        FreshClientHome::start(FreshClientHome::settings(), server.options().consumerKey,
                               server.options().consumerSecret);
    }
    OFSession* session() const { return VuzoVedev::session(); }

    // Members are built in this order and destroyed in reverse, so the pool outlasts the other
    // three.
    NSAutoreleasePool pool;
    SocialTestServer server;
    ServerBundle bundle;
    FreshClientHome home;
};

}  // namespace sessiontest
