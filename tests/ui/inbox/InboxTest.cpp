// The inbox against the loopback server on the driver's manual clock: the
// menu and its badges, the two lists (each of its own kind, storing how many
// subscriptions have unread posts), the expandable conversation rows and
// their delete, and starting a conversation from the compose button or for
// a given player.
#include <gtest/gtest.h>

#include "InboxFixture.h"
#include "OFBadgeView.h"
#include "OFConversationController.h"
#include "OFDashboardTopScreen.h"
#include "OFFanClubCell.h"
#include "OFForumPost.h"
#include "OFForumThread.h"
#include "OFForumThreadViewController.h"
#include "OFFriendPickerController.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFInboxCell.h"
#include "OFInboxController.h"
#include "OFInboxIMActionCell.h"
#include "OFInboxIMConversationsController.h"
#include "OFInboxSubscribedForumThreadsController.h"
#include "OFInboxTopLevelController.h"
#include "OFNotification.h"
#include "OFPresenceService.h"
#include "OFPlainTableHeaderController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationItem.h"

namespace {

// Titles in the order the rows stand in, so comparing the result with a list checks the order as
// well as the content.
std::vector<std::string> inboxTitles(const std::vector<OFInboxCell*>& cells) {
    std::vector<std::string> out;
    for (OFInboxCell* c : cells) out.push_back(c->titleLabel()->text());
    return out;
}

// A bar button item is not a view and cannot be tapped itself, so the navigation bar is asked for
// the view it made for it. Gives null when the screen has no right item or is not in a navigation
// controller.
UIView* composeButton(UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    if (!item || !screen->navigationController()) return nullptr;
    return screen->navigationController()->navigationBar()->viewForBarButtonItem(item);
}

// The picker in the dashboard's active stack (a modal on the phone).
OFFriendPickerController* findInboxPicker(InboxOnDashboard& s) {
    // The picker is looked for at the root of the active stack. With another screen there the cast
    // gives null, which is why callers assert on the result before using it.
    UINavigationController* nav = s.nav();
    return nav && !nav->viewControllers().empty()
               ? dynamic_cast<OFFriendPickerController*>(nav->viewControllers().front())
               : nullptr;
}

void tapPickerRow(InboxOnDashboard& s, OFFriendPickerController* picker, const std::string& name) {
    // A row's text starts with the name, followed by " |" and further details. Without that
    // separator find() returns npos and substr() keeps the whole text. The index in this list is
    // used as the row number in section 0, so the table has to be showing its rows from the first
    // one on.
    const auto rows = UITestDriver::visibleRows(picker->tableView());
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].substr(0, rows[i].find(" |")) == name) {
            s.tap(picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<long>(i), 0)));
            return;
        }
    // Records a failure but does not stop the calling test, which goes on to its own checks.
    ADD_FAILURE() << name << " is not offered";
}

// The push loads the list, so whatever the first load should show must be added to s.inbox before
// this call.
OFInboxIMConversationsController* openConversations(InboxOnDashboard& s) {
    s.openDashboard();
    return s.pushNamed<OFInboxIMConversationsController>("InboxIMConversations");
}

}  // namespace

// --- the menu ---------------------------------------------------------------------------

