#pragma once
// A started client whose bundle names the loopback server for the feed and
// the ads and holds the game's offline config, a feed configuration in the bundle with one item type, a layout
// of that name in the resource bundle, and the manual clocks of the UI
// driver. Requests started on the main thread are pumped by a run-loop
// timer, so waiting for a reply moves the manual clock on in steps of 2 ms;
// tests of timing read that clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../social/core/FreshClientHome.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "OFEventLog.h"
#include "OFReachability.h"
#include "OFSettings.h"
#include "SocialTestServer.h"
#include "SocialTestServerGameFeedRoutes.h"
#include "TestPaths.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

inline constexpr const char* kFeedTestConfig = R"({
  "game_feed_config": {
    "post": [{"nib": ["OFGBIFeedTest"], "action": "vuzovedev://dashboard/{name}"}]
  },
  "game_feed_layouts": {},
  "default_customization": {"loading_text": ["Loading..."], "analytics_report_frequency": "50"}
})";

class GameFeedClient {
public:
    static constexpr const char* kGameId = "4242";

    explicit GameFeedClient(const std::string& profile = "iphone") : previousBundle_(NSBundle::mainBundle()->bundlePath()) {
        routes = installGameFeedRoutes(server, kGameId);
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << server.url() << "</server-url><ad-server-url>"
            << server.url() << "</ad-server-url></environment-release></config>";
        std::ofstream(bundle_.file("feed-config.json")) << kFeedTestConfig;
        std::filesystem::create_directories(bundle_.file("OFResources_Universal.bundle"));
        std::ofstream(bundle_.file("OFResources_Universal.bundle/OFGBIFeedTest.nib")) << "";
        // The game's offline config, as a game ships it: without one the
        // client raises a developer warning whose alert window covers the
        // whole screen and takes every touch meant for the strip.
        std::filesystem::create_symlink(std::string(BIRD_SOURCE_DIR) + "/resources/vuzovedev_offline_config.xml",
                                        bundle_.file("vuzovedev_offline_config.xml"));
        // The web-UI cache is seeded from the project's own seed.
        std::filesystem::create_directory_symlink(std::string(BIRD_SOURCE_DIR) + "/resources/webui.bundle",
                                                  bundle_.file("webui.bundle"));
        NSBundle::setMainBundlePath(bundle_.path());
        OFSettings::deleteInstance();
        driver = std::make_unique<UITestDriver>(profile);
        FreshClientHome::start(FreshClientHome::settings(), server.options().consumerKey, server.options().consumerSecret);
        VuzoVedev::setClientApplicationId(kGameId);
    }
    ~GameFeedClient() {
        VuzoVedev::shutdown();
        driver.reset();
        NSBundle::setMainBundlePath(previousBundle_);
        OFSettings::deleteInstance();
    }

    // Moves the clocks on in small steps until the condition holds (replies
    // come over loopback sockets in real time).
    template <class F>
    // The bound is generous: under ThreadSanitizer each step of the clock is slow.
    bool waitFor(F done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->advance(0.002);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The same in finer steps that stop short of the clock time `before`
    // (then only the run loop's ready work runs): for what must happen
    // before a timer due then, however slowly the reply comes.
    template <class F>
    bool waitBefore(double before, F done, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (driver->clock().now() + 0.0002 < before) driver->advance(0.0001);
            else driver->runReady();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Lets replies that might come arrive, for checks that nothing more was
    // asked; the clock moves on by `clockSeconds` at most.
    void linger(double clockSeconds = 0.05) {
        const double end = driver->clock().now() + clockSeconds;
        waitFor([&] { return driver->clock().now() >= end; }, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        driver->runReady();
    }

    // The actions of the feed's events in the client's log, in order.
    static std::vector<std::string> feedEvents() {
        std::vector<std::string> out;
        NSArray* events = OFEventLog::clientLog()->pendingEvents();
        for (NSObject* o : *events) {
            auto* record = dynamic_cast<NSDictionary*>(o);
            NSDictionary* log = record ? record->dictionaryForKey("game_feed") : nullptr;
            NSDictionary* event = log ? log->dictionaryForKey("event") : nullptr;
            if (event) out.push_back(event->stringForKey("action"));
        }
        return out;
    }
    static NSDictionary* lastFeedEvent(const std::string& action) {
        NSDictionary* found = nullptr;
        for (NSObject* o : *OFEventLog::clientLog()->pendingEvents()) {
            auto* record = dynamic_cast<NSDictionary*>(o);
            NSDictionary* log = record ? record->dictionaryForKey("game_feed") : nullptr;
            NSDictionary* event = log ? log->dictionaryForKey("event") : nullptr;
            if (event && event->stringForKey("action") == action) found = event;
        }
        return found;
    }

    std::size_t feedRequests() const { return server.requestsTo(std::string("/xp/games/") + kGameId + "/feed.json").size(); }

    NSAutoreleasePool pool;
    SocialTestServer server;
    std::shared_ptr<GameFeedRoutes> routes;

private:
    ScratchDir bundle_;
    std::string previousBundle_;
    FreshClientHome home_;

public:
    std::unique_ptr<UITestDriver> driver;
};
