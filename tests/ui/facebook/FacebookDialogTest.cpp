// The Connect dialogs through the real web engine against the loopback peer:
// the login page asked for, its form's answer turned into a session, cancel,
// answers that must not count, load errors, the permission and feed pages,
// and rotation while the keyboard is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FacebookDialogFixture.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFLogging.h"
#include "Foundation/NSUserDefaults.h"
#include "OFFBPermissionDialog.h"
#include "OFFBStreamDialog.h"
#include "RefusingPort.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"

using fbui::Client;

namespace {

// A login dialog that keeps the "fbconnect:" addresses its page asked for.
class WatchedLoginDialog : public OFFBLoginDialog {
    NS_CLASS(WatchedLoginDialog, OFFBLoginDialog)
public:
    // The base class decides first and its verdict is returned unchanged, so watching does not
    // alter the dialog. An address is kept whether it was accepted or refused, which lets a test
    // prove that a refused answer really was asked for. A null request counts as an empty address
    // and is not kept.
    bool webViewShouldStartLoadWithRequest(UIWebView* view, NSURLRequest* request, UIWebViewNavigationType type) override {
        const std::string url = request ? request->URL() : "";
        const bool go = OFFBLoginDialog::webViewShouldStartLoadWithRequest(view, request, type);
        // Searching backwards from position 0 can match only at the very start, so an address that
        // merely holds "fbconnect:" further along, say in its query, is not kept.
        if (url.rfind("fbconnect:", 0) == 0) answers.push_back(url);
        return go;
    }
    // In the order asked, repeats included, so tests can compare the whole list or count what one
    // press added.
    std::vector<std::string> answers;
};
NS_IMPLEMENT_CLASS(WatchedLoginDialog, OFFBLoginDialog)

template <class T>
Ref<T> makeDialog(Client& c) {
    // The dialog works on the client's own session, so what a login does to it can be read back
    // through c.session.
    Ref<T> d = Ref<T>::adopt(NSMake<T>([&](T* x) { return x->initWithSession(c.session.get()); }));
    // Set before anyone can call show(), so that even a load that fails at once is recorded. The
    // delegate is a plain address inside the client, so tests declare the Client first and the
    // dialog after it: locals go in reverse order.
    d->setDelegate(&c.dialogEvents);
    return d;
}

class FacebookDialogTest : public testing::Test {
protected:
    // A skip raised in SetUp keeps the test's body from running, so no test here has to ask for
    // the engine itself.
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

// Follows one login from end to end: the page's address, the form's answer, the call that trades
// the token for a session, the events heard and the session kept. It runs once for each kind of
// expiry the peer can send.
TEST_F(FacebookDialogTest, LoginPageFormTokenBecomesASessionTheDelegatesHear) {
    struct Case {
        const char* expires;
        double expected;  // 0: no expiry
    };
    // "0" must give no date at all, not the date 1970. 4102444800 is above 2147483647, so a signed
    // 32-bit count of seconds would spoil it, while a double holds it exactly and can be compared
    // with plain equality.
    for (const Case& k : {Case{"0", 0}, Case{"4102444800", 4102444800.0}}) {
        SCOPED_TRACE(k.expires);
        Client c;
        c.game.openFromScores();
        // The peer's answer has to be in place before the form is sent, because the dialog trades
        // the token without any further step by the test.
        c.answerSession("100000123456789", "key-1", "secret-1", k.expires);
        Ref<WatchedLoginDialog> dialog = makeDialog<WatchedLoginDialog>(c);
        dialog->show();
        ASSERT_TRUE(c.showing(dialog, "/login.php"));

        // Pages and method calls are recorded apart. Exactly one page here means the dialog loaded
        // the login page once and nothing else.
        const std::vector<FacebookTestServer::Call> pages = c.peer.pages();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].param("fbconnect"), "1");
        EXPECT_EQ(pages[0].param("connect_display"), "touch");
        EXPECT_EQ(pages[0].param("api_key"), "app-key");
        EXPECT_EQ(pages[0].param("next"), "fbconnect://success");
        EXPECT_EQ(dialog->title(), "Log in to Facebook");

