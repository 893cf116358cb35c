// Review pictures of a conversation on the dashboard the game's launcher
// opens with Kit, on the phone ("iphone") and the large screen ("ipad"):
// messages of both players in their bubbles (long ones wrap), the keyboard
// down and then up. BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

// Lays out a four-message conversation on both profiles, checks that the text fits its bubbles,
// and takes a picture before and after the keyboard comes up. The messages are stored on the
// server before the screen opens, so they arrive as history. A fresh dashboard is built for each
// profile, and the profile's name ends the picture's file name, so the two runs do not share
// files.
TEST(ConversationReview, BothBubblesWithTheKeyboardDownAndUp) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        const std::string suffix = std::string("-") + profile + ".png";
        ConversationOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        const std::string im = s.conversations->conversationBetween("77", "2");
        auto& c = *s.conversations;
        c.say(im, "2", "Did you find the hidden cave behind the second waterfall?", 1765700000);
        c.say(im, "77", "Not yet! Where does it start?", 1765700300);
        c.say(im, "2",
              "Hug the ceiling right after the drop, then let go when the spikes come in threes. It took me about "
              "twenty tries, but the run after that was my best one yet.",
              1765700600);
        c.say(im, "77", "Trying that now, thanks <3", 1765700900);

        OFConversationController* screen = s.open();
        ASSERT_NE(screen, nullptr);
        s.driver().settle();
        const auto cells = ConversationOnDashboard::messages(screen);
        ASSERT_GE(cells.size(), 3u);
        bool wrapped = false;
        for (OFConversationCell* cell : cells) {
            UILabel* body = cell->bodyLabel();
            // Measures the text at the label's real width with a practically unlimited height, so
            // the result is the full wrapped height. A label lower than that would cut off its
            // last lines; the half point allows for rounding.
            const CGSize need = sizeWithFont(body->text(), body->font(), CGSizeMake(body->frame().size.width, 1e7f),
                                             UILineBreakModeWordWrap);
            EXPECT_LE(need.height, body->frame().size.height + 0.5f) << body->text();
            EXPECT_LE(CGRectGetMaxY(body->frame()), CGRectGetMaxY(cell->bubbleView()->frame())) << body->text();
            EXPECT_LE(CGRectGetMaxX(body->frame()), CGRectGetMaxX(cell->bubbleView()->frame())) << body->text();
            EXPECT_LE(CGRectGetMaxX(cell->dateLabel()->frame()), CGRectGetMaxX(cell->bubbleView()->frame()) + 0.5f);
            // One row above the minimum height is enough. Without this check the fitting tests
            // could pass with no wrapped message among the rows.
            wrapped = wrapped || cell->frame().size.height > OFConversationCell::kMinimumHeight;
        }
        EXPECT_TRUE(wrapped) << "the long message grows its row";
        EXPECT_FALSE(s.game->picture("conversation" + suffix).rgba.empty());

        // Tapping the field brings up the keyboard; the field must still be visible above it when
        // the second picture is taken.
        s.tap(screen->messageBox()->messageField());
        s.driver().typeText("On my way!");
        s.driver().settle();
        EXPECT_TRUE(UIKeyboard::isVisible());
        EXPECT_TRUE(UITestDriver::isShown(screen->messageBox()->messageField()));
        EXPECT_FALSE(s.game->picture("conversation-keyboard" + suffix).rgba.empty());
    }
}
