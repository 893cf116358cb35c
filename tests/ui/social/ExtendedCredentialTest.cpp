// Posting permission as the social post asks for it, on the dashboard the
// game opens, against the loopback server and the loopback Facebook peer:
// the post's answer 430 makes the post load the network's screen by name
// and wait for its answer. Twitter: the password form shown modally, success
// and cancel answering 0.35 s after it goes, a refused password at once with
// the form left up; asked with the dashboard closed, it still answers. Facebook: only the
// peer's dialogs are shown; the credential is stored before success, and a
// closed dialog cancels.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../people/PeopleFixture.h"
#include "FacebookTestServer.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "OFFBDialog.h"
#include "OFInvocation.h"
#include "OFFBPermissionDialog.h"
#include "OFFacebookExtendedCredentialController.h"
#include "OFRootController.h"
#include "OFSendSocialNotificationCell.h"
#include "OFSendSocialNotificationController.h"
#include "OFSocialNotificationApi.h"
#include "OFSocialNotificationService.h"
#include "OFTwitterExtendedCredentialController.h"
#include "OFUsersCredentialService.h"
#include "SocialTestServerAccountRoutes.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"
#include "WebKit/UIWebView.h"

namespace {
// The tests count requests to this path: one means the first post was refused and nothing
// followed, two means the post was sent again.
constexpr const char* kCredentialPosts = "/notifications.xml";
// One id in three places: the account registered in open(), the uid in the peer's session reply
// and the credential[fbuid] the Facebook test expects.
constexpr const char* kCredentialFbuid = "100000123456789";
constexpr const char* kPosted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources></resources>";

// Builds the body that goes with status 430: needs("TwitterCredential") gives
// <errors><TwitterCredential>extended_credentials</TwitterCredential></errors>.
std::string needs(const std::string& network) {
    return "<errors><" + network + ">extended_credentials</" + network + "></errors>";
}

// Keeps the outcomes in order, so a test can compare the whole list and notice a second or
// unwanted event. The fixture registers its address as the delegate and must unregister it before
// the object goes.
struct CredentialHeard : OFSocialNotificationApiDelegate {
    void didSendSocialNotification() override { events.push_back("sent"); }
    void didFailSendSocialNotification() override { events.push_back("failed"); }
    std::vector<std::string> events;
};

// The answers a caller hears.
class CredentialAnswers : public NSObject {
    // An NSObject with registered methods, because the invocations reach it by selector name
    // rather than through a C++ interface.
    NS_CLASS(CredentialAnswers, NSObject)
public:
    void succeeded() { heard.push_back("success"); }
    void failed() { heard.push_back("failure"); }
    void cancelled() { heard.push_back("cancel"); }
    std::vector<std::string> heard;
};

// The window's subviews, held while some of them leave it.
std::vector<Ref<UIView>> extendedCredentialKeptSubviews(UIView* parent) {
    // The raw pointers are copied into Refs, so a caller can take views off the parent while
    // looping: the list doesn't change under the loop and each view lives until the loop ends.
    const std::vector<UIView*> views = parent->subviews();
    return {views.begin(), views.end()};
}
// These strings must match the names passed to sel() in the closed-dashboard test.
NS_IMPLEMENT_CLASS(CredentialAnswers, NSObject,
    cls.method("succeeded", &CredentialAnswers::succeeded);
    cls.method("failed", &CredentialAnswers::failed);
    cls.method("cancelled", &CredentialAnswers::cancelled);
)

class ExtendedCredentials : public ::testing::Test {
protected:
    // Every test calls this first, since driver() and the helpers go through s_. Server routes,
    // settings and the delegate are put in place before the services start and the dashboard
    // opens.
    void open(const std::string& profile) {
        s_ = std::make_unique<PeopleOnDashboard>(profile);
        ASSERT_TRUE(s_->game->ok());
        accounts_ = installAccountRoutes(s_->server);
        // The values tie in with the tests: "tweet" is the password the success test types,
        // "wrong" is the refused one, and "77" is the user id stored() looks for.
        accounts_->addCredential({"twitter", "robinbird", "tweet", "77"});
        accounts_->addCredential({"fbconnect", kCredentialFbuid, "", "77"});
        peer_.proxyReply = std::string("<auth_getSession_response><session_key>fb-session-key</session_key><uid>") +
                           kCredentialFbuid + "</uid><expires>0</expires><secret>fb-secret</secret></auth_getSession_response>";
        OFSettings* settings = OFSettings::instance();
        // All four addresses lead to the loopback peer, the secure one included, so the dialogs
        // load the peer's pages.
        settings->setDefaultTag("facebook-rest-url", peer_.restURL());
        settings->setDefaultTag("facebook-rest-secure-url", peer_.restURL());
        settings->setDefaultTag("facebook-login-url", peer_.rootURL());
        settings->setDefaultTag("facebook-callback-url", peer_.rootURL());
        OFSocialNotificationApi::setDelegate(&heard_);
        OFUsersCredentialService::initializeService();
        OFSocialNotificationService::initializeService();
        s_->openDashboard();
    }
    // The Facebook test also calls this by hand after each round, and GoogleTest calls it once
    // more at the end, so it has to stand being run twice in a row.
    void TearDown() override {
        OFSocialNotificationApi::setDelegate(nullptr);
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        UIKeyboard::reset();
        // The network's dialogs are direct subviews of the key window, where shownDialog() looks
        // for them. One left behind could be taken for the next round's dialog.
        if (UIWindow* key = UIWindow::keyWindow())
            for (UIView* v : extendedCredentialKeptSubviews(key))
                if (dynamic_cast<OFTFBDialog*>(v)) v->removeFromSuperview();
        // The held screens are let go before the dashboard that showed them is destroyed.
        post_ = nullptr;
        postNav_ = nullptr;
        // True on the second call in a row, or when open() never ran; the services are then not
        // shut down again.
        if (!s_) return;
        // The services stop in the reverse of the order open() started them, while the game and
        // its server still exist.
        OFSocialNotificationService::shutdownService();
        OFUsersCredentialService::shutdownService();
        s_.reset();
    }

