// The player's settings as the player reaches them: the dashboard opened from
// the game, the "Me" tab, its Settings button; the settings in sections from
// the loopback server, each switch saved at once with what it does on the
// device, a refused save put back, and the log-out sheet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../home/HomeOverGame.h"
#include "../support/OrdinaryRefusals.h"
#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "OFControllerLoaderObjC.h"
#include "OFDeadEndErrorController.h"
#include "OFHttpCredentialsCreateController.h"
#include "OFLoadingView.h"
#include "OFNavigationController.h"
#include "OFNewsLetterController.h"
#include "OFPresenceService.h"
#include "OFProfilePictureCell.h"
#include "OFSelectProfilePictureController.h"
#include "OFServerMaintenanceNoticeController.h"
#include "OFUser.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFUserService.h"
#include "OFUsersCredentialService.h"
#include "SocialTestServerProfilePictureRoutes.h"
#include "Foundation/NSData.h"
#include "Foundation/NSIndexPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIPopoverController.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "OFSession.h"
#include "OFSettings.h"
#include "OFUserSetting.h"
#include "OFUserSettingActionCell.h"
#include "OFUserSettingCell.h"
#include "OFUserSettingController.h"
#include "OFViewController.h"
#include "SocialTestServerSettingRoutes.h"
#include "LoopbackSocket.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITouchInput.h"

// The screen the Facebook stream setting opens, found first through the
// loader's override prefix: records the mode it was opened in.
class SettingsTestFacebookAccountLoginController : public OFViewController {
    NS_CLASS(SettingsTestFacebookAccountLoginController, OFViewController)
public:
    // Starts false, so a test that finds it true knows the setter ran between the screen's
    // creation and its push.
    bool addingAdditionalCredential = false;
    void setAddingAdditionalCredential(bool adding) { addingAdditionalCredential = adding; }
};
// No test constructs this class. The loader creates it by name, and the setter is registered under
// its selector string so that it can be found by name as well. A renamed selector would leave the
// flag false and fail the Facebook test.
NS_IMPLEMENT_CLASS(SettingsTestFacebookAccountLoginController, OFViewController,
    cls.method("setAddingAdditionalCredential:", &SettingsTestFacebookAccountLoginController::setAddingAdditionalCredential);
)

namespace {

using UserSettingRow = SettingRoutes::Row;
using Section = SettingRoutes::Section;

// Builds a row that shows a switch: id, key, name and value. valueType, controllerName and the
// rest keep the defaults of Row, so a caller that wants a row which cannot be switched changes
// valueType afterwards, and rows that open a screen are filled in by hand with controllerName and
// settingTitle instead.
UserSettingRow setting(const std::string& id, const std::string& key, const std::string& name, const std::string& value) {
    UserSettingRow r;
    r.id = id;
    r.key = key;
    r.name = name;
    r.value = value;
    return r;
}

// Each test gives the loopback server its sections through routes_, calls open() to reach the list
// as a player would, then acts with toggle() or plain taps and compares what the server recorded
// with what the screen shows. The sections have to be set before open(), since the list asks for
// them while opening.
class UserSettings : public ::testing::Test {
protected:
    // The profile picks the device the game runs on. The tests here use the phone unless a derived
    // fixture passes another name, as the pad one does.
    explicit UserSettings(const char* profile = "iphone") : home_(profile) {}

    void SetUp() override {
        ASSERT_TRUE(home_.ok());
        routes_ = installSettingRoutes(home_.server());
        // The player's position is sent through the user service.
        OFUserService::initializeService();
        // These flags are static and outlive a test, so each test starts with none of the three
        // logins. The newsletter test depends on there being no e-mail login, and tweetingPlayer()
        // raises the Twitter flag again for the tests that need it.
        VuzoVedev::setLoggedInUserHasHttpBasicCredential(false);
        VuzoVedev::setLoggedInUserHasFbconnectCredential(false);
        VuzoVedev::setLoggedInUserHasTwitterCredential(false);
        // Read before the next lines replace them, so that TearDown can put back whatever the
        // loader had.
        savedOverride_ = OFControllerLoaderObjC::overrideClassNamePrefix();
        savedOverrideSuffix_ = OFControllerLoaderObjC::overrideAssetFileSuffix();
        // The prefix goes in front of the screen's own name: "SettingsTest" and
        // "FacebookAccountLoginController" give the class declared at the top. Screens with no
        // class under this prefix, such as the newsletter's, still come up as the ordinary OF
        // class.
        OFControllerLoaderObjC::setOverrideClassNamePrefix("SettingsTest");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("SettingsTest");
    }
    void TearDown() override {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        // Sheets are closed through their cancel button and not through index 0, because index 0
        // of the log-out sheet is "Logout". A test that ends with that sheet still up, as the
        // rotation test does, must not log the player out here.
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        OFControllerLoaderObjC::setOverrideClassNamePrefix(savedOverride_);
        OFControllerLoaderObjC::setOverrideAssetFileSuffix(savedOverrideSuffix_);
        VuzoVedev::setLoggedInUserHasFbconnectCredential(false);
        VuzoVedev::setLoggedInUserHasTwitterCredential(false);
        // The log-out test has already closed the dashboard by the time it ends, so it is closed
        // here only if it is still open.
        if (VuzoVedev::isDashboardHubOpen()) home_.game().close();
        // The simulated fix and the player's position are static too. Left in place, they would
        // give the next test a position that it never asked for.
        CLLocationManager::clearSimulatedFix();
        VuzoVedev::setUserLocation(nullptr);
        OFUserService::shutdownService();
    }

    // Asked for anew at every use instead of being kept, so callers always look at the stack as it
    // is now.
    UINavigationController* stack() { return home_.meStack(); }

