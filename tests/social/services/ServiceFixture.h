#pragma once
// A client's services pointed at the loopback server: a provider signed in
// as player "1", the game's client application id "app-7", and a record of
// what each action asked of the provider (request type and notice), which
// the server cannot see.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "../core/FreshClientHome.h"
#include "HTTPTestSupport.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFProviderHost.h"
#include "OFService.h"
#include "OFSettings.h"
#include "SocialTestServer.h"
#include "TestPaths.h"
#include "VuzoVedev.h"

// The HTTP helpers' wait itself rather than a copy, so that a source also
// using their namespace finds one function, not two.
using httptest::spinUntil;

inline void spinFor(double seconds) {
    double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

// What a service call reached: any object, counted by outcome.
class ServiceCaller : public NSObject {
    NS_CLASS(ServiceCaller, NSObject)
public:
    void succeeded(NSObject* object) {
        ++successes;
        last = object;
    }
    void failed(NSObject* object) {
        ++failures;
        lastFailure = object;
    }
    OFInvocation* onSuccess() { return OFInvocation::invocationForTarget(this, sel("succeeded:")); }
    OFInvocation* onFailure() { return OFInvocation::invocationForTarget(this, sel("failed:")); }
    int ended() const { return successes + failures; }
    OFPaginatedSeries* series() const { return dynamic_cast<OFPaginatedSeries*>(last.get()); }

    int successes = 0, failures = 0;
    Ref<NSObject> last, lastFailure;
};

// A player who approved the network, on a connected device.
class ApprovedHost : public OFProviderHost {
public:
    bool hasUserApprovedRivor() override { return true; }
    bool isConnectedToInternet() override { return true; }
};

struct IssuedAction {
    std::string method, path;
    int requestType = -1;
    bool hasNotice = false;
    std::string noticeText;
    int noticeCategory = 0, noticeType = 0;
    bool callerTellsFailure = false;
};

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previousBundle_ = NSBundle::mainBundle()->bundlePath();
        std::ofstream(bundle_.file("vuzovedev_internal_settings.xml"))
            << "<config><environment-release><server-url>" << server_.url()
            << "</server-url></environment-release></config>";
        NSBundle::setMainBundlePath(bundle_.path());
        OFSettings::deleteInstance();
        provider_ = OFProvider::providerWithProductKey(server_.options().consumerKey, server_.options().consumerSecret);
        ASSERT_TRUE(provider_);
        provider_->setHost(&host_);
        SocialTestServer::Token token = server_.issueAccessToken("1");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_);
        OFService::setActionObserver([this](const std::string& method, const std::string& path, int type,
                                            OFNotificationData* notice, bool callerTellsFailure) {
            std::lock_guard<std::mutex> guard(actionsLock_);
            IssuedAction a{method, path, type, notice != nullptr, "", 0, 0, callerTellsFailure};
            if (notice) {
                a.noticeText = notice->notificationText();
                a.noticeCategory = notice->notificationCategory();
                a.noticeType = notice->notificationType();
            }
            actions_.push_back(a);
        });
        VuzoVedev::setClientApplicationId("app-7");
        server_.addUser({"1", "Ann", 10});
        server_.addUser({"2", "Bob", 20});
        caller_ = NSCreate<ServiceCaller>();
    }
    void TearDown() override {
        provider_->shutdown();
        OFService::setActionObserver(nullptr);
        OFService::setProviderForActions(nullptr);
        provider_->setHost(nullptr);
        provider_ = nullptr;
        OFSettings::deleteInstance();
        NSBundle::setMainBundlePath(previousBundle_);
    }

    std::vector<IssuedAction> actions() {
        std::lock_guard<std::mutex> guard(actionsLock_);
        return actions_;
    }
    void clearActions() {
        std::lock_guard<std::mutex> guard(actionsLock_);
        actions_.clear();
    }
    // Waits until `count` requests reached the server and every caller answered.
    bool waitForLog(std::size_t count) {
        return spinUntil([&] { return server_.requestLog().size() >= count; });
    }

    // One row of a request table: what the call must send and hand the provider.
    struct RequestRow {
        std::string what;
        std::function<void(ServiceCaller*)> call;
        std::string method, path;
        SocialTestServer::Params params;  // without those the client adds to every request
        int requestType;
        std::string notice;  // "" for none
        bool callerTellsFailure = false;
    };
    // Runs each row alone and compares the server's log and the issued action with it.
    void checkRequests(const std::vector<RequestRow>& rows);
    static SocialTestServer::Params ownParameters(const SocialTestServer::LoggedRequest& r);

    NSAutoreleasePool pool_;
    FreshClientHome home_;
    SocialTestServer server_;
    ScratchDir bundle_;
    std::string previousBundle_;
    ApprovedHost host_;
    Ref<OFProvider> provider_;
    Ref<ServiceCaller> caller_;
    std::mutex actionsLock_;
    std::vector<IssuedAction> actions_;
};
