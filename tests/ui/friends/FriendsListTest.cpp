// The friends list against the loopback server: the local player's two tabs
// with the pending badge and the bar buttons, another player's plain list,
// the import screen in place of an empty list, and removal by swipe with
// the pending count it keeps.
#include <gtest/gtest.h>

#include "FriendsFixture.h"
#include "OFDeadEndErrorController.h"
#include "OFBadgeView.h"
#include "OFFriendsController.h"
#include "OFFriendImporter.h"
#include "OFFriendsHeaderController.h"
#include "OFImportFriendsController.h"
#include "OFTabBarItem.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

namespace {

OFFriendsHeaderController* friendsListHeaderOf(OFFriendsController* list) {
    return dynamic_cast<OFFriendsHeaderController*>(list->tableHeaderController());
}

int pendingBadge(OFFriendsController* list) {
    OFFriendsHeaderController* header = friendsListHeaderOf(list);
    if (!header || !header->tabBar()) return -1;
    for (const auto& item : header->tabBar()->items())
        if (item->name() == "Pending") return item->badgeView() ? item->badgeView()->value() : -1;
    return -1;
}

std::vector<std::string> friendsListTabNames(OFFriendsController* list) {
    std::vector<std::string> names;
    if (OFFriendsHeaderController* header = friendsListHeaderOf(list))
        for (const auto& item : header->tabBar()->items()) names.push_back(item->name());
    return names;
}

// -1: no right bar button, else its system item.
int friendsListRightButton(OFFriendsController* list) {
    UIBarButtonItem* item = list->navigationItem()->rightBarButtonItem();
    return item ? item->systemItem() : -1;
}

std::vector<std::string> friendsListNames(OFFriendsController* list) {
    std::vector<std::string> out;
    // The rows of players, not the paged list's end row.
    for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
        if (row.rfind("No More To Load", 0) != 0) out.push_back(row.substr(0, row.find(" |")));
    return out;
}

void friendsListChoose(FriendsOnDashboard& s, OFFriendsController* list, const std::string& tab) {
    friendsListHeaderOf(list)->tabBarDidSelectTabNamed(friendsListHeaderOf(list)->tabBar(), tab);
    s.settle();
}

// The row of that player swiped away.
void swipeAway(FriendsOnDashboard& s, OFFriendsController* list, const std::string& name) {
    const auto rows = friendsListNames(list);
    const auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(at, rows.end()) << name;
    UITableView* table = list->tableView();
    // Rows in one section: the row index in the list is the row in the table.
    list->tableViewCommitEditingStyle(table, UITableViewCellEditingStyleDelete,
                                      NSIndexPath::indexPathForRow(static_cast<long>(at - rows.begin()), 0));
    s.settle();
}

size_t listRequests(FriendsOnDashboard& s, const std::string& scope) {
    size_t n = 0;
    for (const auto& r : s.server.requestsTo("/users.xml")) n += r.param("scope") == scope;
    return n;
}

}  // namespace

TEST(FriendsList, LocalPlayersTabsBadgeAndButtons) {
    FriendsOnDashboard s;
    s.server.addFollow("77", "3");
    s.server.addFollow("77", "2");
    s.server.addFollow("4", "77");  // Ash wants to be a friend
    s.server.addFollow("3", "77");  // Mira follows back: a friend, not pending
    VuzoVedev::setPendingFriendsCount(3);
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Rivor Friends");
    EXPECT_EQ(friendsListTabNames(list), (std::vector<std::string>{"Friends", "Pending"}));
    EXPECT_EQ(pendingBadge(list), 3);
    EXPECT_EQ(friendsListRightButton(list), UIBarButtonSystemItemAdd);
    EXPECT_EQ(friendsListNames(list), (std::vector<std::string>{"Kit", "Mira"}));
    EXPECT_EQ(list->friendCount(), 2);
    // The request is the full alphabetical list of the local player.
    const auto asked = s.server.requestsTo("/users.xml").back();
    EXPECT_EQ(asked.param("full_alphabetical_list"), "1");

    // Pending: the server's total becomes the stored count and the badge; Edit, then Done.
    friendsListChoose(s, list, "Pending");
    EXPECT_EQ(list->curTabType(), OFFriendsController::kPendingTab);
    EXPECT_EQ(friendsListNames(list), (std::vector<std::string>{"Ash"}));
    EXPECT_EQ(s.server.requestsTo("/users.xml").back().param("scope"), "followers");
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 1);
    EXPECT_EQ(pendingBadge(list), 1);
    EXPECT_EQ(friendsListRightButton(list), UIBarButtonSystemItemEdit);
    list->_toggleEditing();
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(friendsListRightButton(list), UIBarButtonSystemItemDone);
    // Back to Friends ends editing.
    friendsListChoose(s, list, "Friends");
    EXPECT_FALSE(list->isEditing());
    EXPECT_EQ(friendsListRightButton(list), UIBarButtonSystemItemAdd);

    // A count changed elsewhere reaches the badge of the open list.
    VuzoVedev::setPendingFriendsCount(7);
    EXPECT_EQ(pendingBadge(list), 7);
}

