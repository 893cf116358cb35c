/*
 * Lets a test turn the main run loop until something has happened or a set time has passed. The
 * catcher hands out invocations aimed at itself, so a call that ends in one of them raises a
 * counter the test can wait on. Set-up starts the server before the provider, which needs its keys
 * and address, and signs the player in before bootstrapping is marked done. Tear-down shuts the
 * provider down while the server still exists.
 */
#pragma once
// A started client whose score services talk to the loopback server as
// player 7 ("Seven"), bootstrapped and approved, with leaderboards 834956
// and 741557 defined locally; and a catcher of invocation outcomes.
#include <gtest/gtest.h>

#include <memory>

#include "../offline/OfflineStoreFixture.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "OFInvocation.h"
#include "OFNotification.h"
#include "OFOAuthAPI.h"
#include "OFProvider.h"
#include "SocialTestServer.h"

template <class F>
bool waitFor(F done, double seconds = 10.0) {
    const double end = NSClock::monotonic() + seconds;
    while (!done()) {
        // Tested after done(), so a condition that already holds succeeds without a turn of the
        // loop.
        if (NSClock::monotonic() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}
inline void idle(double seconds) {
    const double end = NSClock::monotonic() + seconds;
    while (NSClock::monotonic() < end) NSRunLoop::mainRunLoop()->runOnce(0.01);
}

class OutcomeCatcher : public NSObject {
    NS_CLASS(OutcomeCatcher, NSObject)
public:
    void succeeded(NSObject* o) {
        ++successes;
        last = o;
    }
    void failed(NSObject* o) {
        ++failures;
        last = o;
    }
    // The selector must match one registered through NS_IMPLEMENT_CLASS, colon included.
    OFInvocation* onSuccess() { return OFInvocation::invocationForTarget(this, sel("succeeded:")); }
    OFInvocation* onFailure() { return OFInvocation::invocationForTarget(this, sel("failed:")); }
    int ended() const { return successes + failures; }
    int successes = 0, failures = 0;
    Ref<NSObject> last;
};

class ScoreServerFixture : public OfflineStoreFixture {
protected:
    void SetUp() override {
        OfflineStoreFixture::SetUp();
        server_ = std::make_unique<SocialTestServer>();
        server_->addUser({"7", "Seven", 0});
        provider_ = Ref<OFProvider>::adopt(NSMake<OFProvider>([&](OFProvider* p) {
            return p->initWithProductKey(server_->options().consumerKey, server_->options().consumerSecret,
                                         server_->url());
        }));
        ASSERT_TRUE(provider_);
        // The user must already be on the server, as the token is issued for id "7".
        SocialTestServer::Token token = server_->issueAccessToken("7");
        provider_->setAccessToken(token.token, token.secret);
        OFService::setProviderForActions(provider_.get());
        VuzoVedev::setUserApprovedRivor();
        signIn("7");
        VuzoVedev::setSuccessfullyBootstrapped(true);
        define({{.id = "834956"}, {.id = "741557"}});
        OFNotification::sharedInstance()->clearShownTexts();
    }
    void TearDown() override {
        // Work still under way gets a moment to end while the server is up.
        idle(0.1);
        provider_->shutdown();
        // Unhooked before the reference below is dropped, so that the service does not keep a
        // pointer to a released provider.
        OFService::setProviderForActions(nullptr);
        provider_ = nullptr;
        server_.reset();
    }
    std::size_t requests(const std::string& path) const { return server_->requestsTo(path).size(); }

    std::unique_ptr<SocialTestServer> server_;
    Ref<OFProvider> provider_;
};
