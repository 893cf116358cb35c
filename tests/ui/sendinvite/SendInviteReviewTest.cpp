// Review pictures of the invitation flow on the dashboard the game opens
// (the invite launcher over a frame of the game, then taps), on the phone
// and on the large screen: the entry screen with its counts, the people
// picker, the contacts picker with its check boxes, the compose screen and
// the confirmation. BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "Foundation/NSIndexPath.h"
#include "OFInviteCompleteController.h"
#include "OFInviteFriendsController.h"
#include "OFSelectContactsToInviteController.h"
#include "SendInviteFixture.h"

TEST(SendInviteReview, TheFlowFromEntryToConfirmation) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        InviteOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        // The game's name and the friends' last games, as a player would see them.
        VuzoVedev::setApplicationDisplayName("Bird Game");
        s.friends->setLastPlayedGame("2", "Bird Game");
        s.friends->setLastPlayedGame("3", "Harbour Lights");
        VuzoVedev::launchDashboardWithInvitePage();
        s.driver().advance(0.7);
        ASSERT_TRUE(s.spinUntil([&] { return dynamic_cast<OFSelectInviteTypeController*>(s.top()) != nullptr; }));
        s.settle();
        ASSERT_TRUE(s.pickFriends({"Kit", "Mira"}));

        ASSERT_TRUE(s.tapText("Contacts"));
        auto* contacts = dynamic_cast<OFSelectContactsToInviteController*>(s.top());
        ASSERT_NE(contacts, nullptr);
        // The people picker on the chosen person's values.
        ASSERT_TRUE(s.tapText("Add Contact"));
        ASSERT_TRUE(s.tapText("Ada Lovelace"));
        ASSERT_NE(s.peoplePicker(), nullptr);
        EXPECT_EQ(s.peoplePicker()->topViewController()->title(), "Ada Lovelace");
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("invite-address-book" + suffix).rgba.empty());
        ASSERT_TRUE(s.tapText("ada@example.com"));
        ASSERT_TRUE(s.addContact("555 0134", "555 0134"));
        ASSERT_EQ(contacts->addedContacts()->count(), 2u);
        // Both rows in sight, one left unchecked beside a checked one.
        contacts->tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0), UITableViewScrollPositionBottom,
                                                      false);
        s.driver().settle();
        ASSERT_TRUE(s.tapText("555 0134"));
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("invite-contacts" + suffix).rgba.empty());
        ASSERT_TRUE(s.tapText("Done"));

        if (auto* entry = dynamic_cast<OFSelectInviteTypeController*>(s.top()))
            entry->tableView()->setContentOffset(CGPointMake(0, 0));
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("invite-entry" + suffix).rgba.empty());

        ASSERT_TRUE(s.tapText("Invite"));
        ASSERT_NE(dynamic_cast<OFInviteFriendsController*>(s.top()), nullptr);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("invite-compose" + suffix).rgba.empty());

        ASSERT_TRUE(s.tapText("Send"));
        ASSERT_NE(dynamic_cast<OFInviteCompleteController*>(s.top()), nullptr);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("invite-complete" + suffix).rgba.empty());
    }
}
