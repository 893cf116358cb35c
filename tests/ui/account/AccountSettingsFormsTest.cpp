// The account's settings forms against the loopback server: what each form
// sends (path, scoped fields from their tags, "id"), the server's refusal as
// the form's alert with the form kept, the message screen after success, the
// current e-mail fetched when the form appears, the name form's note for
// device-only accounts, the parental controls turned on and off through the
// device's XP path without a player's session, and no typed password ever in
// the log.
#include <algorithm>
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFChangeEmailController.h"
#include "OFChangeNameController.h"
#include "OFControllerLoaderObjC.h"
#include "OFDevice.h"
#include "OFEnableParentalControlsController.h"
#include "OFFormControllerHelper.h"
#include "OFLogging.h"
#include "OFParentalControls.h"
#include "OFSession.h"
#include "OFShowMessageAndReturnController.h"
#include "SocialTestServerAccountSettingsRoutes.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev+NSNotification.h"

namespace {
// A plain screen under the form.
class AccountFormsStackRoot : public OFViewController {
    NS_CLASS(AccountFormsStackRoot, OFViewController)
};
}  // namespace

NS_IMPLEMENT_CLASS(AccountFormsStackRoot, OFViewController)

class AccountSettingsForms : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        settings_ = installAccountSettingsRoutes(*server_);
        server_->addUser({"88", "Taken"});
        settings_->setEmailLogin("77", {"me@bird.example", "secret"});
        settings_->setEmailLogin("88", {"other@bird.example", "x"});
        udid_ = UIDevice::currentDevice()->uniqueIdentifier();
        changes_ = NSNotificationCenter::defaultCenter()->addObserverForName(
            OFNSNotificationParentalControlsChanged, nullptr, [this](NSNotification*) { ++controlsChanged_; });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(changes_);
        FormFixture::TearDown();
    }
    template <class T = OFFormControllerHelper>
    T* load(const std::string& name) {
        auto* screen = dynamic_cast<T*>(OFControllerLoaderObjC::loader()->load(name));
        EXPECT_NE(screen, nullptr) << name;
        return screen;
    }
    // A root with the form on top.
    void open(UIViewController* form) {
        root_ = NSMakeAutoreleased<AccountFormsStackRoot>([](AccountFormsStackRoot* c) { return c->init(); });
        show(root_);
        nav_->pushViewController(form, false);
        settle();
    }
    void close() {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
    void type(UIViewController* form, int tag, const std::string& text) {
        auto* field = dynamic_cast<UITextField*>(OFFindViewByTag(form->view(), tag));
        ASSERT_NE(field, nullptr) << "tag " << tag;
        field->setText("");
        field->becomeFirstResponder();
        driver_->typeText(text);
    }
    void submit(OFFormControllerHelper* form) {
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
        settle();
    }
    static std::vector<UIAlertView*> formAlerts() {
        std::vector<UIAlertView*> out;
        for (UIAlertView* alert : UIAlertView::visibleAlerts())
            if (alert->title() == "Oops! There was a problem:") out.push_back(alert);
        return out;
    }
    OFShowMessageAndReturnController* messageOnTop() const {
        return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController());
    }
    OFParentalControls* deviceControls() const {
        OFSession* session = VuzoVedev::session();
        OFDevice* device = session ? session->currentDevice() : nullptr;
        return device ? device->parentalControls() : nullptr;
    }
    std::string controlsPath() const { return "/xp/devices/" + udid_ + "/parental_control"; }

    std::shared_ptr<AccountSettingsRoutes> settings_;
    Ref<UIViewController> root_;
    std::string udid_;
    Ref<NSObject> changes_;
    int controlsChanged_ = 0;
};

