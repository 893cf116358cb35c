// The friend picker against the loopback server: shown only online, opening
// the dashboard with it, a modal inside the dashboard on the phone, a popover
// from the delegate's button on the large screen; a picked row and the close
// button as the delegate hears them; the dead end of a failed download and
// the import screen in place of an empty list.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <memory>

#include "FriendsFixture.h"
#include "OFDeadEndErrorController.h"
#include "OFFriendImporter.h"
#include "OFFriendPickerController.h"
#include "OFFriendPickerDelegate.h"
#include "OFImportFriendsController.h"
#include "OFPlainTableHeaderController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UITableView.h"

// A screen of the dashboard that asks for a friend from its right bar button.
class PickerTestDelegate : public OFViewController, public OFFriendPickerDelegate {
    NS_CLASS(PickerTestDelegate, OFViewController)
public:
    bool answersCancel = true;
    std::vector<std::string> picked;
    int cancels = 0;
    void pickerFinishedWithSelectedUser(OFUser* user) override { picked.push_back(user ? user->name() : "(nil)"); }
    bool respondsToPickerCancelled() const override { return answersCancel; }
    void pickerCancelled() override { ++cancels; }
};
NS_IMPLEMENT_CLASS(PickerTestDelegate, OFViewController)

namespace {

PickerTestDelegate* makeDelegate() {
    auto* d = NSCreate<PickerTestDelegate>();
    d->setTitle("Compare");
    d->navigationItem()->setRightBarButtonItem(UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, nullptr, nullptr));
    return d;
}

UIPopoverController* shownPopover() {
    const auto shown = UIPopoverController::visiblePopovers();
    return shown.empty() ? nullptr : shown.back();
}

// The picker wherever it shows: in a popover, else in the dashboard's active stack.
OFFriendPickerController* findFriendPicker(FriendsOnDashboard& s) {
    if (UIPopoverController* popover = shownPopover())
        if (auto* nav = dynamic_cast<UINavigationController*>(popover->contentViewController()))
            return dynamic_cast<OFFriendPickerController*>(nav->viewControllers().front());
    UINavigationController* nav = s.nav();
    return nav && !nav->viewControllers().empty()
               ? dynamic_cast<OFFriendPickerController*>(nav->viewControllers().front())
               : nullptr;
}

std::vector<std::string> friendPickerNames(OFFriendPickerController* picker) {
    std::vector<std::string> out;
    for (const std::string& row : UITestDriver::visibleRows(picker->tableView()))
        out.push_back(row.substr(0, row.find(" |")));
    return out;
}

// Taps the row of that player as the player would.
void friendPickerTapRow(FriendsOnDashboard& s, OFFriendPickerController* picker, const std::string& name) {
    const auto rows = friendPickerNames(picker);
    const auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(at, rows.end()) << name;
    UITableView* table = picker->tableView();
    UIView* cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<long>(at - rows.begin()), 0));
    ASSERT_NE(cell, nullptr);
    s.driver().tap(cell);
    s.driver().advance(0.7);
}

void tapRightButton(FriendsOnDashboard& s, UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(screen->navigationController(), nullptr);
    UIView* button = screen->navigationController()->navigationBar()->viewForBarButtonItem(item);
    ASSERT_NE(button, nullptr);
    s.driver().tap(button);
    s.driver().advance(0.7);
}

std::string headerText(OFFriendPickerController* picker) {
    auto* header = dynamic_cast<OFPlainTableHeaderController*>(picker->tableHeaderController());
    return header && header->headerLabel() ? header->headerLabel()->text() : "(no header)";
}

void launchAndLoad(FriendsOnDashboard& s, PickerTestDelegate* delegate, const std::string& prompt,
                   const std::string& applicationId) {
    OFFriendPickerController::launchPickerWithDelegate(delegate, prompt, applicationId);
    s.driver().advance(0.7);
    s.settle();
}

}  // namespace

TEST(FriendPicker, OfflineShowsNothing) {
    FriendsOnDashboard s;
    s.server.addFollow("77", "2");
    VuzoVedev::setSuccessfullyBootstrapped(false);
    Ref<PickerTestDelegate> delegate(makeDelegate());
    OFFriendPickerController::launchPickerWithDelegate(delegate.get());
    s.driver().advance(0.7);
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr);

    s.openDashboard();
    UINavigationController* before = s.nav();
    OFFriendPickerController::launchPickerWithDelegate(delegate.get());
    s.driver().advance(0.7);
    EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr);
    EXPECT_EQ(s.nav(), before);
    EXPECT_TRUE(s.server.requestsTo("/users.xml").empty());
}

