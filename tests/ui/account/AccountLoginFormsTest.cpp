// The account set-up forms against the loopback server: what each form posts
// (path, scoped fields, hidden parameters, signing, the loading text), what
// follows a good login or link (the local credentials dropped, a bootstrap,
// the logged-in or linked screen, or the flow's completion), a failed
// bootstrap, the server's field errors, the pop target over the stack, and the
// screens that lead from the e-mail login to the other account types and to a
// new account, and the flow that ends inside a modal by dismissing it.
#include <string>
#include <vector>

#include "../forms/FormFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFAccountSetupBaseController.h"
#include "OFControllerLoaderObjC.h"
#include "OFHttpCredentialsCreateController.h"
#include "OFInvocation.h"
#include "OFNavigationController.h"
#include "OFNotification.h"
#include "OFSelectAccountTypeController.h"
#include "OFShowMessageAndReturnController.h"
#include "OFTwitterAccountLoginController.h"
#include "OFVuzoVedevAccountLoginController.h"
#include "SocialTestServerAccountRoutes.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"

namespace {
// Counts its calls: the flow's completion and cancel invocations.
class FlowProbe : public NSObject {
    NS_CLASS(FlowProbe, NSObject)
public:
    void completed() { ++completions; }
    void cancelled() { ++cancels; }
    int completions = 0, cancels = 0;
};

// The name screen of the new-account path, as the loader finds it under the
// tests' class prefix: it records what the login screen hands it.
class AccountTestNewAccountController : public OFViewController {
    NS_CLASS(AccountTestNewAccountController, OFViewController)
public:
    void setOnCompletionInvocation(OFInvocation* i) { completion = i; }
    void setOnCancelInvocation(OFInvocation* i) { cancel = i; }
    void setAllowNavigatingBack(bool v) { allowBack = v; }
    void setHideNavigationBar(bool v) { hideBar = v; }
    Ref<OFInvocation> completion, cancel;
    bool allowBack = false, hideBar = true;
};

// A plain screen standing for settings or a stack's root.
class AccountTestPlainController : public OFViewController {
    NS_CLASS(AccountTestPlainController, OFViewController)
};

NS_IMPLEMENT_CLASS(FlowProbe, NSObject,
    cls.method("completed", &FlowProbe::completed);
    cls.method("cancelled", &FlowProbe::cancelled);
)
NS_IMPLEMENT_CLASS(AccountTestNewAccountController, OFViewController,
    cls.method("setOnCompletionInvocation:", &AccountTestNewAccountController::setOnCompletionInvocation);
    cls.method("setOnCancelInvocation:", &AccountTestNewAccountController::setOnCancelInvocation);
    cls.method("setAllowNavigatingBack:", &AccountTestNewAccountController::setAllowNavigatingBack);
    cls.method("setHideNavigationBar:", &AccountTestNewAccountController::setHideNavigationBar);
)
NS_IMPLEMENT_CLASS(AccountTestPlainController, OFViewController)

class AccountForms : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        accounts_ = installAccountRoutes(*server_);
        server_->addUser({"88", "Ann"});
        accounts_->addCredential({"http_basic", "ann@bird.example", "secret", "88"});
        accounts_->addCredential({"twitter", "annbird", "tweet", "88"});
        accounts_->addCredential({"twitter", "taken", "x", "99"});
        savedPrefix_ = OFControllerLoaderObjC::overrideClassNamePrefix();
        savedSuffix_ = OFControllerLoaderObjC::overrideAssetFileSuffix();
        OFControllerLoaderObjC::setOverrideClassNamePrefix("AccountTest");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("AccountTestNoLayout");
        probe_ = NSCreate<FlowProbe>();
    }
    void TearDown() override {
        OFControllerLoaderObjC::setOverrideClassNamePrefix(savedPrefix_);
        OFControllerLoaderObjC::setOverrideAssetFileSuffix(savedSuffix_);
        FormFixture::TearDown();
    }
    template <class T = OFAccountSetupBaseController>
    T* load(const std::string& name) {
        auto* screen = dynamic_cast<T*>(OFControllerLoaderObjC::loader()->load(name));
        EXPECT_NE(screen, nullptr) << name;
        return screen;
    }
    // A stack of a plain root with the form on top (and `between` under it).
    void open(UIViewController* form, const std::vector<UIViewController*>& between = {}) {
        show(NSMakeAutoreleased<AccountTestPlainController>([](AccountTestPlainController* c) { return c->init(); }));
        for (UIViewController* c : between) nav_->pushViewController(c, false);
        nav_->pushViewController(form, false);
        settle();
    }
    void type(UIViewController* form, int tag, const std::string& text) {
        auto* field = static_cast<UITextField*>(OFFindViewByTag(form->view(), tag));
        ASSERT_NE(field, nullptr) << "tag " << tag;
        field->becomeFirstResponder();
        driver_->typeText(text);
    }
    UIViewController* top() const { return nav_->topViewController(); }
    OFShowMessageAndReturnController* messageOnTop() const {
        return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController());
    }
    static bool sawText(const std::string& text) {
        const auto texts = OFNotification::sharedInstance()->shownTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The screens' own alerts (the request layer may add a notice of its own beside them).
    static std::vector<UIAlertView*> screenAlerts() {
        std::vector<UIAlertView*> out;
        for (UIAlertView* alert : UIAlertView::visibleAlerts())
            if (alert->title() == "Oops! There was a problem:" || alert->message() == OFAccountSetupBaseController::kBootstrapFailedMessage ||
                alert->message().find("creating a new account") != std::string::npos)
                out.push_back(alert);
        return out;
    }
    static std::vector<std::string> alertTitles() {
        std::vector<std::string> out;
        for (UIAlertView* alert : screenAlerts()) out.push_back(alert->title());
        return out;
    }
    OFInvocation* completion() { return OFInvocation::invocationForTarget(probe_, sel("completed")); }
    OFInvocation* cancel() { return OFInvocation::invocationForTarget(probe_, sel("cancelled")); }

    std::shared_ptr<AccountRoutes> accounts_;
    Ref<FlowProbe> probe_;
    std::string savedPrefix_, savedSuffix_;
};