        Client::press(dialog, "submit");
        // The press, the refused navigation and the call to the peer all go through the real
        // engine and a socket, so nothing is settled when press() returns. The test spins until a
        // delegate hears something.
        ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
        // The "&x=y" after the token checks where it ends: the call below must carry "T-4f2a" and
        // not "T-4f2a&x=y".
        EXPECT_EQ(dialog->answers, std::vector<std::string>{"fbconnect://success?auth_token=T-4f2a&x=y"});
        const std::vector<FacebookTestServer::Call> calls = c.peer.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].param("method"), "facebook.auth.getSession");
        EXPECT_EQ(calls[0].param("auth_token"), "T-4f2a");
        EXPECT_TRUE(calls[0].signatureValid);
        // The token is traded before any session exists, so there is no key to send yet.
        EXPECT_FALSE(calls[0].has("session_key"));

        // Comparing the whole list also proves that success was told once and that no other event
        // came with it.
        EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
        EXPECT_EQ(c.sessionEvents.events, std::vector<std::string>{"login 100000123456789"});
        EXPECT_TRUE(c.session->isConnected());
        // This user id needs more than 32 bits, so a narrower type anywhere between the answer and
        // the session would show here.
        EXPECT_EQ(c.session->uid(), 100000123456789u);
        EXPECT_EQ(c.session->sessionKey(), "key-1");
        EXPECT_EQ(c.session->sessionSecret(), "secret-1");
        if (k.expected == 0)
            EXPECT_EQ(c.session->expirationDate(), nullptr);
        else {
            ASSERT_NE(c.session->expirationDate(), nullptr);
            EXPECT_EQ(c.session->expirationDate()->timeIntervalSince1970(), k.expected);
        }
        // The session is also written to the user defaults, not only held in memory.
        EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("OFFBSessionKey"), "key-1");
        // It fades out and leaves the window.
        c.game.driver().advance(0.5);
        EXPECT_FALSE(c.onScreen(dialog));
    }
}

// What the player types into the page stays in the page: with the client's
// most talkative logging, nothing logged holds the password.
TEST_F(FacebookDialogTest, TypedPasswordNeverReachesTheLog) {
    Client c;
    // The level is raised and the capture started before the dialog exists, so whatever it logs
    // from its first step on is caught.
    OFLogging::setLoggingLevel(1000);
    NSLogCapture log;
    c.answerSession("8", "typed-key", "typed-secret", "0");
    Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
    dialog->show();
    ASSERT_TRUE(c.showing(dialog, "/login.php"));
    // The field's place is measured and then tapped, so the dialog must have stopped moving first.
    c.game.driver().settle();
    // A script hands back one string, so the centre of the field comes as "x,y". A field at left
    // 20, top 100, 200 wide and 30 high gives "120,115".
    const std::string at = dialog->webView()->stringByEvaluatingJavaScriptFromString(
        "var r = document.getElementById('pass').getBoundingClientRect(); "
        "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)");
    const size_t comma = at.find(',');
    // An empty result would make std::stof throw, so the missing comma stops the test first and
    // prints what the script gave.
    ASSERT_NE(comma, std::string::npos) << at;
    // The point passes through three systems: the page's coordinates, taken as the web view's own
    // points, then the window's, then the landscape ones the driver taps in. Taking page
    // coordinates as view points holds only while the page is neither scrolled nor scaled.
    const CGPoint field = dialog->webView()->convertPointToWindow(
        CGPointMake(std::stof(at.substr(0, comma)), std::stof(at.substr(comma + 1))));
    c.game.driver().tapAt(UITestDriver::landscapePoint(field));
    // Typing has to wait for the page's field to have the focus, or the keys would go nowhere.
    ASSERT_TRUE(c.spinUntil([&] { return dialog->webView()->pageFieldFocused(); }, 10));
    c.game.driver().typeText("pw-Zq81x");
    // Waits until the page holds the whole text. Without this the checks below could pass merely
    // because the password was never typed.
    ASSERT_TRUE(c.spinUntil([&] {
        return dialog->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('pass').value") ==
               "pw-Zq81x";
    }));
    Client::press(dialog, "submit");
    ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
    EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
    EXPECT_FALSE(log.contains("pw-Zq81x"));
    // The password must not leak through the method calls either. On failure the parameter's name
    // is printed.
    for (const FacebookTestServer::Call& call : c.peer.calls())
        for (const auto& p : call.params) EXPECT_EQ(p.second.find("pw-Zq81x"), std::string::npos) << p.first;
}