    UITestDriver& driver() { return s_->driver(); }
    UIViewController* root() const { return VuzoVedev::getRootController(); }
    // Null whenever a link is missing: no root because the dashboard is closed, nothing modal, or
    // another screen on top. It says nothing about a slide still running, so callers that care
    // check that as well.
    OFTwitterExtendedCredentialController* shownTwitterForm() const {
        auto* nav = root() ? dynamic_cast<UINavigationController*>(root()->modalViewController()) : nullptr;
        return nav ? dynamic_cast<OFTwitterExtendedCredentialController*>(nav->topViewController()) : nullptr;
    }
    // Real time with the run loops turning (the web engine answers there)
    // and the screens' clock moving on.
    template <class F>
    bool spin(F done, double seconds = 30) {
        // The limit is in real seconds, while the screens follow the driver's manual clock. The
        // condition is tested first, so one that already holds returns true without moving either
        // clock.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // A fresh pool each turn, so objects autoreleased in one turn don't pile up until the
            // wait ends.
            NSAutoreleasePool pool;
            // Each turn moves the manual clock by 0.02 s, so a timed answer can fall due inside
            // this wait. Checks on the 0.35 s delay therefore use withoutTimePassing() instead.
            driver().advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    // The run loop's ready work only, until `done`: the manual clock stands still.
    template <class F>
    bool withoutTimePassing(F done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver().runReady();
            // The short sleep gives the loopback server real time to reply; the manual clock isn't
            // advanced, so no screen timer comes due.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The social post on the dashboard's stack, posting to the one linked
    // network; the server answers the posts in turn with `replies`.
    OFSendSocialNotificationController* share(const std::string& linked,
                                              std::vector<std::pair<int, std::string>> replies) {
        // The replies are used up in order: with {430, ...} then {200, ...} the first post is
        // refused and the second one accepted.
        SocialPostScript script;
        script.linked = {linked};
        script.replies = std::move(replies);
        installSocialPostRoutes(s_->server, script);
        // The cast gives null if the loaded screen is of another class, and share() then returns
        // null like its other failures.
        post_ = dynamic_cast<OFSendSocialNotificationController*>(
            OFControllerLoaderObjC::loader()->load("SendSocialNotification"));
        if (!post_ || !s_->nav()) return nullptr;
        post_->setPrepopulatedText("I flew 300 m", "");
        post_->setImageType("achievement_definitions", "101", "http://bird.example/play");
        // The stack is held here so that postStackTop() can still be asked after the post has left
        // it.
        postNav_ = s_->nav();
        postNav_->pushViewController(post_, false);
        // Anything but "twitter" counts as Facebook, so a new network needs its own case here.
        const int network = linked == "twitter" ? OFSendSocialNotificationController::kTwitter
                                                : OFSendSocialNotificationController::kFacebook;
        // The post can be sent only once its row shows the network as connected and the send
        // button is enabled, so both are awaited, for up to 10 real seconds.
        if (!spin([&] {
                OFSendSocialNotificationCell* row = post_->networkRow(network);
                return row && row->connectedToNetwork() && post_->sendButton()->isEnabled();
            }, 10)) {
            return nullptr;
        }
        return post_;
    }
    // Sent; the post waits for the screen it loaded to answer.
    UIViewController* sendAndWaitForTheAsker() {
        post_->send();
        // The result of the wait is not looked at: on a timeout the line below returns null, which
        // the callers check. The pointer is not owned, so a test that uses the screen after its
        // answer holds its own Ref.
        spin([&] { return post_->currentExtendedCredentialsController() != nullptr; }, 10);
        return post_->currentExtendedCredentialsController();
    }
    OFTwitterExtendedCredentialController* askTwitter() {
        if (!share("twitter", {{430, needs("TwitterCredential")}, {200, kPosted}})) return nullptr;
        auto* form = dynamic_cast<OFTwitterExtendedCredentialController*>(sendAndWaitForTheAsker());
        if (!form) return nullptr;
        // Waits for the opening slide to end as well. The tests later read a running transition as
        // the form leaving, which would be true too early if it were still arriving.
        spin([&] { return shownTwitterForm() == form && !root()->isModalTransitionRunning(); }, 5);
        return form;
    }
    void typePassword(OFTwitterExtendedCredentialController* form, const std::string& password) {
        // The password field is found by its tag, 1; the static cast relies on that view being a
        // text field.
        auto* field = static_cast<UITextField*>(OFFindViewByTag(form->view(), 1));
        ASSERT_NE(field, nullptr);
        // The tap comes first, to make this field the one that receives the typed text.
        driver().tap(field);
        driver().typeText(password);
    }
    bool stored(const std::string& type) const {
        // The type and user already match from open(); it is the extended flag that shows the
        // server accepted the credential.
        for (const auto& c : accounts_->credentials())
            if (c.type == type && c.userId == "77" && c.extended) return true;
        return false;
    }
    // The social network's dialogs on the key window.
    template <class Dialog>
    Dialog* shownDialog() const {
        // Looks at direct subviews only and passes over hidden ones, giving the first of the
        // wanted class. Asking by class is what tells the login from the permission dialog.
        UIWindow* key = UIWindow::keyWindow();
        if (!key) return nullptr;
        for (UIView* v : key->subviews())
            if (auto* d = dynamic_cast<Dialog*>(v); d && !v->isHidden()) return d;
        return nullptr;
    }
    bool showing(OFTFBDialog* dialog, const std::string& path) {
        return spin([&] {
            // The page must be the right one, fully loaded, and the spinner stopped before a
            // button in it is pressed. The path is searched for within the URL because the rest of
            // the address varies.
            NSURLRequest* shown = dialog->webView()->request();
            return shown && shown->URL().find(path) != std::string::npos && !dialog->webView()->isLoading() &&
                   !dialog->spinner()->isAnimating();
        });
    }
    static void press(OFTFBDialog* dialog, const std::string& id) {
        // Clicks through the page's own script, so the id must exist in the loaded page; call
        // showing() first.
        dialog->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
    }

    std::unique_ptr<PeopleOnDashboard> s_;
    std::shared_ptr<AccountRoutes> accounts_;
    FacebookTestServer peer_;
    // Lives as long as the fixture, so events from one round of the Facebook test stay until
    // cleared.
    CredentialHeard heard_;
    Ref<OFSendSocialNotificationController> post_;
    Ref<UINavigationController> postNav_;  // the dashboard's stack the post is on
    // Compared with post_ to tell whether the post is still on screen; null before share() has
    // pushed one.
    UIViewController* postStackTop() const { return postNav_ ? postNav_->topViewController() : nullptr; }
};

// The server takes the password: the form goes first, success comes 0.35 s
// later and the post goes again.
TEST_F(ExtendedCredentials, TwitterSuccessDismissesTheFormThenAnswersAfterItsSlide) {
    open("iphone");
    OFTwitterExtendedCredentialController* form = askTwitter();
    ASSERT_NE(form, nullptr) << driver().dump();
    ASSERT_EQ(shownTwitterForm(), form);
    EXPECT_EQ(form->title(), "Settings");
    UIBarButtonItem* cancel = form->navigationItem()->leftBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->systemItem(), UIBarButtonSystemItemCancel);
    typePassword(form, "tweet");
    form->onSubmitForm(nullptr);
    // The manual clock stands still while the server replies, so none of the 0.35 s has passed
    // when the checks below run.
    ASSERT_TRUE(withoutTimePassing([&] { return !form->isSubmitting(); }));
    const auto sent = s_->server.requestsTo("/extended_credentials.xml");
    // Asserted rather than expected, because the lines below index the first request.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("credential[password]"), "tweet");
    EXPECT_EQ(sent[0].param("credential_type"), "twitter");
    EXPECT_TRUE(sent[0].hasParam("oauth_token"));
    EXPECT_TRUE(stored("twitter"));
    EXPECT_TRUE(root()->isModalTransitionRunning()) << "the form goes first";
    // The post drops its asker when an answer arrives, so a pointer still set means none has come.
    EXPECT_EQ(post_->currentExtendedCredentialsController(), form) << "no answer yet";
    // With a delay of 0.35 s this moves to 0.30 s, just short of the answer; the next 0.1 s goes
    // to 0.40 s and past it.
    driver().advance(OFTwitterExtendedCredentialController::kAnswerDelay - 0.05);
    EXPECT_EQ(post_->currentExtendedCredentialsController(), form);
    EXPECT_EQ(s_->server.requestsTo(kCredentialPosts).size(), 1u);
    driver().advance(0.1);
    EXPECT_EQ(post_->currentExtendedCredentialsController(), nullptr) << "success came";
    // Sending again needs a new exchange with the server, so this wait lets both real and manual
    // time run.
    ASSERT_TRUE(spin([&] { return !heard_.events.empty(); }, 10));
    EXPECT_EQ(heard_.events, std::vector<std::string>{"sent"});
    EXPECT_EQ(s_->server.requestsTo(kCredentialPosts).size(), 2u) << "the post went again";
    EXPECT_EQ(shownTwitterForm(), nullptr);
    EXPECT_NE(postStackTop(), post_.get()) << "a sent post leaves";
}

// A refused password answers failure at once and leaves the form up for
// another try; cancel then closes it and, 0.35 s later, answers cancel alone.
TEST_F(ExtendedCredentials, TwitterFailureAnswersAtOnceWithTheFormLeftUpAndCancelLater) {
    open("iphone");
    OFTwitterExtendedCredentialController* form = askTwitter();
    ASSERT_NE(form, nullptr) << driver().dump();
    // The post lets go of the form on failure and the dashboard does when it is dismissed, so the
    // test holds it to use it throughout.
    Ref<OFTwitterExtendedCredentialController> keep(form);
    typePassword(form, "wrong");
    form->onSubmitForm(nullptr);
    ASSERT_TRUE(withoutTimePassing([&] { return !form->isSubmitting(); }));
    // No manual time has passed since submitting, so this answer cannot have waited for the 0.35 s
    // delay.
    EXPECT_EQ(post_->currentExtendedCredentialsController(), nullptr) << "failure came at once";
    EXPECT_TRUE(post_->sendButton()->isEnabled()) << "the player may send again";
    bool alerted = false;
    for (UIAlertView* a : UIAlertView::visibleAlerts()) alerted |= a->title() == "Oops! There was a problem:";
    EXPECT_TRUE(alerted);
    // 0.5 s is longer than the 0.35 s delay, so a dismissal or late answer set off by the failure
    // would have shown by now.
    driver().advance(0.5);
    EXPECT_EQ(shownTwitterForm(), form) << "the form stays for another try";
    EXPECT_EQ(postStackTop(), post_.get());
    for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);

