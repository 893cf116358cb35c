// The switch-user launcher and review pictures of the account screens, on
// the dashboard the game opens, on the phone and on the large screen:
// "Choose Account" from the launcher, the login forms tapped through from
// it, and the Twitter password form a social post asks for.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <string>
#include <vector>

#include "../people/PeopleFixture.h"
#include "FacebookTestServer.h"
#include "Foundation/NSRunLoop.h"
#include "Network/NSURLRequest.h"
#include "OFFBDialog.h"
#include "OFFacebookAccountLoginController.h"
#include "OFSelectAccountTypeController.h"
#include "OFTFBDialog.h"
#include "OFTwitterAccountLoginController.h"
#include "OFVuzoVedevAccountLoginController.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIScrollView.h"
#include "WebKit/UIWebView.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "OFTwitterExtendedCredentialController.h"
#include "OFUseNewOrOldAccountController.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIView+VuzoVedev.h"

// The window's subviews, held while some of them leave it.
static std::vector<Ref<UIView>> accountReviewKeptSubviews(UIView* parent) {
    const std::vector<UIView*> views = parent->subviews();
    return {views.begin(), views.end()};
}

namespace {
// "Choose Account" on the dashboard as the game's switch-user launcher opens it.
class AccountsOnDashboard : public PeopleOnDashboard {
public:
    explicit AccountsOnDashboard(const std::string& profile) : PeopleOnDashboard(profile) {
        people->setDeviceUsers({{"77", "Robin"}, {"2", "Kit"}, {"3", "Mira"}});
        OFSettings* settings = OFSettings::instance();
        settings->setDefaultTag("facebook-rest-url", peer.restURL());
        settings->setDefaultTag("facebook-login-url", peer.rootURL());
        settings->setDefaultTag("facebook-callback-url", peer.rootURL());
    }
    ~AccountsOnDashboard() {
        UIKeyboard::reset();
        if (UIWindow* key = UIWindow::keyWindow())
            for (UIView* v : accountReviewKeptSubviews(key))
                if (dynamic_cast<OFTFBDialog*>(v)) v->removeFromSuperview();
    }

    // Real time with the run loops turning and the screens' clock moving on.
    template <class F>
    bool spin(F done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            NSAutoreleasePool pool;
            driver().advance(0.02);
            NSRunLoop::mainRunLoop()->runOnce(0.01);
        }
        return true;
    }
    OFUseNewOrOldAccountController* launch() {
        VuzoVedev::launchDashboardWithSwitchUserPage();
        driver().advance(0.7);
        OFUseNewOrOldAccountController* screen = nullptr;
        spin([&] { return (screen = dynamic_cast<OFUseNewOrOldAccountController*>(top())) != nullptr; }, 10);
        if (!screen) return nullptr;
        spin([&] {
            long rows = 0;
            for (long s = 0; s < screen->tableView()->numberOfSections(); ++s)
                rows += screen->tableView()->numberOfRowsInSection(s);
            return rows >= 3;
        }, 10);
        driver().settle();
        return screen;
    }
    void typeInto(UIViewController* form, int tag, const std::string& text) {
        auto* field = static_cast<UITextField*>(OFFindViewByTag(form->view(), tag));
        if (!field) return;
        driver().tap(field);
        driver().typeText(text);
        driver().settle();
    }

    // Taps the view and waits for a screen of that class on top.
    template <class Screen>
    Screen* tapThrough(UIView* view) {
        if (!view) return nullptr;
        driver().tap(view);
        Screen* screen = nullptr;
        spin([&] { return (screen = dynamic_cast<Screen*>(top())) != nullptr; }, 10);
        driver().advance(0.6);
        driver().settle();
        return screen;
    }
    // Whether the view shows whole in its form's scroll view, above the keyboard.
    static bool inSight(UIView* view) {
        UIView* v = view;
        while (v && !dynamic_cast<UIScrollView*>(v)) v = v->superview();
        if (!v) return false;
        const CGRect seen = v->bounds();
        const CGRect r = view->convertRectToView(view->bounds(), v);
        return r.origin.y >= seen.origin.y - 0.5f && r.origin.y + r.size.height <= seen.origin.y + seen.size.height + 0.5f;
    }

    FacebookTestServer peer;
};

constexpr const char* kAccountProfiles[] = {"iphone", "ipad"};
}  // namespace

// The launcher opens "MyRivor" with "Choose Account" on top.
TEST(SwitchUserLauncher, OpensMyRivorWithChooseAccountOnTop) {
    AccountsOnDashboard s("iphone");
    ASSERT_TRUE(s.game->ok());
    OFUseNewOrOldAccountController* screen = s.launch();
    ASSERT_NE(screen, nullptr) << s.driver().dump();
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    OFTabbedDashboardController* dashboard = s.game->dashboard();
    ASSERT_NE(dashboard, nullptr);
    ASSERT_NE(dashboard->tabBar()->selectedTab(), nullptr);
    EXPECT_EQ(dashboard->tabBar()->selectedTab()->viewControllerName(), "MyRivor");
    EXPECT_EQ(screen->title(), "Choose Account");
    EXPECT_EQ(s.server.requestsTo("/users/for_device.xml").size(), 1u);
}