// The other way to trade the token: instead of a signed facebook.auth.getSession call, a plain GET
// to the proxy's path. The user 77 and "proxy-key" come from the peer's proxy answer, as this test
// sets no session answer.
TEST_F(FacebookDialogTest, WithASessionProxyTheTokenGoesUnsignedInAGet) {
    Client c("iphone", true);
    Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
    dialog->show();
    ASSERT_TRUE(c.showing(dialog, "/login.php"));
    Client::press(dialog, "submit");
    ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
    const std::vector<FacebookTestServer::Call> calls = c.peer.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].httpMethod, "GET");
    EXPECT_EQ(calls[0].path, "/session-proxy");
    EXPECT_EQ(calls[0].param("auth_token"), "T-4f2a");
    EXPECT_EQ(calls[0].param("generate_session_secret"), "1");
    // The counterpart of the signature check in the ordinary login: on this way no "sig" is sent
    // at all.
    EXPECT_FALSE(calls[0].has("sig"));
    EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
    EXPECT_EQ(c.session->uid(), 77u);
    EXPECT_EQ(c.session->sessionKey(), "proxy-key");
}

// Cancel by the page's link or by the close button: the dialog ends without a
// session and the session's delegates hear that nobody logged in.
TEST_F(FacebookDialogTest, CancelLinkAndCloseButtonCancelBeforeConnecting) {
    for (const bool byLink : {true, false}) {
        SCOPED_TRACE(byLink ? "link" : "close button");
        Client c;
        c.game.openFromScores();
        Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
        dialog->show();
        ASSERT_TRUE(c.showing(dialog, "/login.php"));
        // The close button is tapped at its place on the screen, so the dialog has to be at rest.
        c.game.driver().settle();
        if (byLink)
            Client::press(dialog, "cancel");
        else
            c.game.driver().tap(dialog->closeButton());
        ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
        EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"cancelled"});
        EXPECT_EQ(c.sessionEvents.events, std::vector<std::string>{"not logged in"});
        EXPECT_FALSE(c.session->isConnected());
        // A cancel must end the dialog before any token is traded, so the peer sees the login page
        // but no method call.
        EXPECT_EQ(c.peer.callCount(), 0);
        c.game.driver().advance(0.5);
        EXPECT_FALSE(c.onScreen(dialog));
    }
}

// Answers that must not end the dialog: a success address without a token,
// and any "fbconnect:" address asked for by a page of another host.
TEST_F(FacebookDialogTest, AnswersWithoutTokenOrFromAnotherHostLeaveTheDialogOpen) {
    {
        Client c;
        // The address has the right scheme and says success, but its parameter is "token", not
        // "auth_token". A search for "token=" alone would wrongly take "T" from it.
        c.peer.setLoginAnswer("fbconnect://success?x=y&token=T");
        Ref<WatchedLoginDialog> dialog = makeDialog<WatchedLoginDialog>(c);
        dialog->show();
        ASSERT_TRUE(c.showing(dialog, "/login.php"));
        Client::press(dialog, "submit");
        // No delegate event is expected, so the wait is for the address itself. Only after it was
        // asked for does silence mean that it was refused.
        ASSERT_TRUE(c.spinUntil([&] { return !dialog->answers.empty(); }));
        // Gives a wrongly ended dialog time to fade out, so that the onScreen check below can
        // catch it.
        c.game.driver().advance(0.5);
        EXPECT_EQ(dialog->answers, std::vector<std::string>{"fbconnect://success?x=y&token=T"});
        EXPECT_EQ(c.peer.callCount(), 0);
        EXPECT_TRUE(c.dialogEvents.events.empty());
        EXPECT_TRUE(c.onScreen(dialog));
        // No request means that the trade was not even begun, which the peer's count alone could
        // miss if a call were still under way.
        EXPECT_EQ(dialog->getSessionRequest(), nullptr);
    }
    {
        Client c;
        // A second server plays the foreign host. Its links are well-formed answers, one with a
        // token and one a cancel, so only the asking page's host can be the ground for refusing
        // them.
        c.other.handle("/elsewhere", [](const HTTPTestServer::Request&, HTTPTestServer::Connection& k) {
            k.respond(200,
                      "<html><body><a id='take' href='fbconnect://success?auth_token=STRANGER'>x</a>"
                      "<a id='cancel' href='fbconnect:cancel'>y</a></body></html>",
                      {{"Content-Type", "text/html"}});
        });
        Ref<WatchedLoginDialog> dialog = makeDialog<WatchedLoginDialog>(c);
        dialog->show();
        ASSERT_TRUE(c.showing(dialog, "/login.php"));
        // Loaded through the dialog itself, so the foreign page takes the login page's place in
        // the same web view.
        dialog->loadURL(c.other.url("/elsewhere"), "GET", {}, {});
        ASSERT_TRUE(c.showing(dialog, "/elsewhere"));
        Client::press(dialog, "take");
        Client::press(dialog, "cancel");
        // Both presses must have reached the dialog before the checks. A refused answer leaves the
        // page standing, which is why the second link can still be pressed.
        ASSERT_TRUE(c.spinUntil([&] { return dialog->answers.size() == 2; }));
        EXPECT_EQ(dialog->getSessionRequest(), nullptr);
        c.game.driver().advance(0.5);
        EXPECT_EQ(c.peer.callCount(), 0);
        EXPECT_TRUE(c.dialogEvents.events.empty());
        EXPECT_TRUE(c.sessionEvents.events.empty());
        EXPECT_FALSE(c.session->isConnected());
        EXPECT_TRUE(c.onScreen(dialog));
    }
}

