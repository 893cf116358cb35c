// Disconnecting Facebook or Twitter and removing the account from the
// device, against the loopback server: the warning sheets a player without
// an e-mail login sees and where their buttons lead, what is sent, the
// profile picture that came from the removed network, the Facebook session
// logged out, and the log-out that follows removing the device.
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDate.h"
#include "OFControllerLoaderObjC.h"
#include "OFFBSession.h"
#include "OFRemoveCredentialController.h"
#include "OFRemoveDeviceFromAccountController.h"
#include "OFSession.h"
#include "SocialTestServerAccountSettingsRoutes.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"

namespace {
class RemovalTestRootController : public OFViewController {
    NS_CLASS(RemovalTestRootController, OFViewController)
};
}  // namespace

NS_IMPLEMENT_CLASS(RemovalTestRootController, OFViewController)

class AccountRemoval : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        settings_ = installAccountSettingsRoutes(*server_);
        settings_->link("77", "TwitterCredential");
        settings_->link("77", "FbconnectCredential");
        VuzoVedev::setLoggedInUserHasHttpBasicCredential(false);
        VuzoVedev::setLoggedInUserHasTwitterCredential(true);
        VuzoVedev::setLoggedInUserHasFbconnectCredential(true);
        udid_ = UIDevice::currentDevice()->uniqueIdentifier();
    }
    void TearDown() override {
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
        if (facebook_) OFFBSession::setSession(nullptr);
        facebook_ = nullptr;
        FormFixture::TearDown();
    }
    template <class T>
    T* load(const std::string& name) {
        auto* screen = dynamic_cast<T*>(OFControllerLoaderObjC::loader()->load(name));
        EXPECT_NE(screen, nullptr) << name;
        return screen;
    }
    OFRemoveCredentialController* credentialForm(const std::string& type) {
        auto* form = load<OFRemoveCredentialController>("RemoveCredential");
        if (form && type == "TwitterCredential") form->setupForTwitter();
        else if (form) form->setupForFacebook();
        return form;
    }
    void open(UIViewController* form) {
        root_ = NSMakeAutoreleased<RemovalTestRootController>([](RemovalTestRootController* c) { return c->init(); });
        show(root_);
        nav_->pushViewController(form, false);
        settle();
    }
    void close() {
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(-1, false);
        settle();
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
    static UIActionSheet* sheet() {
        auto sheets = UIActionSheet::visibleSheets();
        return sheets.size() == 1 ? sheets[0] : nullptr;
    }
    // Taps the sheet's button with that title, as the player does.
    void choose(const std::string& title) {
        UIActionSheet* shown = sheet();
        ASSERT_NE(shown, nullptr);
        for (int i = 0; i < shown->numberOfButtons(); ++i)
            if (shown->buttonTitleAtIndex(i) == title) {
                shown->dismissWithClickedButtonIndex(i, true);
                driver_->advance(UIActionSheet::kSlideDuration + 0.1);
                settle();
                return;
            }
        FAIL() << "no button " << title;
    }
    void waitForSubmission(OFFormControllerHelper* form) {
        ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
        settle();
    }
    // A Facebook session that is logged in.
    void connectFacebook() {
        facebook_ = OFFBSession::sessionForApplication("fb-key", "fb-secret", nullptr);
        OFFBSession::setSession(facebook_);
        facebook_->begin(4242, "fb-session-key", "fb-session-secret", NSDate::dateWithTimeIntervalSinceNow(3600));
        ASSERT_TRUE(facebook_->isConnected());
    }

    std::shared_ptr<AccountSettingsRoutes> settings_;
    Ref<UIViewController> root_;
    Ref<OFFBSession> facebook_;
    std::string udid_;
};