    // What follows a refusal once its alert is answered: the request layer's
    // screen for one that concerns the whole client (maintenance, an upgrade),
    // none for an ordinary one; then back on `page`.
    enum class Screen { None, Maintenance, Upgrade };
    // A refusal the server sends and the screen it should bring.
    struct Refusal {
        // Names the case in the trace, so a failure inside a loop over refusals tells which reply
        // caused it.
        const char* what;
        SocialTestServer::Reply reply;
        Screen screen;
    };
    // The screen's own refusal, then the two that concern the whole client.
    static std::vector<Refusal> refusalsAfter(Refusal ordinary) {
        // The ordinary refusal comes first, then the two that push a screen. The loops over this
        // list reuse one open page, so each round must end with its alert answered and that page
        // on top again. The "%@" in the upgrade text is a placeholder the client fills with the
        // game's display name, which expectErrorScreenThenBackTo() checks.
        return {ordinary,
                {"maintenance", {450, "<html><body>Back at noon</body></html>", "text/html"}, Screen::Maintenance},
                {"an upgrade", {426, "<error_message>Please update %@.</error_message>"}, Screen::Upgrade}};
    }
    // `depth` is the stack's size measured before the refusal, with `page` on top: None expects
    // the same size, the other two exactly one more. A fatal failure in here leaves only this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop their own loop as well.
    void expectErrorScreenThenBackTo(Screen screen, size_t depth, UIViewController* page) {
        UIViewController* top = stack()->topViewController();
        switch (screen) {
            case Screen::None:
                EXPECT_EQ(stack()->viewControllers().size(), depth);
                EXPECT_EQ(top, page);
                break;
            case Screen::Maintenance:
                EXPECT_EQ(stack()->viewControllers().size(), depth + 1);
                EXPECT_NE(dynamic_cast<OFServerMaintenanceNoticeController*>(top), nullptr) << top->className();
                break;
            case Screen::Upgrade: {
                EXPECT_EQ(stack()->viewControllers().size(), depth + 1);
                auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(top);
                // Fatal, because the next line reads the message through this pointer.
                ASSERT_NE(deadEnd, nullptr) << top->className();
                EXPECT_EQ(deadEnd->message(), "Please update " + VuzoVedev::applicationDisplayName() + ".");
                break;
            }
        }
        // `top` was read before anything was popped. If an error screen covers the page, one pop
        // has to uncover it, and the check below reads the stack afresh to prove that it did.
        if (top != page) {
            stack()->popViewControllerAnimated(false);
            home_.driver().advance(0.5);
        }
        ASSERT_EQ(stack()->topViewController(), page);
    }
    // The settings list with its one "Profile Picture" row, and the picture
    // chooser that row opens, its four sources listed.
    void openPictureChooser(OFSelectProfilePictureController*& screen) {
        // A row that opens a screen carries the screen's short name and a title, with no key or
        // value. "SelectProfilePicture" leads to OFSelectProfilePictureController.
        UserSettingRow chooser;
        chooser.id = "30";
        chooser.controllerName = "SelectProfilePicture";
        chooser.settingTitle = "Profile Picture";
        routes_->setSections({{"Account", {chooser}}});
        ASSERT_NE(open(), nullptr) << home_.driver().dump();
        UIView* row = home_.driver().findByText("Profile Picture");
        ASSERT_NE(row, nullptr) << home_.driver().dump();
        home_.driver().tap(row);
        // `screen` is assigned again on every poll, so it stays null until the chooser is on top.
        // Waiting for four rows and for the loading screen to go keeps a caller from tapping a row
        // that is not there yet or is still covered.
        ASSERT_TRUE(home_.spinUntil([&] {
            screen = dynamic_cast<OFSelectProfilePictureController*>(stack()->topViewController());
            return screen && screen->tableView()->numberOfRowsInSection(0) >= 4 && quiet();
        })) << home_.driver().dump();
        home_.driver().advance(0.7);
    }
    // Null when the stack is not the dashboard's own kind of navigation controller; quiet() allows
    // for that.
    OFNavigationController* framed() { return dynamic_cast<OFNavigationController*>(stack()); }
    int gets() {
        int n = 0;
        // Adds one for each GET and zero for other methods. The log keeps growing until
        // clearLog(), so callers compare against a count taken earlier; a count taken before
        // clearLog() is of no use after it.
        for (const auto& r : home_.server().requestsTo("/users/@me/settings.xml")) n += r.method == "GET";
        return n;
    }
    // No loading screen up, nor one still fading out: until it has gone it
    // takes the taps meant for the list under it.
    bool quiet() {
        // Two checks are needed: the navigation controller can already have let go of its loading
        // controller while the loading view is still in the window, fading out.
        OFNavigationController* s = framed();
        return !(s && s->loadingController()) && !home_.driver().findByClass<OFLoadingView>();
    }

    // The "Me" tab opened from the game, its Settings button tapped, the list loaded.
    OFUserSettingController* open() {
        // Returns null as soon as a step fails: no "Me" tab, no Settings button, no answer in
        // time, or another screen on top at the end. Callers assert on the result and print the
        // view tree to show how far it got.
        if (!home_.openMeTab()) return nullptr;
        UIView* button = home_.driver().findByText("Settings");
        if (!button) return nullptr;
        // Taken before the tap, so the request the tap causes is the one counted. The wait asks
        // for exactly one more GET; two requests for a single opening would make it fail.
        const int before = gets();
        home_.driver().tap(button);
        home_.driver().advance(0.7);
        if (!home_.spinUntil([&] { return gets() == before + 1 && quiet(); })) return nullptr;
        home_.driver().advance(0.2);
        return dynamic_cast<OFUserSettingController*>(stack()->topViewController());
    }

    // A player with Twitter whose one setting, "Tweet my scores" (row "4"), is
    // on; error screens allowed as in a started client.
    void tweetingPlayer() {
        // Called before open(), so that the list is built for a player with these rights. Error
        // screens have to be allowed for the refusal tests to mean anything: were they off,
        // finding no error screen would prove nothing. The stored "1" makes the first toggle send
        // "0".
        VuzoVedev::setLoggedInUserHasTwitterCredential(true);
        VuzoVedev::allowErrorScreens(true);
        routes_->setSections({{"Twitter Permissions", {setting("4", "twitterstream", "Tweet my scores", "1")}}});
    }

    // Covers the visible cells only, and skips rows that open a screen, since those have another
    // cell class. The sort by vertical position gives the rows from top to bottom whatever order
    // the table returns them in.
    static std::vector<OFUserSettingCell*> switchRows(OFUserSettingController* list) {
        std::vector<OFUserSettingCell*> out;
        for (UITableViewCell* c : list->tableView()->visibleCells())
            if (auto* cell = dynamic_cast<OFUserSettingCell*>(c)) out.push_back(cell);
        std::sort(out.begin(), out.end(), [](UITableViewCell* a, UITableViewCell* b) {
            return a->frame().origin.y < b->frame().origin.y;
        });
        return out;
    }
    // Null when the row is scrolled out of view or not in the list at all, so a test must first
    // scroll the row in. Tests call this again after each step instead of keeping the cell, since
    // a reload may put another cell in its place.
    static OFUserSettingCell* row(OFUserSettingController* list, const std::string& id) {
        for (OFUserSettingCell* cell : switchRows(list))
            if (cell->setting() && cell->setting()->resourceId() == id) return cell;
        return nullptr;
    }

    // Flips the row's switch as the player does, then waits for the save's answer.
    bool toggle(OFUserSettingController* list, const std::string& id) {
        // True means that the server received one more save and the loading screen has gone, not
        // that the save was accepted: refused saves are counted too. The count is read before the
        // tap, for otherwise a quick save could be missed. A caller learns the outcome from
        // routes_->value() or from the switch.
        OFUserSettingCell* cell = row(list, id);
        if (!cell) return false;
        const size_t saves = routes_->saves().size();
        home_.driver().tap(cell->booleanSwitch());
        return home_.spinUntil([&] { return routes_->saves().size() == saves + 1 && quiet(); });
    }

    // These three are shared by the phone and pad fixtures. The suffix goes into the names of the
    // pictures, and reviewProfilePictures() also uses it to know whether a popover is expected.
    void reviewPictures(const std::string& suffix);
    void reviewProfilePictures(const std::string& suffix);
    void reviewAccountScreens(const std::string& suffix);

