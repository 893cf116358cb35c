// The Facebook login screen against the loopback server and the loopback
// peer that plays the social network, through the real web engine: the
// login dialog on appearing, the form that submits itself with the Facebook
// user and session once the player is in, the posting permission stored by a
// second submission that alone completes the flow, errors and cancel that
// leave the screen, the question a link in the dialog asks, and the dialog
// closed with the screen.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../forms/FormFixture.h"
#include "FacebookTestServer.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "OFControllerLoaderObjC.h"
#include "OFFBDialog.h"
#include "OFFBPermissionDialog.h"
#include "OFFBSession.h"
#include "OFFacebookAccountLoginController.h"
#include "OFNotification.h"
#include "OFShowMessageAndReturnController.h"
#include "RefusingPort.h"
#include "SocialTestServerAccountRoutes.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIDevice.h"
#include "WebKit/UIWebView.h"

// The window's subviews, held while some of them leave it.
static std::vector<Ref<UIView>> facebookLoginKeptSubviews(UIView* parent) {
    const std::vector<UIView*> views = parent->subviews();
    return {views.begin(), views.end()};
}

namespace {
constexpr const char* kAccountLoginFbuid = "100000123456789";     // past 32 bits; secures Ann's account
constexpr const char* kNewFbuid = "100000987654321";  // linked to nobody yet

class AccountTestFacebookSettingsController : public OFViewController {
    NS_CLASS(AccountTestFacebookSettingsController, OFViewController)
};
}  // namespace
NS_IMPLEMENT_CLASS(AccountTestFacebookSettingsController, OFViewController)

