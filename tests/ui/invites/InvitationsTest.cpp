// The received invitations against the loopback server: the list's request
// and the unread count it keeps, the empty list, the rows, deleting a row,
// the invitation's page and its ignore link, and the overlay over the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "InvitesFixture.h"
#include "OFDeadEndErrorController.h"
#include "OFImageView.h"
#include "OFInviteNotificationController.h"
#include "OFUser.h"
#include "OFViewInviteController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"

namespace {

// -1: no right bar button, else its system item.
int invitationsRightButton(OFInvitationsController* list) {
    UIBarButtonItem* item = list->navigationItem()->rightBarButtonItem();
    return item ? item->systemItem() : -1;
}

// Gives the ids from top to bottom, since rows() sorts the cells by their y position. It reads the
// table's visible cells only, so a test that compares whole lists must keep them short enough to
// fit on the screen. A cell whose resource is null or no OFResource is left out, which shows up as
// a shorter list.
std::vector<std::string> rowIds(OFInvitationsController* list) {
    std::vector<std::string> ids;
    for (OFInviteCell* cell : InvitesClient::rows(list))
        if (auto* invite = dynamic_cast<OFResource*>(cell->resource())) ids.push_back(invite->resourceId());
    return ids;
}

}  // namespace

TEST(Invitations, PageRequestMarksViewedAndLowersTheUnreadCountNeverBelowNone) {
    InvitesClient client;
    // The second value is the sender's id: "2" is Kit, whom the fixture has put on the server
    // before the routes are installed.
    for (const char* id : {"i1", "i2", "i3"}) client.invites->add({id, "2", "Bird Cave", "Fly with me"});
    // A stale stored count, lower than the page's new invitations.
    VuzoVedev::setUnreadInviteCount(2);
    OFInvitationsController* list = client.openList();
    // openList() returns null when the screen on top is not the invitations list, so this stops
    // the test before the pointer is used.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Invitations");
    // The page brings three unviewed invitations against a stored count of 2. Plain subtraction
    // would give -1, and the count has to stop at 0.
    EXPECT_EQ(VuzoVedev::unreadInviteCount(), 0);
    const auto asked = client.server.requestsTo("/invites.xml");
    // Exactly one request is expected, so opening the list must not load its page twice. The size
    // check also guards asked[0] below.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verified) << asked[0].refusal;
    EXPECT_EQ(asked[0].param("page"), "1");
    EXPECT_EQ(asked[0].param("mark_viewed"), "true");
    EXPECT_EQ(rowIds(list), (std::vector<std::string>{"i1", "i2", "i3"}));

    // The first request marked those three seen: a reload counts only the new one.
    client.invites->add({"i4", "4", "Cave Racer", "Race you"});
    // Of the four rows the reload brings, only i4 is still unviewed, so 5 - 1 leaves 4. If the
    // three seen rows were subtracted again, the result would be 1.
    VuzoVedev::setUnreadInviteCount(5);
    // The reply comes later: settle() spins until no request is in hand and no loading screen is
    // up, and only then are the count and the rows read.
    list->reloadDataFromServer();
    client.settle();
    EXPECT_EQ(VuzoVedev::unreadInviteCount(), 4);
    EXPECT_EQ(rowIds(list).size(), 4u);
}

TEST(Invitations, EmptyListHasNoEditButtonAndSaysSo) {
    InvitesClient client;
    OFInvitationsController* list = client.openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(invitationsRightButton(list), -1);
    auto* empty = dynamic_cast<OFDeadEndErrorController*>(list->emptyTableController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "You have no unviewed game invitations at this time.");
    // The controller can hold the message without it being on the screen, so the view that carries
    // the text is looked up as well and must be shown.
    UIView* shown = client.game.driver().findByText("You have no unviewed game invitations at this time.");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(UITestDriver::isShown(shown));

    // With invitations: Edit, which flips to Done and back.
    client.invites->add({"i1", "2", "Bird Cave", "Fly with me"});
    list->reloadDataFromServer();
    client.settle();
    // The controller for the empty table has to go once there are rows, or the message would stay
    // along with them.
    EXPECT_EQ(list->emptyTableController(), nullptr);
    EXPECT_EQ(invitationsRightButton(list), UIBarButtonSystemItemEdit);
    // Editing is toggled by a direct call, and the button is read again after each call because
    // its system item has to follow the editing state.
    list->_toggleEditing();
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(invitationsRightButton(list), UIBarButtonSystemItemDone);
    list->_toggleEditing();
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(invitationsRightButton(list), UIBarButtonSystemItemEdit);

    // Emptied again on the server while editing: the button goes with the rows.
    list->_toggleEditing();
    // This changes the server alone. The list still has its row and is in editing mode until the
    // reload, so the reload itself must both take the button away and end the editing.
    client.invites->ignore("i1");
    list->reloadDataFromServer();
    client.settle();
    EXPECT_EQ(invitationsRightButton(list), -1);
    EXPECT_FALSE(list->isEditing());
}

