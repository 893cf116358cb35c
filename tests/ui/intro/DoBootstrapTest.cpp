// "DoBootstrap" over the game against the loopback server: the account
// confirmation opens it in an intro container; the device's accounts decide
// what follows (one: logged in as it; several: the picker; none: a new
// account); offline and on a failure it stays with the error text, and its
// button closes the flow once.
#include <gtest/gtest.h>

#include "IntroFlowFixture.h"
#include "OFClientCallRecord.h"
#include "OFDoBootstrapController.h"
#include "OFNavigationController.h"
#include "OFRootController.h"
#include "OFUser.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

namespace {
bool doBootstrapShown(const UIView* v) { return v && UITestDriver::isShown(v); }
}  // namespace

TEST(DoBootstrap, TheDevicesAccountsDecideTheNextScreen) {
    struct Case {
        const char* name;
        std::vector<SocialTestServer::User> deviceUsers;
        const char* next;              // the screen pushed after "DoBootstrap"
        const char* bootstrappedAs;    // "" : none; "new": a made account
    };
    const Case cases[] = {
        {"one account", {{"77", "Robin", 4100}}, "IntroTestExistingAccountController", "77"},
        {"several", {{"77", "Robin", 4100}, {"78", "Kit", 1200}}, "IntroTestExistingAccountMultipleController", ""},
        {"none", {}, "IntroTestNewAccountController", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroFlowClient client({.standIns = "IntroTest"});
        client.people->setDeviceUsers(c.deviceUsers);
        client.approve();
        // In a new intro container as the root controller's modal, over the game.
        ASSERT_NE(client.intro(), nullptr);
        ASSERT_TRUE(VuzoVedev::isShowingFullScreen());
        ASSERT_FALSE(client.screens().empty());
        ASSERT_EQ(client.screens()[0], "OFDoBootstrapController");
        auto* boot = client.screen<OFDoBootstrapController>();
        EXPECT_EQ(UITestDriver::textOf(boot->titleLabel()), "Looking up your account");
        EXPECT_FALSE(doBootstrapShown(boot->skipButton()));
        ASSERT_TRUE(client.spinUntil([&] { return client.screens().size() == 2; })) << client.driver().dump();
        client.driver().advance(0.6);
        EXPECT_EQ(client.screens()[1], c.next);
        auto* next = dynamic_cast<IntroTestAccountScreen*>(client.top());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->completion.get() != nullptr, true) << "the flow's completion is handed on";

        const auto boots = client.server.requestsTo("/bootstrap.xml");
        if (std::string(c.bootstrappedAs).empty()) {
            EXPECT_TRUE(boots.empty());
            auto* picker = dynamic_cast<IntroTestExistingAccountMultipleController*>(next);
            ASSERT_NE(picker, nullptr);
            EXPECT_TRUE(picker->widget->headerHidden);
            ASSERT_TRUE(picker->widget->users);
            ASSERT_EQ(picker->widget->users->count(), 2u);
            EXPECT_EQ(static_cast<OFUser*>(picker->widget->users->objectAtIndex(1))->name(), "Kit");
        } else {
            ASSERT_EQ(boots.size(), 1u);
            if (std::string(c.bootstrappedAs) == "new") {
                EXPECT_EQ(boots[0].param("create_new_account"), "1");
                EXPECT_TRUE(VuzoVedev::loggedInUserIsNewUser());
                EXPECT_TRUE(next->hideNavigationBar);
                EXPECT_TRUE(next->closeDashboardOnCompletion);
                EXPECT_FALSE(next->contentFrameHidden) << "only the large screen hides it";
            } else {
                EXPECT_EQ(boots[0].param("user_id"), c.bootstrappedAs);
                EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), c.bootstrappedAs);
                EXPECT_FALSE(VuzoVedev::loggedInUserIsNewUser());
            }
            EXPECT_TRUE(VuzoVedev::isSuccessfullyBootstrapped());
        }
        EXPECT_EQ(client.completion->runs, 0) << "the flow goes on";
    }
}

