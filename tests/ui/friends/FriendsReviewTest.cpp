// Review pictures of the friends screens on the dashboard the game opens,
// on the phone and on the large screen: the Friends tab with online and
// offline players, the Pending tab with its badge, the import screen the
// find-friends launcher opens, who's playing, and the import message in
// its place, and the friend picker (a modal on the phone, a popover on the
// large screen). BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "FriendsFixture.h"
#include "OFFullScreenImportFriendsMessage.h"
#include "OFFriendPickerController.h"
#include "OFFriendPickerDelegate.h"
#include "OFFriendsController.h"
#include "OFFriendsHeaderController.h"
#include "OFImportFriendsController.h"
#include "OFWhosPlayingController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UITableView.h"

namespace {

// One pass over a test: the profile the dashboard is built with, and the suffix put before ".png"
// in the picture's name. The iphone pass names its list picture friends-list.png and the ipad pass
// friends-list-large.png. Two passes with the same suffix would share one name.
struct FriendsReviewCase {
    const char* profile;
    const char* suffix;
};
const FriendsReviewCase kFriendsProfiles[] = {{"iphone", ""}, {"ipad", "-large"}};

// Player 77 is the local one, Robin. Robin follows 2, 3 and 5, and of these only 2 is set online,
// so the list has both kinds of row. Call it before the dashboard opens, so that the lists find
// these records when they load.
void friendsOfRobin(FriendsOnDashboard& s) {
    s.server.addFollow("77", "2");
    s.server.addFollow("77", "3");
    s.server.addFollow("77", "5");
    // The one follow in the other direction: 4 follows Robin and is not followed back. That leaves
    // 4 out of the friends and fits the pending count of 1 that the tabs test sets.
    s.server.addFollow("4", "77");
    s.friends->setOnline("2", true);
    s.friends->setLastPlayedGame("2", "Bird Cave");
    s.friends->setLastPlayedGame("3", "Bird Cave");
    s.friends->setLastPlayedGame("5", "Harbour Lights");
    s.friends->setLastPlayedGame("4", "Bird Cave");
}

}  // namespace

TEST(FriendsReview, FriendsAndPendingTabs) {
    for (const FriendsReviewCase& c : kFriendsProfiles) {
        SCOPED_TRACE(c.profile);
        FriendsOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        friendsOfRobin(s);
        // The count is set by hand, before the dashboard opens.
        VuzoVedev::setPendingFriendsCount(1);
        s.openDashboard();
        auto* list = s.push<OFFriendsController>("Friends", VuzoVedev::localUser());
        ASSERT_NE(list, nullptr);
        s.driver().settle();
        // A lower bound, since only rows on the screen are counted and their number depends on the
        // layout.
        EXPECT_GE(UITestDriver::visibleRows(list->tableView()).size(), 2u);
        // This checks only that a picture came out, not what it looks like; that is left to
        // whoever looks at it.
        EXPECT_FALSE(s.game->picture(std::string("friends-list") + c.suffix + ".png").rgba.empty());
        auto* header = dynamic_cast<OFFriendsHeaderController*>(list->tableHeaderController());
        ASSERT_NE(header, nullptr);
        // The tab is switched by calling the header's own handler, not by a tap, so the test does
        // not depend on where the tab is drawn.
        header->tabBarDidSelectTabNamed(header->tabBar(), "Pending");
        s.settle();
        s.driver().settle();
        EXPECT_EQ(list->curTabType(), OFFriendsController::kPendingTab);
        EXPECT_FALSE(s.game->picture(std::string("friends-pending") + c.suffix + ".png").rgba.empty());
    }
}

TEST(FriendsReview, ImportScreenFromTheLauncher) {
    for (const FriendsReviewCase& c : kFriendsProfiles) {
        SCOPED_TRACE(c.profile);
        FriendsOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        // There is no openDashboard() here, because the launcher opens the dashboard itself.
        VuzoVedev::launchDashboardWithFindFriendsPage();
        s.driver().advance(0.7);
        // Waits for the type of the top screen rather than for a fixed time. If it never comes,
        // the assertion ends the whole test, so no picture of another screen is taken under this
        // name.
        ASSERT_TRUE(s.spinUntil([&] { return dynamic_cast<OFImportFriendsController*>(s.top()) != nullptr; }));
        s.driver().settle();
        EXPECT_FALSE(s.game->picture(std::string("friends-import") + c.suffix + ".png").rgba.empty());
    }
}