// Each form posts its path with its fields scoped under its resource name,
// the udid and its other hidden parameters unscoped, asks for authentication
// exactly when it links to the logged-in account, and shows its loading text.
TEST_F(AccountForms, EachFormPostsItsPathFieldsAndHiddenParameters) {
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        bool adding;
        std::vector<std::pair<int, std::string>> typed;
        std::string path;
        std::vector<std::pair<std::string, std::string>> params;  // value "" : must be absent
        bool oauth;
        std::string loadingText;
    };
    const std::string udid = UIDevice::currentDevice()->uniqueIdentifier();
    const std::vector<Case> cases = {
        {"VuzoVedevAccountLogin", false, {{1, "ann@bird.example"}, {2, "wrong"}}, "/session.xml",
         {{"credential[email]", "ann@bird.example"}, {"credential[password]", "wrong"},
          {"credential_type", "http_basic"}, {"enable_stream_integration", ""}},
         false, "Submitting"},
        {"TwitterAccountLogin", false, {{1, "annbird"}, {2, "wrong"}}, "/session.xml",
         {{"credential[username]", "annbird"}, {"credential[password]", "wrong"}, {"credential_type", "twitter"},
          {"enable_stream_integration", ""}},
         false, "Logging In To VuzoVedev"},
        {"TwitterAccountLogin", true, {{1, "taken"}, {2, "x"}}, "/users_credentials.xml",
         {{"credential[username]", "taken"}, {"credential[password]", "x"}, {"credential_type", "twitter"},
          {"enable_stream_integration", "true"}},
         true, "Connecting To Twitter"},
        {"HttpCredentialsCreate", true, {{2, "taken@bird.example"}, {3, "pw"}, {4, "pw2"}}, "/users_credentials.xml",
         {{"credential[email]", "taken@bird.example"}, {"credential[password]", "pw"},
          {"credential[password_confirmation]", "pw2"}, {"credential_type", "http_basic"},
          {"enable_stream_integration", ""}},
         true, "Submitting"},
    };
    // The e-mail address is taken by another player, so every case ends in an error and stays put.
    accounts_->addCredential({"http_basic", "taken@bird.example", "x", "99"});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.adding ? " adding" : ""));
        server_->clearLog();
        OFNotification::sharedInstance()->clearShownTexts();
        auto* form = load(c.name);
        ASSERT_NE(form, nullptr);
        if (c.adding) form->setAddingAdditionalCredential(true);
        open(form);
        for (const auto& [tag, text] : c.typed) type(form, tag, text);
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
        settle();
        const auto sent = server_->requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].param("udid"), udid);
        EXPECT_FALSE(udid.empty());
        for (const auto& [key, value] : c.params) {
            if (value.empty()) EXPECT_FALSE(sent[0].hasParam(key)) << key;
            else EXPECT_EQ(sent[0].param(key), value) << key;
        }
        EXPECT_EQ(form->shouldUseOAuth(), c.oauth);
        EXPECT_TRUE(sawText(c.loadingText));
        EXPECT_TRUE(server_->requestsTo("/bootstrap.xml").empty()) << "a refused login logs nobody in";
        EXPECT_EQ(top(), form);
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Oops! There was a problem:"});
        EXPECT_NE(screenAlerts()[0]->message().find(c.adding ? AccountRoutes::kTaken
                                                                             : AccountRoutes::kWrongLogin),
                  std::string::npos)
            << screenAlerts()[0]->message();
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// A login a player without an access token sends (the login screen's case):
// the form needs no authentication, so it goes out at once; the local
// credentials are dropped, the device's account bootstraps, and the logged-in
// screen names the player with its back button hidden.
TEST_F(AccountForms, ALoginBootstrapsAndShowsWhomThePlayerIsLoggedInAs) {
    NSAutoreleasePool pool;
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> typed;
    };
    for (const Case& c : std::vector<Case>{{"VuzoVedevAccountLogin", {{1, "ann@bird.example"}, {2, "secret"}}},
                                           {"TwitterAccountLogin", {{1, "annbird"}, {2, "tweet"}}}}) {
        SCOPED_TRACE(c.name);
        server_->clearLog();
        provider_->destroyLocalCredentials();
        auto* form = load(c.name);
        open(form);
        for (const auto& [tag, text] : c.typed) type(form, tag, text);
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(waitUntil([&] { return messageOnTop() != nullptr; }));
        settle();
        ASSERT_EQ(server_->requestsTo("/session.xml").size(), 1u);
        const auto boots = server_->requestsTo("/bootstrap.xml");
        ASSERT_EQ(boots.size(), 1u);
        EXPECT_EQ(VuzoVedev::lastLoggedInUserId(), "88");
        EXPECT_EQ(messageOnTop()->messageLabel()->text(), "You are now logged into VuzoVedev as:\n Ann");
        EXPECT_EQ(messageOnTop()->messageTitleLabel()->text(), "Switch Accounts");
        EXPECT_TRUE(messageOnTop()->navigationItem()->hidesBackButton());
        EXPECT_EQ(messageOnTop()->controllerToPopTo(), nullptr) << "a login leaves to the root";
        EXPECT_TRUE(alertTitles().empty());
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// A good login whose bootstrap then fails names nobody: the failed login's
// alert shows and the form stays on top.
TEST_F(AccountForms, ABootstrapFailureAfterALoginAlertsAndPushesNothing) {
    NSAutoreleasePool pool;
    SocialTestServer::Fault down;
    down.status = 503;
    server_->setFault("/bootstrap.xml", down);
    auto* form = load("VuzoVedevAccountLogin");
    open(form);
    type(form, 1, "ann@bird.example");
    type(form, 2, "secret");
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(waitUntil([&] { return !screenAlerts().empty(); }));
    settle();
    EXPECT_EQ(server_->requestsTo("/bootstrap.xml").size(), 1u);
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    EXPECT_EQ(screenAlerts()[0]->message(), OFAccountSetupBaseController::kBootstrapFailedMessage);
    EXPECT_EQ(top(), form);
    EXPECT_FALSE(static_cast<OFNavigationController*>(nav_.get())->loadingController());
}

// Linking Twitter from settings: the flag is set and the linked screen,
// titled "Finding Friends", goes back to settings; with a completion
// invocation that runs instead and nothing is pushed.
TEST_F(AccountForms, LinkingTwitterShowsTheLinkedScreenOrRunsTheCompletion) {
    NSAutoreleasePool pool;
    for (bool withCompletion : {false, true}) {
        SCOPED_TRACE(withCompletion ? "completion" : "screen");
        VuzoVedev::setLoggedInUserHasTwitterCredential(false);
        Ref<UIViewController> settings =
            NSMakeAutoreleased<AccountTestPlainController>([](AccountTestPlainController* c) { return c->init(); });
        auto* select = load("SelectAccountType");
        auto* form = load<OFTwitterAccountLoginController>("TwitterAccountLogin");
        form->setupForConnectTwitter();
        if (withCompletion) form->setOnCompletionInvocation(completion());
        open(form, {settings.get(), select});
        type(form, 1, withCompletion ? "mebird2" : "mebird");
        type(form, 2, "tweet");
        form->onSubmitForm(nullptr);
        ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }));
        settle();
        EXPECT_TRUE(VuzoVedev::loggedInUserHasTwitterCredential() || withCompletion);
        EXPECT_TRUE(VuzoVedev::loggedInUserHasNonDeviceCredential());
        EXPECT_TRUE(server_->requestsTo("/bootstrap.xml").empty()) << "a link logs nobody in again";
        if (withCompletion) {
            EXPECT_EQ(probe_->completions, 1);
            EXPECT_EQ(top(), form);
        } else {
            ASSERT_NE(messageOnTop(), nullptr);
            EXPECT_EQ(messageOnTop()->messageTitleLabel()->text(), "Connected to Twitter");
            EXPECT_EQ(messageOnTop()->messageLabel()->text(),
                      "Your VuzoVedev and Twitter accounts are now connected! Everyone you're following who has an "
                      "VuzoVedev account will be added to your My Friends list.");
            EXPECT_EQ(messageOnTop()->title(), "Finding Friends");
            EXPECT_EQ(messageOnTop()->controllerToPopTo(), settings.get());
            messageOnTop()->clickedContinue();
            settle();
            EXPECT_EQ(top(), settings.get());
        }
        EXPECT_EQ(accounts_->credentials().back().userId, "77");
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// The pop target when linking: the topmost screen under the set-up screens
// that is not one of them, never the stack's first; nothing when logging in.
TEST_F(AccountForms, ThePopTargetIsTheFirstScreenBelowTheSetUpScreensButNeverTheRoot) {
    NSAutoreleasePool pool;
    auto plain = [] {
        return NSMakeAutoreleased<AccountTestPlainController>([](AccountTestPlainController* c) { return c->init(); });
    };
    {
        SCOPED_TRACE("root, settings, two set-up screens");
        UIViewController* settings = plain();
        auto* form = load("HttpCredentialsCreate");
        open(form, {settings, load("SelectAccountType")});
        EXPECT_EQ(form->getControllerToPopTo(), settings);
        form->setAddingAdditionalCredential(false);
        EXPECT_EQ(form->getControllerToPopTo(), nullptr);
        nav_->view()->removeFromSuperview();
    }
    {
        SCOPED_TRACE("root and set-up screens only");
        auto* form = load("HttpCredentialsCreate");
        open(form, {load("SelectAccountType")});
        EXPECT_EQ(form->getControllerToPopTo(), nullptr);
        // Leaving the flow without a target goes to the root.
        form->popOutOfAccountFlow();
        settle();
        EXPECT_EQ(nav_->viewControllers().size(), 1u);
    }
}