// Without an e-mail login the remove button only warns: "Go Back" sends
// nothing and leaves the screen; "Continue" sends the type by GET, clears
// the flag and leaves the screen.
TEST_F(AccountRemoval, WithoutAnEmailLoginTheSheetWarnsAndItsButtonsDecide) {
    NSAutoreleasePool pool;
    auto* form = credentialForm("TwitterCredential");
    open(form);
    EXPECT_EQ(form->title(), "Remove Twitter");
    EXPECT_EQ(form->headerTitle()->text(), "Remove Twitter");
    EXPECT_EQ(form->submitButton()->currentTitle(), "Remove Twitter");
    EXPECT_EQ(form->warningText()->text(), "You are about to disconnect twitter from your account.");
    EXPECT_EQ(form->warningTextTwo()->text(), "You will no longer be able use your twitter profile picture.");

    driver_->tap(form->submitButton());
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->title(),
              "By disconnecting twitter you will have no way of recovering your account if you lose your device. You "
              "may secure your account by tapping 'Go Back' and choosing 'Enable Account Retrieval'.");
    choose("Go Back");
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(server_->requestsTo("/users_credentials/remove.xml").empty());
    EXPECT_EQ(nav_->topViewController(), root_.get());
    close();

    form = credentialForm("TwitterCredential");
    open(form);
    driver_->tap(form->submitButton());
    settle();
    choose("Continue");
    waitForSubmission(form);
    const auto sent = server_->requestsTo("/users_credentials/remove.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_TRUE(sent[0].verified) << sent[0].refusal;
    EXPECT_EQ(sent[0].param("credential_type"), "TwitterCredential");
    EXPECT_EQ(sent[0].status, 200);
    EXPECT_EQ(settings_->linked("77"), std::set<std::string>{"FbconnectCredential"});
    EXPECT_FALSE(VuzoVedev::loggedInUserHasTwitterCredential());
    EXPECT_TRUE(VuzoVedev::loggedInUserHasFbconnectCredential());
    EXPECT_EQ(nav_->topViewController(), root_.get());
}

// With an e-mail login the removal is sent at once. The picture is reset
// only when it came from the removed network; removing Facebook also logs
// the Facebook session out; a refusal is the form's alert and changes nothing.
TEST_F(AccountRemoval, RemovingResetsThePictureFromThatNetworkAndLogsFacebookOut) {
    NSAutoreleasePool pool;
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(true);
    struct Case {
        std::string type;
        bool pictureFromTwitter;
        bool pictureReset;
    };
    const std::vector<Case> cases = {
        {"TwitterCredential", true, true},
        {"FbconnectCredential", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        server_->clearLog();
        connectFacebook();
        OFUser* me = VuzoVedev::localUser();
        me->changeProfilePictureUrl("http://pics.example/me.png", false, c.pictureFromTwitter, false);
        auto* form = credentialForm(c.type);
        open(form);
        driver_->tap(form->submitButton());
        settle();
        EXPECT_EQ(sheet(), nullptr);
        waitForSubmission(form);
        ASSERT_EQ(server_->requestsTo("/users_credentials/remove.xml").size(), 1u);
        EXPECT_EQ(server_->requestsTo("/users_credentials/remove.xml")[0].param("credential_type"), c.type);
        EXPECT_EQ(VuzoVedev::localUser()->profilePictureSource(), c.pictureReset ? "" : "TwitterCredential");
        EXPECT_EQ(VuzoVedev::localUser()->profilePictureUrl(), c.pictureReset ? "" : "http://pics.example/me.png");
        EXPECT_EQ(facebook_->isConnected(), c.type != "FbconnectCredential");
        EXPECT_EQ(nav_->topViewController(), root_.get());
        close();
    }
    EXPECT_TRUE(settings_->linked("77").empty());
    EXPECT_FALSE(VuzoVedev::loggedInUserHasTwitterCredential());
    EXPECT_FALSE(VuzoVedev::loggedInUserHasFbconnectCredential());

    SCOPED_TRACE("not linked any more: refused");
    server_->clearLog();
    auto* form = credentialForm("TwitterCredential");
    open(form);
    driver_->tap(form->submitButton());
    waitForSubmission(form);
    ASSERT_EQ(server_->requestsTo("/users_credentials/remove.xml").size(), 1u);
    std::vector<UIAlertView*> alerts;
    for (UIAlertView* alert : UIAlertView::visibleAlerts())
        if (alert->title() == "Oops! There was a problem:") alerts.push_back(alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0]->message().find("not connected"), std::string::npos) << alerts[0]->message();
    EXPECT_EQ(nav_->topViewController(), form);
}