    // Declared first, so it is constructed before home_ and destroyed after it. Objects
    // autoreleased while the home is built or torn down therefore still have a pool to go to.
    NSAutoreleasePool pool_;
    HomeOverGame home_;
    std::shared_ptr<SettingRoutes> routes_;
    std::string savedOverride_, savedOverrideSuffix_;
};

TEST_F(UserSettings, SectionsAndSwitchesAsTheServerListsThem) {
    UserSettingRow level = setting("7", "level_badge", "Difficulty", "1");
    // The value stays "1" while the type is not "bool". The row must then show a switch that is
    // off and disabled, which proves that the type decides and not the stored value.
    level.valueType = "string";
    UserSettingRow newsletter;
    newsletter.id = "20";
    newsletter.controllerName = "NewsLetter";
    newsletter.settingTitle = "Developer Newsletter";
    // "Stream Integration" is sent twice, as id 3 under "Privacy" and as id 4 under "Twitter
    // Permissions". Only the second may disappear, so the rule has to look at section and name
    // together. Section 1 is sent two rows and shows one.
    routes_->setSections({
        {"Privacy", {setting("1", "location", "Share Location", "1"), setting("2", "presence", "Online Status", "0"),
                     setting("3", "twitterstream", "Stream Integration", "1"), level}},
        {"Twitter Permissions", {setting("4", "twitterstream", "Stream Integration", "1"),
                                 setting("5", "twitterdm", "Direct Messages", "0")}},
        {"Game", {newsletter}},
    });
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    UITableView* table = list->tableView();
    EXPECT_EQ(table->style(), UITableViewStyleGrouped);
    ASSERT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1) << "\"Stream Integration\" is left out of \"Twitter Permissions\"";
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    const char* titles[] = {"Privacy", "Twitter Permissions", "Game"};
    for (long i = 0; i < 3; ++i) EXPECT_EQ(list->tableViewTitleForHeaderInSection(table, i), titles[i]);
    // The grouped table's own header, which sets its title off by blanks.
    UIView* header = home_.driver().find([&](UIView* v) {
        // Leading blanks are skipped before comparing: for "  Privacy" the first other character
        // is at 2, and the text from there matches. A text that is empty or all blanks gives npos
        // and is turned down before substr(), which would throw on it.
        const std::string text = UITestDriver::textOf(v);
        const size_t start = text.find_first_not_of(' ');
        return start != std::string::npos && text.substr(start) == "Privacy" && UITestDriver::isShown(v);
    });
    EXPECT_NE(header, nullptr);

    struct Expect {
        // Positions as shown, not as sent: with id 4 left out, id 5 moves up to row 0 of section
        // 1.
        long section, row;
        const char* id;
        const char* name;
        bool on, enabled;
    } expected[] = {
        {0, 0, "1", "Share Location", true, true},     {0, 1, "2", "Online Status", false, true},
        {0, 2, "3", "Stream Integration", true, true}, {0, 3, "7", "Difficulty", false, false},
        {1, 0, "5", "Direct Messages", false, true},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        NSIndexPath* path = NSIndexPath::indexPathForRow(e.row, e.section);
        // A table hands out cells only for rows on the screen, so the row is scrolled in before
        // its cell is asked for.
        table->scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, false);
        home_.driver().advance(0.1);
        auto* cell = dynamic_cast<OFUserSettingCell*>(table->cellForRowAtIndexPath(path));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->setting(), nullptr);
        EXPECT_EQ(cell->setting()->resourceId(), e.id);
        EXPECT_EQ(cell->name()->text(), e.name);
        EXPECT_EQ(cell->booleanSwitch()->isOn(), e.on);
        EXPECT_EQ(cell->booleanSwitch()->isEnabled(), e.enabled);
        EXPECT_TRUE(UITestDriver::isShown(cell->booleanSwitch()));
        // The colour is checked only for switches that are on and can be used; an off or disabled
        // one has another look.
        if (!e.on || !e.enabled) continue;
        // Switched on, its track is the dashboard's green, not the platform's blue.
        ASSERT_TRUE(home_.driver().screenshot(""));
        // When a switch is on its knob sits at the right, so a point 35 to the left of the centre
        // falls on the coloured track and not on the knob.
        const CGPoint middle = UITestDriver::centerOf(cell->booleanSwitch());
        const auto track = home_.driver().screenshotPixel(static_cast<int>(middle.x - 35), static_cast<int>(middle.y));
        // Green has to lead by more than 15, so a grey or nearly grey pixel does not pass: at
        // 120,120,120 the check would need 120 to be above 135.
        EXPECT_GT(track.g, track.b + 15) << track.r << "," << track.g << "," << track.b;
        EXPECT_GT(track.g, track.r + 15) << track.r << "," << track.g << "," << track.b;
    }

    // A setting that is not a "bool" cannot be switched: a tap saves nothing.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(3, 0), UITableViewScrollPositionTop, false);
    home_.driver().advance(0.1);
    // The tap is made directly, since toggle() waits for one more save and here none may come.
    ASSERT_NE(row(list, "7"), nullptr);
    home_.driver().tap(row(list, "7")->booleanSwitch());
    home_.driver().advance(0.3);
    EXPECT_FALSE(row(list, "7")->booleanSwitch()->isOn());
    EXPECT_TRUE(routes_->saves().empty());

    // The row that opens a screen shows its title and opens it.
    table->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 2), UITableViewScrollPositionBottom, false);
    home_.driver().advance(0.1);
    OFUserSettingActionCell* action = nullptr;
    // Only one row on the whole list opens a screen, so whichever action cell is found among the
    // visible ones is the newsletter's.
    for (UITableViewCell* c : table->visibleCells())
        if (auto* a = dynamic_cast<OFUserSettingActionCell*>(c)) action = a;
    ASSERT_NE(action, nullptr);
    // The title label has no accessor used here; it is found by its tag inside the cell's content
    // view.
    auto* title = dynamic_cast<UILabel*>(action->contentView()->viewWithTag(OFUserSettingActionCell::kTitleTag));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Developer Newsletter");
    home_.driver().tap(action);
    home_.driver().advance(0.7);
    EXPECT_NE(dynamic_cast<OFNewsLetterController*>(stack()->topViewController()), nullptr);
}