TEST(InboxTopLevel, ThreeRowsWithTheirCountsAndEachNotificationMovesOnlyItsBadge) {
    InboxOnDashboard s;
    // The arguments are IM, posts, invitations, while the rows run invitations, IM, posts. The
    // values 2, 5, 1 therefore appear as 1, 2, 5 from top to bottom, and being different they
    // would reveal two swapped badges.
    VuzoVedev::setUnreadIMCount(2, 5, 1);
    s.openDashboard();
    auto* menu = s.pushNamed<OFInboxTopLevelController>("InboxTopLevel");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Inbox");
    const char* rowTitles[] = {"Invitations", "IM Conversations", "Starred Forum Posts"};
    const char* icons[] = {"OFInboxAcceptInviteIcon.png", "OFInboxIMIcon.png", "OFInboxForumsIcon.png"};
    std::vector<int> badges = {1, 2, 5};
    for (int row = 0; row < 3; ++row) {
        OFFanClubCell* cell = menu->rowCell(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text(), rowTitles[row]);
        EXPECT_EQ(cell->iconView()->image(), OFImageLoader::loadImage(icons[row]));
        EXPECT_EQ(cell->badgeView()->value(), badges[static_cast<size_t>(row)]);
    }
    // One past the last row gives null, which also shows that the menu has no fourth row.
    EXPECT_EQ(menu->rowCell(3), nullptr);

    // The type of the set member selects the overload of setUnreadIMCount that takes a single
    // count, not the one with three used above.
    const struct {
        void (*set)(long);
        long value;
        int row;
    } cases[] = {
        {VuzoVedev::setUnreadInviteCount, 7, OFInboxTopLevelController::kInvitationsRow},
        {VuzoVedev::setUnreadIMCount, 0, OFInboxTopLevelController::kIMConversationsRow},
        {VuzoVedev::setUnreadPostCount, 12, OFInboxTopLevelController::kForumPostsRow},
    };
    // The expected badges carry over from case to case: 7, 2, 5, then 7, 0, 5, then 7, 0, 12. All
    // three rows are compared after each change, so a notification that touched a neighbour's
    // badge would show up.
    for (const auto& c : cases) {
        c.set(c.value);
        badges[static_cast<size_t>(c.row)] = static_cast<int>(c.value);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(menu->rowCell(row)->badgeView()->value(), badges[static_cast<size_t>(row)])
                << "after setting row " << c.row << ", row " << row;
    }
    // The second case set the IM count to zero, and a badge at zero is hidden, not drawn as "0".
    EXPECT_TRUE(menu->rowCell(OFInboxTopLevelController::kIMConversationsRow)->badgeView()->isHidden());
}

TEST(InboxTopLevel, EachRowPushesItsScreen) {
    const struct {
        int row;
        const char* screen;
    } cases[] = {
        {OFInboxTopLevelController::kInvitationsRow, "InboxTestInvitationsController"},
        {OFInboxTopLevelController::kIMConversationsRow, "OFInboxIMConversationsController"},
        {OFInboxTopLevelController::kForumPostsRow, "OFInboxSubscribedForumThreadsController"},
    };
    // A new fixture for each row puts the menu back on top with nothing pushed over it.
    for (const auto& c : cases) {
        InboxOnDashboard s;
        s.openDashboard();
        auto* menu = s.pushNamed<OFInboxTopLevelController>("InboxTopLevel");
        ASSERT_NE(menu, nullptr);
        const size_t depth = s.depth();
        s.tap(menu->rowCell(c.row));
        ASSERT_EQ(s.depth(), depth + 1) << c.screen;
        EXPECT_EQ(s.top()->className(), c.screen);
    }
}

// --- the lists ----------------------------------------------------------------------------

TEST(InboxLists, EachKeepsItsKindAndStoresHowManyHaveUnreadPosts) {
    // The stored number is how many subscriptions have unread posts, not how many posts there are.
    // Kit with 3 and Ash with 5 make 2, not 8, and among the threads just d-1 has any, which makes
    // 1.
    const struct {
        const char* screen;
        const char* title;
        std::vector<std::string> rows;
        long unreadIM, unreadPosts;  // the counts after the load (both start at 9)
    } cases[] = {
        {"InboxIMConversations", "IM Conversations", {"Kit", "Mira", "Ash"}, 2, 9},
        {"InboxSubscribedForumThreads", "Starred Threads", {"Best route past the spikes", "Seeds", "Old news"}, 9, 1},
    };
    for (const auto& c : cases) {
        InboxOnDashboard s;
        s.inbox->add(conversationWith("c-1", "2", "Kit", 3));
        s.inbox->add(starredThread("d-1", "Best route past the spikes", 4));
        s.inbox->add(conversationWith("c-2", "3", "Mira", 0));
        s.inbox->add(starredThread("d-2", "Seeds", 0));
        s.inbox->add(conversationWith("c-3", "4", "Ash", 5));
        s.inbox->add(starredThread("d-3", "Old news", 0, true));
        // Both counts start at 9, a value neither list would store from this mail, so the count of
        // the other kind can be seen to stay as it was.
        VuzoVedev::setUnreadIMCount(9, 9, 0);
        s.openDashboard();
        auto* list = s.pushNamed<OFInboxController>(c.screen);
        ASSERT_NE(list, nullptr) << c.screen;
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(inboxTitles(InboxOnDashboard::rows<OFInboxCell>(list->tableView())), c.rows) << c.screen;
        EXPECT_EQ(VuzoVedev::unreadIMCount(), c.unreadIM) << c.screen;
        EXPECT_EQ(VuzoVedev::unreadPostCount(), c.unreadPosts) << c.screen;
        // Both kinds come in the same page, so one request for page 1 is enough for either list.
        EXPECT_EQ(s.inbox->pagesAsked(), std::vector<int>{1});
    }
}