class FacebookAccountLogin : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
        accounts_ = installAccountRoutes(*server_);
        server_->addUser({"88", "Ann"});
        accounts_->addCredential({"fbconnect", kAccountLoginFbuid, "", "88"});
        answerSessionFor(kNewFbuid);
        OFSettings* settings = OFSettings::instance();
        settings->setDefaultTag("facebook-rest-url", peer_.restURL());
        settings->setDefaultTag("facebook-rest-secure-url", peer_.restURL());
        settings->setDefaultTag("facebook-login-url", peer_.rootURL());
        settings->setDefaultTag("facebook-callback-url", peer_.rootURL());
        VuzoVedev::setLoggedInUserHasFbconnectCredential(false);
        savedOpener_ = UIApplication::setURLOpener([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
        OFNotification::sharedInstance()->clearShownTexts();
    }
    void TearDown() override {
        UIApplication::setURLOpener(savedOpener_);
        if (window_)
            for (UIView* v : facebookLoginKeptSubviews(window_))
                if (dynamic_cast<OFTFBDialog*>(v)) v->removeFromSuperview();
        FormFixture::TearDown();
    }

    // Turns the run loops (the web engine answers there) until `done`.
    template <class F>
    bool spin(F done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            driver_->advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    static std::string documentOf(OFTFBDialog* dialog) {
        NSURLRequest* shown = dialog->webView()->request();
        return shown ? shown->URL() : std::string();
    }
    bool showing(OFTFBDialog* dialog, const std::string& path) {
        return spin([&] {
            return documentOf(dialog).find(path) != std::string::npos && !dialog->webView()->isLoading() &&
                   !dialog->spinner()->isAnimating();
        });
    }
    static void press(OFTFBDialog* dialog, const std::string& id) {
        dialog->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
    }
    // The form on a stack of a plain root and a settings screen.
    OFFacebookAccountLoginController* open(bool adding, bool postingPermission) {
        auto* form = dynamic_cast<OFFacebookAccountLoginController*>(
            OFControllerLoaderObjC::loader()->load("FacebookAccountLogin"));
        if (!form) return nullptr;
        form->setAddingAdditionalCredential(adding);
        form->setGetPostingPermission(postingPermission);
        settings_ = NSMakeAutoreleased<AccountTestFacebookSettingsController>(
            [](AccountTestFacebookSettingsController* c) { return c->init(); });
        show(NSMakeAutoreleased<OFViewController>([](OFViewController* c) { return c->init(); }));
        nav_->pushViewController(settings_, false);
        nav_->pushViewController(form, false);
        driver_->settle(2);
        return form;
    }
    std::string statusImage(OFFacebookAccountLoginController* form) const {
        UIImage* image = form->fbLoggedInStatusImageView() ? form->fbLoggedInStatusImageView()->image() : nullptr;
        return image ? image->name() : "";
    }
    static bool sawText(const std::string& text) {
        const auto texts = OFNotification::sharedInstance()->shownTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static UIAlertView* alertTitled(const std::string& title) {
        for (UIAlertView* alert : UIAlertView::visibleAlerts())
            if (alert->title() == title) return alert;
        return nullptr;
    }

    // The Facebook user the peer's session proxy logs in.
    void answerSessionFor(const std::string& uid) {
        peer_.proxyReply = "<auth_getSession_response><session_key>fb-session-key</session_key><uid>" + uid +
                           "</uid><expires>0</expires><secret>fb-secret</secret></auth_getSession_response>";
    }

    FacebookTestServer peer_;
    std::shared_ptr<AccountRoutes> accounts_;
    Ref<UIViewController> settings_;
    std::vector<std::string> opened_;
    UIApplication::URLOpener savedOpener_;
};

// Once the player is in, the form sends the Facebook user (as a decimal
// 64-bit number) and the session key, to link or to log in, and ends in the
// screen that says so.
TEST_F(FacebookAccountLogin, ThePlayerInTheFormSubmitsItselfWithTheFacebookUserAndSession) {
    struct Case {
        bool adding;
        std::string path, scope, loadingText, messageTitle;
        bool signedRequest;
        const char* fbuid;
    };
    const Case cases[] = {
        {true, "/users_credentials.xml", "users_credential", "Connecting To Facebook", "Connected to Facebook", true,
         kNewFbuid},
        {false, "/session.xml", "credential", "Logging In To VuzoVedev", "Switch Accounts", false, kAccountLoginFbuid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NSAutoreleasePool pool;
        server_->clearLog();
        OFNotification::sharedInstance()->clearShownTexts();
        answerSessionFor(c.fbuid);
        OFFacebookAccountLoginController* form = open(c.adding, false);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(statusImage(form), OFFacebookAccountController::kStatusFailureImage);
        EXPECT_TRUE(form->navigationItem()->hidesBackButton());
        ASSERT_NE(form->loginDialog(), nullptr) << "the login dialog opens as the screen appears";
        Ref<OFFBDialog> dialog = form->loginDialog();
        ASSERT_TRUE(showing(dialog, "/login.php"));
        EXPECT_EQ(form->findFriendsLabel()->isHidden(), !c.adding);
        press(dialog, "submit");

        auto message = [&] { return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController()); };
        ASSERT_TRUE(spin([&] { return message() != nullptr; })) << driver_->dump();
        EXPECT_EQ(statusImage(form), OFFacebookAccountController::kStatusSuccessImage);
        EXPECT_EQ(std::to_string(form->fbuid()), c.fbuid);
        const auto sent = server_->requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].param("credential_type"), "fbconnect");
        EXPECT_EQ(sent[0].param("credential[fbuid]"), c.fbuid);
        EXPECT_EQ(sent[0].param("credential[session_key]"), "fb-session-key");
        EXPECT_EQ(sent[0].param("udid"), UIDevice::currentDevice()->uniqueIdentifier());
        EXPECT_EQ(sent[0].hasParam("enable_stream_integration"), c.adding);
        EXPECT_FALSE(sent[0].hasParam("credential[has_extended_credentials]"));
        EXPECT_EQ(form->shouldUseOAuth(), c.signedRequest) << "acts for the logged-in player only when linking";
        EXPECT_TRUE(server_->requestsTo("/extended_credentials.xml").empty());
        EXPECT_TRUE(sawText(c.loadingText));
        EXPECT_EQ(message()->messageTitleLabel()->text(), c.messageTitle);
        EXPECT_TRUE(VuzoVedev::loggedInUserHasFbconnectCredential());
        if (c.adding) {
            EXPECT_EQ(message()->controllerToPopTo(), settings_.get());
        } else {
            EXPECT_EQ(server_->requestsTo("/bootstrap.xml").size(), 1u);
            EXPECT_EQ(message()->messageLabel()->text(), "You are now logged into VuzoVedev as:\n Ann");
        }
        // The dialog closed itself once the player was in, and leaves the window.
        EXPECT_EQ(form->loginDialog(), nullptr);
        ASSERT_TRUE(spin([&] { return dialog->window() == nullptr; }, 5));
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        VuzoVedev::setLoggedInUserHasFbconnectCredential(false);
    }
}