TEST(Invitations, RowsShowSenderGameMessageAndMarkOnlyTheUnviewed) {
    InvitesClient client;
    client.invites->add({"i1", "2", "Bird Cave", "Fly with me!"});
    // The message holds markup on purpose: the row has to show the tags as plain characters,
    // exactly as they were sent.
    ReceivedInviteRoutes::Invite seen{"i2", "4", "Cave Racer", "Race you <b>now</b>"};
    seen.viewed = true;
    client.invites->add(seen);
    OFInvitationsController* list = client.openList();
    ASSERT_NE(list, nullptr);
    const auto cells = InvitesClient::rows(list);
    // The loop below indexes both cells and expected up to 2, so any other number of rows must
    // stop the test here.
    ASSERT_EQ(cells.size(), 2u);
    struct Expected {
        const char* game;
        const char* by;
        const char* message;
        bool fresh;
    };
    const Expected expected[] = {{"Bird Cave", "Invited by Kit", "Fly with me!", true},
                                 {"Cave Racer", "Invited by Ash", "Race you <b>now</b>", false}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        OFInviteCell* cell = cells[i];
        EXPECT_EQ(cell->gameTitle()->text(), expected[i].game);
        EXPECT_EQ(cell->invitedBy()->text(), expected[i].by);
        EXPECT_EQ(cell->userMessage()->text(), expected[i].message);
        // Both cells have the indicator view, so what is compared is whether it is shown: yes for
        // i1, no for i2, which the server already counts as viewed.
        EXPECT_EQ(UITestDriver::isShown(cell->freshnessIndicator()), expected[i].fresh);
        EXPECT_NE(cell->inviteIcon(), nullptr);
    }
}

TEST(Invitations, DeletingARowIgnoresTheInvitationAtOnce) {
    InvitesClient client;
    for (const char* id : {"i1", "i2"}) client.invites->add({id, "2", "Bird Cave", "Fly with me"});
    OFInvitationsController* list = client.openList();
    ASSERT_NE(list, nullptr);
    list->_toggleEditing();
    // Calls the table's commit method with row 0 of section 0, which is i1, in place of a tap on
    // the row's delete button.
    list->tableViewCommitEditingStyle(list->tableView(), UITableViewCellEditingStyleDelete,
                                      NSIndexPath::indexPathForRow(0, 0));
    // The row goes before the server answers.
    EXPECT_EQ(rowIds(list), (std::vector<std::string>{"i2"}));
    // The row is already gone at this point. Settling lets the request finish, so that what the
    // server received can be checked.
    client.settle();
    const auto put = client.server.requestsTo("/invites/i1/ignore");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].method, "PUT");
    EXPECT_TRUE(put[0].verified) << put[0].refusal;
    EXPECT_EQ(client.invites->ignored(), (std::vector<std::string>{"i1"}));
    // The one request is the one that opened the list. A deletion takes the row out locally and
    // must not load the list again.
    EXPECT_EQ(client.server.requestsTo("/invites.xml").size(), 1u);
}