// Securing the account: the flag, then the secured screen.
TEST_F(AccountForms, ANewPasswordSecuresTheAccount) {
    NSAutoreleasePool pool;
    VuzoVedev::setLoggedInUserHasHttpBasicCredential(false);
    auto* form = load("HttpCredentialsCreate");
    open(form);
    type(form, 2, "me@bird.example");
    type(form, 3, "pw");
    type(form, 4, "pw");
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(waitUntil([&] { return messageOnTop() != nullptr; }));
    EXPECT_TRUE(VuzoVedev::loggedInUserHasHttpBasicCredential());
    EXPECT_EQ(messageOnTop()->messageLabel()->text(), "Your account is secured! You may now login from any device.");
    EXPECT_EQ(messageOnTop()->messageTitleLabel()->text(), "Secure Account");
    EXPECT_EQ(messageOnTop()->title(), "Account Secured");
    EXPECT_TRUE(messageOnTop()->navigationItem()->hidesBackButton());
}

// "Create a new account" bootstraps as a new player and pushes the name
// screen with the flow's invocations, back allowed and the bar shown; a
// failure alerts and shows the back button again.
TEST_F(AccountForms, CreatingANewAccountBootstrapsAsANewPlayerAndPushesTheNameScreen) {
    NSAutoreleasePool pool;
    auto* form = load<OFVuzoVedevAccountLoginController>("VuzoVedevAccountLogin");
    form->setOnCompletionInvocation(completion());
    form->setOnCancelInvocation(cancel());
    open(form);
    {
        SCOPED_TRACE("failure");
        SocialTestServer::Fault down;
        down.status = 503;
        down.times = 1;
        server_->setFault("/bootstrap.xml", down);
        form->createNewAccount();
        EXPECT_TRUE(form->navigationItem()->hidesBackButton());
        ASSERT_TRUE(waitUntil([&] { return !screenAlerts().empty(); }));
        settle();
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Error"});
        EXPECT_EQ(screenAlerts()[0]->message(),
                  "There was an error creating a new account. Please verify you are online and try again.");
        EXPECT_EQ(screenAlerts()[0]->buttonTitleAtIndex(0), "Ok");
        EXPECT_FALSE(form->navigationItem()->hidesBackButton());
        EXPECT_EQ(top(), form);
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    }
    server_->clearLog();
    form->createNewAccount();
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<AccountTestNewAccountController*>(top()) != nullptr; }));
    const auto boots = server_->requestsTo("/bootstrap.xml");
    ASSERT_EQ(boots.size(), 1u);
    EXPECT_EQ(boots[0].param("create_new_account"), "1");
    auto* name = dynamic_cast<AccountTestNewAccountController*>(top());
    EXPECT_TRUE(name->allowBack);
    EXPECT_FALSE(name->hideBar);
    ASSERT_TRUE(name->completion && name->cancel);
    name->completion->invoke();
    name->cancel->invoke();
    EXPECT_EQ(probe_->completions, 1);
    EXPECT_EQ(probe_->cancels, 1);
}

