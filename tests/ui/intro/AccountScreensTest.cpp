// The account screens after "DoBootstrap", over the game against the loopback
// server: "ExistingAccount" (the account found, on to the social networks, or
// someone else's login and back), "ExistingAccountMultiple" (the device's
// accounts, a pick logs in as it; a failed login ends on a dead end whose
// "Done" closes the flow) and "NewAccount" (the given name kept without a
// request, a new one sent and taken, a refused one with both buttons back,
// the field and OK in sight above the keyboard).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "IntroFlowFixture.h"
#include "OFDeadEndErrorController.h"
#include "OFExistingAccountController.h"
#include "OFNewAccountController.h"
#include "OFSelectUserController.h"
#include "OFUser.h"
#include "OFSelectUserWidget.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"
#include "UIKit/UIWindow.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

namespace {
// The client logged in through "DoBootstrap" with these accounts on the
// device, the later screens stand-ins, until the account screen is on top.
template <class Screen>
Screen* openAccountScreen(IntroFlowClient& client, const std::vector<SocialTestServer::User>& deviceUsers) {
    client.people->setDeviceUsers(deviceUsers);
    client.approve();
    if (!client.spinUntil([&] { return dynamic_cast<Screen*>(client.top()) != nullptr; })) return nullptr;
    client.driver().advance(0.7);
    return dynamic_cast<Screen*>(client.top());
}

UIButton* buttonTitled(UITestDriver& driver, const std::string& title) {
    return dynamic_cast<UIButton*>(driver.find([&](UIView* v) {
        auto* b = dynamic_cast<UIButton*>(v);
        return b && UITestDriver::isShown(b) && b->titleForState(UIControlStateNormal) == title;
    }));
}

// A touch at the control's centre reaches it (nothing over it takes it).
bool touchLandsOn(UIView* control) {
    UIWindow* window = UIApplication::sharedApplication()->keyWindow();
    if (!control || !window) return false;
    return window->hitTest(UITestDriver::screenPoint(UITestDriver::centerOf(control)), nullptr) == control;
}

std::vector<UIAlertView*> alertsTitled(const std::string& title) {
    std::vector<UIAlertView*> out;
    for (UIAlertView* alert : UIAlertView::visibleAlerts())
        if (alert->title() == title) out.push_back(alert);
    return out;
}
}  // namespace

TEST(ExistingAccount, ShowsTheAccountFoundAndGoesOnOrToAnotherLogin) {
    IntroFlowClient client({.standIns = "IntroLater"});
    auto* screen = openAccountScreen<OFExistingAccountController>(client, {{"77", "Robin", 4100}});
    ASSERT_NE(screen, nullptr) << client.driver().dump();
    EXPECT_EQ(client.screens(), (std::vector<std::string>{"OFDoBootstrapController", "OFExistingAccountController"}));
    EXPECT_EQ(UITestDriver::textOf(screen->appNameLabel()), "Now Playing Bird Game");
    EXPECT_EQ(UITestDriver::textOf(screen->usernameLabel()), "Robin");
    EXPECT_EQ(UITestDriver::textOf(screen->scoreLabel()), "4100");
    EXPECT_TRUE(client.stack()->isNavigationBarHidden());
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());

    // Someone else: the login screen with a way back here and a way on.
    ASSERT_TRUE(touchLandsOn(buttonTitled(client.driver(), "This isn't me")));
    screen->_thisIsntMe();
    client.driver().advance(0.7);
    auto* login = dynamic_cast<IntroLaterVuzoVedevAccountLoginController*>(client.top());
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(login->cancel && login->completion);
    login->cancel->invoke();
    client.driver().advance(0.7);
    EXPECT_EQ(client.top(), screen);

    // "OK": on to the social networks with the flow's completion.
    ASSERT_TRUE(touchLandsOn(buttonTitled(client.driver(), "OK")));
    screen->_ok();
    client.driver().advance(0.7);
    auto* links = dynamic_cast<IntroLaterLinkSocialNetworksController*>(client.top());
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(links->completion);
    links->completion->invoke();
    EXPECT_EQ(client.completion->runs, 1);

    // Closing twice runs the completion once.
    screen->dismiss();
    screen->dismiss();
    client.driver().advance(0.7);
    EXPECT_EQ(client.completion->runs, 2);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
}