TEST(InboxLists, TheLoadMoreRowCountsOnlyTheListsKind) {
    // The large screen shows the whole list with its load-more row.
    InboxOnDashboard s("ipad");
    // Two conversations among five subscriptions: the row has to say 2 of 2. A total taken from
    // everything on the server would read 2 of 5, which is why that text is looked for as well.
    s.inbox->add(conversationWith("c-1", "2", "Kit", 0));
    s.inbox->add(starredThread("d-1", "Seeds", 0));
    s.inbox->add(starredThread("d-2", "Spikes", 0));
    s.inbox->add(conversationWith("c-2", "3", "Mira", 0));
    s.inbox->add(starredThread("d-3", "Caves", 0));
    s.openDashboard();
    auto* list = s.pushNamed<OFInboxIMConversationsController>("InboxIMConversations");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(InboxOnDashboard::rows<OFInboxCell>(list->tableView()).size(), 2u);
    EXPECT_NE(s.driver().findByText("Showing 2 of 2"), nullptr);
    EXPECT_EQ(s.driver().findByText("Showing 2 of 5"), nullptr);
}

TEST(InboxLists, AnEmptyPageStoresZeroAndSaysSo) {
    const struct {
        const char* screen;
        const char* message;
    } cases[] = {
        {"InboxIMConversations",
         "You don't have any active IM conversations. Send a message to a friend by pressing the compose button."},
        {"InboxSubscribedForumThreads", "You haven't starred any forum threads."},
    };
    // The server is not empty in either case. It holds one subscription of the other kind, so the
    // message has to depend on what is left after sorting by kind.
    for (const auto& c : cases) {
        InboxOnDashboard s;
        // Only the other kind is there.
        if (std::string(c.screen) == "InboxIMConversations")
            s.inbox->add(starredThread("d-1", "Seeds", 2));
        else
            s.inbox->add(conversationWith("c-1", "2", "Kit", 2));
        VuzoVedev::setUnreadIMCount(4, 4, 0);
        s.openDashboard();
        auto* list = s.pushNamed<OFInboxController>(c.screen);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(InboxOnDashboard::rows<OFInboxCell>(list->tableView()).empty());
        EXPECT_NE(s.driver().findByText(c.message), nullptr) << c.screen;
        // The list's own count drops from 4 to 0 and the other stays at 4, so the sum is 4 for
        // both screens. Had the empty list stored nothing, it would be 8.
        EXPECT_EQ(VuzoVedev::unreadIMCount() + VuzoVedev::unreadPostCount(), 4) << c.screen;
    }
}

