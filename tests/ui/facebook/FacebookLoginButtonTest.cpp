// The Connect button: its picture for each state, a tap that logs in through
// the dialog or logs out, and its place among the session's delegates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FacebookDialogFixture.h"
#include "Foundation/NSUserDefaults.h"
#include "OFFBLoginButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIWindow.h"

using fbui::Client;

namespace {

Ref<OFFBLoginButton> makeButton() {
    // No session is passed and the frame is empty, so the tests can check that the button finds
    // the client's session and takes its picture's size by itself.
    return Ref<OFFBLoginButton>::adopt(NSMake<OFFBLoginButton>([](OFFBLoginButton* b) { return b->initWithFrame(CGRectZero); }));
}

bool isDelegate(OFFBSession* s, OFFBSessionDelegate* d) {
    // Compares addresses only and never calls the delegate, so it may be asked about one that is
    // already gone.
    return std::find(s->delegates().begin(), s->delegates().end(), d) != s->delegates().end();
}

TEST(FacebookLoginButton, PictureFollowsStyleSessionAndPress) {
    Client c;
    struct Case {
        int style;
        bool connected, held;
        const char* name;
        float width;  // of the picture shown, 0 for none
    };
    // Logged out, the style chooses the picture: 112 wide for style 0, 196 for style 1, none for
    // style 2. Connected, the style no longer counts: style 1 shows the 112 wide logout picture.
    const Case cases[] = {
        {0, false, false, "images/login.png", 112},     {0, false, true, "images/login_down.png", 112},
        {1, false, false, "images/login2.png", 196},    {1, false, true, "images/login2_down.png", 196},
        {0, true, false, "images/logout.png", 112},     {1, true, true, "images/logout_down.png", 112},
        {2, false, false, "", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every row sets the session anew, since all rows share one client and would otherwise
        // inherit the state before them.
        if (k.connected)
            c.session->begin(9, "key", "secret", nullptr);
        else
            c.session->logout();
        Ref<OFFBLoginButton> button = makeButton();
        EXPECT_EQ(button->session(), c.session.get());
        button->setStyle(k.style);
        button->setHighlighted(k.held);
        EXPECT_EQ(button->imageName(), k.name);
        UIImage* shown = button->imageView()->image();
        // Leaves before the size is read, as there is no image to ask.
        if (k.width == 0) {
            EXPECT_EQ(shown, nullptr);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->size().width, k.width);
        EXPECT_EQ(button->accessibilityLabel(), k.connected ? "Disconnect from Facebook" : "Connect to Facebook");
    }
    // An empty frame takes the picture's size.
    c.session->logout();
    EXPECT_TRUE(CGSizeEqualToSize(makeButton()->frame().size, CGSizeMake(112, 30)));
}

TEST(FacebookLoginButton, TapLogsInThroughTheDialogAndOutAgain) {
    // Asked here and not in a fixture, because the other tests of the button load no page and can
    // run without an engine.
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    Client c;
    c.answerSession("31", "button-key", "button-secret", "0");
    Ref<OFFBLoginButton> button = makeButton();
    button->setFrame(CGRectMake(100, 100, 112, 30));
    UIWindow::keyWindow()->addSubview(button);
    c.game.driver().runReady();
    c.game.driver().tap(button);
    OFFBLoginDialog* dialog = button->loginDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->session(), c.session.get());
    ASSERT_TRUE(c.showing(dialog, "/login.php"));
    Client::press(dialog, "submit");
    // The button made this dialog, so the client's recorder is not its delegate. The wait is for
    // the session itself.
    ASSERT_TRUE(c.spinUntil([&] { return c.session->isConnected(); }));
    // Nobody told the button to redraw: it follows the session as one of its delegates.
    EXPECT_EQ(button->imageName(), "images/logout.png");
    c.game.driver().advance(0.5);
    EXPECT_EQ(dialog->window(), nullptr);

    // Logging out needs no page and no wait: session, stored key and picture have all changed when
    // the tap returns.
    c.game.driver().tap(button);
    EXPECT_FALSE(c.session->isConnected());
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->objectForKey("OFFBSessionKey"), nullptr);
    EXPECT_EQ(button->imageName(), "images/login.png");
    button->removeFromSuperview();
}

TEST(FacebookLoginButton, LeavesTheOldSessionForTheNewAndOnItsWay) {
    Client c;
    Ref<OFFBSession> other = OFFBSession::sessionForApplication("other-key", "other-secret", nullptr);
    Ref<OFFBLoginButton> button = makeButton();
    OFFBSessionDelegate* asDelegate = button.get();
    ASSERT_TRUE(isDelegate(c.session, asDelegate));
    // Connected before the button gets it, so no login event will come. The button has to read the
    // new session's state when it is set.
    other->begin(3, "k", "s", nullptr);
    button->setSession(other);
    EXPECT_FALSE(isDelegate(c.session, asDelegate));
    EXPECT_TRUE(isDelegate(other, asDelegate));
    EXPECT_EQ(button->imageName(), "images/logout.png");
    // Drops the test's reference, and the button must leave the session's list as it goes, or the
    // list would keep a dangling pointer.
    button = nullptr;
    EXPECT_FALSE(isDelegate(other, asDelegate));
}

}  // namespace