// The login page itself may hold a frame of another host, or be led by a
// script or link to a host that answers with a redirect to an answer: such
// answers carry a token of the other host's choosing and do not count. While
// the frame is there, a scripted answer names no asker and counts neither;
// once it has gone, the page's own answer does.
TEST_F(FacebookDialogTest, AnswersFromAFrameOrARedirectOfAnotherHostDoNotCount) {
    Client c;
    c.answerSession("100000123456789", "key-1", "secret-1", "0");
    // Each source has its own token, so the recorded answers show which one was asked for.
    const std::string framed = "fbconnect://success?auth_token=FRAMED";
    const std::string redirected = "fbconnect://success?auth_token=REDIRECTED";
    c.other.handle("/frame", [&](const HTTPTestServer::Request&, HTTPTestServer::Connection& k) {
        // The frame's script asks as soon as it loads, with no press by the player.
        k.respond(200, "<html><body><script>location.href = '" + framed + "';</script></body></html>",
                  {{"Content-Type", "text/html"}});
    });
    c.other.handle("/away", [&](const HTTPTestServer::Request&, HTTPTestServer::Connection& k) {
        k.respond(302, "", {{"Location", redirected}});
    });
    // Has to be set before show(), because the page is served with it.
    c.peer.loginPageExtra = "<iframe src='" + c.other.url("/frame") + "'></iframe>";
    Ref<WatchedLoginDialog> dialog = makeDialog<WatchedLoginDialog>(c);
    dialog->show();
    ASSERT_TRUE(c.showing(dialog, "/login.php"));
    // Counts as asked however often it came, since only its presence matters here.
    auto asked = [&](const std::string& answer) {
        return std::count(dialog->answers.begin(), dialog->answers.end(), answer) > 0;
    };
    ASSERT_TRUE(c.spinUntil([&] { return asked(framed); }));
    // It is the login page that navigates, but the answer comes out of the other host's redirect.
    // The closing "1" makes the script's value a plain number instead of the address.
    dialog->webView()->stringByEvaluatingJavaScriptFromString("location.href = '" + c.other.url("/away") + "'; 1");
    ASSERT_TRUE(c.spinUntil([&] { return asked(redirected); }));
    c.game.driver().advance(0.5);
    EXPECT_EQ(c.peer.callCount(), 0);
    EXPECT_TRUE(c.dialogEvents.events.empty());
    EXPECT_FALSE(c.session->isConnected());
    EXPECT_TRUE(c.onScreen(dialog));
    EXPECT_EQ(dialog->getSessionRequest(), nullptr);

    // With the frame gone the same page, never reloaded, must be able to log in. This shows that
    // the earlier refusals left the dialog usable.
    dialog->webView()->stringByEvaluatingJavaScriptFromString("document.querySelector('iframe').remove(); 1");
    // Counted after the frame is removed, so that the one answer added must be the form's own.
    const size_t before = dialog->answers.size();
    Client::press(dialog, "submit");
    ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
    EXPECT_EQ(dialog->answers.size(), before + 1);
    const std::vector<FacebookTestServer::Call> calls = c.peer.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].param("auth_token"), "T-4f2a");
    EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
}