TEST(Invitations, PageOfAnInvitationIgnoresAndGoesBackToAListThatReloadsFromThenOn) {
    // The page is a web view, and without an engine it could neither load nor run the script that
    // clicks the link.
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    InvitesClient client;
    client.invites->add({"i1", "2", "Bird Cave", "Fly with me"});
    client.invites->add({"i2", "4", "Cave Racer", "Race you"});
    OFInvitationsController* list = client.openList();
    ASSERT_NE(list, nullptr);
    const auto cells = InvitesClient::rows(list);
    ASSERT_EQ(cells.size(), 2u);
    client.game.driver().tap(cells[0]);
    // Gives the push time to finish before top() is read.
    client.game.driver().advance(0.7);
    auto* page = dynamic_cast<OFViewInviteController*>(client.top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->resourceId(), "i1");
    EXPECT_EQ(page->title(), "Invitation");
    ASSERT_TRUE(client.settled(page));
    const auto asked = client.server.requestsTo("/client_webviews/invites/i1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verified) << asked[0].refusal;
    // Opening the page alone must not set the flag. It is expected to turn true only after the
    // page's ignore link has been followed.
    EXPECT_FALSE(list->reloadOnWillAppear());

    // The page ignores the invitation with its own request, then follows its link.
    client.invites->ignore("i1");
    // The click happens inside the page, so going back is set off by the web view following the
    // link and not by a call from the test.
    page->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('ignore').click()");
    ASSERT_TRUE(client.spinUntil([&] { return client.top() == list; }));
    client.game.driver().advance(0.7);
    client.settle();
    EXPECT_TRUE(list->reloadOnWillAppear());
    // One request from opening the list and one from coming back to it. The second reply no longer
    // holds i1.
    EXPECT_EQ(client.server.requestsTo("/invites.xml").size(), 2u);
    EXPECT_EQ(rowIds(list), (std::vector<std::string>{"i2"}));

    // Every later appearance asks again.
    for (size_t shown = 3; shown <= 4; ++shown) {
        // A plain screen covers the list and is popped again, which makes the list appear once
        // more without any invitation page being involved.
        UIViewController* other = NSMakeAutoreleased<OFViewController>([](OFViewController* v) { return v->init(); });
        client.nav()->pushViewController(other, false);
        client.game.driver().advance(0.3);
        client.nav()->popViewControllerAnimated(false);
        client.game.driver().advance(0.3);
        client.settle();
        // Two requests were made before the loop and each return adds one, so the totals are 3 and
        // then 4.
        EXPECT_EQ(client.server.requestsTo("/invites.xml").size(), shown);
    }
}

TEST(Invitations, IgnoreLinkUnderAnotherScreenOnlyGoesBack) {
    if (!UIWebView::engineAvailable()) GTEST_SKIP() << "no web engine";
    InvitesClient client;
    client.invites->add({"i1", "2", "Bird Cave", "Fly with me"});
    // Opens the dashboard on another screen, so that no invitations list lies in the stack under
    // the page.
    VuzoVedev::launchDashboardWithDelegate(nullptr, "GameProfile");
    client.game.driver().advance(0.7);
    UIViewController* below = client.top();
    ASSERT_NE(below, nullptr);
    OFViewInviteController* page = OFViewInviteController::viewInviteControllerWithInviteId("i1");
    ASSERT_NE(page, nullptr);
    client.nav()->pushViewController(page, false);
    client.game.driver().advance(0.7);
    ASSERT_TRUE(client.settled(page));
    page->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('ignore').click()");
    ASSERT_TRUE(client.spinUntil([&] { return client.top() == below; }));
    // The page must go back whatever lies below it, and with no list there nothing may ask for the
    // invitations.
    EXPECT_TRUE(client.server.requestsTo("/invites.xml").empty());
}

TEST(Invitations, OverlayAnnouncesOverTheGameAndClosesTheDashboard) {
    InvitesClient client;
    // The user is built here with an id only, so the name is set by hand and not loaded from the
    // server.
    OFUser* kit = NSMakeAutoreleased<OFUser>([](OFUser* u) { return u->initWithId("2"); });
    kit->setName("Kit");
    OFInviteNotificationController::showInviteNotification("Kit invites you to fly in Bird Cave", kit,
                                                           "New invitation");
    client.game.driver().advance(0.7);
    UITestDriver& driver = client.game.driver();
    UIView* header = driver.findByText("New invitation");
    UIView* text = driver.findByText("Kit invites you to fly in Bird Cave");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(UITestDriver::isShown(header) && UITestDriver::isShown(text));
    // The test never launched the dashboard, so a root controller here means that showing the
    // notification opened it.
    EXPECT_NE(VuzoVedev::getRootController(), nullptr);

    // The panel's background stretches from its middle.
    OFInviteNotificationController* overlay = nullptr;
    // Climbs from the header through its superviews until one belongs to the overlay's controller.
    // If none does, overlay stays null and the assertion below stops the test.
    for (UIView* v = header; v && !overlay; v = v->superview())
        overlay = dynamic_cast<OFInviteNotificationController*>(v->viewController());
    ASSERT_NE(overlay, nullptr);
    // The panel keeps its size in the middle of the dashboard, whatever size
    // the dashboard gives the screen's view.
    UIView* panel = header->superview();
    EXPECT_EQ(panel->bounds().size.width, 300);
    EXPECT_EQ(panel->bounds().size.height, 150);
    UIView* root = VuzoVedev::getRootController()->view();
    // Both rectangles are brought into the root view's coordinates, as their centres could not be
    // compared otherwise.
    const CGRect shownPanel = panel->convertRectToView(panel->bounds(), root);
    const CGRect dashboard = root->bounds();
    EXPECT_NEAR(CGRectGetMidX(shownPanel), CGRectGetMidX(dashboard), 1);
    EXPECT_NEAR(CGRectGetMidY(shownPanel), CGRectGetMidY(dashboard), 1);
    UIImage* background = overlay->bgImage()->image();
    ASSERT_NE(background, nullptr);
    // The cast drops the fraction: a picture 25 points wide would need a left cap of 12.
    EXPECT_EQ(background->leftCapWidth(), static_cast<int>(background->size().width / 2));
    EXPECT_EQ(background->topCapHeight(), static_cast<int>(background->size().height / 2));
    EXPECT_EQ(overlay->bgImage()->contentMode(), UIViewContentModeScaleToFill);
    // Compares the exact class name, where a dynamic_cast would also accept a subclass.
    EXPECT_EQ(overlay->userIcon()->getClass()->name(), "OFImageView");

    driver.tap(driver.findByText("Close"));
    driver.advance(0.8);
    // Closing the notification must close the dashboard it opened too, and not just remove the
    // panel.
    EXPECT_EQ(VuzoVedev::getRootController(), nullptr);
    EXPECT_EQ(driver.findByText("New invitation"), nullptr);
}