// With posting permission wanted, the permission dialog follows the login;
// the link is not complete until the permission is stored, and a grant that
// comes while the first submission runs waits for its answer.
TEST_F(FacebookAccountLogin, PostingPermissionIsStoredBySecondSubmissionThatCompletesTheFlow) {
    NSAutoreleasePool pool;
    // The link's answer waits until the test lets it go, so that the grant below comes before it.
    const char* link = "/users_credentials.xml";
    const char* extendedPath = "/extended_credentials.xml";
    SocialTestServer::Fault held;
    held.hold = true;
    held.times = 1;
    server_->setFault(link, held);
    // And so does the second one's, so that the screen is still there when the request is seen.
    server_->setFault(extendedPath, held);
    OFFacebookAccountLoginController* form = open(true, true);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(showing(form->loginDialog(), "/login.php"));
    press(form->loginDialog(), "submit");
    ASSERT_TRUE(spin([&] { return form->permissionDialog() != nullptr; }));
    ASSERT_TRUE(spin([&] { return server_->heldCount(link) == 1; }));
    ASSERT_TRUE(form->isSubmitting());
    ASSERT_FALSE(form->initialFormHasBeenSubmitted());
    // The grant, as the permission page's dialog tells it, before the link's answer.
    Ref<OFFBPermissionDialog> permission = form->permissionDialog();
    EXPECT_EQ(permission->permission(), "publish_stream");
    // Its page in first: one still loading when the test ends would fail into the next test.
    ASSERT_TRUE(showing(permission, "/connect/prompt_permission.php"));
    form->dialogDidSucceed(permission);
    EXPECT_TRUE(server_->requestsTo(extendedPath).empty() && server_->heldCount(extendedPath) == 0)
        << "not while the first one runs";
    server_->releaseHeld(link);

    auto extended = [&] { return server_->requestsTo(extendedPath); };
    ASSERT_TRUE(spin([&] { return server_->heldCount(extendedPath) == 1; }));
    EXPECT_TRUE(form->initialFormHasBeenSubmitted());
    EXPECT_EQ(nav_->topViewController(), form) << "the link alone does not complete the flow";
    server_->releaseHeld(extendedPath);
    ASSERT_TRUE(spin([&] { return !extended().empty(); }));
    ASSERT_EQ(extended().size(), 1u);
    const auto sent = extended()[0];
    EXPECT_EQ(sent.param("credential[has_extended_credentials]"), "true");
    EXPECT_EQ(sent.param("credential_type"), "fbconnect");
    EXPECT_EQ(sent.param("credential[fbuid]"), kNewFbuid);
    EXPECT_EQ(sent.param("enable_stream_integration"), "true");

    auto message = [&] { return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController()); };
    ASSERT_TRUE(spin([&] { return message() != nullptr; }));
    EXPECT_EQ(message()->messageTitleLabel()->text(), "Connected to Facebook");
    EXPECT_EQ(server_->requestsTo("/users_credentials.xml").size(), 1u);
    bool stored = false;
    for (const auto& c : accounts_->credentials())
        stored |= c.type == "fbconnect" && c.login == kNewFbuid && c.userId == "77" && c.extended;
    EXPECT_TRUE(stored);
}

// The same through the permission page itself: the grant pressed there.
TEST_F(FacebookAccountLogin, ThePermissionPagesGrantCompletesTheLink) {
    NSAutoreleasePool pool;
    OFFacebookAccountLoginController* form = open(true, true);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(showing(form->loginDialog(), "/login.php"));
    press(form->loginDialog(), "submit");
    ASSERT_TRUE(spin([&] { return form->permissionDialog() != nullptr; }));
    Ref<OFFBPermissionDialog> permission = form->permissionDialog();
    ASSERT_TRUE(showing(permission, "/connect/prompt_permission.php"));
    EXPECT_EQ(peer_.pages().back().param("ext_perm"), "publish_stream");
    press(permission, "allow");
    auto message = [&] { return dynamic_cast<OFShowMessageAndReturnController*>(nav_->topViewController()); };
    ASSERT_TRUE(spin([&] { return message() != nullptr; }));
    EXPECT_EQ(server_->requestsTo("/users_credentials.xml").size(), 1u);
    ASSERT_EQ(server_->requestsTo("/extended_credentials.xml").size(), 1u);
    EXPECT_EQ(server_->requestsTo("/extended_credentials.xml")[0].param("credential[has_extended_credentials]"), "true");
}