TEST(ExistingAccount, SeveralAccountsArePickedFromTheListAndAFailedLoginIsADeadEnd) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "login fails" : "login succeeds");
        IntroFlowClient client({.standIns = "IntroLater"});
        auto* screen = openAccountScreen<OFExistingAccountController>(
            client, {{"77", "Robin", 4100}, {"78", "Kit", 1200}});
        ASSERT_NE(screen, nullptr) << client.driver().dump();
        ASSERT_NE(screen->selectUserWidget(), nullptr) << "the layout with the account list";
        EXPECT_TRUE(screen->selectUserWidget()->hideHeader());
        EXPECT_NE(client.driver().findByText("Kit"), nullptr) << "the device's accounts are listed";
        EXPECT_TRUE(client.server.requestsTo("/bootstrap.xml").empty()) << "nobody is logged in before the pick";

        if (failing) client.server.setFault("/bootstrap.xml", faultWithStatus(500));
        OFUser* kit = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("78"); });
        kit->setName("Kit");
        screen->selectUserWidgetDidSelectUser(screen->selectUserWidget(), kit);
        if (!failing) {
            ASSERT_TRUE(client.spinUntil(
                [&] { return dynamic_cast<IntroLaterLinkSocialNetworksController*>(client.top()) != nullptr; }));
            EXPECT_EQ(client.server.requestsTo("/bootstrap.xml")[0].param("user_id"), "78");
            EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "78");
            continue;
        }
        ASSERT_TRUE(client.spinUntil([&] { return dynamic_cast<OFDeadEndErrorController*>(client.top()) != nullptr; }));
        client.driver().advance(0.7);
        auto* dead = dynamic_cast<OFDeadEndErrorController*>(client.top());
        EXPECT_EQ(dead->message(), OFExistingAccountController::kReloginFailedMessage);
        UIBarButtonItem* done = dead->navigationItem()->rightBarButtonItem();
        ASSERT_NE(done, nullptr);
        EXPECT_FALSE(client.stack()->isNavigationBarHidden()) << "the bar with its Done is back";
        done->target()->performSelector(done->action());
        done->target()->performSelector(done->action());
        client.driver().advance(0.7);
        EXPECT_EQ(client.completion->runs, 1);
        EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
    }
}

TEST(NewAccount, TheGivenNameIsKeptWithoutARequestAndANewOneIsSentOnce) {
    struct Case {
        const char* name;
        const char* typed;      // "" : the field emptied
        const char* sent;       // "" : nothing sent
    };
    const Case cases[] = {
        {"emptied field keeps the placeholder", "", ""},
        {"given name kept", nullptr, ""},
        {"new name", "Wren", "Wren"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntroFlowClient client({.standIns = "IntroLater"});
        auto* screen = openAccountScreen<OFNewAccountController>(client, {});
        ASSERT_NE(screen, nullptr) << client.driver().dump();
        const std::string given = VuzoVedev::lastLoggedInUserName();
        ASSERT_FALSE(given.empty());
        EXPECT_EQ(screen->nameEntryField()->text(), given);
        EXPECT_EQ(screen->nameEntryField()->placeholder(), given);
        EXPECT_EQ(screen->useDefaultNameButton()->titleForState(UIControlStateNormal), "Use " + given);
        EXPECT_EQ(UITestDriver::textOf(screen->appNameLabel()), "Now Playing Bird Game");

        if (c.typed) {
            screen->nameEntryField()->becomeFirstResponder();
            screen->textFieldDidBeginEditing(screen->nameEntryField());
            EXPECT_EQ(screen->acceptNameButton()->titleForState(UIControlStateNormal), "Submit");
            screen->nameEntryField()->setText("");
            client.driver().typeText(c.typed);
        }
        screen->onSubmitForm(screen->acceptNameButton());
        screen->onSubmitForm(screen->acceptNameButton());  // a second press while it travels
        if (*c.sent) {
            ASSERT_NE(screen->loadingView(), nullptr);
            std::string overlay;
            for (UIView* v : screen->loadingView()->subviews())
                if (auto* label = dynamic_cast<UILabel*>(v)) overlay = label->text();
            EXPECT_EQ(overlay, OFNewAccountController::kSubmittingNameText);
            EXPECT_FALSE(screen->acceptNameButton()->isEnabled());
        }
        ASSERT_TRUE(client.spinUntil(
            [&] { return dynamic_cast<IntroLaterLinkSocialNetworksController*>(client.top()) != nullptr; }))
            << client.driver().dump();
        const auto posts = client.server.requestsTo("/users/update_name.xml");
        if (!*c.sent) {
            EXPECT_TRUE(posts.empty());
            EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), given);
            continue;
        }
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].param("user[name]"), c.sent);
        EXPECT_EQ(posts[0].param("id"), "me");
        EXPECT_TRUE(posts[0].verified) << posts[0].refusal;
        EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), c.sent);
        EXPECT_EQ(screen->loadingView(), nullptr);
    }
}