// "Other account type" pushes the account-type screen with both
// invocations, whose Twitter button pushes the Twitter login with them.
TEST_F(AccountForms, OtherAccountTypesAreReachedWithTheFlowsInvocations) {
    NSAutoreleasePool pool;
    auto* form = load<OFVuzoVedevAccountLoginController>("VuzoVedevAccountLogin");
    form->setOnCompletionInvocation(completion());
    form->setOnCancelInvocation(cancel());
    open(form);
    form->usedOtherAccountType();
    settle();
    auto* select = dynamic_cast<OFSelectAccountTypeController*>(top());
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->onCompletionInvocation(), form->onCompletionInvocation());
    EXPECT_EQ(select->onCancelInvocation(), form->onCancelInvocation());
    driver_->tap(select->twitterButton());
    settle();
    auto* twitter = dynamic_cast<OFTwitterAccountLoginController*>(top());
    ASSERT_NE(twitter, nullptr);
    EXPECT_EQ(twitter->onCompletionInvocation(), form->onCompletionInvocation());
    EXPECT_EQ(twitter->onCancelInvocation(), form->onCancelInvocation());
    EXPECT_EQ(twitter->integrationInfoLabel()->text(),
              "Enter the Twitter credentials you used to secure your VuzoVedev account.");
    twitter->cancelSetup();
    EXPECT_EQ(probe_->cancels, 1);
}