// The list asks the server again each time it shows, and its answer reloads
// the rows: when that answer comes while the player's finger rests on a row,
// the lift still opens the row's screen.
TEST_F(UserSettings, ARowPressedWhileTheListsRefreshIsAnsweredOpensOnTheLift) {
    UserSettingRow newsletter;
    newsletter.id = "20";
    newsletter.controllerName = "NewsLetter";
    newsletter.settingTitle = "Developer Newsletter";
    routes_->setSections({{"Game", {newsletter}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    UIView* title = home_.driver().findByText("Developer Newsletter");
    ASSERT_NE(title, nullptr) << home_.driver().dump();
    // The row's screen is opened once first, so that going back to the list makes the list show
    // again and ask the server a second time.
    home_.driver().tap(title);
    home_.driver().advance(0.7);
    ASSERT_NE(dynamic_cast<OFNewsLetterController*>(stack()->topViewController()), nullptr) << home_.driver().dump();

    // Back at the list, which asks again; no answer is taken before the finger is down.
    const int before = gets();
    stack()->popToViewController(list, false);
    ASSERT_EQ(stack()->topViewController(), list);
    // Proves that the refresh is still under way. If it had already been answered, the press below
    // would not overlap with it and the test would pass without testing anything.
    ASSERT_FALSE(quiet()) << "the list refreshes when shown again";
    UITableView* table = list->tableView();
    NSIndexPath* path = NSIndexPath::indexPathForRow(0, 0);
    ASSERT_NE(table->cellForRowAtIndexPath(path), nullptr);
    UITouchInput& input = UIApplication::sharedApplication()->touchInput();
    // Down and up have to carry the same finger, or the lift would not end this press.
    const UITouchInput::FingerID finger{0x5E7, 1};
    // The cell's centre is turned into a screen point, which is what touch input takes. It is
    // worked out once, so the lift lands where the press did even if the cell has been replaced in
    // between.
    const CGPoint at = UITestDriver::screenPoint(UITestDriver::centerOf(table->cellForRowAtIndexPath(path)));
    // The driver's tap presses and lifts in one go, so the touch is fed in by hand to leave time
    // for the answer while the finger is down. flush() delivers it before the next check.
    input.touchDown(finger, at, NSClock::monotonic());
    input.flush();
    EXPECT_TRUE(table->cellForRowAtIndexPath(path)->isHighlighted());

    // The answer reloads the rows under the resting finger.
    ASSERT_TRUE(home_.spinUntil([&] { return gets() == before + 1 && quiet(); })) << home_.driver().dump();
    EXPECT_EQ(stack()->topViewController(), list);
    // The cell is asked for again after the reload, since the one pressed may no longer be the one
    // in the table.
    ASSERT_NE(table->cellForRowAtIndexPath(path), nullptr);
    EXPECT_TRUE(table->cellForRowAtIndexPath(path)->isHighlighted()) << "the row stays lit under the finger";

    input.touchUp(finger, at, NSClock::monotonic());
    input.flush();
    home_.driver().advance(0.7);
    EXPECT_NE(dynamic_cast<OFNewsLetterController*>(stack()->topViewController()), nullptr) << home_.driver().dump();
}

TEST_F(UserSettings, TheNewsletterNeedsAnEmailLoginFirst) {
    routes_->setSections({{"Notifications", {setting("9", "newsletter_open_rivor", "Newsletter", "1"),
                                             setting("10", "location", "Share Location", "1")}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    // SetUp cleared the e-mail login, and that is enough to show this switch as off whatever the
    // server has stored.
    EXPECT_FALSE(row(list, "9")->booleanSwitch()->isOn()) << "stored \"1\", but no e-mail login";

    // A first toggle elsewhere in the list leaves the newsletter's switch working.
    ASSERT_TRUE(toggle(list, "10"));
    EXPECT_EQ(routes_->value("10"), "0");
    // The switch was shown off, so this tap turns it on and saves "1", although the server already
    // held "1". What is sent follows the switch the player sees.
    ASSERT_TRUE(toggle(list, "9"));
    EXPECT_EQ(routes_->value("9"), "1");
    // Both appear together: the form for e-mail and password is on top of the stack, and an alert
    // over it says why.
    EXPECT_NE(dynamic_cast<OFHttpCredentialsCreateController*>(stack()->topViewController()), nullptr)
        << home_.driver().dump();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Enable Account Retrieval");
    EXPECT_EQ(alerts[0]->message(),
              "In order to subscribe, you must first enable account retrieval with an email address and password.");
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"OK"});
}

TEST_F(UserSettings, TheFacebookStreamOpensTheLinkingScreenOnlyWhenSwitchedOn) {
    routes_->setSections({{"Facebook Permissions", {setting("11", "facebookstream", "Post to my Wall", "1"),
                                                    setting("12", "facebookstream", "News Feed Integration", "1")}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    EXPECT_EQ(row(list, "12"), nullptr) << "\"News Feed Integration\" is left out of \"Facebook Permissions\"";
    // Measured with the list on top, so an unchanged size later means that nothing was pushed.
    const size_t depth = stack()->viewControllers().size();

    ASSERT_TRUE(toggle(list, "11"));
    EXPECT_EQ(routes_->value("11"), "0");
    EXPECT_EQ(stack()->viewControllers().size(), depth) << "off opens nothing";
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());

    ASSERT_TRUE(toggle(list, "11"));
    EXPECT_EQ(routes_->value("11"), "1");
    // The cast succeeds only if the loader chose the test's class over the client's own, so this
    // also checks that the override prefix was used.
    auto* login = dynamic_cast<SettingsTestFacebookAccountLoginController*>(stack()->topViewController());
    ASSERT_NE(login, nullptr) << home_.driver().dump();
    // The screen must open to add a login to an existing player, not as a first login; the flag is
    // set through the registered selector.
    EXPECT_TRUE(login->addingAdditionalCredential);
}

TEST_F(UserSettings, LocationOffForgetsThePositionAndOnStartsLookingAgain) {
    routes_->setSections({{"Privacy", {setting("1", "location", "Share Location", "1")}}});
    // Set to 2 first so that the change to 1 further down can be seen. The fix is in place before
    // the search starts, and the wait below makes sure that there is a position to forget.
    VuzoVedev::setUserDistanceUnit(2);
    CLLocationManager::setSimulatedFix(51.5, -0.12);
    VuzoVedev::startLocationManagerIfAllowed();
    ASSERT_TRUE(home_.spinUntil([] { return VuzoVedev::getUserLocation() != nullptr; }));
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();

    ASSERT_TRUE(toggle(list, "1"));
    EXPECT_EQ(routes_->value("1"), "0");
    EXPECT_FALSE(row(list, "1")->booleanSwitch()->isOn());
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 1);
    EXPECT_EQ(VuzoVedev::getUserLocation(), nullptr);
    // Besides dropping the position, switching off has to stop the search: no location manager may
    // still be updating.
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u);

    // Switched on again in the same list: unit 0 and a new look, whose fix
    // turns the unit to 2 and is sent to the server.
    home_.server().clearLog();
    // The search started before the list was opened may have sent the position already. With the
    // log emptied, the one request counted below can only come from switching on again. It is safe
    // for open(), whose count of GETs is finished by now.
    ASSERT_TRUE(toggle(list, "1"));
    EXPECT_EQ(routes_->value("1"), "1");
    EXPECT_TRUE(row(list, "1")->booleanSwitch()->isOn());
    ASSERT_TRUE(home_.spinUntil([&] { return home_.server().requestsTo("/users/@me/set_location.xml").size() == 1; }));
    EXPECT_EQ(VuzoVedev::userDistanceUnit(), 2);
    EXPECT_EQ(CLLocationManager::updatingCount(), 0u) << "one fix is enough";
    ASSERT_NE(VuzoVedev::getUserLocation(), nullptr);
    EXPECT_DOUBLE_EQ(VuzoVedev::getUserLocation()->coordinate().latitude, 51.5);
    EXPECT_EQ(home_.server().requestsTo("/users/@me/set_location.xml")[0].param("allowed"), "1");
}

TEST_F(UserSettings, OnlineStatusConnectsAndDisconnectsPresence) {
    // A broker that takes the connection and never answers: the service stays
    // connecting until it is told to stop.
    int port = 0;
    // Listens on a port that the helper reports back through `port`. The settings must name it
    // before the presence service starts.
    const int silent = listenOnLoopback(&port);
    OFSettings* settings = OFSettings::instance();
    settings->setDefaultTag("presence-host", "127.0.0.1");
    settings->setDefaultTag("presence-port", std::to_string(port));
    OFPresenceService::initializeService();
    // Runs however the test ends, including an early return from a failed ASSERT. The service is
    // stopped before the socket is closed, so it does not lose its connection while it is still
    // running.
    struct Restore {
        int fd;
        ~Restore() {
            OFPresenceService::shutdownService();
            OFSettings::instance()->setDefaultTag("presence-host", "");
            OFSettings::instance()->setDefaultTag("presence-port", "");
            ::close(fd);
        }
    } restore{silent};
    routes_->setSections({{"Privacy", {setting("2", "presence", "Online Status", "0")}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    OFPresenceService* presence = OFPresenceService::sharedInstance();
    ASSERT_NE(presence, nullptr);
    // The stored "0" means presence must not have been started by opening the list.
    ASSERT_FALSE(presence->isActive());

    ASSERT_TRUE(toggle(list, "2"));
    EXPECT_EQ(routes_->value("2"), "1");
    ASSERT_TRUE(home_.spinUntil([&] { return presence->isActive(); })) << "on asks for a queue, then connects";
    EXPECT_EQ(home_.server().requestsTo("/presence/queue.xml").size(), 1u);

    ASSERT_TRUE(toggle(list, "2"));
    EXPECT_EQ(routes_->value("2"), "0");
    // The service counts as inactive straight after the switch goes off, but its thread needs time
    // to end, so the next line waits for it.
    EXPECT_FALSE(presence->isActive());
    EXPECT_TRUE(home_.spinUntil([&] { return !presence->hasPresenceThread(); }));
}

// Told once, by the row's own alert: the request layer adds neither an alert
// nor its error screen.
TEST_F(UserSettings, ARefusedSaveTurnsTheSwitchBackAndSaysSo) {
    tweetingPlayer();
    routes_->setRefuseSaves(true);
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    const size_t depth = stack()->viewControllers().size();

    // True even though the save is refused, because the route records the save before its refusal
    // matters to the switch.
    ASSERT_TRUE(toggle(list, "4"));
    ASSERT_TRUE(home_.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    // Past the moment an error screen would be pushed.
    home_.driver().advance(0.5);
    // The request did carry the new value "0"; the checks after this show that nothing of it was
    // kept.
    EXPECT_EQ(routes_->saves().back().value, "0");
    EXPECT_TRUE(row(list, "4")->booleanSwitch()->isOn()) << "back to the stored value";
    // The setting behind the row has to go back along with its switch. If it kept "0", the two
    // would disagree and a later reload of the row could show the wrong state.
    EXPECT_EQ(row(list, "4")->setting()->value(), "1");
    EXPECT_EQ(stack()->viewControllers().size(), depth);
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Oops! There was a problem");
    EXPECT_EQ(alerts[0]->message(),
              "Something went wrong and we weren't able to save your change. Please try again later.");
    EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"OK"});
    // The alert has to go before the next toggle, since it lies over the list and would stand in
    // the way of the tap.
    ASSERT_TRUE(home_.driver().answerAlert("OK"));

    // Saves that go through again are kept.
    routes_->setRefuseSaves(false);
    ASSERT_TRUE(toggle(list, "4"));
    EXPECT_EQ(routes_->value("4"), "0");
    EXPECT_FALSE(row(list, "4")->booleanSwitch()->isOn());
    EXPECT_EQ(row(list, "4")->setting()->value(), "0");
}

// Every error status of the server's that is the row's own to tell is told
// by one alert, the row's, with its switch put back; the list stays.
TEST_F(UserSettings, EveryRefusalOfASaveIsOneAlert) {
    tweetingPlayer();
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    const size_t depth = stack()->viewControllers().size();
    for (const RefusalCase& c : ordinaryRefusals()) {
        if (c.fault.dropConnection) continue;  // the save must reach the route to be counted
        SCOPED_TRACE(c.what);
        // Only the status changes from round to round while the body stays the same, so a
        // difference in behaviour can come only from the status.
        routes_->refuseSavesWith({c.fault.status, "<errors><error field=\"value\" reason=\"refused\"/></errors>"});
        // Each round begins with the switch on, because the refusal before it put it back. Every
        // round therefore sends "0" again.
        ASSERT_TRUE(toggle(list, "4"));
        ASSERT_TRUE(home_.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
        home_.driver().advance(0.5);  // past the moment a second word would come
        const auto alerts = UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << alerts.back()->title();
        EXPECT_EQ(alerts[0]->title(), "Oops! There was a problem");
        EXPECT_TRUE(row(list, "4")->booleanSwitch()->isOn()) << "back to the stored value";
        EXPECT_EQ(stack()->viewControllers().size(), depth);
        EXPECT_EQ(stack()->topViewController(), list);
        // Answered in every round. An alert left up would satisfy the next round's wait at once
        // and make its count two.
        ASSERT_TRUE(home_.driver().answerAlert("OK"));
    }
}

// A refusal that concerns the whole client rather than this row (the server
// down for maintenance, a game too old for it) still brings the request
// layer's screen, as for any request; the row puts its switch back and says so
// as for every refusal.
TEST_F(UserSettings, ASaveRefusedForMaintenanceOrAnUpgradeStillBringsThatScreen) {
    tweetingPlayer();
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    const size_t depth = stack()->viewControllers().size();
    // 422 stands for the ordinary kind, where the row's alert is all that may appear. The other
    // two must give that same alert and a pushed screen as well.
    for (const Refusal& c : refusalsAfter({"reasons the row tells alone",
                                           {422, "<errors><error field=\"value\" reason=\"locked\"/></errors>"},
                                           Screen::None})) {
        SCOPED_TRACE(c.what);
        routes_->refuseSavesWith(c.reply);
        ASSERT_TRUE(toggle(list, "4"));
        ASSERT_TRUE(home_.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
        // Past the moment an error screen is pushed.
        home_.driver().advance(0.5);
        EXPECT_TRUE(row(list, "4")->booleanSwitch()->isOn()) << "back to the stored value";
        const auto alerts = UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << alerts.back()->title();
        EXPECT_EQ(alerts[0]->title(), "Oops! There was a problem");
        // The alert is answered first and the stack checked after it, so the error screen is
        // compared once the alert no longer covers it.
        ASSERT_TRUE(home_.driver().answerAlert("OK"));
        ASSERT_NO_FATAL_FAILURE(expectErrorScreenThenBackTo(c.screen, depth, list));
    }
}

// The picture chooser tells an ordinary refusal in its own alert alone, while
// maintenance and an upgrade still bring the request layer's screen.
TEST_F(UserSettings, APictureChoiceRefusedForMaintenanceOrAnUpgradeStillBringsThatScreen) {
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    auto pictures = installProfilePictureRoutes(home_.server());
    OFUsersCredentialService::initializeService();
    // Ends the service when the test is left, also by a failed ASSERT, and before TearDown closes
    // the dashboard.
    struct Shutdown {
        ~Shutdown() { OFUsersCredentialService::shutdownService(); }
    } shutdown;
    pictures->setCredentials({{"fbconnect", true, "", "f1"}, {"twitter", false, "", "t1"}, {"http_basic", true, "", "h1"}});
    VuzoVedev::localUser()->changeProfilePictureUrl("", false, false, false);
    OFSelectProfilePictureController* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPictureChooser(screen));
    const size_t depth = stack()->viewControllers().size();

    for (const Refusal& c : refusalsAfter({"an ordinary refusal", {500, "<error>try again later</error>"}, Screen::None})) {
        SCOPED_TRACE(c.what);
        pictures->failSelectionsWith(c.reply);
        // Taken before the tap, so the wait can tell this round's choice from those of earlier
        // rounds, which stay in the list.
        const size_t chosen = pictures->selections().size();
        // Row 0 is the Facebook source. The cell is asked for again each round, since the table
        // may have been reloaded after the last refusal.
        auto* facebook = dynamic_cast<OFProfilePictureCell*>(
            screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
        ASSERT_NE(facebook, nullptr);
        home_.driver().tap(facebook);
        // Waits for both: the choice has reached the server, and its refusal has come back as an
        // alert.
        ASSERT_TRUE(home_.spinUntil([&] {
            return pictures->selections().size() == chosen + 1 && !UIAlertView::visibleAlerts().empty();
        }));
        // Past the moment an error screen is pushed.
        home_.driver().advance(0.5);
        const auto alerts = UIAlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << alerts.back()->title() << ": " << alerts.back()->message();
        EXPECT_EQ(alerts[0]->title(), "Oops! There was a problem");
        EXPECT_EQ(alerts[0]->message(),
                  "Something went wrong and we weren't able to save your change. Please try again later.");
        // This alert's button reads "Ok", while the one of the settings list reads "OK"; the
        // driver is given the text of the button as shown.
        ASSERT_TRUE(home_.driver().answerAlert("Ok"));
        ASSERT_NO_FATAL_FAILURE(expectErrorScreenThenBackTo(c.screen, depth, screen));
        // A loading screen still fading out would take the next round's tap.
        ASSERT_TRUE(home_.spinUntil([&] { return quiet(); }));
    }
}

TEST_F(UserSettings, AnEmptyListSaysThereAreNoSettings) {
    // No sections are set here, so the server answers with an empty list. The list must still
    // open, and show a message in place of rows.
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    UIView* message = home_.driver().findByText("There are no settings available right now");
    ASSERT_NE(message, nullptr) << home_.driver().dump();
    EXPECT_TRUE(UITestDriver::isShown(message));
    EXPECT_TRUE(switchRows(list).empty());
}

TEST_F(UserSettings, LogoutAsksFirstThenLogsOutAndClosesTheDashboard) {
    // The client's own session with the server, the player's session made, as
    // a login leaves them.
    OFSettings::instance()->setDefaultTag("server-url", home_.server().url());
    // The Ref takes over the new session and keeps it alive to the end of the test, while
    // VuzoVedev is handed the plain pointer.
    Ref<OFSession> session = Ref<OFSession>::adopt(NSMake<OFSession>([&](OFSession* s) {
        return s->initWithProductKey(home_.server().options().consumerKey, home_.server().options().consumerSecret);
    }));
    session->addPriorityObserver(VuzoVedev::sharedInstance());
    VuzoVedev::setSession(session.get());
    // Declared after the session, so it is destroyed first: the observer is removed and VuzoVedev
    // lets go while the session still exists.
    struct Restore {
        OFSession* session;
        ~Restore() {
            session->removeObserver(VuzoVedev::sharedInstance());
            VuzoVedev::setSession(nullptr);
            OFSettings::instance()->setDefaultTag("server-url", "");
        }
    } restore{session.get()};
    // The device session has to stand before a user can log in over it. Each wait also asks for
    // sessionChangeAllowed(), so that the next change is not requested while the last one is still
    // being finished.
    session->establishDeviceSession();
    ASSERT_TRUE(home_.spinUntil([&] { return session->isDeviceSessionEstablished() && session->sessionChangeAllowed(); }));
    session->establishUserSessionForId("77", "");
    ASSERT_TRUE(home_.spinUntil([&] { return session->isUserSessionEstablished() && session->sessionChangeAllowed(); }));

    routes_->setSections({{"Privacy", {setting("1", "location", "Share Location", "1")}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    UIView* logout = home_.driver().findByText("Logout");
    ASSERT_NE(logout, nullptr) << home_.driver().dump();

    // Cancelled: nothing happens.
    home_.driver().tap(logout);
    home_.driver().advance(0.1);
    auto sheets = UIActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), "Logging out will disable all Rivor features.  Are you sure?");
    EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"Logout", "Cancel"}));
    ASSERT_TRUE(home_.driver().answerActionSheet("Cancel"));
    home_.driver().advance(0.5);
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    // The list must forget its sheet once it is answered, or it would go on pointing at one that
    // has left the screen.
    EXPECT_EQ(list->logoutSheet(), nullptr);
    EXPECT_TRUE(session->isUserSessionEstablished());
    // The login itself made one request to this path. Still one after cancelling means that no
    // log-out was sent.
    EXPECT_TRUE(home_.server().requestsTo("/xp/sessions").size() == 1u) << "the login's only";

    home_.driver().tap(logout);
    home_.driver().advance(0.1);
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
    ASSERT_TRUE(home_.driver().answerActionSheet("Logout"));
    home_.driver().advance(0.8);
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
    // The dashboard closes without waiting for the server, so the end of the user session is
    // waited for separately.
    ASSERT_TRUE(home_.spinUntil([&] { return !session->isUserSessionEstablished(); }));
    // Login and log-out use the same path, so the DELETE requests are counted apart from the
    // login.
    size_t deletes = 0;
    for (const auto& r : home_.server().requestsTo("/xp/sessions")) deletes += r.method == "DELETE";
    EXPECT_EQ(deletes, 1u);
    EXPECT_FALSE(VuzoVedev::isSuccessfullyBootstrapped());
    EXPECT_FALSE(VuzoVedev::hasUserApprovedRivor()) << "a logged-out player is asked again";

    // The session is free for the next login, which goes through.
    ASSERT_TRUE(home_.spinUntil([&] { return session->sessionChangeAllowed(); }));
    // Logging in again shows that the log-out left no change half done that would block the
    // session.
    session->establishUserSessionForId("77", "");
    EXPECT_TRUE(home_.spinUntil([&] { return session->isUserSessionEstablished() && session->sessionChangeAllowed(); }));
}

TEST_F(UserSettings, ADashboardRotationClosesTheSheetAsCancelled) {
    routes_->setSections({{"Privacy", {setting("1", "location", "Share Location", "1")}}});
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    // Called directly, not through the Logout button, as the log-out test already covers the tap.
    list->logout();
    home_.driver().advance(0.4);
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
    VuzoVedev::postDashboardOrientationChangedTo(4, 3);
    // Short on purpose: a sheet that slid away would still be visible after 0.1.
    home_.driver().advance(0.1);
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty()) << "gone at once, without the slide";
    EXPECT_EQ(list->logoutSheet(), nullptr);
    home_.driver().advance(0.5);
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen()) << "cancelled, not logged out";
    // The list is still the screen on top, so the rotation closed the sheet and nothing beneath
    // it.
    EXPECT_EQ(dynamic_cast<OFUserSettingController*>(stack()->topViewController()), list);

    // Once the screen has gone, a rotation is not its business.
    list->logout();
    home_.driver().advance(0.4);
    // Another screen now covers the list while its sheet is still up. The rotation after this must
    // leave the sheet alone, so the count stays at one; TearDown then closes it through its cancel
    // button.
    stack()->pushViewController(NSCreate<OFViewController>(), false);
    home_.driver().advance(0.1);
    VuzoVedev::postDashboardOrientationChangedTo(3, 4);
    home_.driver().advance(0.1);
    EXPECT_EQ(UIActionSheet::visibleSheets().size(), 1u);
}

// The settings on the large screen: the log-out sheet shows in a popover.
class UserSettingsOnPad : public UserSettings {
protected:
    // Everything else comes from the phone fixture. Tests written for UserSettings are not
    // repeated here; just the three picture tests further down run on the pad.
    UserSettingsOnPad() : UserSettings("ipad") {}
};

// Pictures of the settings over the game, through the dashboard the game
// opens; written to tests/ui/review/ with BIRD_WRITE_REVIEW set.
void UserSettings::reviewPictures(const std::string& suffix) {
    // Not a "bool", so the pictures also show how a switch that cannot be used looks next to the
    // others.
    UserSettingRow difficulty = setting("7", "difficulty", "Difficulty", "hard");
    difficulty.valueType = "string";
    UserSettingRow newsletter;
    newsletter.id = "20";
    newsletter.controllerName = "NewsLetter";
    newsletter.settingTitle = "Developer Newsletter";
    routes_->setSections({
        {"Privacy", {setting("1", "location", "Share Location", "1"), setting("2", "presence", "Online Status", "0")}},
        {"Twitter Permissions", {setting("4", "twitterstream", "Tweet my high scores", "1"), difficulty}},
        {"Game", {newsletter}},
    });
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    home_.driver().advance(0.5);
    // The returned frame gives the width of the picture, which the loop below uses as the right
    // edge for the switches.
    const UprightFrame shown = home_.game().picture("user-settings" + suffix + ".png");
    // Every row's text is on the screen, left of its switch.
    const std::vector<OFUserSettingCell*> rows = switchRows(list);
    // Goes through the visible rows only, so on a small screen rows below the edge are not
    // checked.
    for (OFUserSettingCell* cell : rows) {
        SCOPED_TRACE(cell->name()->text());
        EXPECT_TRUE(UITestDriver::isShown(cell->name()));
        // The local `toggle` is a point and hides the fixture's method of that name inside this
        // loop.
        const CGPoint label = UITestDriver::centerOf(cell->name()), toggle = UITestDriver::centerOf(cell->booleanSwitch());
        EXPECT_LT(label.x, toggle.x);
        EXPECT_GE(toggle.x, 0);
        EXPECT_LE(toggle.x, shown.w);
    }

    list->logout();
    home_.driver().advance(0.6);
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
    home_.game().picture("user-settings-logout" + suffix + ".png");
}

// The profile picture chooser opened from the settings, then the photo
// library it opens for the player's own photo (in a popover on the pad).
void UserSettings::reviewProfilePictures(const std::string& suffix) {
    auto pictures = installProfilePictureRoutes(home_.server());
    OFUsersCredentialService::initializeService();
    // Stops the service on every way out, as the ASSERTs here leave the function early.
    struct Shutdown {
        ~Shutdown() { OFUsersCredentialService::shutdownService(); }
    } shutdown;
    pictures->setCredentials({{"fbconnect", true, "", "f1"}, {"twitter", false, "", "t1"}, {"http_basic", true, "", "h1"}});
    // The first flag is true here, unlike in the refusal test. It makes Facebook the current
    // source, whose checkmark is checked below.
    VuzoVedev::localUser()->changeProfilePictureUrl("", true, false, false);
    {
        // A photo in the player's library: sky over grass.
        const std::string folder = UIImagePickerController::photoLibraryDirectory();
        std::filesystem::create_directories(folder);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 48), true, 1);
        UIColor::colorWithRed(0.35f, 0.6f, 0.9f, 1)->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 64, 48));
        UIColor::colorWithRed(0.3f, 0.65f, 0.3f, 1)->setFill();
        // The grass covers the lowest 18 of the 48 rows: it starts at 30, and 30 + 18 reaches the
        // bottom edge.
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 30, 64, 18));
        // The image has to be taken while the context is still current, so before
        // UIGraphicsEndImageContext().
        NSData* png = UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the photo library is opened.
        std::ofstream(folder + "/Cave trip.png", std::ios::binary)
            .write(static_cast<const char*>(png->bytes()), static_cast<std::streamsize>(png->length()));
    }
    OFSelectProfilePictureController* chooserScreen = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPictureChooser(chooserScreen));
    auto* facebook = dynamic_cast<OFProfilePictureCell*>(
        chooserScreen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_NE(facebook, nullptr);
    EXPECT_TRUE(UITestDriver::isShown(facebook->checkmark())) << "the current source";
    home_.game().picture("profile-picture-list" + suffix + ".png");

    // Row 2 is the player's own photo, the source that opens the library.
    auto* own = dynamic_cast<OFProfilePictureCell*>(
        chooserScreen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)));
    ASSERT_NE(own, nullptr);
    home_.driver().tap(own);
    home_.driver().advance(0.8);
    EXPECT_NE(home_.driver().findByText("Cave trip.png"), nullptr) << home_.driver().dump();
    // The suffix decides the expected count: one popover for "-ipad", none for any other, where
    // the library is shown without one.
    EXPECT_EQ(UIPopoverController::visiblePopovers().size(), suffix == "-ipad" ? 1u : 0u);
    home_.game().picture("profile-picture-library" + suffix + ".png");
    // The library is closed in both of its forms, popover or modal screen, so that TearDown does
    // not close the dashboard with it still open. The root controller may be null and is checked
    // first.
    for (UIPopoverController* p : UIPopoverController::visiblePopovers()) p->dismissPopoverAnimated(false);
    if (UIViewController* root = VuzoVedev::getRootController(); root && root->modalViewController())
        root->dismissModalViewControllerAnimated(false);
    home_.driver().advance(0.5);
}

