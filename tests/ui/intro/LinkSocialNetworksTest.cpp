// "LinkSocialNetworks" at the end of the flow, against the loopback server:
// only a switch that changed is sent (location off also sets the distance
// unit to 1), a linked network's button is off, continuing closes the flow
// once and logs "enabled_of"; the screen is offered once a session and again
// after a logout.
#include <gtest/gtest.h>

#include "CoreLocation/CLLocationManager.h"

#include "IntroFlowFixture.h"
#include "OFEventLog.h"
#include "OFEventObserver.h"
#include "OFExistingAccountController.h"
#include "OFLinkSocialNetworksController.h"
#include "OFSession.h"
#include "UIKit/UIButton.h"
#include "UIKit/UISwitch.h"

namespace {
class ActionRecorder : public OFEventObserver {
public:
    void eventLogWillLogEvent(OFEventLog*, const std::string&, NSMutableDictionary* parameters) override {
        if (parameters) actions.push_back(parameters->stringForKey("action"));
    }
    std::vector<std::string> actions;
};

// Logged in as the device's one account, "OK" on "ExistingAccount".
OFLinkSocialNetworksController* openLinks(IntroFlowClient& client) {
    client.people->setDeviceUsers({{"77", "Robin", 4100}});
    client.approve();
    if (!client.spinUntil([&] { return dynamic_cast<OFExistingAccountController*>(client.top()) != nullptr; }))
        return nullptr;
    client.driver().advance(0.7);
    // The player shares both (as a bootstrap that says so leaves them).
    VuzoVedev::setUserDistanceUnit(2);
    VuzoVedev::setLoggedInUserSharesOnlineStatus(true);
    static_cast<OFExistingAccountController*>(client.top())->_ok();
    client.driver().advance(0.7);
    return dynamic_cast<OFLinkSocialNetworksController*>(client.top());
}

std::vector<std::pair<std::string, std::string>> settingsSent(const SocialTestServer& server) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : server.requestsTo("/users/@me/settings.xml"))
        if (r.method == "POST") out.emplace_back(r.param("user_setting[key]"), r.param("user_setting[value]"));
    return out;
}
}  // namespace

TEST(LinkSocialNetworks, ContinueSendsOnlyTheSwitchesThatChangedAndClosesTheFlowOnce) {
    struct Case {
        const char* name;
        bool locationOn, onlineOn;
        std::vector<std::pair<std::string, std::string>> sent;
        long distanceUnit;
    };
    const Case cases[] = {
        {"both unchanged", true, true, {}, 2},
        {"location off", false, true, {{"location", "0"}}, 1},
        {"online status off", true, false, {{"presence", "0"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A position, so that the look started at the end finds one.
        CLLocationManager::setSimulatedFix(51.5, -0.12);
        struct NoPosition {
            ~NoPosition() { CLLocationManager::clearSimulatedFix(); }
        } noPosition;
        IntroFlowClient client;
        SocialTestServer::BootstrapPlan plan;
        plan.fields = {{"logged_in_user_has_fbconnect_credential", "true"}};
        client.server.setBootstrapPlan(plan);
        ActionRecorder recorder;
        OFEventLog::clientLog()->addObserver(&recorder);
        struct Unobserve {
            ActionRecorder* r;
            ~Unobserve() { OFEventLog::clientLog()->removeObserver(r); }
        } unobserve{&recorder};

        OFLinkSocialNetworksController* links = openLinks(client);
        ASSERT_NE(links, nullptr) << client.driver().dump();
        EXPECT_TRUE(OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen());
        EXPECT_FALSE(links->connectFacebookButton()->isEnabled()) << "Facebook is linked already";
        EXPECT_TRUE(links->connectTwitterButton()->isEnabled());
        EXPECT_TRUE(links->shareLocationSwitch()->isOn());
        EXPECT_TRUE(links->shareOnlineStatusSwitch()->isOn());
        links->shareLocationSwitch()->setOn(c.locationOn);
        links->shareOnlineStatusSwitch()->setOn(c.onlineOn);

        client.server.clearLog();
        links->onSkip();
        links->onSkip();  // a second press while the flow closes
        client.driver().advance(0.7);
        EXPECT_EQ(client.completion->runs, 1);
        EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
        EXPECT_TRUE(VuzoVedev::doneWithGetTheMost());
        EXPECT_EQ(VuzoVedev::userDistanceUnit(), c.distanceUnit);
        EXPECT_EQ(std::count(recorder.actions.begin(), recorder.actions.end(), "enabled_of"), 1);
        if (!c.sent.empty()) ASSERT_TRUE(client.spinUntil([&] { return !settingsSent(client.server).empty(); }));
        else client.spinUntil([] { return false; }, 0.3);  // time for a stray request to arrive
        EXPECT_EQ(settingsSent(client.server), c.sent);
    }
}

TEST(LinkSocialNetworks, IsOfferedOnceASessionAndAgainAfterALogout) {
    IntroFlowClient client;
    OFLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen();
    ASSERT_FALSE(OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen());
    ASSERT_NE(openLinks(client), nullptr) << client.driver().dump();
    EXPECT_TRUE(OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen());
    ASSERT_TRUE(VuzoVedev::session());
    VuzoVedev::session()->logoutUser();
    ASSERT_TRUE(client.spinUntil([] { return !OFLinkSocialNetworksController::hasSessionSeenLinkSocialNetworksScreen(); }));
}