// Inside a modal the flow ends, or is cancelled without a cancel invocation,
// by dismissing the modal; a cancel invocation runs in its place.
TEST_F(AccountForms, InsideAModalTheFlowEndsByDismissingIt) {
    struct Case {
        const char* what;
        bool cancelling, withCancelInvocation, dismissed;
    };
    const Case cases[] = {
        {"flow ends", false, false, true},
        {"cancel", true, false, true},
        {"cancel with its invocation", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSAutoreleasePool pool;
        probe_->cancels = 0;
        auto* form = load("SelectAccountType");
        ASSERT_NE(form, nullptr);
        if (c.withCancelInvocation) form->setOnCancelInvocation(cancel());
        show(NSMakeAutoreleased<AccountTestPlainController>([](AccountTestPlainController* p) { return p->init(); }));
        auto* modal = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(form); });
        nav_->presentModalViewController(modal, false);
        settle();
        ASSERT_EQ(nav_->modalViewController(), modal);
        if (c.cancelling) form->cancelSetup();
        else form->popOutOfAccountFlow();
        driver_->advance(0.6);
        settle();
        EXPECT_EQ(nav_->modalViewController() == nullptr, c.dismissed);
        EXPECT_EQ(probe_->cancels, c.withCancelInvocation ? 1 : 0);
        if (nav_->modalViewController()) nav_->dismissModalViewControllerAnimated(false);
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

}  // namespace