// Offline nothing is asked; a failed search or login shows "Error" with the
// failure text and the deployment's support address; "OK" closes the flow
// and runs the completion once.
TEST(DoBootstrap, OfflineAndFailuresStayWithAnErrorTextThatClosesTheFlow) {
    struct Case {
        const char* name;
        bool connected;
        const char* failingPath;  // "" : none
        const char* text;
    };
    const std::string failure =
        std::string(OFDoBootstrapController::kFailureMessage) +
        " If it keeps happening, write to help@vuzovedev.localhost for help.";
    const Case cases[] = {
        {"offline", false, "", OFDoBootstrapController::kOfflineMessage},
        {"search fails", true, "/users/for_device.xml", failure.c_str()},
        {"login fails", true, "/bootstrap.xml", failure.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroFlowClient client({.standIns = "IntroTest"});
        client.people->setDeviceUsers({{"77", "Robin", 4100}});
        if (*c.failingPath) client.server.setFault(c.failingPath, faultWithStatus(500));
        client.setConnected(c.connected);
        client.approve();
        auto* boot = client.screen<OFDoBootstrapController>();
        ASSERT_NE(boot, nullptr);
        ASSERT_TRUE(client.spinUntil([&] { return doBootstrapShown(boot->skipButton()); })) << client.driver().dump();
        client.driver().advance(0.3);
        EXPECT_EQ(UITestDriver::textOf(boot->titleLabel()), "Error");
        EXPECT_EQ(UITestDriver::textOf(boot->messageLabel()), c.text);
        EXPECT_TRUE(doBootstrapShown(boot->messageLabel()));
        EXPECT_FALSE(doBootstrapShown(boot->activityIndicator()));
        EXPECT_EQ(client.screens().size(), 1u);
        if (!c.connected) {
            EXPECT_EQ(client.requests("/users/for_device.xml") + client.requests("/bootstrap.xml"), 0u)
                << "offline asks nothing";
        }
        EXPECT_FALSE(VuzoVedev::isSuccessfullyBootstrapped());

        boot->_skip();
        boot->_skip();  // a second press while the flow closes
        client.driver().advance(0.7);
        EXPECT_EQ(client.completion->runs, 1);
        EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
        EXPECT_FALSE(VuzoVedev::isConfirmAccountFlowActive());
        EXPECT_EQ(boot->view()->window(), nullptr) << "off the screen";
    }
}

// The confirmation asked for while the dashboard is up and no modal is
// wanted goes onto the open stack; asked for as a modal it comes in a
// container of its own over the dashboard.
TEST(DoBootstrap, OnAnOpenDashboardItIsPushedOrPresentedAsAsked) {
    for (bool modal : {false, true}) {
        SCOPED_TRACE(modal ? "modal" : "pushed");
        IntroFlowClient client({.standIns = "IntroTest"});
        client.people->setDeviceUsers({{"77", "Robin", 4100}});
        Ref<OFViewController> page = NSCreate<OFViewController>();
        Ref<OFNavigationController> open = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(page.get()); });
        VuzoVedev::presentRootControllerWithModal(open.get());
        client.driver().advance(0.7);
        ASSERT_EQ(VuzoVedev::getActiveNavigationController(), open.get());
        VuzoVedev::setUserApprovedRivor();
        VuzoVedev::presentConfirmAccountModalInvocation(client.completion->invocation(), modal);
        client.driver().advance(0.7);
        if (modal) {
            ASSERT_NE(client.intro(), nullptr);
            EXPECT_EQ(open->viewControllers().size(), 1u);
            EXPECT_EQ(client.screens(), std::vector<std::string>{"OFDoBootstrapController"});
        } else {
            EXPECT_EQ(client.intro(), nullptr);
            ASSERT_EQ(open->viewControllers().size(), 2u);
            EXPECT_EQ(open->topViewController()->className(), "OFDoBootstrapController");
        }
    }
}