TEST(InboxLists, ARowOpensItsConversationOrItsStarredThread) {
    InboxOnDashboard s;
    s.inbox->add(conversationWith("c-7", "2", "Kit", 1));
    s.inbox->add(starredThread("d-4", "Seeds", 0, true));
    s.openDashboard();
    auto* ims = s.pushNamed<OFInboxIMConversationsController>("InboxIMConversations");
    ASSERT_NE(ims, nullptr);
    auto cells = InboxOnDashboard::rows<OFInboxCell>(ims->tableView());
    ASSERT_EQ(cells.size(), 1u);
    // The tap lands on the title, away from the expand button, so it selects the row and opens the
    // conversation.
    s.tap(cells[0]->titleLabel());
    auto* conversation = dynamic_cast<OFConversationController*>(s.top());
    ASSERT_NE(conversation, nullptr) ;
    EXPECT_EQ(conversation->conversationId(), "c-7");
    // The conversation screen gets its player from the subscription's otherUserId and
    // otherUserName, here "2" and "Kit".
    ASSERT_TRUE(conversation->conversationUser());
    EXPECT_EQ(conversation->conversationUser()->resourceId(), "2");
    EXPECT_EQ(conversation->conversationUser()->name(), "Kit");

    // Clears the first list and its conversation off the stack, then lets the clock run before the
    // second list is pushed onto the same dashboard.
    s.nav()->popToRootViewControllerAnimated(false);
    s.driver().advance(0.5);
    auto* starred = s.pushNamed<OFInboxSubscribedForumThreadsController>("InboxSubscribedForumThreads");
    ASSERT_NE(starred, nullptr);
    cells = InboxOnDashboard::rows<OFInboxCell>(starred->tableView());
    ASSERT_EQ(cells.size(), 1u);
    s.tap(cells[0]->titleLabel());
    auto* thread = dynamic_cast<OFForumThreadViewController*>(s.top());
    ASSERT_NE(thread, nullptr);
    ASSERT_NE(thread->thread(), nullptr);
    // The thread handed to the screen is made from the subscription: its id is the discussion id,
    // the lock comes from the last argument of starredThread, and the topic "t-1" is the one that
    // helper gives each thread.
    EXPECT_EQ(thread->thread()->resourceId(), "d-4");
    EXPECT_TRUE(thread->thread()->isSubscribed());
    EXPECT_TRUE(thread->thread()->isLocked());
    ASSERT_NE(thread->topic(), nullptr);
    EXPECT_EQ(thread->topic()->resourceId(), "t-1");
}

// --- the cells ------------------------------------------------------------------------------

TEST(InboxLists, APostPushedWhileTheListIsOnTopReloadsIt) {
    InboxOnDashboard s;
    // The fixture does not start the presence service, so this test does. The guard below shuts it
    // down even when an ASSERT leaves the test early, and as it is declared after the fixture it
    // runs before the fixture is torn down.
    OFPresenceService::initializeService();
    struct Shutdown {
        ~Shutdown() { OFPresenceService::shutdownService(); }
    } shutdown;
    // The notification object is shared by the whole process, so texts left by an earlier test are
    // cleared before the check for no banner at the end.
    OFNotification::sharedInstance()->clearShownTexts();
    s.inbox->add(conversationWith("c-1", "2", "Kit", 0));
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(OFDashboardTopScreen::current(), OFDashboardScreenRole::Inbox);
    // The one request so far is the load on opening. The count after the push is measured against
    // it.
    EXPECT_EQ(s.subscriptionRequests(), 1u);

    // Mira writes: presence pushes her post, the list asks again and shows her.
    s.inbox->add(conversationWith("c-2", "3", "Mira", 1));
    // The post is built by hand and given straight to the presence service. The new subscription
    // is already on the server by then, because the list takes its rows from a second request and
    // not from the post itself.
    OFForumPost* post = NSMakeAutoreleased<OFForumPost>([](OFForumPost* p) { return p->initWithId("901"); });
    post->setDiscussionId("c-2");
    post->setBody("Race you");
    // Marks the post as part of a conversation and not of a forum thread, so that it concerns the
    // list on screen.
    post->setIsDiscussionConversation(true);
    post->setAuthor(peopleUser("3", "Mira"));
    OFPresenceService::sharedInstance()->postInMainThread(post);
    s.settle();
    // Exactly one more request: a single post causes one reload.
    EXPECT_EQ(s.subscriptionRequests(), 2u);
    EXPECT_EQ(inboxTitles(InboxOnDashboard::rows<OFInboxCell>(list->tableView())), (std::vector<std::string>{"Kit", "Mira"}));
    EXPECT_TRUE(OFNotification::sharedInstance()->shownNotices().empty()) << "no banner over the inbox";
}