TEST(NewAccount, ARefusedNameShowsTheServersReasonAndGivesBothButtonsBack) {
    IntroFlowClient client({.standIns = "IntroLater"});
    auto* screen = openAccountScreen<OFNewAccountController>(client, {});
    ASSERT_NE(screen, nullptr) << client.driver().dump();
    const std::string given = VuzoVedev::lastLoggedInUserName();
    screen->nameEntryField()->becomeFirstResponder();
    screen->nameEntryField()->setText("");
    client.driver().typeText("Kit");  // another player's name
    screen->textFieldShouldReturn(screen->nameEntryField());
    ASSERT_TRUE(client.spinUntil([&] { return !alertsTitled("Oops! There was a problem:").empty(); }))
        << client.driver().dump();
    EXPECT_EQ(alertsTitled("Oops! There was a problem:")[0]->message(), "- name: has already been taken\n");
    EXPECT_EQ(screen->loadingView(), nullptr);
    EXPECT_TRUE(screen->acceptNameButton()->isEnabled());
    EXPECT_TRUE(screen->alreadyHaveAccountButton()->isEnabled());
    EXPECT_EQ(screen->nameEntryField()->text(), "Kit");
    EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), given);
    EXPECT_EQ(client.top(), screen);
}

namespace {
// A view's rectangle as the player sees it on the screen (landscape points).
CGRect newAccountOnScreen(const UIView* v) {
    const CGRect r = v->convertRectToView(v->bounds(), nullptr);
    const CGPoint a = UITestDriver::landscapePoint(r.origin);
    const CGPoint b = UITestDriver::landscapePoint(CGPointMake(CGRectGetMaxX(r), CGRectGetMaxY(r)));
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}
}  // namespace

// With the keyboard up on the phone the form scrolls: the name field, its
// hint line and the OK button all stand inside the form's visible area above
// the keyboard, a touch on OK reaches it, and OK then goes on with the flow.
TEST(NewAccount, WithTheKeyboardUpTheFieldItsHintAndOKStayInSight) {
    IntroFlowClient client({.standIns = "IntroLater", .pictures = true});
    auto* screen = openAccountScreen<OFNewAccountController>(client, {});
    ASSERT_NE(screen, nullptr) << client.driver().dump();
    UITextField* field = screen->nameEntryField();
    client.driver().tap(field);
    client.driver().settle();
    ASSERT_TRUE(field->isFirstResponder());
    ASSERT_TRUE(UIKeyboard::isVisible());
    auto* form = dynamic_cast<UIScrollView*>(screen->contentView());
    ASSERT_NE(form, nullptr);
    const CGRect keys = newAccountOnScreen(UIKeyboard::shared());
    EXPECT_NEAR(keys.origin.y, 320 - 162, 0.5);
    const CGRect visible = CGRectIntersection(newAccountOnScreen(form), CGRectMake(0, 0, 480, keys.origin.y));
    UIView* hint = OFFindViewByTag(screen->view(), 104);
    ASSERT_NE(hint, nullptr);
    for (UIView* v : {static_cast<UIView*>(field), hint, static_cast<UIView*>(screen->acceptNameButton())}) {
        const CGRect r = newAccountOnScreen(v);
        EXPECT_TRUE(CGRectContainsRect(visible, r))
            << v->className() << " at " << NSStringFromCGRect(r) << " outside " << NSStringFromCGRect(visible);
    }
    // A touch on OK is the form's (its scroll view hands it on to the button), not the keyboard's.
    UIView* ok = screen->acceptNameButton();
    UIView* touched = UIWindow::viewForTouchAt(UITestDriver::screenPoint(UITestDriver::centerOf(ok)));
    EXPECT_TRUE(touched && (touched->isDescendantOfView(ok) || touched == form))
        << (touched ? touched->className() : std::string("nothing"));
    if (client.picturesReady()) {
        EXPECT_FALSE(client.picture("intro-new-account-keyboard-iphone.png").rgba.empty());
    }

    client.driver().tap(screen->acceptNameButton());
    ASSERT_TRUE(client.spinUntil(
        [&] { return dynamic_cast<IntroLaterLinkSocialNetworksController*>(client.top()) != nullptr; }))
        << client.driver().dump();
}