TEST(FriendPicker, OpensTheDashboardWithItAndHandsOverTheTappedPlayer) {
    FriendsOnDashboard s;
    s.server.addFollow("77", "3");
    s.server.addFollow("77", "2");
    s.server.addFollow("4", "77");  // follows Robin, not followed: not offered
    Ref<PickerTestDelegate> delegate(makeDelegate());
    launchAndLoad(s, delegate.get(), "Whom do you want to race?", "");

    ASSERT_NE(VuzoVedev::getRootController(), nullptr);
    OFFriendPickerController* picker = findFriendPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(s.framed(), nullptr);
    EXPECT_EQ(s.framed()->viewControllers().size(), 1u);
    EXPECT_EQ(picker->title(), "Select Friend");
    EXPECT_EQ(headerText(picker), "Whom do you want to race?");
    ASSERT_NE(picker->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(picker->navigationItem()->rightBarButtonItem()->systemItem(), UIBarButtonSystemItemCancel);
    // The empty game id is no filter: every followed player, by name.
    EXPECT_EQ(picker->scopedByApplicationId(), "");
    ASSERT_TRUE(s.spinUntil([&] { return friendPickerNames(picker).size() == 2; }));
    EXPECT_FALSE(s.server.requestsTo("/users.xml").back().hasParam("with_client_application"));
    EXPECT_EQ(friendPickerNames(picker), (std::vector<std::string>{"Kit", "Mira"}));

    friendPickerTapRow(s, picker, "Mira");
    EXPECT_EQ(delegate->picked, (std::vector<std::string>{"Mira"}));
    EXPECT_EQ(delegate->cancels, 0);
    // The dashboard it opened closes with it.
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
}

TEST(FriendPicker, ModalInTheOpenDashboardOnThePhoneAndItsCloseButton) {
    // A delegate lacking pickerCancelled is only dismissed.
    for (bool answersCancel : {true, false}) {
        SCOPED_TRACE(answersCancel ? "answers pickerCancelled" : "lacks pickerCancelled");
        FriendsOnDashboard s;
        s.server.addFollow("77", "2");
        s.server.addFollow("77", "3");
        s.friends->setPlaysGame("2", FriendsOnDashboard::kGameId);
        s.openDashboard();
        UINavigationController* dashboardStack = s.nav();
        Ref<PickerTestDelegate> delegate(makeDelegate());
        delegate->answersCancel = answersCancel;
        launchAndLoad(s, delegate.get(), OFFriendPickerController::kDefaultPrompt, FriendsOnDashboard::kGameId);

        auto* modal = dynamic_cast<OFFramedNavigationController*>(VuzoVedev::getRootController()->modalViewController());
        ASSERT_NE(modal, nullptr);
        OFFriendPickerController* picker = findFriendPicker(s);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(modal->viewControllers().front(), picker);
        EXPECT_EQ(headerText(picker), "Select Friend");
        // Only the players who have this game.
        EXPECT_EQ(s.server.requestsTo("/users.xml").back().param("with_client_application"), FriendsOnDashboard::kGameId);
        EXPECT_EQ(friendPickerNames(picker), (std::vector<std::string>{"Kit"}));

        tapRightButton(s, picker);
        EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr);
        EXPECT_EQ(s.nav(), dashboardStack);  // the dashboard stays open
        EXPECT_EQ(delegate->cancels, answersCancel ? 1 : 0);
        EXPECT_TRUE(delegate->picked.empty());
    }
}