// The account's own screens opened from the settings rows: a form with the
// server's refusal in its alert, the parental-control form, and the removal's
// warning sheet (no e-mail login).
void UserSettings::reviewAccountScreens(const std::string& suffix) {
    UserSettingRow name;
    name.id = "40";
    name.controllerName = "ChangeName";
    name.settingTitle = "Change Name";
    UserSettingRow controls;
    controls.id = "41";
    controls.controllerName = "EnableParentalControls";
    controls.settingTitle = "Parental Controls";
    // This row has id 43 but stands third in the section. openRow() goes by position, so its index
    // is 2.
    UserSettingRow controlsOff;
    controlsOff.id = "43";
    controlsOff.controllerName = "DisableParentalControls";
    controlsOff.settingTitle = "Turn Off Parental Controls";
    UserSettingRow removal;
    removal.id = "42";
    removal.controllerName = "RemoveCredential";
    removal.settingTitle = "Disconnect Twitter";
    // The screen for removing a login serves several services; this selector tells it which, and
    // its button then reads "Remove Twitter".
    removal.selectorToCall = "setupForTwitter";
    routes_->setSections({{"Account", {name, controls, controlsOff, removal}}});
    // The forms send through the client's own provider.
    OFProvider* savedProvider = VuzoVedev::provider();
    VuzoVedev::setProvider(OFService::providerForActions());
    // Puts the earlier provider back on every way out, including a failed ASSERT below.
    struct Restore {
        OFProvider* provider;
        ~Restore() { VuzoVedev::setProvider(provider); }
    } restore{savedProvider};
    OFUserSettingController* list = open();
    ASSERT_NE(list, nullptr) << home_.driver().dump();
    // Brings the row in by its index, then finds and taps it by its title, so both must belong to
    // the same row. The results of the two waits are not looked at: a missing row or a screen that
    // never came both end in a null return, which the callers assert on.
    auto openRow = [&](const std::string& title, unsigned index) -> UIViewController* {
        // The phone shows only some of the rows: the one wanted is scrolled in.
        list->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(index, 0),
                                                  UITableViewScrollPositionBottom, false);
        home_.driver().advance(0.1);
        UIView* row = nullptr;
        home_.spinUntil([&] { return (row = home_.driver().findByText(title)) != nullptr; });
        if (!row) return nullptr;
        home_.driver().tap(row);
        // A screen that loads its record first is pushed when the answer comes.
        home_.spinUntil([&] { return stack()->topViewController() != list; });
        home_.driver().advance(0.8);
        return stack()->topViewController() != list ? stack()->topViewController() : nullptr;
    };
    // Returns to the list from any of the screens, with whatever they left open. Sheets go through
    // cancel here too, so the removal sheet is never confirmed by the cleanup. Each openRow()
    // relies on the list being on top again, as it takes any other top screen as the one it
    // opened.
    auto back = [&] {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        for (UIActionSheet* sheet : UIActionSheet::visibleSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        stack()->popToViewController(list, false);
        home_.driver().advance(0.5);
    };
    // Looks for a visible button with exactly this title. Searching by text alone could find a
    // label, as the rows and the buttons share words such as "Change Name". State 0 is the normal
    // state.
    auto button = [&](const std::string& title) {
        return home_.driver().find([&](UIView* v) {
            auto* b = dynamic_cast<UIButton*>(v);
            return b && b->titleForState(0) == title && UITestDriver::isShown(b);
        });
    };

    // The name form sent empty: the server's reason in the form's alert.
    ASSERT_NE(openRow("Change Name", 0), nullptr) << home_.driver().dump();
    UIView* submit = button("Change Name");
    ASSERT_NE(submit, nullptr) << home_.driver().dump();
    home_.driver().tap(submit);
    // The reason comes from the server, so the alert appears only after its answer. The wait is
    // fatal because the next check reads the first alert.
    ASSERT_TRUE(home_.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); })) << home_.driver().dump();
    home_.driver().advance(0.5);
    // Looks for part of the message, leaving the rest of its wording free.
    EXPECT_NE(UIAlertView::visibleAlerts()[0]->message().find("can't be blank"), std::string::npos)
        << UIAlertView::visibleAlerts()[0]->message();
    home_.game().picture("account-change-name-error" + suffix + ".png");
    back();

    ASSERT_NE(openRow("Parental Controls", 1), nullptr) << home_.driver().dump();
    EXPECT_NE(button("Turn On"), nullptr);
    home_.game().picture("account-parental-controls" + suffix + ".png");
    back();
    ASSERT_NE(openRow("Turn Off Parental Controls", 2), nullptr) << home_.driver().dump();
    EXPECT_NE(button("Turn Off"), nullptr);
    home_.game().picture("account-parental-controls-off" + suffix + ".png");
    back();

    // Without an e-mail login the removal warns first.
    ASSERT_NE(openRow("Disconnect Twitter", 3), nullptr) << home_.driver().dump();
    UIView* remove = button("Remove Twitter");
    ASSERT_NE(remove, nullptr) << home_.driver().dump();
    home_.driver().tap(remove);
    // Waiting for the sheet is itself the check: had the login been removed without a warning, no
    // sheet would ever come.
    ASSERT_TRUE(home_.spinUntil([] { return !UIActionSheet::visibleSheets().empty(); })) << home_.driver().dump();
    home_.driver().advance(0.6);
    home_.game().picture("account-remove-twitter-sheet" + suffix + ".png");
    back();
}

// The two fixtures may share a test name, because the fixture is part of a test's full name. The
// suffixes keep their pictures apart, as in "account-parental-controls-iphone.png" and
// "account-parental-controls-ipad.png".
TEST_F(UserSettings, AccountScreensReviewPicturesOverTheGame) { reviewAccountScreens("-iphone"); }
TEST_F(UserSettingsOnPad, AccountScreensReviewPicturesOverTheGame) { reviewAccountScreens("-ipad"); }

// The phone's settings pictures have no suffix, so they are named "user-settings.png" and
// "user-settings-logout.png", beside "user-settings-ipad.png" from the pad.
TEST_F(UserSettings, ReviewPicturesOverTheGame) { reviewPictures(""); }
TEST_F(UserSettingsOnPad, ReviewPicturesOverTheGame) { reviewPictures("-ipad"); }
TEST_F(UserSettings, ProfilePictureReviewPicturesOverTheGame) { reviewProfilePictures("-iphone"); }
TEST_F(UserSettingsOnPad, ProfilePictureReviewPicturesOverTheGame) { reviewProfilePictures("-ipad"); }

}  // namespace