TEST(InboxCell, ShowsItsKindGrowsWithItsTextUpToItsLinesAndHidesAZeroBadge) {
    InboxOnDashboard s;
    // 400 letters without a space, so the preview below needs more lines than a row allows and has
    // to be held at the limit. The other conversation's "Hi" covers the short end.
    const std::string longText(400, 'w');
    s.inbox->add(conversationWith("c-1", "2", "Kit", 0, "Hi"));
    s.inbox->add(conversationWith("c-2", "3", "Mira", 12, "Bring the seeds, " + std::string(60, 'x') + " " + longText));
    s.inbox->add(starredThread("d-1", "Plain thread", 1));
    s.inbox->add(starredThread("d-2", "Locked thread", 0, true));
    s.openDashboard();
    auto* ims = s.pushNamed<OFInboxIMConversationsController>("InboxIMConversations");
    ASSERT_NE(ims, nullptr);
    auto cells = InboxOnDashboard::rows<OFInboxCell>(ims->tableView());
    ASSERT_EQ(cells.size(), 2u);
    for (OFInboxCell* cell : cells) {
        EXPECT_EQ(cell->typeLabel()->text(), "IM Conversation");
        EXPECT_EQ(cell->iconView()->image(), OFImageLoader::loadImage("OFPlayerFrameIM.png"));
        // The icon's width depends on the kind of row: conversations use one constant here and
        // threads another further down.
        EXPECT_FLOAT_EQ(cell->iconView()->frame().size.width, OFInboxCell::kConversationIconWidth);
        EXPECT_TRUE(UITestDriver::isShown(cell->expandButton()));
        EXPECT_TRUE(UITestDriver::isShown(cell->profilePictureView()));
    }
    // Kit has 0 unread and Mira 12, so the same list shows both a hidden badge and a visible one
    // with its number.
    EXPECT_TRUE(cells[0]->unreadBadge()->isHidden());
    EXPECT_FALSE(cells[1]->unreadBadge()->isHidden());
    EXPECT_EQ(cells[1]->unreadBadge()->value(), 12);
    // Each row ends 5 points under its preview, at least at the least height;
    // the long preview stops at its lines.
    for (OFInboxCell* cell : cells)
        EXPECT_FLOAT_EQ(cell->frame().size.height,
                        std::max(static_cast<float>(CGRectGetMaxY(cell->bodyPreviewLabel()->frame())) + 5,
                                 OFInboxCell::kMinimumHeight));
    EXPECT_GT(cells[1]->frame().size.height, cells[0]->frame().size.height);
    EXPECT_FLOAT_EQ(cells[1]->bodyPreviewLabel()->frame().size.height, cells[1]->cachedBodyMaxHeight());
    // Without this the comparison above would also hold if both heights were zero.
    EXPECT_GT(cells[1]->cachedBodyMaxHeight(), 0.0f);

    s.nav()->popToRootViewControllerAnimated(false);
    s.driver().advance(0.5);
    auto* starred = s.pushNamed<OFInboxSubscribedForumThreadsController>("InboxSubscribedForumThreads");
    ASSERT_NE(starred, nullptr);
    cells = InboxOnDashboard::rows<OFInboxCell>(starred->tableView());
    ASSERT_EQ(cells.size(), 2u);
    // In the order the threads were added: d-1 is open and d-2 is locked, and the icon follows
    // that flag.
    const char* icons[] = {"OFForumThreadNormalIcon.png", "OFForumThreadLockedIcon.png"};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(cells[i]->typeLabel()->text(), "Forum Posting");
        EXPECT_EQ(cells[i]->iconView()->image(), OFImageLoader::loadImage(icons[i]));
        EXPECT_FLOAT_EQ(cells[i]->iconView()->frame().size.width, OFInboxCell::kForumIconWidth);
        // Expanding is for conversations; a starred thread keeps its button out of sight.
        EXPECT_FALSE(UITestDriver::isShown(cells[i]->expandButton()));
    }
}