    UIBarButtonItem* cancel = form->navigationItem()->leftBarButtonItem();
    ASSERT_NE(cancel, nullptr);
    // Fires the button's own target and action, so the wiring of the Cancel button is tested too.
    cancel->target()->performSelector(cancel->action());
    EXPECT_TRUE(root()->isModalTransitionRunning()) << "the form goes first";
    driver().advance(OFTwitterExtendedCredentialController::kAnswerDelay - 0.05);
    // The asker pointer has been null since the failure and can't show a cancel, so the stack is
    // watched instead: the post stays on top at 0.30 s and is gone at 0.40 s.
    EXPECT_EQ(postStackTop(), post_.get()) << "no answer yet";
    driver().advance(0.1);
    EXPECT_NE(postStackTop(), post_.get()) << "cancel leaves the post";
    driver().settle(2);
    EXPECT_EQ(shownTwitterForm(), nullptr);
    EXPECT_EQ(s_->server.requestsTo(kCredentialPosts).size(), 1u) << "nothing sent again";
    // The one request is the refused try; cancelling sends no credential.
    EXPECT_EQ(s_->server.requestsTo("/extended_credentials.xml").size(), 1u);
    EXPECT_TRUE(heard_.events.empty());
    EXPECT_FALSE(stored("twitter"));
}

// With the dashboard closed there is nowhere to ask: the caller still
// hears failure, once it has finished asking.
TEST_F(ExtendedCredentials, TwitterWithTheDashboardClosedAnswersFailureOnTheNextTurn) {
    open("iphone");
    s_->game->close();
    // With no root there is nothing to present the form on, which is the case under test.
    ASSERT_EQ(root(), nullptr);
    auto* form = dynamic_cast<OFTwitterExtendedCredentialController*>(
        OFControllerLoaderObjC::loader()->load("TwitterExtendedCredential"));
    ASSERT_NE(form, nullptr);
    Ref<CredentialAnswers> answers(NSCreate<CredentialAnswers>());
    form->getExtendedCredentials(OFInvocation::invocationForTarget(answers, sel("succeeded")),
                                 OFInvocation::invocationForTarget(answers, sel("failed")),
                                 OFInvocation::invocationForTarget(answers, sel("cancelled")));
    // Nothing has turned the run loop since the call, so an empty list shows the answer was put
    // off, and the caller can finish its own work first.
    EXPECT_TRUE(answers->heard.empty()) << "not inside the call";
    // Runs ready work without moving the clock: the failure must come on the next turn, not after
    // the slide delay.
    driver().runReady();
    EXPECT_EQ(answers->heard, std::vector<std::string>{"failure"});
    // Asking must not open the dashboard again by itself.
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
}

// Only the peer's dialogs show, never the screen behind them: the login,
// then the posting permission; success comes once the server has stored the
// credential and the post goes again. Closing the dialog cancels.
TEST_F(ExtendedCredentials, FacebookShowsOnlyThePeersDialogsAndAnswersAfterTheServerStoredIt) {
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    for (const char* profile : {"iphone", "ipad"}) {
        // Four rounds in all, two devices by two outcomes, each with its own open() and
        // TearDown().
        for (bool granted : {true, false}) {
            SCOPED_TRACE(std::string(profile) + (granted ? " granted" : " closed"));
            open(profile);
            // Without this the "sent" of a granted round would still be there in the closed round,
            // which expects no events.
            heard_.events.clear();
            ASSERT_TRUE(share("fbconnect", {{430, needs("FbconnectCredential")}, {200, kPosted}})) << driver().dump();
            auto* asker = dynamic_cast<OFFacebookExtendedCredentialController*>(sendAndWaitForTheAsker());
            ASSERT_NE(asker, nullptr);
            // The post drops the asker once it answers, yet screenShown() still uses it after
            // that.
            Ref<OFFacebookExtendedCredentialController> keep(asker);
            OFFBDialog* login = shownDialog<OFFBDialog>();
            ASSERT_NE(login, nullptr) << "the login dialog on its own";
            EXPECT_EQ(login, asker->loginDialog());
            ASSERT_TRUE(showing(login, "/login.php"));
            // Whether the view is loaded is asked first, because in UIKit reading view() would
            // itself load it.
            auto screenShown = [&] { return asker->isViewLoaded() && asker->view()->window(); };
            EXPECT_FALSE(screenShown());
            EXPECT_EQ(postStackTop(), post_.get());
            if (!granted) {
                press(login, "cancel");
                // Leaving the stack is the sign of a cancel; a failure would keep the post up, as
                // in the Twitter test.
                ASSERT_TRUE(spin([&] { return postStackTop() != post_.get(); }, 10)) << "cancel leaves the post";
                EXPECT_EQ(post_->currentExtendedCredentialsController(), nullptr);
                EXPECT_TRUE(s_->server.requestsTo("/extended_credentials.xml").empty());
                EXPECT_EQ(s_->server.requestsTo(kCredentialPosts).size(), 1u);
                EXPECT_TRUE(heard_.events.empty());
                EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
                // The next round opens a new dashboard, so this one is taken down now.
                TearDown();
                continue;
            }
            press(login, "submit");
            // The permission dialog comes after an exchange with the peer, so it is awaited,
            // whereas the login was already up when the asker appeared.
            ASSERT_TRUE(spin([&] { return shownDialog<OFFBPermissionDialog>() != nullptr; }));
            OFFBPermissionDialog* permission = shownDialog<OFFBPermissionDialog>();
            EXPECT_EQ(permission->permission(), "publish_stream");
            ASSERT_TRUE(showing(permission, "/connect/prompt_permission.php"));
            EXPECT_FALSE(screenShown());
            EXPECT_EQ(post_->currentExtendedCredentialsController(), asker) << "no answer before the grant";
            press(permission, "allow");
            ASSERT_TRUE(spin([&] { return !heard_.events.empty(); }));
            EXPECT_EQ(heard_.events, std::vector<std::string>{"sent"});
            EXPECT_TRUE(stored("fbconnect"));
            // The credential was stored before the post went again.
            std::vector<std::string> order;
            // The log holds other requests too; keeping these two paths leaves the refused post,
            // the stored credential and the second post, in that order.
            for (const auto& r : s_->server.requestLog())
                if (r.path == kCredentialPosts || r.path == "/extended_credentials.xml") order.push_back(r.path);
            // The outer parentheses keep the macro from splitting the list at its commas.
            EXPECT_EQ(order, (std::vector<std::string>{kCredentialPosts, "/extended_credentials.xml", kCredentialPosts}));
            const auto sent = s_->server.requestsTo("/extended_credentials.xml");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].param("credential_type"), "fbconnect");
            EXPECT_EQ(sent[0].param("credential[fbuid]"), kCredentialFbuid);
            EXPECT_EQ(sent[0].param("credential[has_extended_credentials]"), "true");
            EXPECT_FALSE(screenShown());
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
            TearDown();
        }
    }
}

}  // namespace
