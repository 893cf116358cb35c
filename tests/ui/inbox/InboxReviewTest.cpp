// Review pictures of the inbox on the dashboard the game opens, on the phone
// ("iphone") and the large screen ("ipad"), reached by taps from the "Me"
// tab: the menu with its badges, the IM conversations with one row expanded,
// and the starred forum threads. BIRD_WRITE_REVIEW=1 writes them to
// tests/ui/review/.
#include <gtest/gtest.h>

#include "InboxFixture.h"
#include "OFFanClubCell.h"
#include "OFInboxCell.h"
#include "OFInboxIMActionCell.h"
#include "OFInboxIMConversationsController.h"
#include "OFInboxSubscribedForumThreadsController.h"
#include "OFInboxTopLevelController.h"
#include "OFMyRivorController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

namespace {

// Whether a label's text fits it as laid out: nothing cut.
bool fits(UILabel* label) {
    // A one-line label is checked by width alone. A wrapping label is measured at its own width
    // with a practically unlimited height, and the height the text needs is compared with the
    // height it was given. The half point allows for rounding in the layout.
    const CGRect r = label->frame();
    if (label->numberOfLines() == 1) return sizeWithFont(label->text(), label->font()).width <= r.size.width + 0.5f;
    return sizeWithFont(label->text(), label->font(), CGSizeMake(r.size.width, 1e7f), UILineBreakModeWordWrap).height <=
           r.size.height + 0.5f;
}

// Three conversations and three threads, interleaved so that each list has to pick its own kind
// out of a mixed page. Two conversations (Kit, Ash) and one thread (d-1) have unread posts, which
// matches the 2 and 1 passed to setUnreadIMCount in the test.
void addMail(InboxRoutes& inbox) {
    inbox.add(conversationWith("c-1", "2", "Kit", 2, "Did you see the new cave? The spikes come in threes now."));
    inbox.add(conversationWith("c-2", "3", "Mira", 0, "Thanks for the seeds!"));
    inbox.add(starredThread("d-1", "Best route past the second waterfall", 3));
    inbox.add(conversationWith("c-3", "4", "Ash", 1, "Rematch tonight?"));
    inbox.add(starredThread("d-2", "Post your longest flight", 0));
    inbox.add(starredThread("d-3", "Patch notes for the winter update", 0, true));
}

}  // namespace

TEST(InboxReview, TheMenuTheConversationsWithARowOpenAndTheStarredThreads) {
    // Each profile gets its own fixture, built and torn down inside the loop body, so the iPad
    // pass starts with a fresh server, game and stack.
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        // Keeps the pictures of the two profiles apart, for example inbox-top-level-iphone.png and
        // inbox-top-level-ipad.png.
        const std::string suffix = std::string("-") + profile + ".png";
        InboxOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        // Conversation c-3 in addMail is with player "4", so that player is added to the server as
        // well.
        s.server.addUser({"4", "Ash", 300});
        addMail(*s.inbox);
        // The real "Me" page: no stand-ins for the tabs.
        OFControllerLoaderObjC::setOverrideClassNamePrefix("InboxReview");
        // The order is IM, posts, invitations. This has to follow the fixture's constructor, which
        // sets all three to zero, and each value is above zero because a badge at zero is hidden
        // and the loop below expects three shown badges.
        VuzoVedev::setUnreadIMCount(2, 1, 3);

        s.game->openFromScores();
        OFTabbedDashboardController* dash = s.game->dashboard();
        ASSERT_NE(dash, nullptr);
        OFTabBarItem* me = nullptr;
        for (const Ref<OFTabBarItem>& item : dash->tabBar()->items())
            if (item->viewControllerName() == "MyRivor") me = item.get();
        ASSERT_NE(me, nullptr);
        s.tap(me);
        auto* home = dynamic_cast<OFMyRivorController*>(s.top());
        ASSERT_NE(home, nullptr);
        UIView* inboxButton = s.driver().findByText("Inbox");
        ASSERT_NE(inboxButton, nullptr);
        s.tap(inboxButton);
        auto* menu = dynamic_cast<OFInboxTopLevelController*>(s.top());
        ASSERT_NE(menu, nullptr);
        for (int row = 0; row < 3; ++row) {
            ASSERT_NE(menu->rowCell(row), nullptr);
            EXPECT_TRUE(fits(menu->rowCell(row)->titleLabel())) << row;
            EXPECT_TRUE(UITestDriver::isShown(menu->rowCell(row)->badgeView())) << row;
            // Title and icon on the row's middle line, whatever the row's height.
            OFFanClubCell* cell = menu->rowCell(row);
            // Frames are given in the parent's coordinates, so the middle is taken from the bounds
            // of the view that holds the label, not from the cell's own frame.
            const float middle = CGRectGetMidY(cell->titleLabel()->superview()->bounds());
            EXPECT_NEAR(CGRectGetMidY(cell->titleLabel()->frame()), middle, 1.0f) << row;
            EXPECT_NEAR(CGRectGetMidY(cell->iconView()->frame()), middle, 1.0f) << row;
        }
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("inbox-top-level" + suffix).rgba.empty());

        s.tap(menu->rowCell(OFInboxTopLevelController::kIMConversationsRow));
        auto* ims = dynamic_cast<OFInboxIMConversationsController*>(s.top());
        ASSERT_NE(ims, nullptr);
        auto cells = InboxOnDashboard::rows<OFInboxCell>(ims->tableView());
        ASSERT_EQ(cells.size(), 3u);
        s.tap(cells[0]->expandButton());
        ASSERT_EQ(InboxOnDashboard::rows<OFInboxIMActionCell>(ims->tableView()).size(), 1u);
        // The rows are collected again because expanding has changed the table. The action row is
        // of another class and does not appear in this list.
        for (OFInboxCell* cell : InboxOnDashboard::rows<OFInboxCell>(ims->tableView())) {
            EXPECT_TRUE(fits(cell->titleLabel())) << cell->titleLabel()->text();
            EXPECT_TRUE(fits(cell->bodyPreviewLabel())) << cell->bodyPreviewLabel()->text();
            // The preview has to end inside its row, or it would run into the row below.
            EXPECT_LE(CGRectGetMaxY(cell->bodyPreviewLabel()->frame()), cell->frame().size.height);
            // The text clears the expand button.
            EXPECT_LE(CGRectGetMaxX(cell->titleLabel()->frame()), cell->expandButton()->frame().origin.x);
        }
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("inbox-im-conversations" + suffix).rgba.empty());

        // Back to the menu, which stayed on the stack below the list, so the menu pointer still
        // holds. The clock is moved 0.6 seconds to get past the animated pop before the next row
        // is tapped.
        s.nav()->popViewControllerAnimated(true);
        s.driver().advance(0.6);
        s.settle();
        s.tap(menu->rowCell(OFInboxTopLevelController::kForumPostsRow));
        auto* starred = dynamic_cast<OFInboxSubscribedForumThreadsController*>(s.top());
        ASSERT_NE(starred, nullptr);
        cells = InboxOnDashboard::rows<OFInboxCell>(starred->tableView());
        ASSERT_EQ(cells.size(), 3u);
        for (OFInboxCell* cell : cells) {
            EXPECT_TRUE(fits(cell->titleLabel())) << cell->titleLabel()->text();
            EXPECT_TRUE(fits(cell->bodyPreviewLabel())) << cell->bodyPreviewLabel()->text();
        }
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("inbox-starred-threads" + suffix).rgba.empty());
    }
}