// Each signed form sends its path with the typed values scoped under its
// resource and its "id"; a refusal ends in the server's reason in the
// form's alert with the form still up; the accepted values push the message
// screen with the form's texts.
TEST_F(AccountSettingsForms, EachFormSendsItsFieldsAndShowsTheRefusalOrTheMessage) {
    NSAutoreleasePool pool;
    using Typed = std::vector<std::pair<int, std::string>>;
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::string path;
        Typed refused;  // empty: the form has no refusal a player can cause
        std::string reason;
        Typed accepted;
        Params params;  // of the accepted submission
        std::string message, titleLabel;
    };
    const std::vector<Case> cases = {
        {"ChangeName", "/users/update_name.xml", {{1, "Taken"}}, "has already been taken", {{1, "Robin"}},
         {{"user[name]", "Robin"}, {"id", "me"}}, "You have changed your VuzoVedev name to Robin.", "Change Name"},
        {"ChangeEmail", "/http_basic_credentials/update_email.xml", {{1, "other@bird.example"}},
         "has already been taken", {{1, "new@bird.example"}},
         {{"http_basic_credential[email]", "new@bird.example"}, {"id", "me"}},
         "Your email has been changed to\nnew@bird.example.", "Change Email"},
        {"ChangePassword", "/http_basic_credentials/update_password.xml", {{1, "wrong"}, {2, "n1"}, {3, "n1"}},
         AccountSettingsRoutes::kWrongPassword, {{1, "secret"}, {2, "n1"}, {3, "n1"}},
         {{"http_basic_credential[old_password]", "secret"}, {"http_basic_credential[password]", "n1"},
          {"http_basic_credential[password_confirmation]", "n1"}, {"id", "me"}},
         "Your password has been successfully changed!", "Change Password"},
        {"ResetPassword", "/support/do_pw_reset.xml", {}, "", {}, {{"id", "77"}},
         "We generated a new password and sent an email to the address we have on file. It should be there in a few "
         "minutes.",
         "Password Reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->clearLog();
        auto* form = load(c.name);
        ASSERT_NE(form, nullptr);
        open(form);
        if (!c.refused.empty()) {
            for (const auto& [tag, text] : c.refused) type(form, tag, text);
            submit(form);
            ASSERT_EQ(server_->requestsTo(c.path).size(), 1u);
            const auto alerts = formAlerts();
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_NE(alerts[0]->message().find(c.reason), std::string::npos) << alerts[0]->message();
            EXPECT_EQ(nav_->topViewController(), form);
            alerts[0]->dismissWithClickedButtonIndex(0, false);
            server_->clearLog();
        }
        for (const auto& [tag, text] : c.accepted) type(form, tag, text);
        submit(form);
        const auto sent = server_->requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_TRUE(sent[0].verified) << sent[0].refusal;
        for (const auto& [key, value] : c.params) EXPECT_EQ(sent[0].param(key), value) << key;
        EXPECT_TRUE(formAlerts().empty());
        ASSERT_NE(messageOnTop(), nullptr);
        EXPECT_EQ(messageOnTop()->messageLabel()->text(), c.message);
        EXPECT_EQ(messageOnTop()->messageTitleLabel()->text(), c.titleLabel);
        close();
    }
    // What the server now holds, and what the client took from it.
    EXPECT_EQ(VuzoVedev::lastLoggedInUserName(), "Robin");
    EXPECT_EQ(settings_->emailLogins().at("77").email, "new@bird.example");
    EXPECT_EQ(settings_->emailLogins().at("77").password, "n1");
    EXPECT_EQ(settings_->passwordResets().at("77"), 1);
}

// An empty new password is no change: the server accepts the request, and
// the message says the password has not been changed; the fields are given
// back what was typed.
TEST_F(AccountSettingsForms, AnEmptyNewPasswordReportsNoChangeAfterASuccessfulRequest) {
    NSAutoreleasePool pool;
    auto* form = load<OFFormControllerHelper>("ChangePassword");
    open(form);
    type(form, 1, "secret");
    submit(form);
    ASSERT_EQ(server_->requestsTo("/http_basic_credentials/update_password.xml").size(), 1u);
    EXPECT_EQ(server_->requestsTo("/http_basic_credentials/update_password.xml")[0].status, 200);
    ASSERT_NE(messageOnTop(), nullptr);
    EXPECT_EQ(messageOnTop()->messageLabel()->text(), "Your password has not been changed.");
    EXPECT_EQ(settings_->emailLogins().at("77").password, "secret");
    EXPECT_EQ(static_cast<UITextField*>(OFFindViewByTag(form->view(), 1))->text(), "secret");
}

// The e-mail form shows the address the server has for "me", or says it
// could not get one; the new-address field starts empty.
TEST_F(AccountSettingsForms, TheEmailFormShowsTheCurrentAddressOrTheFailure) {
    NSAutoreleasePool pool;
    for (bool hasLogin : {true, false}) {
        SCOPED_TRACE(hasLogin ? "with an e-mail login" : "without one");
        if (!hasLogin) settings_->setEmailLogin("77", {"", ""});
        server_->clearLog();
        auto* form = load<OFChangeEmailController>("ChangeEmail");
        open(form);
        ASSERT_TRUE(waitUntil([&] { return !form->currentEmailLabel()->text().empty(); }));
        EXPECT_EQ(form->currentEmailLabel()->text(), hasLogin ? "me@bird.example" : "error getting email for user");
        EXPECT_EQ(form->newEmailField()->text(), "");
        const auto asked = server_->requestsTo("/http_basic_credentials/me.xml");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].method, "GET");
        close();
    }
}