// A dialog that fails tells the player and leaves the screen; one the player
// closes just leaves it.
TEST_F(FacebookAccountLogin, ADialogErrorAlertsAndACancelLeavesTheScreen) {
    for (bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "error" : "cancel");
        NSAutoreleasePool pool;
        RefusingPort refusing;
        if (failing) OFSettings::instance()->setDefaultTag("facebook-login-url", refusing.url());
        OFFacebookAccountLoginController* form = open(true, false);
        ASSERT_NE(form, nullptr);
        Ref<OFFacebookAccountLoginController> keep(form);
        if (!failing) {
            ASSERT_TRUE(showing(form->loginDialog(), "/login.php"));
            press(form->loginDialog(), "cancel");
        }
        ASSERT_TRUE(spin([&] { return nav_->topViewController() != form; }));
        driver_->advance(0.5);
        EXPECT_EQ(nav_->topViewController(), settings_.get());
        UIAlertView* alert = alertTitled("Facebook Connect Error");
        EXPECT_EQ(alert != nullptr, failing);
        if (alert) {
            EXPECT_FALSE(alert->message().empty());
            // The engine's text (the refused port, a code) stays in the log.
            EXPECT_EQ(alert->message(), "Can't reach Facebook. Check your connection and try again.");
            EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"Ok"});
            alert->dismissWithClickedButtonIndex(0, false);
        }
        EXPECT_EQ(form->loginDialog(), nullptr);
        EXPECT_TRUE(server_->requestsTo("/users_credentials.xml").empty());
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        OFSettings::instance()->setDefaultTag("facebook-login-url", peer_.rootURL());
    }
}

// A link on the dialog's page asks first; "Open Link" hands a web address to
// the system browser, never another scheme, and the dialog stays where it was.
TEST_F(FacebookAccountLogin, ALinkAsksBeforeTheSystemBrowserOpensIt) {
    NSAutoreleasePool pool;
    peer_.loginPageExtra = "<p><a id='help' href='http://help.bird.example/faq'>Help</a> "
                           "<a id='other' href='ftp://files.bird.example/x'>Files</a></p>";
    VuzoVedev::setApplicationDisplayName("Bird Cave");
    OFFacebookAccountLoginController* form = open(true, false);
    ASSERT_NE(form, nullptr);
    OFFBDialog* dialog = form->loginDialog();
    ASSERT_TRUE(showing(dialog, "/login.php"));
    struct Case {
        const char* link;
        const char* host;
        int button;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"help", "help.bird.example", 0, {}},
        {"help", "help.bird.example", 1, {"http://help.bird.example/faq"}},
        {"other", "files.bird.example", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + std::to_string(c.button));
        opened_.clear();
        press(dialog, c.link);
        ASSERT_TRUE(spin([&] { return alertTitled("Open Link In Safari") != nullptr; }, 10));
        UIAlertView* alert = alertTitled("Open Link In Safari");
        EXPECT_EQ(alert->message(), std::string("Exit Bird Cave and open ") + c.host + " in Safari?");
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "Open Link"}));
        alert->dismissWithClickedButtonIndex(c.button, false);
        EXPECT_EQ(opened_, c.opened);
        EXPECT_NE(documentOf(dialog).find("/login.php"), std::string::npos) << "the dialog never follows it";
    }
    EXPECT_EQ(form->loginDialog(), dialog);
}

// The dialog opens as the screen appears, unless the screen says to wait,
// and goes with the screen; the session no longer reports to it.
TEST_F(FacebookAccountLogin, TheDialogOpensOnAppearingUnlessSkippedAndGoesWithTheScreen) {
    NSAutoreleasePool pool;
    {
        auto* skipping = dynamic_cast<OFFacebookAccountLoginController*>(
            OFControllerLoaderObjC::loader()->load("FacebookAccountLogin"));
        ASSERT_NE(skipping, nullptr);
        skipping->setSkipLoginOnAppear(true);
        show(skipping);
        driver_->settle(2);
        EXPECT_EQ(skipping->loginDialog(), nullptr);
        spin([] { return false; }, 0.3);
        EXPECT_EQ(peer_.pageCount("/login.php"), 0);
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
    OFFacebookAccountLoginController* form = open(true, false);
    ASSERT_NE(form, nullptr);
    Ref<OFFacebookAccountLoginController> keep(form);
    Ref<OFFBDialog> dialog = form->loginDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(showing(dialog, "/login.php"));
    OFFBSession* session = dialog->session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->getSessionProxy(), peer_.rootURL() + "fbconnect/get_session");
    nav_->popViewControllerAnimated(false);
    driver_->settle(2);
    EXPECT_EQ(form->loginDialog(), nullptr);
    EXPECT_EQ(dialog->delegate(), nullptr);
    ASSERT_TRUE(spin([&] { return dialog->window() == nullptr; }, 5));
    for (OFFBSessionDelegate* d : session->delegates()) EXPECT_NE(d, static_cast<OFFBSessionDelegate*>(form));
}
