// Review pictures of the Connect pieces over the dashboard opened from the
// game, on the phone and on the large screen: the login dialog showing the
// peer's page (on the large screen also slid up for the keyboard), the
// permission dialog, a choice list, and the login button in both states.
// With BIRD_WRITE_REVIEW set they go to tests/ui/review/facebook-*.png.
#include <gtest/gtest.h>

#include <string>

#include "FacebookDialogFixture.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFChoiceList.h"
#include "OFChoiceListController.h"
#include "OFChoiceListDelegate.h"
#include "OFFBDialog.h"
#include "OFFBLoginButton.h"
#include "OFFBPermissionDialog.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIWindow.h"

using fbui::Client;

namespace {

bool isDialogGreen(const uint8_t* p) { return p[1] > p[0] + 20 && p[1] > p[2] && p[1] < 160; }
bool isPageWhite(const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }

class NoAnswer : public OFChoiceListDelegate {
public:
    void userDidChoiceListWithAnswer(int) override {}
};

// The page showing the text has loaded and its frames have reached the view.
bool facebookReviewDrawn(Client& c, OFTFBDialog* dialog, const std::string& text) {
    UIWebView* view = dialog->webView();
    if (!c.spinUntil([&] {
            return !view->isLoading() && !dialog->spinner()->isAnimating() &&
                   view->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''").find(text) !=
                       std::string::npos;
        }))
        return false;
    const uint64_t loaded = view->framesReceived();
    c.spinUntil([&] { return view->framesReceived() > loaded + 1; }, 5);
    c.game.driver().settle();
    return true;
}

// The dialog's middle in the upright picture.
CGPoint middleOf(const UIView* v) { return UITestDriver::centerOf(v); }

class FacebookReviewTest : public testing::Test {
protected:
    void SetUp() override {
        if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    }
};

TEST_F(FacebookReviewTest, DialogsChoiceListAndLoginButtonOverTheDashboard) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const bool large = std::string(profile) == "ipad";
        const std::string suffix = large ? "-large" : "";
        Client c(profile);
        ASSERT_TRUE(c.game.ok());
        c.game.openFromScores();

        // The login dialog as the account screens show it.
        Ref<OFFBDialog> login = Ref<OFFBDialog>::adopt(NSMake<OFFBDialog>([&](OFFBDialog* d) { return d->initWithSession(c.session); }));
        login->showInView(nullptr);
        ASSERT_TRUE(facebookReviewDrawn(c, login, "Log in to use"));
        const UprightFrame loginShot = c.game.picture("facebook-login-dialog" + suffix + ".png");
        const CGPoint mid = middleOf(login->webView());
        EXPECT_GT(loginShot.count(int(mid.x) - 20, int(mid.y) - 20, int(mid.x) + 20, int(mid.y) + 20, isPageWhite), 800);
        const CGPoint bar = middleOf(login->titleLabel());
        EXPECT_GT(loginShot.count(int(bar.x) - 30, int(bar.y) - 3, int(bar.x) + 30, int(bar.y) + 3, isDialogGreen), 30);
        if (large) {
            // A tap in the page's email field brings the keyboard up, and the dialog slides out of its way.
            const std::string at = login->webView()->stringByEvaluatingJavaScriptFromString(
                "var r = document.getElementById('email').getBoundingClientRect(); "
                "Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2)");
            const size_t comma = at.find(',');
            ASSERT_NE(comma, std::string::npos) << at;
            const CGPoint field = login->webView()->convertPointToWindow(
                CGPointMake(std::stof(at.substr(0, comma)), std::stof(at.substr(comma + 1))));
            c.game.driver().tapAt(UITestDriver::landscapePoint(field));
            ASSERT_TRUE(c.spinUntil([&] { return login->isSlidUp(); }, 10));
            c.game.driver().settle();
            c.game.driver().typeText("mira@example.org");
            c.spinUntil([] { return false; }, 0.5);
            c.game.driver().settle();
            c.game.picture("facebook-login-dialog-keyboard-large.png");
            UIKeyboard::dismiss();
            c.game.driver().settle();
        }
        login->cancel();
        c.game.driver().settle();

        // The permission dialog after login.
        c.session->begin(5, "key", "secret", nullptr);
        Ref<OFFBPermissionDialog> permission = Ref<OFFBPermissionDialog>::adopt(
            NSMake<OFFBPermissionDialog>([&](OFFBPermissionDialog* d) { return d->initWithSession(c.session); }));
        permission->setPermission("publish_stream");
        permission->show();
        ASSERT_TRUE(facebookReviewDrawn(c, permission, "publish_stream"));
        c.game.picture("facebook-permission-dialog" + suffix + ".png");
        permission->cancel();
        c.game.driver().settle();

        // The login button in both states, on the dashboard.
        c.session->logout();
        Ref<OFFBSession> connected = OFFBSession::sessionForApplication("app-key", "secret", nullptr);
        connected->begin(6, "k", "s", nullptr);
        Ref<OFFBLoginButton> loginButton = Ref<OFFBLoginButton>::adopt(
            NSMake<OFFBLoginButton>([](OFFBLoginButton* b) { return b->initWithFrame(CGRectZero); }));
        Ref<OFFBLoginButton> wideButton = Ref<OFFBLoginButton>::adopt(
            NSMake<OFFBLoginButton>([](OFFBLoginButton* b) { return b->initWithFrame(CGRectZero); }));
        wideButton->setStyle(1);
        wideButton->sizeToFit();
        Ref<OFFBLoginButton> logoutButton = Ref<OFFBLoginButton>::adopt(
            NSMake<OFFBLoginButton>([](OFFBLoginButton* b) { return b->initWithFrame(CGRectZero); }));
        logoutButton->setSession(connected);
        // In a row on the dashboard's empty patterned strip, under the last row.
        UIView* holder = VuzoVedev::getRootController()->view();
        const float x = large ? 322 : 240, y = large ? 390 : 252;
        loginButton->setCenter(CGPointMake(x - 164, y));
        wideButton->setCenter(CGPointMake(x, y));
        logoutButton->setCenter(CGPointMake(x + 164, y));
        for (OFFBLoginButton* b : {loginButton.get(), logoutButton.get(), wideButton.get()}) holder->addSubview(b);
        c.game.driver().settle();
        EXPECT_EQ(loginButton->imageName(), "images/login.png");
        EXPECT_EQ(logoutButton->imageName(), "images/logout.png");
        c.game.picture("facebook-login-button" + suffix + ".png");
        for (OFFBLoginButton* b : {loginButton.get(), logoutButton.get(), wideButton.get()}) b->removeFromSuperview();
        logoutButton->setSession(nullptr);

        // A choice list.
        NoAnswer none;
        NSMutableArray* choices = NSMutableArray::array();
        for (const char* t : {"Share", "Invite", "Cancel"}) choices->addObject(NSString::stringWithString(t));
        Ref<OFChoiceListController> list(OFChoiceList::showChoiceListWithDelegate(&none, CGPointMake(60, 80), choices));
        ASSERT_TRUE(list);
        c.game.driver().settle();
        c.game.picture("facebook-choice-list" + suffix + ".png");
        list->dismissSelf();
        c.game.driver().settle();
    }
}

}  // namespace