TEST_F(FacebookDialogTest, APageThatCannotLoadFailsTheDialog) {
    Client c;
    RefusingPort refusing;
    // Port and address are set before the dialog is shown, so its first load is the one refused.
    OFSettings::instance()->setDefaultTag("facebook-login-url", refusing.url());
    Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
    dialog->show();
    ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
    ASSERT_EQ(c.dialogEvents.events.size(), 1u);
    // Only the start is compared, since the error's code and text may vary with how the connection
    // fails.
    EXPECT_EQ(c.dialogEvents.events[0].rfind("failed NSURLErrorDomain", 0), 0u) << c.dialogEvents.events[0];
    EXPECT_EQ(c.sessionEvents.events, std::vector<std::string>{"not logged in"});
    c.game.driver().advance(0.5);
    EXPECT_FALSE(c.onScreen(dialog));
}

// The engine's own interruption (102, as when a page's download is refused)
// is not a failure; any other engine error is.
TEST_F(FacebookDialogTest, OnlyTheEnginesInterruptionIsForgiven) {
    Client c;
    Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
    dialog->show();
    ASSERT_TRUE(c.showing(dialog, "/login.php"));
    // The errors are handed straight to the dialog's callback while its page is loaded and well.
    // The exact list at the end, holding 101 alone, proves that 102 added nothing.
    Ref<NSError> interrupted(NSError::errorWithDomain(WebKitErrorDomain, 102, nullptr));
    dialog->webViewDidFailLoadWithError(dialog->webView(), interrupted);
    EXPECT_TRUE(c.dialogEvents.events.empty());
    Ref<NSError> other(NSError::errorWithDomain(WebKitErrorDomain, 101, nullptr));
    dialog->webViewDidFailLoadWithError(dialog->webView(), other);
    EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"failed WebKitErrorDomain 101"});
}

// Both permissions ask for the same page and get the same press. What differs is what follows:
// "publish_stream" ends the dialog, while "offline_access" sends the same dialog on to the login
// page for a new session.
TEST_F(FacebookDialogTest, PermissionPageOfflineAccessGoesBackThroughLoginOthersJustSucceed) {
    for (const std::string permission : {"publish_stream", "offline_access"}) {
        SCOPED_TRACE(permission);
        Client c;
        // The session must be open before the dialog is shown, as the page is asked for with its
        // key.
        c.session->begin(5, "old-key", "old-secret", nullptr);
        // Only the "offline_access" round uses this answer. In the other round the session must
        // still hold "old-key" at the end.
        c.answerSession("5", "new-key", "new-secret", "0");
        Ref<OFFBPermissionDialog> dialog = makeDialog<OFFBPermissionDialog>(c);
        dialog->setPermission(permission);
        dialog->show();
        ASSERT_TRUE(c.showing(dialog, "/connect/prompt_permission.php"));
        const FacebookTestServer::Call page = c.peer.pages().at(0);
        EXPECT_EQ(page.param("display"), "touch");
        EXPECT_EQ(page.param("api_key"), "app-key");
        EXPECT_EQ(page.param("session_key"), "old-key");
        EXPECT_EQ(page.param("ext_perm"), permission);
        EXPECT_EQ(page.param("next"), "fbconnect:success");
        EXPECT_EQ(page.param("cancel"), "fbconnect:cancel");

        Client::press(dialog, "allow");
        if (permission == "publish_stream") {
            ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
            EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
            EXPECT_EQ(c.peer.pageCount("/login.php"), 0);
            EXPECT_EQ(c.session->sessionKey(), "old-key");
            continue;
        }
        ASSERT_TRUE(c.showing(dialog, "/login.php"));
        // Allowing is only half the way: success may not be told until the second login has
        // finished.
        EXPECT_TRUE(c.dialogEvents.events.empty());
        Client::press(dialog, "submit");
        ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
        EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
        EXPECT_EQ(c.session->sessionKey(), "new-key");
        ASSERT_EQ(c.peer.callCount(), 1);
        EXPECT_EQ(c.peer.calls()[0].param("auth_token"), "T-4f2a");
    }
}