TEST(FriendsReview, WhosPlayingAndTheImportMessage) {
    for (const FriendsReviewCase& c : kFriendsProfiles) {
        // Two profiles times two states make four pictures. The fixture is built anew for each, so
        // the friends of the full list are not there in the empty one.
        for (bool empty : {false, true}) {
            SCOPED_TRACE(std::string(c.profile) + (empty ? " empty" : ""));
            FriendsOnDashboard s(c.profile);
            ASSERT_TRUE(s.game->ok());
            if (empty) {
                // No follows are added in this state, so there is nobody to list. The unlinked
                // networks are what turn the empty list into the import message; without them it
                // shows a plain text.
                s.friends->setUnlinkedCredentials({"twitter", "fbconnect"});
            } else {
                friendsOfRobin(s);
                // Only 2 and 3 get this game. Friend 5 does not play it and 4 is not followed, so
                // two players are listed, and with the end row that makes the 3 rows expected
                // below.
                for (const char* id : {"2", "3"}) s.friends->setPlaysGame(id, FriendsOnDashboard::kGameId);
                s.friends->setGamePoints("2", 350);
                s.friends->setGamePoints("3", 12480);
            }
            VuzoVedev::launchDashboardWithWhosPlayingPage();
            s.driver().advance(0.7);
            OFWhosPlayingController* list = nullptr;
            // The lambda stores the cast in list as well as testing it, so once the wait succeeds
            // list points to the screen and can be used below.
            ASSERT_TRUE(s.spinUntil([&] { return (list = dynamic_cast<OFWhosPlayingController*>(s.top())) != nullptr; }));
            s.settle();
            s.driver().settle();
            if (empty) EXPECT_NE(dynamic_cast<OFFullScreenImportFriendsMessage*>(list->emptyTableController()), nullptr);
            else EXPECT_EQ(UITestDriver::visibleRows(list->tableView()).size(), 3u);  // two players and the end row
            const std::string name = empty ? "friends-import-message" : "friends-whos-playing";
            EXPECT_FALSE(s.game->picture(name + c.suffix + ".png").rgba.empty());
        }
    }
}

// A dashboard screen asking for a player to compare with from its right bar button.
class ReviewPickerDelegate : public OFViewController, public OFFriendPickerDelegate {
    NS_CLASS(ReviewPickerDelegate, OFViewController)
public:
    // Empty because the test never picks a player; it only needs a delegate to launch the picker
    // with.
    void pickerFinishedWithSelectedUser(OFUser*) override {}
};
NS_IMPLEMENT_CLASS(ReviewPickerDelegate, OFViewController)

TEST(FriendsReview, FriendPickerModalAndPopover) {
    for (const FriendsReviewCase& c : kFriendsProfiles) {
        SCOPED_TRACE(c.profile);
        FriendsOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        friendsOfRobin(s);
        s.openDashboard();
        auto* asking = NSCreate<ReviewPickerDelegate>();
        asking->setTitle("Compare");
        // The button has no target or action. It is there for the picture, and the picker is
        // launched by a direct call below.
        asking->navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::systemItem(UIBarButtonSystemItemCompose, nullptr, nullptr));
        s.framed()->pushViewController(asking, true);
        s.driver().advance(0.6);
        OFFriendPickerController::launchPickerWithDelegate(asking, "Whom do you want to compare with?", "");
        s.driver().advance(0.7);
        s.settle();
        s.driver().settle();
        // Made a std::string so that the characters are compared; == on two plain char pointers
        // would compare addresses.
        const bool large = std::string(c.profile) == "ipad";
        // Together the two checks pin both layouts: one popover and no modal on the ipad, no
        // popover and a modal on the iphone.
        EXPECT_EQ(UIPopoverController::visiblePopovers().size(), large ? 1u : 0u);
        EXPECT_EQ(VuzoVedev::getRootController()->modalViewController() != nullptr, !large);
        // Mira is player 3, one of Robin's friends, so finding the name shows that the picker's
        // rows had loaded before the picture.
        EXPECT_NE(s.driver().findByText("Mira"), nullptr);
        EXPECT_FALSE(s.game->picture(std::string("friends-picker") + c.suffix + ".png").rgba.empty());
        // The popovers are reached through the class, not through s, so this one is dismissed
        // while its dashboard still exists and is not left for a later count.
        if (large) UIPopoverController::visiblePopovers().back()->dismissPopoverAnimated(false);
    }
}