// Removing the device: without an e-mail login the warning shows as soon as
// the screen does; "Go Back" leaves it and sends nothing; "Continue" leaves
// the form up; its button sends the player and the udid, then the player is
// logged out of the session.
TEST_F(AccountRemoval, RemovingTheDeviceWarnsAtOnceThenLogsOut) {
    NSAutoreleasePool pool;
    server_->bindUdid(udid_, "77");
    // The player's own session, which the removal ends.
    OFSession* session = VuzoVedev::session();
    ASSERT_TRUE(session->loginUserId("77", ""));
    ASSERT_TRUE(waitUntil([&] { return session->isUserSessionEstablished(); }));
    auto* form = load<OFRemoveDeviceFromAccountController>("RemoveDeviceFromAccount");
    open(form);
    ASSERT_NE(sheet(), nullptr) << "shown with the screen";
    EXPECT_EQ(sheet()->title(),
              "Warning! Your account will be lost and you will not be able to recover it. Tap 'Go Back' to return to "
              "the Settings tab and choose 'Enable Account Retrieval'.");
    EXPECT_EQ(form->warningText()->text(),
              "You are about to remove your account from this device and log out. You will not be able to recover "
              "your account unless you first secure it in the Settings tab!");
    EXPECT_FALSE(form->navigationItem()->hidesBackButton());
    choose("Go Back");
    EXPECT_EQ(nav_->topViewController(), root_.get());
    EXPECT_TRUE(server_->requestsTo("/users/remove_from_device.xml").empty());
    close();

    form = load<OFRemoveDeviceFromAccountController>("RemoveDeviceFromAccount");
    open(form);
    choose("Continue");
    EXPECT_EQ(nav_->topViewController(), form);
    EXPECT_TRUE(server_->requestsTo("/users/remove_from_device.xml").empty());
    form->onSubmitForm(nullptr);
    waitForSubmission(form);
    const auto sent = server_->requestsTo("/users/remove_from_device.xml");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].param("user_id"), "77");
    EXPECT_EQ(sent[0].param("udid"), udid_);
    EXPECT_EQ(sent[0].status, 200);
    EXPECT_EQ(server_->userForUdid(udid_), "");
    auto loggedOut = [&] {
        for (const auto& r : server_->requestsTo("/xp/sessions"))
            if (r.method == "DELETE") return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(loggedOut)) << "the player's session is ended";
    EXPECT_TRUE(waitUntil([&] { return !session->isUserSessionEstablished(); }));
    EXPECT_EQ(session->currentUser(), nullptr);
}

// With an e-mail login nothing warns: the text says how to log in again.
TEST_F(AccountRemoval, WithAnEmailLoginTheDeviceFormOnlyExplains) {
    NSAutoreleasePool pool;
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(true);
    auto* form = load<OFRemoveDeviceFromAccountController>("RemoveDeviceFromAccount");
    open(form);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(form->warningText()->text(),
              "You are about to remove your account from this device and log out. You will be able to log in to this "
              "account at any time with the email address and password you used to secure this account.");
    // The landscape layout has its title in the bar.
    EXPECT_EQ(form->titleLabel()->text(), VuzoVedev::isInLandscapeMode() ? "" : "Remove Account");
}

// Removing the device from inside the dashboard closes it once the server
// has agreed.
TEST_F(AccountRemoval, RemovingTheDeviceClosesTheDashboard) {
    NSAutoreleasePool pool;
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(true);
    server_->bindUdid(udid_, "77");
    VuzoVedev::launchDashboard();
    driver_->advance(0.7);
    ASSERT_TRUE(VuzoVedev::isShowingFullScreen());
    UINavigationController* stack = VuzoVedev::getActiveNavigationController();
    ASSERT_NE(stack, nullptr);
    auto* form = load<OFRemoveDeviceFromAccountController>("RemoveDeviceFromAccount");
    stack->pushViewController(form, false);
    settle();
    EXPECT_EQ(sheet(), nullptr);
    form->onSubmitForm(nullptr);
    waitForSubmission(form);
    ASSERT_EQ(server_->requestsTo("/users/remove_from_device.xml").size(), 1u);
    driver_->advance(0.7);
    EXPECT_FALSE(VuzoVedev::isShowingFullScreen());
}
