// Review pictures of the chat rooms on the dashboard the game's launcher
// opens, on the phone ("iphone") and the large screen ("ipad"): the room
// types under the last visited room, and a room with messages over its
// message box, the keyboard down and then up, each reached by taps.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "ChatFixture.h"
#include "OFChatRoomChatMessageCell.h"
#include "OFChatRoomController.h"
#include "OFChatRoomDefinitionCell.h"
#include "OFChatRoomInstanceCell.h"
#include "OFChatRoomMessageBoxController.h"
#include "OFSelectChatRoomDefinitionController.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

TEST(ChatRoomsReview, RoomTypesAndARoomWithTheKeyboardDownAndUp) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        ChatOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        auto& c = *s.chat;
        c.addDefinition({"g1", "Everyone", "global_room"});
        c.addDefinition({"g2", "Speedrunners", "global_room"});
        c.addDefinition({"g3", "Newcomers", "global_room"});
        c.addRoom({"r1", "g1", "Cave Talk", "global_room", 7, 20});
        c.addRoom({"r2", "g2", "Night Flyers", "global_room", 12, 20});
        c.addRoom({"r3", "g3", "First Flights", "global_room", 2, 20});
        c.setLastRoom("77", "r2");

        s.launch();
        auto* types = dynamic_cast<OFSelectChatRoomDefinitionController*>(s.top());
        ASSERT_NE(types, nullptr);
        ASSERT_GE(ChatOnDashboard::rows<OFChatRoomDefinitionCell>(types->tableView()).size(), 2u);
        ASSERT_EQ(ChatOnDashboard::rows<OFChatRoomInstanceCell>(types->tableView()).size(), 1u);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("chat-room-types" + suffix).rgba.empty());

        s.tap(ChatOnDashboard::rows<OFChatRoomInstanceCell>(types->tableView()).at(0));
        auto* roomScreen = dynamic_cast<OFChatRoomController*>(s.top());
        ASSERT_NE(roomScreen, nullptr);
        c.say({"2", "Anyone made it past the second waterfall tonight?", "bird-cave", "Bird Cave", "", true});
        c.say({"3",
               "Yes! Hug the ceiling right after the drop, then let go when the spikes come in threes. It took me "
               "about twenty tries, but the run after that was my best one yet: 12,480 m.",
               "harbour", "Harbour Lights"});
        c.say({"2", "Nice, trying that now.", "bird-cave", "Bird Cave", "", true});
        s.wait(3.5);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("chat-room" + suffix).rgba.empty());
        const auto cells = ChatOnDashboard::rows<OFChatRoomChatMessageCell>(roomScreen->tableView());
        ASSERT_GE(cells.size(), 2u);
        for (OFChatRoomChatMessageCell* cell : cells) {
            EXPECT_TRUE(s.fits(cell->chatMessageLabel())) << cell->chatMessageLabel()->text();
            EXPECT_TRUE(s.fits(cell->playerNameLabel())) << cell->playerNameLabel()->text();
            EXPECT_LE(CGRectGetMaxY(cell->chatMessageLabel()->frame()), cell->frame().size.height);
        }
        bool wrapped = false;  // the long one grows its row
        for (OFChatRoomChatMessageCell* cell : cells) wrapped = wrapped || cell->frame().size.height > OFChatRoomChatMessageCell::kMinimumHeight;
        EXPECT_TRUE(wrapped);
        // Oldest first: the line said last is at the bottom.
        EXPECT_EQ(cells.back()->chatMessageLabel()->text(), "Nice, trying that now.");

        s.tap(roomScreen->messageBox()->textEntryField());
        s.driver().typeText("On my way!");
        s.driver().settle();
        EXPECT_TRUE(UIKeyboard::isVisible());
        EXPECT_TRUE(UITestDriver::isShown(roomScreen->messageBox()->textEntryField()));
        // The box stands clear of the keyboard; on the large screen the three
        // lines, fewer than the list holds, keep their places.
        UITextField* field = roomScreen->messageBox()->textEntryField();
        const CGRect keyboard = UIKeyboard::frameOnScreen(VuzoVedev::getDashboardOrientation());
        EXPECT_FALSE(CGRectIntersectsRect(field->convertRectToView(field->bounds(), nullptr), keyboard));
        if (std::string(profile) == "ipad") {
            EXPECT_EQ(roomScreen->tableView()->contentOffset().y, 0.0f);
        }
        EXPECT_FALSE(s.game->picture("chat-room-keyboard" + suffix).rgba.empty());
    }
}