// The name form shows the current name; its device-only note (tag 5) is
// hidden once the account has another credential.
TEST_F(AccountSettingsForms, TheNameFormHidesTheDeviceAccountNoteForSecuredAccounts) {
    NSAutoreleasePool pool;
    for (bool secured : {false, true}) {
        SCOPED_TRACE(secured ? "secured" : "device only");
        VuzoVedev::setLoggedInUserHasNonDeviceCredential(secured);
        auto* form = load<OFChangeNameController>("ChangeName");
        open(form);
        EXPECT_EQ(form->currentNameLabel()->text(), "Me");
        UIView* note = OFFindViewByTag(form->view(), 5);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->isHidden(), secured);
        close();
    }
}

// Parental controls on: the pair goes to the device's XP path without a
// player's session; a differing pair is the server's message; the answer
// is kept on the device, the screen pops and the change is announced.
// Off: a DELETE with the password in its query, the device keeps none.
TEST_F(AccountSettingsForms, ParentalControlsTurnOnAndOffThroughTheDevicesPath) {
    NSAutoreleasePool pool;
    auto* enable = load("EnableParentalControls");
    open(enable);
    type(enable, 1, "pc-one");
    type(enable, 2, "pc-two");
    submit(enable);
    ASSERT_EQ(formAlerts().size(), 1u);
    EXPECT_EQ(formAlerts()[0]->message(), std::string("Password ") + AccountSettingsRoutes::kMismatch);
    formAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(controlsChanged_, 0);
    EXPECT_EQ(nav_->topViewController(), enable);

    server_->clearLog();
    type(enable, 2, "pc-one");
    submit(enable);
    const auto on = server_->requestsTo(controlsPath());
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].method, "POST");
    EXPECT_TRUE(on[0].verified) << on[0].refusal;
    EXPECT_EQ(on[0].param("parental_control[password]"), "pc-one");
    EXPECT_EQ(on[0].param("parental_control[password_confirmation]"), "pc-one");
    EXPECT_TRUE(server_->requestsTo("/xp/sessions").empty()) << "no player's session is asked for";
    EXPECT_TRUE(settings_->parentalControls().at(udid_).enabled);
    ASSERT_NE(deviceControls(), nullptr);
    EXPECT_TRUE(deviceControls()->enabled());
    EXPECT_EQ(controlsChanged_, 1);
    EXPECT_EQ(nav_->topViewController(), root_.get());
    EXPECT_TRUE(formAlerts().empty());

    auto* disable = load("DisableParentalControls");
    nav_->pushViewController(disable, false);
    settle();
    type(disable, 1, "wrong");
    submit(disable);
    ASSERT_EQ(formAlerts().size(), 1u);
    EXPECT_EQ(formAlerts()[0]->message(), AccountSettingsRoutes::kWrongPassword);
    formAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_NE(deviceControls(), nullptr);

    server_->clearLog();
    type(disable, 1, "pc-one");
    submit(disable);
    const auto off = server_->requestsTo(controlsPath());
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].method, "DELETE");
    EXPECT_TRUE(off[0].verified) << off[0].refusal;
    EXPECT_EQ(off[0].param("password"), "pc-one");
    EXPECT_FALSE(settings_->parentalControls().at(udid_).enabled);
    EXPECT_EQ(deviceControls(), nullptr);
    EXPECT_EQ(controlsChanged_, 2);
    EXPECT_EQ(nav_->topViewController(), root_.get());
}

// With the client's most talkative logging, nothing logged while the
// password forms run holds a typed password, the query of the DELETE
// included.
TEST_F(AccountSettingsForms, TypedPasswordsNeverReachTheLog) {
    NSAutoreleasePool pool;
    const int level = OFLogging::loggingLevel();
    OFLogging::setLoggingLevel(1000);
    NSLogCapture log;
    auto* change = load("ChangePassword");
    open(change);
    type(change, 1, "secret");
    type(change, 2, "Zq81-new");
    type(change, 3, "Zq81-new");
    submit(change);
    ASSERT_NE(messageOnTop(), nullptr);
    close();
    auto* enable = load("EnableParentalControls");
    open(enable);
    type(enable, 1, "Pc77-lock");
    type(enable, 2, "Pc77-lock");
    submit(enable);
    auto* disable = load("DisableParentalControls");
    nav_->pushViewController(disable, false);
    settle();
    type(disable, 1, "Pc77-lock");
    submit(disable);
    ASSERT_EQ(server_->requestsTo(controlsPath()).size(), 2u);
    EXPECT_EQ(server_->requestsTo(controlsPath())[1].status, 200);
    OFLogging::setLoggingLevel(level);
    EXPECT_FALSE(log.lines().empty()) << "the logging was on";
    for (const char* secret : {"secret", "Zq81-new", "Pc77-lock"}) EXPECT_FALSE(log.contains(secret)) << secret;
}