// At most one conversation is open at a time. Opening another has to remove the first one's action
// row and insert a new one, which moves the rows in between, so the test opens rows both below and
// above the open one.
TEST(InboxCell, ExpandingASecondConversationCollapsesTheFirst) {
    InboxOnDashboard s;
    s.inbox->add(conversationWith("c-1", "2", "Kit", 1));
    s.inbox->add(conversationWith("c-2", "3", "Mira", 0));
    s.inbox->add(conversationWith("c-3", "4", "Ash", 0));
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    UITableView* table = list->tableView();
    // Walks the table's rows anew on each call, so the result reflects the cells as they are after
    // the latest tap and not those collected earlier.
    auto expandedRows = [&] {
        std::vector<std::string> out;
        for (OFInboxCell* c : InboxOnDashboard::rows<OFInboxCell>(table))
            if (c->isExpanded()) out.push_back(c->titleLabel()->text());
        return out;
    };
    auto cells = InboxOnDashboard::rows<OFInboxCell>(table);
    ASSERT_EQ(cells.size(), 3u);
    s.tap(cells[0]->expandButton());
    EXPECT_EQ(expandedRows(), std::vector<std::string>{"Kit"});
    EXPECT_EQ(InboxOnDashboard::rows<OFInboxIMActionCell>(table).size(), 1u);
    EXPECT_EQ(cells[0]->expandButton()->imageForState(UIControlStateNormal), OFImageLoader::loadImage("OFButtonArrowUp.png"));

    // Below the open one, then above it: one open row each time.
    const struct {
        // Counts conversations, not table rows, since the action row is left out of the collected
        // cells. Kit is open at the start, so 2 opens Ash below it, 1 then opens Mira above Ash,
        // and 0 opens Kit above Mira.
        size_t tapped;
        const char* open;
    } cases[] = {{2, "Ash"}, {1, "Mira"}, {0, "Kit"}};
    for (const auto& c : cases) {
        cells = InboxOnDashboard::rows<OFInboxCell>(table);
        ASSERT_EQ(cells.size(), 3u);
        s.tap(cells[c.tapped]->expandButton());
        EXPECT_EQ(expandedRows(), std::vector<std::string>{c.open});
        // One action row after each step shows that the previous one was taken out when the new
        // one came in.
        EXPECT_EQ(InboxOnDashboard::rows<OFInboxIMActionCell>(table).size(), 1u);
        for (OFInboxCell* cell : InboxOnDashboard::rows<OFInboxCell>(table))
            EXPECT_EQ(cell->expandButton()->imageForState(UIControlStateNormal),
                      OFImageLoader::loadImage(cell->isExpanded() ? "OFButtonArrowUp.png" : "OFButtonArrowDown.png"));
    }
    // The open row's button closes it.
    cells = InboxOnDashboard::rows<OFInboxCell>(table);
    // The last case left Kit open, so this tap is on the open row's own button. No conversation
    // stays open and the action row goes with it.
    s.tap(cells[0]->expandButton());
    EXPECT_TRUE(expandedRows().empty());
    EXPECT_TRUE(InboxOnDashboard::rows<OFInboxIMActionCell>(table).empty());
}

TEST(InboxCell, DeleteAsksFirstThenSendsTheDeletionAndReloads) {
    InboxOnDashboard s;
    s.inbox->add(conversationWith("c-1", "2", "Kit", 1));
    s.inbox->add(conversationWith("c-2", "3", "Mira", 0));
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    UITableView* table = list->tableView();
    auto cells = InboxOnDashboard::rows<OFInboxCell>(table);
    ASSERT_EQ(cells.size(), 2u);
    // The second row is opened, so that the deletion has to be for c-2 and not simply for the
    // first conversation.
    s.tap(cells[1]->expandButton());
    auto actions = InboxOnDashboard::rows<OFInboxIMActionCell>(table);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_NE(actions[0]->inlayView(), nullptr);
    // The button is found by the tag that the controller gives its delete action, within the
    // action row's content view.
    UIView* del = actions[0]->contentView()->viewWithTag(OFInboxController::kDeleteActionTag);
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(UITestDriver::textOf(del), "Delete");

    // Cancelled: nothing is sent.
    s.tap(del);
    ASSERT_EQ(UIActionSheet::visibleSheets().size(), 1u);
    EXPECT_EQ(UIActionSheet::visibleSheets()[0]->title(), "Deleting IM");
    // Cancelling must leave the server alone: no deletion is recorded, and the request count stays
    // at the 1 from opening the list.
    ASSERT_TRUE(s.driver().answerActionSheet("Cancel"));
    s.settle();
    EXPECT_TRUE(s.inbox->deleted().empty());
    EXPECT_EQ(s.subscriptionRequests(), 1u);

    // The same view as before is tapped, so cancelling the sheet must have left the row open and
    // its button in place.
    s.tap(del);
    ASSERT_TRUE(s.driver().answerActionSheet("Delete"));
    s.settle();
    EXPECT_EQ(s.inbox->deleted(), std::vector<std::string>{"c-2"});
    EXPECT_EQ(s.requests("POST", "/discussions/c-2/delete.xml"), 1u);
    // The second request is the reload after the successful deletion. The remaining row comes from
    // the server's answer, which no longer has c-2.
    EXPECT_EQ(s.subscriptionRequests(), 2u);
    EXPECT_EQ(inboxTitles(InboxOnDashboard::rows<OFInboxCell>(table)), std::vector<std::string>{"Kit"});
}