TEST(FriendsList, AnotherPlayersListIsPlain) {
    FriendsOnDashboard s;
    s.server.addFollow("2", "3");
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", peopleUser("2", "Kit"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Friends");
    EXPECT_EQ(list->tableHeaderController(), nullptr);
    EXPECT_EQ(friendsListRightButton(list), -1);
    EXPECT_FALSE(list->allowEditing());
    EXPECT_EQ(friendsListNames(list), (std::vector<std::string>{"Mira"}));
    EXPECT_EQ(s.server.requestsTo("/users.xml").back().param("user_id"), "2");

    // Nobody followed: the no-data text for another player, no import screen.
    auto* empty = s.push<OFFriendsController>("Friends", peopleUser("5", "Bea"));
    ASSERT_NE(empty, nullptr);
    auto* deadEnd = dynamic_cast<OFDeadEndErrorController*>(empty->emptyTableController());
    ASSERT_NE(deadEnd, nullptr);
    EXPECT_EQ(deadEnd->message(), "This user has not added any VuzoVedev friends yet.");
}

TEST(FriendsList, NoDataTexts) {
    struct Case {
        bool local;
        int tab;
        const char* text;
    };
    const Case cases[] = {
        {true, OFFriendsController::kPendingTab,
         "Here's where you'll find any pending friend requests.  You can choose to either add them to your Friends "
         "list or delete the request."},
        {true, OFFriendsController::kFriendsTab,
         "You have not added any VuzoVedev friends yet. Check the Pending tab to see who wants to friend you!"},
        {false, OFFriendsController::kPendingTab, "This user has no pending friends."},
        {false, OFFriendsController::kFriendsTab, "This user has not added any VuzoVedev friends yet."},
    };
    for (const Case& c : cases) EXPECT_EQ(OFFriendsController::noDataFoundMessage(c.local, c.tab), c.text);
}

TEST(FriendsList, EmptyListShowsTheImportScreenAndReloadsOnEveryAppearance) {
    FriendsOnDashboard s;
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    auto* import = dynamic_cast<OFImportFriendsController*>(list->emptyTableController());
    ASSERT_NE(import, nullptr);
    // The importer works through the list's stack.
    EXPECT_EQ(import->importer()->controller(), list);
    EXPECT_TRUE(list->alwaysRefresh());
    EXPECT_EQ(listRequests(s, "people-of-interest"), 1u);
    // Each later appearance asks again.
    for (size_t n = 2; n <= 3; ++n) {
        UIView* button = s.driver().findByText("Find by name");
        s.driver().tap(button);
        s.settle();
        ASSERT_NE(dynamic_cast<FriendsTestFindUserController*>(s.top()), nullptr);
        s.nav()->popViewControllerAnimated(true);
        EXPECT_TRUE(s.spinUntil([&] { return listRequests(s, "people-of-interest") == n; }));
        s.settle();
    }
}

TEST(FriendsList, RemovingFriendsAndPendingRequests) {
    FriendsOnDashboard s;
    s.server.addFollow("77", "2");
    s.server.addFollow("2", "77");  // Kit follows back
    s.server.addFollow("4", "77");
    VuzoVedev::setPendingFriendsCount(1);
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(friendsListNames(list), (std::vector<std::string>{"Kit"}));

    // Kit follows back: stopping to follow makes Kit a pending friend.
    const size_t before = listRequests(s, "people-of-interest");
    swipeAway(s, list, "Kit");
    EXPECT_EQ(s.server.follows().count({"77", "2"}), 0u);
    EXPECT_EQ(s.requests("DELETE", "/users/2/following.xml"), 1u);
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 2);
    EXPECT_EQ(listRequests(s, "people-of-interest"), before + 1);
    EXPECT_EQ(list->friendCount(), 0);

    // The pending tab now holds Ash and Kit; the server says 2.
    friendsListChoose(s, list, "Pending");
    ASSERT_EQ(friendsListNames(list), (std::vector<std::string>{"Ash", "Kit"}));
    swipeAway(s, list, "Kit");
    EXPECT_EQ(s.server.follows().count({"2", "77"}), 0u);
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 1);
    EXPECT_EQ(list->curTabType(), OFFriendsController::kPendingTab);
    // The last request while no friend is left: back to the Friends tab, none pending.
    swipeAway(s, list, "Ash");
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 0);
    EXPECT_EQ(list->curTabType(), OFFriendsController::kFriendsTab);
    EXPECT_NE(dynamic_cast<OFImportFriendsController*>(list->emptyTableController()), nullptr);
}

TEST(FriendsList, PendingCountNeverGoesBelowNone) {
    FriendsOnDashboard s;
    s.server.addFollow("4", "77");
    s.server.addFollow("5", "77");
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    friendsListChoose(s, list, "Pending");
    ASSERT_EQ(friendsListNames(list), (std::vector<std::string>{"Ash", "Bea"}));
    // Stored as none while two are shown (reset elsewhere): a removal leaves
    // none, and the reload's total is what the badge then shows.
    VuzoVedev::setPendingFriendsCount(0);
    swipeAway(s, list, "Ash");
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 1);
    EXPECT_EQ(pendingBadge(list), 1);
}

TEST(FriendsList, FailedRemovalShowsNothingAndReloads) {
    FriendsOnDashboard s;
    s.server.addFollow("77", "2");
    s.openDashboard();
    auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
    ASSERT_NE(list, nullptr);
    SocialTestServer::Fault fault;
    fault.dropConnection = true;
    s.server.setFault("/users/2/following.xml", fault);
    const size_t before = listRequests(s, "people-of-interest");
    swipeAway(s, list, "Kit");
    EXPECT_EQ(listRequests(s, "people-of-interest"), before + 1);
    EXPECT_TRUE(s.spinUntil([&] { return friendsListNames(list) == std::vector<std::string>{"Kit"}; }));
    EXPECT_EQ(s.top(), list);
    EXPECT_EQ(s.driver().findByClass<UIAlertView>(), nullptr);
}