TEST_F(FacebookDialogTest, FeedStoryIsPostedAsAFormAndItsAnswerCloses) {
    Client c;
    c.session->begin(5, "feed-key", "feed-secret", nullptr);
    Ref<OFFBStreamDialog> dialog = makeDialog<OFFBStreamDialog>(c);
    // The text sent is {"name":"12,480 m \"deep\""}. Its quotes, backslashes, comma and spaces
    // must come through the form's encoding unchanged, as the comparison below checks.
    dialog->setAttachment("{\"name\":\"12,480 m \\\"deep\\\"\"}");
    dialog->setUserMessagePrompt("Tell your friends");
    dialog->setTargetId("42");
    dialog->show();
    ASSERT_TRUE(c.holds(dialog, "post"));
    ASSERT_EQ(c.peer.pageCount("/connect/prompt_feed.php"), 1);
    const FacebookTestServer::Call page = c.peer.pages().at(0);
    EXPECT_EQ(page.httpMethod, "POST");
    EXPECT_EQ(page.param("display"), "touch");
    EXPECT_EQ(page.param("api_key"), "app-key");
    EXPECT_EQ(page.param("session_key"), "feed-key");
    EXPECT_EQ(page.param("preview"), "1");
    EXPECT_EQ(page.param("callback"), "fbconnect:success");
    EXPECT_EQ(page.param("attachment"), "{\"name\":\"12,480 m \\\"deep\\\"\"}");
    EXPECT_EQ(page.param("target_id"), "42");
    EXPECT_EQ(page.param("user_message_prompt"), "Tell your friends");
    // Never set in this test, yet the field must still be part of the form.
    EXPECT_TRUE(page.has("action_links"));
    Client::press(dialog, "post");
    ASSERT_TRUE(c.spinUntil([&] { return !c.dialogEvents.events.empty(); }));
    EXPECT_EQ(c.dialogEvents.events, std::vector<std::string>{"succeeded"});
}

// On a landscape phone the page takes the dialog's room while the keyboard
// is up; a turn of the device meanwhile leaves the layout alone, and lays it
// out again once the keyboard has gone.
TEST_F(FacebookDialogTest, RotationWhileTheKeyboardIsUpDoesNotLayOutAgain) {
    Client c;
    Ref<OFFBLoginDialog> dialog = makeDialog<OFFBLoginDialog>(c);
    dialog->show();
    c.game.driver().settle();
    UIApplication* app = UIApplication::sharedApplication();
    // The application object is shared by all tests in the process, so its orientation is kept
    // here and put back at the end.
    const int before = app->statusBarOrientation();
    ASSERT_EQ(before, UIInterfaceOrientationLandscapeRight);
    const CGRect page = dialog->webView()->frame();
    const CGAffineTransform turned = dialog->transform();

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr);
    // Posted twice on purpose: the second notice must not enlarge the page again, or the width
    // would grow by 80 instead of 40.
    center->postNotificationName(UIKeyboardWillShowNotification, nullptr);
    EXPECT_TRUE(dialog->showingKeyboard());
    const float t = dialog->titleLabel()->frame().size.height;
    EXPECT_EQ(dialog->webView()->frame().size.width, page.size.width + 40);
    // The page gains 20 points on each side, and above and below 20 points plus the title's
    // height. With a title 30 high that makes 2 * (20 + 30) = 100 points more height.
    EXPECT_EQ(dialog->webView()->frame().size.height, page.size.height + 2 * (20 + t));

    app->setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    // The status bar is turned first and the notice posted after, so a dialog that did lay itself
    // out would see the new orientation and change its transform.
    center->postNotificationName(kOFFBDeviceOrientationDidChangeNotification, nullptr);
    c.game.driver().settle();
    EXPECT_TRUE(CGAffineTransformEqualToTransform(dialog->transform(), turned));

    center->postNotificationName(UIKeyboardWillHideNotification, nullptr);
    EXPECT_FALSE(dialog->showingKeyboard());
    EXPECT_TRUE(CGRectEqualToRect(dialog->webView()->frame(), page));
    // Hiding the keyboard only gives the page its old frame back. The turn is taken up at the next
    // orientation notice, so it is posted again.
    center->postNotificationName(kOFFBDeviceOrientationDidChangeNotification, nullptr);
    c.game.driver().settle();
    EXPECT_FALSE(CGAffineTransformEqualToTransform(dialog->transform(), turned));
    app->setStatusBarOrientation(before);
}

}  // namespace