// A deletion the server refuses changes nothing on screen: there is no alert, no reload, and the
// conversation keeps its row.
TEST(InboxCell, AFailedDeletionLeavesTheListAsItIs) {
    InboxOnDashboard s;
    s.inbox->add(conversationWith("c-1", "2", "Kit", 1));
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    SocialTestServer::Fault fault;
    fault.status = 500;
    // The fault covers the delete route of c-1 alone, so the list request made earlier and any
    // later one would still be answered normally.
    s.server.setFault("/discussions/c-1/delete.xml", fault);
    s.tap(InboxOnDashboard::rows<OFInboxCell>(list->tableView())[0]->expandButton());
    auto actions = InboxOnDashboard::rows<OFInboxIMActionCell>(list->tableView());
    ASSERT_EQ(actions.size(), 1u);
    s.tap(actions[0]->contentView()->viewWithTag(OFInboxController::kDeleteActionTag));
    ASSERT_TRUE(s.driver().answerActionSheet("Delete"));
    s.settle();
    // The request did go out, so the unchanged list below is the result of the refusal and not of
    // a tap that had no effect.
    EXPECT_EQ(s.requests("POST", "/discussions/c-1/delete.xml"), 1u);
    EXPECT_EQ(InboxOnDashboard::topAlert(), nullptr);
    EXPECT_EQ(s.subscriptionRequests(), 1u);
    EXPECT_EQ(inboxTitles(InboxOnDashboard::rows<OFInboxCell>(list->tableView())), std::vector<std::string>{"Kit"});
}

// --- starting a conversation ------------------------------------------------------------

TEST(InboxCompose, OpensThePickerAndPushesThePickedFriendsConversationOnceStarted) {
    InboxOnDashboard s;
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    // The item is kept because its enabled state is checked twice: off while the picker is open,
    // and on again once a friend has been picked.
    UIBarButtonItem* compose = list->navigationItem()->rightBarButtonItem();
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->systemItem(), UIBarButtonSystemItemCompose);
    const size_t depth = s.depth();
    s.tap(composeButton(list));
    EXPECT_FALSE(compose->isEnabled());
    OFFriendPickerController* picker = findInboxPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->promptText(), "Select a friend to message");
    // The prompt is checked in two places: as the picker's property, and as the text of the label
    // in the table's header that the player reads.
    auto* header = dynamic_cast<OFPlainTableHeaderController*>(picker->tableHeaderController());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->headerLabel()->text(), "Select a friend to message");

    // Mira is offered because the fixture makes the signed-in player follow her.
    tapPickerRow(s, picker, "Mira");
    s.settle();
    EXPECT_TRUE(compose->isEnabled());
    EXPECT_EQ(s.people->conversationsStarted(), std::vector<std::string>{"3"});
    ASSERT_EQ(s.depth(), depth + 1);
    auto* conversation = dynamic_cast<OFConversationController*>(s.top());
    ASSERT_NE(conversation, nullptr) ;
    // No mail was added in this test, so this id can only come from starting the conversation on
    // the server.
    EXPECT_EQ(conversation->conversationId(), "c-1");
    ASSERT_TRUE(conversation->conversationUser());
    EXPECT_EQ(conversation->conversationUser()->name(), "Mira");
    // The player is held as pending while the start request is under way and cleared once the
    // conversation has been pushed, so coming back does not start it again.
    EXPECT_EQ(list->pendingConversationUser(), nullptr);
}

