// Review pictures of the forums on the dashboard the game opens on its own
// tab with the topic list pushed, on the phone ("iphone") and the large
// screen ("ipad"): the topics, a topic's threads (sticky, locked and
// starred), a thread with its posts under the follow row, and the reply form
// with the keyboard up, each reached by taps. BIRD_WRITE_REVIEW=1 writes
// them to tests/ui/review/.
#include <gtest/gtest.h>

#include "ForumsFixture.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSString.h"
#include "OFForumPostCell.h"
#include "OFForumThreadCell.h"
#include "OFForumThreadListController.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopicCell.h"
#include "OFForumTopicListController.h"
#include "OFPostNewMessage.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"

// Walks the same path once for each profile. Every step needs the screen that the step before it
// opened, so a failed ASSERT ends the whole test, the second profile included.
TEST(ForumsReview, TopicsThreadsPostsAndTheReplyForm) {
    for (const char* profile : {"iphone", "ipad"}) {
        SCOPED_TRACE(profile);
        // Keeps the two profiles' pictures apart, for example "forums-topics-iphone.png" and
        // "forums-topics-ipad.png".
        const std::string suffix = std::string("-") + profile + ".png";
        ForumsOnDashboard s(profile);
        ASSERT_TRUE(s.game->ok());
        auto& f = *s.forums;
        f.addTopic({"t1", ForumsOnDashboard::kGameId, "General Discussion"});
        f.addTopic({"t2", ForumsOnDashboard::kGameId, "Tips & Tricks"});
        // The topic without an id is the chat entry. It takes a row like the others, which makes
        // three topic rows below.
        f.addTopic({"", ForumsOnDashboard::kGameId, "Chat Rooms"});
        // The two flags are locked, then sticky. "d1" has both, "d3" is only locked, and threads
        // without flags are neither.
        f.addThread({"d1", "t1", "Forum rules", true, true});
        f.addThread({"d2", "t1", "Which cave is the hardest?"});
        f.addThread({"d3", "t1", "Old patch notes", true, false});
        f.addThread({"d4", "t1", "Night cave speedruns"});
        f.addPost({"p1", "d1", "3", "Be kind to each other."});
        // Long enough to wrap over several lines, so the check that bodies fit their labels has
        // something to catch.
        f.addPost({"p2", "d2", "2", "The night cave, easily: the ceiling drops right after the second waterfall "
                                    "and the spikes come in threes. Hold height and wait for the gap."});
        f.addPost({"p3", "d2", "3", "Waterfall one!"});
        f.addPost({"p4", "d2", "77", "Agreed, the night cave. The plane at the end is the worst part."});
        f.addPost({"p5", "d3", "3", "Patch 1.2: faster birds."});
        f.addPost({"p6", "d4", "2", "12,480 m on the first try."});
        f.setLastPlayedGame("2", "Bird Cave");
        f.setLastPlayedGame("3", "Harbour Lights");
        // "d1" thereby shows all three marks at once, sticky, locked and starred, while "d4" is
        // starred alone.
        f.setSubscribed("77", "d1", true);
        f.setSubscribed("77", "d4", true);

        // As the game's forums button opens them: the topics on the game's tab.
        VuzoVedev::launchDashboardWithForumsPage();
        s.driver().advance(0.7);
        ASSERT_TRUE(s.spinUntil([&] { return dynamic_cast<OFForumTopicListController*>(s.top()) != nullptr; }));
        s.settle();
        auto* topics = dynamic_cast<OFForumTopicListController*>(s.top());
        const auto topicCells = ForumsOnDashboard::rows<OFForumTopicCell>(topics->tableView());
        ASSERT_EQ(topicCells.size(), 3u);
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("forums-topics" + suffix).rgba.empty());

        s.tap(topicCells[0]);
        auto* threads = dynamic_cast<OFForumThreadListController*>(s.top());
        ASSERT_NE(threads, nullptr);
        const auto threadCells = ForumsOnDashboard::rows<OFForumThreadCell>(threads->tableView());
        ASSERT_EQ(threadCells.size(), 4u);
        for (OFForumThreadCell* cell : threadCells) {
            // A title or a name cut off by its label fails here, with the text in the message, so
            // the fault is known without looking at the picture.
            EXPECT_TRUE(s.fits(cell->titleLabel())) << cell->titleLabel()->text();
            EXPECT_TRUE(s.fits(cell->lastPostByLabel())) << cell->lastPostByLabel()->text();
        }
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("forums-threads" + suffix).rgba.empty());

        // Row 0 is "d1", listed first because it is sticky, but locked and with one post. Row 1 is
        // "d2", which has the three posts expected below and, being open, the reply button that
        // tapRight needs.
        s.tap(threadCells[1]);
        auto* thread = dynamic_cast<OFForumThreadViewController*>(s.top());
        ASSERT_NE(thread, nullptr);
        const auto postCells = ForumsOnDashboard::rows<OFForumPostCell>(thread->tableView());
        ASSERT_EQ(postCells.size(), 3u);
        for (OFForumPostCell* cell : postCells) EXPECT_TRUE(s.fits(cell->bodyLabel())) << cell->bodyLabel()->text();
        ASSERT_NE(thread->subscribeButton(), nullptr);
        EXPECT_TRUE(UITestDriver::isShown(thread->subscribeButton()));
        s.driver().settle();
        EXPECT_FALSE(s.game->picture("forums-thread" + suffix).rgba.empty());

        // An ASSERT inside tapRight leaves only tapRight itself, so the check of the form below is
        // what stops this test when there was no button.
        s.tapRight();
        auto* form = dynamic_cast<OFPostNewMessage*>(s.top());
        ASSERT_NE(form, nullptr);
        // No field is tapped first: the form must have given the focus to its body field on its
        // own, or the keyboard would not be up for the picture.
        s.driver().typeText("Same here: the ceiling in the night cave gets me every time.");
        s.driver().settle();
        EXPECT_TRUE(UIKeyboard::isVisible());
        EXPECT_FALSE(s.game->picture("forums-reply-keyboard" + suffix).rgba.empty());
    }
}
