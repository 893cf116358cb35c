// The whole account chain once, as a first launch meets it over the game:
// the approval answered, "DoBootstrap" makes a new account, "NewAccount"
// keeps the given name, "LinkSocialNetworks" continues, the flow closes with
// its completion run once, and the game's Scores button then opens the
// dashboard itself.
#include <gtest/gtest.h>

#include "IntroFlowFixture.h"
#include "OFLinkSocialNetworksController.h"
#include "OFNewAccountController.h"
#include "OFRootController.h"
#include "OFTabbedDashboardController.h"

TEST(IntroChain, AFirstLaunchGoesFromTheApprovalToTheGameThroughEachScreen) {
    IntroFlowClient client;
    client.people->setDeviceUsers({});
    OFLinkSocialNetworksController::invalidateSessionSeenLinkSocialNetworksScreen();
    client.approve();
    ASSERT_NE(client.intro(), nullptr);
    EXPECT_EQ(client.screens(), std::vector<std::string>{"OFDoBootstrapController"});

    ASSERT_TRUE(client.spinUntil([&] { return dynamic_cast<OFNewAccountController*>(client.top()) != nullptr; }))
        << client.driver().dump();
    client.driver().advance(0.7);
    auto* account = static_cast<OFNewAccountController*>(client.top());
    EXPECT_TRUE(VuzoVedev::loggedInUserIsNewUser());
    EXPECT_TRUE(client.stack()->isNavigationBarHidden());
    account->_useDefaultName();
    client.driver().advance(0.7);

    auto* links = dynamic_cast<OFLinkSocialNetworksController*>(client.top());
    ASSERT_NE(links, nullptr) << client.driver().dump();
    EXPECT_EQ(client.screens(), (std::vector<std::string>{"OFDoBootstrapController", "OFNewAccountController",
                                                          "OFLinkSocialNetworksController"}));
    links->onSkip();
    client.driver().advance(0.7);
    EXPECT_EQ(client.completion->runs, 1);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
    EXPECT_EQ(links->view()->window(), nullptr) << "off the screen";
    EXPECT_FALSE(VuzoVedev::isConfirmAccountFlowActive());
    EXPECT_TRUE(client.server.requestsTo("/users/update_name.xml").empty());

    // The approval and the account stay: the Scores button opens the dashboard.
    VuzoVedev::launchDashboardWithHighscorePage("741567");
    client.driver().advance(0.7);
    auto* root = dynamic_cast<OFRootController*>(VuzoVedev::getRootController());
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<OFTabbedDashboardController*>(root->contentController()), nullptr);
    EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr) << "no second intro flow";
}