TEST(InboxCompose, CancellingThePickerGivesTheButtonBack) {
    InboxOnDashboard s;
    OFInboxIMConversationsController* list = openConversations(s);
    ASSERT_NE(list, nullptr);
    UIBarButtonItem* compose = list->navigationItem()->rightBarButtonItem();
    s.tap(composeButton(list));
    OFFriendPickerController* picker = findInboxPicker(s);
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(compose->isEnabled());
    // Called directly on the picker, without a tap. The compose button has to come back on this
    // path too, or it would stay disabled after a change of mind.
    picker->cancel();
    s.settle();
    EXPECT_TRUE(compose->isEnabled());
    EXPECT_TRUE(s.people->conversationsStarted().empty());
}

// Such a screen has one job first, to start the conversation. The list request waits until the
// player comes back to the screen, so c-9 is on the server from the beginning but is not asked for
// until the end.
TEST(InboxCompose, AScreenMadeForAPlayerLoadsNoListAndPushesTheConversationOnceStarted) {
    InboxOnDashboard s;
    s.inbox->add(conversationWith("c-9", "3", "Mira", 1));
    s.openDashboard();
    // The reference keeps the controller available to the test after the push, so its state can be
    // checked at each step.
    Ref<OFInboxController> inbox = Ref<OFInboxController>::adopt(
        NSMake<OFInboxController>([](OFInboxController* c) { return c->initAndBeginConversationWith(peopleUser("2", "Kit")); }));
    ASSERT_TRUE(inbox);
    EXPECT_FALSE(inbox->autoLoadData());
    const size_t depth = s.depth();
    s.push<OFInboxController>(inbox.get());
    EXPECT_EQ(s.subscriptionRequests(), 0u);
    EXPECT_EQ(s.people->conversationsStarted(), std::vector<std::string>{"2"});
    // Two screens deeper: the inbox itself and the conversation it pushed on top once the server
    // had answered.
    ASSERT_EQ(s.depth(), depth + 2);
    auto* conversation = dynamic_cast<OFConversationController*>(s.top());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationId(), "c-1");
    ASSERT_TRUE(conversation->conversationUser());
    EXPECT_EQ(conversation->conversationUser()->resourceId(), "2");
    EXPECT_EQ(inbox->pendingConversationUser(), nullptr);

    // Back on it, it is a plain inbox.
    s.nav()->popViewControllerAnimated(true);
    s.driver().advance(0.6);
    s.settle();
    // Still one start after returning, and the first list request is made now. Together they show
    // that the pending player was used up and that loading is back to normal.
    EXPECT_EQ(s.people->conversationsStarted().size(), 1u);
    EXPECT_EQ(s.subscriptionRequests(), 1u);
    EXPECT_EQ(inboxTitles(InboxOnDashboard::rows<OFInboxCell>(inbox->tableView())), std::vector<std::string>{"Mira"});
}

TEST(InboxCompose, AFailedStartAlertsAndPushesNothing) {
    InboxOnDashboard s;
    s.openDashboard();
    SocialTestServer::Fault fault;
    fault.status = 500;
    // The fault is set before the push, because pushing the screen is what sends the start
    // request.
    s.server.setFault("/discussions.xml", fault);
    Ref<OFInboxController> inbox = Ref<OFInboxController>::adopt(
        NSMake<OFInboxController>([](OFInboxController* c) { return c->initAndBeginConversationWith(peopleUser("2", "Kit")); }));
    const size_t depth = s.depth();
    s.push<OFInboxController>(inbox.get());
    UIAlertView* alert = InboxOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_EQ(alert->message(), "An error occurred. Please try again later.");
    EXPECT_TRUE(s.driver().answerAlert("Ok"));
    // One level deeper and not two: the inbox stays on the stack, but no conversation follows it.
    EXPECT_EQ(s.depth(), depth + 1);
    // The pending player is cleared after a failure as well, so the screen does not hold on to a
    // start that has already been answered.
    EXPECT_EQ(inbox->pendingConversationUser(), nullptr);
    EXPECT_TRUE(s.quiet());
}