TEST(FriendPicker, PopoverFromTheDelegatesButtonOnTheLargeScreen) {
    FriendsOnDashboard s("ipad");
    s.server.addFollow("77", "2");
    s.server.addFollow("77", "3");
    s.openDashboard();
    Ref<PickerTestDelegate> delegate(makeDelegate());
    s.framed()->pushViewController(delegate.get(), false);
    s.driver().advance(0.6);
    UIBarButtonItem* button = delegate->navigationItem()->rightBarButtonItem();
    // The delegate holds its button off while the picker shows.
    button->setEnabled(false);
    launchAndLoad(s, delegate.get(), "Compare with", "");
    UIView* buttonView = s.framed()->navigationBar()->viewForBarButtonItem(button);
    ASSERT_NE(buttonView, nullptr);

    UIPopoverController* popover = shownPopover();
    ASSERT_NE(popover, nullptr);
    OFFriendPickerController* picker = findFriendPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->owningPopoverController(), popover);
    // A plain stack, no close button of its own: a tap outside closes it.
    auto* stack = dynamic_cast<OFNavigationController*>(popover->contentViewController());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(dynamic_cast<OFFramedNavigationController*>(stack), nullptr);
    EXPECT_EQ(picker->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr);
    // Pointing at the button as the player sees it, the dashboard held sideways.
    const CGPoint buttonAt = UITestDriver::centerOf(buttonView);
    const CGPoint tip = popover->arrowTip();
    EXPECT_LE(std::abs(tip.x - buttonAt.x), buttonView->bounds().size.width / 2 + 1);
    EXPECT_LE(std::abs(tip.y - buttonAt.y), buttonView->bounds().size.height / 2 + 1);
    // The list's reply may come after the popover shows on a loaded machine.
    ASSERT_TRUE(s.spinUntil([&] { return friendPickerNames(picker).size() == 2; }));
    EXPECT_EQ(friendPickerNames(picker), (std::vector<std::string>{"Kit", "Mira"}));

    // A tap outside: closed, the delegate's button enabled again, no call.
    const CGRect panel = popover->popoverFrame();
    s.driver().tapAt(CGPointMake(CGRectGetMinX(panel) > 200 ? 100 : CGRectGetMaxX(panel) + 100, 700));
    s.driver().advance(0.7);
    EXPECT_EQ(shownPopover(), nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(delegate->picked.empty());
    EXPECT_EQ(delegate->cancels, 0);

    // Again, and a player picked: the popover closes, the dashboard stays.
    launchAndLoad(s, delegate.get(), "Compare with", "");
    picker = findFriendPicker(s);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(shownPopover(), nullptr);
    ASSERT_TRUE(s.spinUntil([&] { return friendPickerNames(picker).size() == 2; }));
    friendPickerTapRow(s, picker, "Kit");
    EXPECT_EQ(shownPopover(), nullptr);
    EXPECT_EQ(delegate->picked, (std::vector<std::string>{"Kit"}));
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    EXPECT_EQ(s.top(), delegate.get());
}

TEST(FriendPicker, FailedDownloadEndsOnADeadEndWhoseCloseCancels) {
    FriendsOnDashboard s;
    SocialTestServer::Fault fault;
    fault.status = 500;
    s.server.setFault("/users.xml", fault);
    s.openDashboard();
    Ref<PickerTestDelegate> delegate(makeDelegate());
    launchAndLoad(s, delegate.get(), OFFriendPickerController::kDefaultPrompt, "");
    s.driver().settle();

    auto* error = dynamic_cast<OFDeadEndErrorController*>(s.top());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->messageView()->text(), "Unable to download your friends list.");
    EXPECT_EQ(s.nav()->viewControllers().size(), 2u);  // over the picker, in its modal
    tapRightButton(s, error);
    EXPECT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr);
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    EXPECT_EQ(delegate->cancels, 1);
}

TEST(FriendPicker, AnswerAfterTheCloseReachesNothing) {
    FriendsOnDashboard s;
    // The list's failure is held back until the picker is closed (or the test ends).
    struct Gate {
        std::promise<void> open;
        bool opened = false;
        void release() {
            if (!opened) open.set_value();
            opened = true;
        }
        ~Gate() { release(); }
    };
    auto gate = std::make_shared<Gate>();
    std::shared_future<void> released = gate->open.get_future().share();
    s.server.route("GET", "/users.xml", [released](const SocialTestServer::LoggedRequest&, const std::string&) {
        released.wait();
        return SocialTestServer::Reply{500, "<error>down</error>"};
    });
    s.openDashboard();
    UINavigationController* dashboardStack = s.nav();
    Ref<PickerTestDelegate> delegate(makeDelegate());
    OFFriendPickerController::launchPickerWithDelegate(delegate.get());
    s.driver().advance(0.7);
    OFFriendPickerController* picker = findFriendPicker(s);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(s.top(), picker);
    tapRightButton(s, picker);
    ASSERT_EQ(VuzoVedev::getRootController()->modalViewController(), nullptr);
    gate->release();
    ASSERT_TRUE(s.spinUntil([&] { return s.server.requestsTo("/users.xml").size() == 1; }));
    s.settle();
    // The dashboard may show its own error for the failure; the picker's dead end is gone with it.
    EXPECT_EQ(s.nav(), dashboardStack);
    EXPECT_EQ(s.driver().findByText(OFFriendPickerController::kDownloadFailedMessage), nullptr);
    EXPECT_EQ(delegate->cancels, 1);
}

TEST(FriendPicker, EmptyListShowsTheImportScreenWorkingForThePicker) {
    FriendsOnDashboard s;
    s.openDashboard();
    Ref<PickerTestDelegate> delegate(makeDelegate());
    launchAndLoad(s, delegate.get(), OFFriendPickerController::kDefaultPrompt, "");
    OFFriendPickerController* picker = findFriendPicker(s);
    ASSERT_NE(picker, nullptr);
    auto* import = dynamic_cast<OFImportFriendsController*>(picker->emptyTableController());
    ASSERT_NE(import, nullptr);
    ASSERT_NE(import->importer(), nullptr);
    EXPECT_EQ(import->importer()->controller(), picker);
    EXPECT_NE(s.driver().findByText("Find by name"), nullptr);
}