TEST(AccountReview, ChooseAccountFromTheSwitchUserLauncher) {
    for (const char* profile : kAccountProfiles) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        AccountsOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        ASSERT_NE(s.launch(), nullptr) << s.driver().dump();
        EXPECT_FALSE(s.game->picture("account-choose" + suffix).rgba.empty());

    }
}

TEST(AccountReview, TwitterPasswordFormForASocialPost) {
    for (const char* profile : kAccountProfiles) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        AccountsOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        s.openDashboard();
        Ref<OFTwitterExtendedCredentialController> form(dynamic_cast<OFTwitterExtendedCredentialController*>(
            OFControllerLoaderObjC::loader()->load("TwitterExtendedCredential")));
        ASSERT_NE(form, nullptr);
        form->getExtendedCredentials(nullptr, nullptr, nullptr);
        s.driver().advance(0.6);
        s.driver().settle();
        s.typeInto(form, 1, "tweet");
        ASSERT_TRUE(UIKeyboard::isVisible());
        EXPECT_FALSE(s.game->picture("account-twitter-extended" + suffix).rgba.empty());
        UIKeyboard::reset();
        if (UIViewController* root = VuzoVedev::getRootController()) root->dismissModalViewControllerAnimated(false);
    }
}

// From "Choose Account": the e-mail form with the keyboard up, the account
// types, the Twitter form typed into, and the Facebook screen under the
// peer's login dialog.
TEST(AccountReview, LoginFormsFromChooseAccount) {
    for (const char* profile : kAccountProfiles) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        AccountsOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        OFUseNewOrOldAccountController* choose = s.launch();
        ASSERT_NE(choose, nullptr) << s.driver().dump();
        ASSERT_NE(choose->footerButton(), nullptr);
        auto* login = s.tapThrough<OFVuzoVedevAccountLoginController>(choose->footerButton());
        ASSERT_NE(login, nullptr) << s.driver().dump() << "the footer's button opens the e-mail login";
        s.typeInto(login, 1, "robin@bird.example");
        // On to the password as a player goes, by the keyboard's return: the
        // field itself is under the keyboard until the form scrolls it up.
        UIKeyboard::pressReturn();
        s.driver().typeText("secret");
        ASSERT_TRUE(UIKeyboard::isVisible());
        s.driver().advance(0.5);
        EXPECT_TRUE(AccountsOnDashboard::inSight(OFFindViewByTag(login->view(), 2)));
        EXPECT_FALSE(s.game->picture("account-email-login-keyboard" + suffix).rgba.empty());
        UIKeyboard::dismiss();
        s.driver().advance(0.6);
        s.driver().settle();

        auto* types = s.tapThrough<OFSelectAccountTypeController>(s.driver().findByText("Twitter or Facebook"));
        ASSERT_NE(types, nullptr) << s.driver().dump();
        EXPECT_FALSE(s.game->picture("account-type" + suffix).rgba.empty());

        auto* twitter = s.tapThrough<OFTwitterAccountLoginController>(types->twitterButton());
        ASSERT_NE(twitter, nullptr) << s.driver().dump();
        s.typeInto(twitter, 1, "robinbird");
        UIKeyboard::pressReturn();
        s.driver().typeText("tweet");
        ASSERT_TRUE(UIKeyboard::isVisible());
        s.driver().advance(0.5);
        EXPECT_TRUE(AccountsOnDashboard::inSight(OFFindViewByTag(twitter->view(), 2)));
        EXPECT_TRUE(AccountsOnDashboard::inSight(twitter->privacyDisclosure())) << "the note is read before sending";
        EXPECT_FALSE(s.game->picture("account-twitter-login" + suffix).rgba.empty());
        UIKeyboard::dismiss();
        s.driver().advance(0.6);
        s.nav()->popViewControllerAnimated(false);
        s.driver().settle();

        if (!UIWebView::engineAvailable()) continue;
        auto* facebook = s.tapThrough<OFFacebookAccountLoginController>(types->facebookButton());
        ASSERT_NE(facebook, nullptr) << s.driver().dump();
        ASSERT_TRUE(s.spin([&] {
            OFFBDialog* dialog = facebook->loginDialog();
            NSURLRequest* shown = dialog ? dialog->webView()->request() : nullptr;
            return shown && shown->URL().find("/login.php") != std::string::npos && !dialog->webView()->isLoading() &&
                   !dialog->spinner()->isAnimating();
        }));
        // The page's frames reach the view a few turns after it has loaded.
        UIWebView* page = facebook->loginDialog()->webView();
        const uint64_t loaded = page->framesReceived();
        s.spin([&] { return page->framesReceived() > loaded + 1; }, 5);
        s.driver().advance(0.5);
        EXPECT_FALSE(s.game->picture("account-facebook-login" + suffix).rgba.empty());
    }
}
