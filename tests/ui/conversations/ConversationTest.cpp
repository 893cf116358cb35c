// The conversation screen against the loopback server: opened by the game's
// launcher with Kit, its start and history, the poller of its own, the
// bubbles, the growing message box and the keyboard, its failures, and what
// presence makes of a post pushed while it is on top.
#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFDashboardTopScreen.h"
#include "OFDeadEndErrorController.h"
#include "OFForumPost.h"
#include "OFImageView.h"
#include "OFNotification.h"
#include "OFNotificationData.h"
#include "OFPresenceService.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedDashboardController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {
// Drives the conversation screen from the launcher through start, history, polling, typing,
// sending and closing, and compares what it shows with what the loopback server logged.
// Server-side posts are made through the fixture's conversation routes and reach the screen by
// history or by a poll. The two helpers go round the server: one builds a post by Kit, the other
// announces it in the process as a discovered post. Time moves only when a test advances the
// driver's clock, so polls have to be waited for explicitly.
OFForumPost* postOf(const std::string& id, const std::string& discussionId, const std::string& body) {
    OFForumPost* post = NSMakeAutoreleased<OFForumPost>([&](OFForumPost* p) { return p->initWithId(id); });
    post->setDiscussionId(discussionId);
    post->setBody(body);
    post->setIsDiscussionConversation(true);
    post->setAuthor(peopleUser("2", "Kit"));
    return post;
}
// Sends the post as a one-element array under the poller's resources key, so a listener receives
// it as it would a poller's find.
void announce(OFForumPost* post) {
    NSNotificationCenter::defaultCenter()->postNotificationName(
        "post_discovered", nullptr,
        NSDictionary::dictionaryWithObject(NSArray::arrayWithObject(post), OFPollerNotificationKeyResources));
}
}  // namespace

TEST(ConversationScreen, AnEmptyConversationIsStartedAndShowsItsTextAndTheOnlineRow) {
    ConversationOnDashboard s;
    OFConversationController* screen = s.open("Good game!");
    ASSERT_NE(screen, nullptr);
    // Exactly one start, for Kit's id. The id the server answers with has to reach both the screen
    // and its message box, since the box is where messages are sent from.
    EXPECT_EQ(s.conversations->starts(), std::vector<std::string>{"2"});
    EXPECT_EQ(screen->conversationId(), "im1");
    EXPECT_EQ(screen->messageBox()->conversationId(), "im1");
    EXPECT_EQ(screen->title(), "Kit");
    auto* empty = dynamic_cast<OFDeadEndErrorController*>(screen->emptyTableController());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), "Start the conversation by typing a message and sending it below!");
    // The online row is in the table even when there is no message, so an empty conversation still
    // has one row.
    auto status = ChatOnDashboard::rows<OFOnlineStatusCell>(screen->tableView());
    ASSERT_EQ(status.size(), 1u);
    EXPECT_FALSE(status[0]->statusLabel()->text().empty());
    EXPECT_TRUE(ConversationOnDashboard::messages(screen).empty());
    EXPECT_FALSE(screen->messageBox()->view()->isHidden());
    EXPECT_EQ(screen->messageBox()->messageField()->text(), "Good game!") << "the launcher's text waits in the box";
    ASSERT_NE(screen->poller(), nullptr);
    // The poller's address is built from the conversation's id, so it can only be right once the
    // start has been answered. The 3 seconds are the chat frequency the fixture's server hands
    // out.
    EXPECT_EQ(screen->poller()->sourceUrl(), "discussions/im1/posts.xml");
    EXPECT_DOUBLE_EQ(screen->poller()->getPollingFrequency(), 3.0);
    // On the "MyRivor" tab, over its page.
    ASSERT_EQ(s.depth(), 2u);
    EXPECT_NE(dynamic_cast<ChatTestMyRivorController*>(s.nav()->viewControllers().front()), nullptr);
}

TEST(ConversationScreen, OnlyNewerPostsOfThisConversationAreAppendedInTheirBubbles) {
    ConversationOnDashboard s;
    // The conversation exists before the screen opens, with one message from each player, so both
    // bubble styles come from the history.
    const std::string im = s.conversations->conversationBetween("77", "2");
    s.conversations->say(im, "2", "Did you find the hidden cave?");
    s.conversations->say(im, "77", "Not yet, where is it?");
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    auto cells = ConversationOnDashboard::messages(screen);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->bodyLabel()->text(), "Did you find the hidden cave?");
    EXPECT_EQ(cells[1]->bodyLabel()->text(), "Not yet, where is it?");

    // The other player's words: grey bubble, picture at the left, arrow
    // pointing at it; the local player's: green, picture at the right.
    const float width = static_cast<float>(cells[0]->frame().size.width);
    OFConversationCell* theirs = cells[0];
    EXPECT_EQ(theirs->bubbleView(), theirs->greyBubbleView());
    EXPECT_TRUE(theirs->greenBubbleView()->isHidden());
    EXPECT_FALSE(theirs->greyBubbleView()->isHidden());
    EXPECT_EQ(theirs->authorPictureView()->frame().origin.x, 14.0f);
    // The arrow sits between picture and bubble and may reach less than 3 points into the bubble.
    EXPECT_LT(CGRectGetMaxX(theirs->arrowView()->frame()), theirs->greyBubbleView()->frame().origin.x + 3);
    EXPECT_EQ(theirs->authorLabel()->text(), "Kit | ");
    OFConversationCell* mine = cells[1];
    EXPECT_EQ(mine->bubbleView(), mine->greenBubbleView());
    EXPECT_TRUE(mine->greyBubbleView()->isHidden());
    EXPECT_EQ(mine->greenBubbleView()->frame().origin.x, 7.0f);
    // The mirror image of the other player's row: the same margin of 14, measured from the right
    // edge, so the picture's own width has to be subtracted as well.
    EXPECT_FLOAT_EQ(mine->authorPictureView()->frame().origin.x,
                    width - static_cast<float>(mine->authorPictureView()->frame().size.width) - 14);
    // The mirrored arrow starts at the bubble's right end, with less than 2 points of overlap.
    EXPECT_GT(mine->arrowView()->frame().origin.x, CGRectGetMaxX(mine->greenBubbleView()->frame()) - 2);
    EXPECT_LT(CGRectGetMaxX(mine->greenBubbleView()->frame()), mine->authorPictureView()->frame().origin.x);

    // The poller asks from the largest id shown; only what is newer comes.
    s.server.clearLog();
    s.conversations->say(im, "2", "Behind the second waterfall. Hug the ceiling and keep flapping!");
    // 3.5 seconds are 14 steps of 0.25, enough to pass the 3 second interval once.
    s.waitPolls(screen, 3.5);
    const auto polls = s.server.requestsTo("/discussions/im1/posts.xml");
    // Stops the test here if no poll came, because the next line reads the first entry.
    ASSERT_FALSE(polls.empty());
    // The last id on screen is that of the second message. If the poller asked from an older one,
    // the server could send messages back that are already shown.
    EXPECT_EQ(polls[0].param("last_seen_post_id"), "502");
    cells = ConversationOnDashboard::messages(screen);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2]->bodyLabel()->text(), "Behind the second waterfall. Hug the ceiling and keep flapping!");
    // Another interval with nothing new on the server: the count must stay at three.
    s.waitPolls(screen, 3.5);
    EXPECT_EQ(ConversationOnDashboard::messages(screen).size(), 3u) << "nothing is announced twice";

    // A post of another conversation, announced as presence announces it, is not appended.
    announce(postOf("900", "im7", "Wrong room"));
    s.settle();
    EXPECT_EQ(ConversationOnDashboard::messages(screen).size(), 3u);
}

TEST(ConversationScreen, TypingGrowsTheBoxUpToFiveLinesAndScrollsTheTableByTheGrowth) {
    ConversationOnDashboard s;
    const std::string im = s.conversations->conversationBetween("77", "2");
    // Fourteen messages, even numbers from Kit and odd ones from the local player, give the table
    // a list to scroll when the box grows.
    for (int i = 0; i < 14; ++i) s.conversations->say(im, i % 2 ? "77" : "2", "Message number " + std::to_string(i));
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(ConversationOnDashboard::messages(screen).empty(), false);
    OFExpandableSinglelineTextField* field = screen->messageBox()->messageField();
    ASSERT_NE(field, nullptr);
    s.tap(field);
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(screen->isKeyboardShown());
    // The box and the table move with the keyboard. The starting values below are read only after
    // that has settled, or the keyboard's movement would be counted as growth.
    s.driver().settle();
    UIView* box = screen->messageBox()->view();
    UITableView* table = screen->tableView();
    const float boxHeight = static_cast<float>(box->frame().size.height);
    const float boxBottom = static_cast<float>(CGRectGetMaxY(box->frame()));
    const float offset = static_cast<float>(table->contentOffset().y);
    EXPECT_EQ(boxHeight, OFConversationController::kMessageBoxHeight);

    s.driver().typeText("one");
    // Return goes before each further word, so three rounds after "one" make four lines and leave
    // no empty line at the end.
    for (const char* line : {"two", "three", "four"}) {
        s.driver().pressReturn();
        s.driver().typeText(line);
    }
    s.driver().settle();
    const float grown = static_cast<float>(box->frame().size.height) - boxHeight;
    EXPECT_GT(grown, field->lineHeight()) << "four lines grow the box";
    EXPECT_FLOAT_EQ(static_cast<float>(CGRectGetMaxY(box->frame())), boxBottom) << "upwards: the bottom stays";
    // The table scrolls by exactly what the box gained. A box 40 points taller, for example, must
    // move the offset by 40, which keeps the same messages just above the box.
    EXPECT_FLOAT_EQ(static_cast<float>(table->contentOffset().y), offset + grown);

    s.driver().pressReturn();
    s.driver().typeText("five");
    s.driver().settle();
    const float atFive = static_cast<float>(box->frame().size.height);
    // The fifth line still adds height, which shows that the limit is not reached at four.
    EXPECT_GT(atFive, boxHeight + grown);
    s.driver().pressReturn();
    s.driver().typeText("six");
    s.driver().settle();
    // Compared for exact equality with the height at five lines: from here on the text has to
    // scroll inside the field.
    EXPECT_EQ(static_cast<float>(box->frame().size.height), atFive) << "the sixth line does not grow it";
}

TEST(ConversationScreen, TheKeyboardNeverTakesAShortConversationAboveItsTop) {
    // The large screen's table stays taller than the list with the keyboard up.
    ConversationOnDashboard s("ipad");
    const std::string im = s.conversations->conversationBetween("77", "2");
    // One short message, so the list is far lower than the table.
    s.conversations->say(im, "2", "Hi!");
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    s.tap(screen->messageBox()->messageField());
    ASSERT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(screen->isKeyboardShown());
    s.driver().settle();
    UITableView* table = screen->tableView();
    // The precondition of the test: the content must still fit with the keyboard up. If it did
    // not, a scrolled table would be correct and the zero offset below would prove nothing.
    ASSERT_LT(table->contentSize().height, table->frame().size.height);
    EXPECT_EQ(table->contentOffset().y, 0.0f);
}

TEST(ConversationScreen, AnEmptyMessageOnlyHidesTheKeyboardAndAMessageIsSentAsTyped) {
    ConversationOnDashboard s;
    const std::string im = s.conversations->conversationBetween("77", "2");
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    s.tap(screen->messageBox()->messageField());
    ASSERT_TRUE(UIKeyboard::isVisible());
    // Sending with nothing typed: the button acts only as a way to put the keyboard away.
    s.tap(screen->messageBox()->sendButton());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_FALSE(screen->isKeyboardShown());
    // Makes sure the loop below has something to look at; over an empty log it would pass without
    // checking anything.
    EXPECT_TRUE(s.server.requestsTo("/discussions/im1/posts.xml").size() >= 1);
    // Posts are read and sent at the same path, so the method tells them apart: only GET means
    // nothing was sent.
    for (const auto& r : s.server.requestsTo("/discussions/im1/posts.xml")) EXPECT_EQ(r.method, "GET");

    // A message is sent as typed; the field empties and the keyboard goes.
    s.tap(screen->messageBox()->messageField());
    // Characters with a meaning in XML and HTML have to survive the way to the server and, further
    // down, the way back to the bubble.
    s.driver().typeText("On my <b>way</b> & flying");
    s.tap(screen->messageBox()->sendButton());
    s.settle();
    const auto posts = s.conversations->posts(im);
    // One post in all, which also confirms that the empty attempt before left nothing on the
    // server.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "On my <b>way</b> & flying");
    EXPECT_EQ(posts[0].authorId, "77");
    EXPECT_EQ(screen->messageBox()->messageField()->text(), "");
    EXPECT_FALSE(UIKeyboard::isVisible());
    // Gives the poller one interval to bring the message back; after that it must be there once,
    // in the local player's green bubble.
    s.waitPolls(screen, 3.5);
    auto cells = ConversationOnDashboard::messages(screen);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->bodyLabel()->text(), "On my <b>way</b> & flying");
    EXPECT_EQ(cells[0]->bubbleView(), cells[0]->greenBubbleView());
}

// A message the server refuses comes back into the field after the alert,
// to be sent again; one it takes leaves the field empty.
TEST(ConversationScreen, AMessageTheServerRefusesComesBackIntoTheField) {
    ConversationOnDashboard s;
    const std::string im = s.conversations->conversationBetween("77", "2");
    // Counts down in the route: on the first POST 1 > 0 holds and the answer is 500, on the second
    // 0 > 0 fails and the answer is 201.
    int refusals = 1;
    s.server.route("POST", "/discussions/" + im + "/posts.xml",
                   [&refusals](const SocialTestServer::LoggedRequest&, const std::string&) {
                       return refusals-- > 0 ? SocialTestServer::Reply{500, "<errors/>"}
                                             : SocialTestServer::Reply{201, "<post><id>91</id></post>"};
                   });
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    // Alerts are counted against this starting number, so the test does not depend on the screen
    // being free of alerts at the start.
    const size_t alerts = UIAlertView::visibleAlerts().size();
    s.tap(screen->messageBox()->messageField());
    s.driver().typeText("See you in the cave");
    s.tap(screen->messageBox()->sendButton());
    ASSERT_TRUE(s.spinUntil([&] { return UIAlertView::visibleAlerts().size() > alerts; }));
    // Checked while the alert is still up: the text is already back before the player answers.
    EXPECT_EQ(screen->messageBox()->messageField()->text(), "See you in the cave");
    EXPECT_TRUE(s.driver().answerAlert("Ok"));

    // Sent again without typing, so the second request can only carry the restored text.
    s.tap(screen->messageBox()->sendButton());
    ASSERT_TRUE(s.spinUntil([&] { return s.requests("POST", "/discussions/" + im + "/posts.xml") == 2; }));
    s.settle();
    EXPECT_EQ(screen->messageBox()->messageField()->text(), "");
    // Back to the starting number: the second attempt was taken and raised no alert.
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), alerts);
}

TEST(ConversationScreen, AFailedStartShowsTheErrorScreen) {
    ConversationOnDashboard s;
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    // The server makes no conversation with a player it does not know.
    EXPECT_EQ(s.open("", peopleUser("404", "Nobody")), nullptr);
    s.settle();
    // The request did go out, so the error comes from the server's answer and not from a check
    // made beforehand.
    EXPECT_EQ(s.conversations->starts(), std::vector<std::string>{"404"});
    auto* error = dynamic_cast<OFDeadEndErrorController*>(s.top());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "An error occurred while initiating your IM.");
}

// A start the server refuses outright: the conversation's own error screen
// shows, not the request layer's (which would come first and keep it away).
TEST(ConversationScreen, AStartRefusedWithAnErrorStatusShowsTheConversationsOwnErrorScreen) {
    // The dashboard and server are new for each status, so the start list and the depth begin
    // afresh in both rounds.
    for (const int status : {500, 404}) {
        SCOPED_TRACE(status);
        ConversationOnDashboard s;
        VuzoVedev::allowErrorScreens(true);  // as a started client does
        SocialTestServer::Fault refused;
        refused.status = status;
        s.server.setFault("/discussions.xml", refused);
        EXPECT_EQ(s.open(), nullptr);
        s.settle();
        EXPECT_EQ(s.conversations->starts(), std::vector<std::string>{"2"});
        auto* error = dynamic_cast<OFDeadEndErrorController*>(s.top());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message(), "An error occurred while initiating your IM.");
        EXPECT_EQ(s.depth(), 3u) << "the tab's page, the conversation, its one error screen";
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    }
}

TEST(ConversationScreen, APollingFailureOnItsOwnPathClosesItAndNoOtherDoes) {
    ConversationOnDashboard s;
    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    const size_t depth = s.depth();
    // Keeps the controller alive after it is popped, because its poller is still read once it has
    // left the stack.
    Ref<OFConversationController> keep(screen);
    // The failure notice goes to every listener and carries the failed path. The first is another
    // kind of request, the second another conversation's posts; neither may close this screen.
    NSNotificationCenter::defaultCenter()->postNotificationName(OFPollingFailedNotification,
                                                                NSString::stringWithString("users/@me/activities.xml"));
    NSNotificationCenter::defaultCenter()->postNotificationName(OFPollingFailedNotification,
                                                                NSString::stringWithString("discussions/im9/posts.xml"));
    s.settle();
    EXPECT_EQ(s.top(), screen);

    // From here the screen's own path fails, so the next poll produces the real notice with the
    // matching path.
    SocialTestServer::Fault fault;
    fault.status = 500;
    s.server.setFault("/discussions/im1/posts.xml", fault);
    s.waitPolls(screen, 3.5);
    // Exactly one level down: only the conversation closes, and the page below it stays.
    EXPECT_EQ(s.depth(), depth - 1);
    EXPECT_NE(s.top(), screen);
    // Gone: its poller is stopped, and stays so.
    EXPECT_EQ(screen->poller(), nullptr);
    s.server.clearLog();
    // Seven seconds cover two full polling intervals. With the log cleared just before, a poller
    // still running would show up as a request.
    s.waitPolls(screen, 7);
    EXPECT_TRUE(s.server.requestsTo("/discussions/im1/posts.xml").empty());
}

TEST(ConversationScreen, ParentalControlsKeepTheLauncherShut) {
    ConversationOnDashboard s;
    // A process-wide switch; the fixture's destructor turns it off again for the tests that
    // follow.
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(true);
    EXPECT_EQ(s.open(), nullptr);
    UIAlertView* alert = ChatOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "Instant messaging is disabled due to the parental controls on this device.");
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
    // The launcher stops before the network: no start is asked for, so the server holds no
    // conversation that the player cannot open.
    EXPECT_TRUE(s.server.requestsTo("/discussions.xml").empty());
}

TEST(ConversationScreen, PresenceAsksTheNavigationWhatIsOnTop) {
    ConversationOnDashboard s;
    OFPresenceService::initializeService();
    OFPresenceService* presence = OFPresenceService::sharedInstance();
    ASSERT_NE(presence, nullptr);
    // Shown notices and the unread count belong to the process, not to the fixture, so both are
    // reset before anything is measured.
    OFNotification::sharedInstance()->clearShownTexts();
    VuzoVedev::setUnreadIMCount(0);

    OFConversationController* screen = s.open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(OFDashboardTopScreen::current(), OFDashboardScreenRole::Conversation);
    // The post belongs to the conversation on top, which the player is already reading, so neither
    // a banner nor the unread count may change.
    presence->postInMainThread(postOf("901", "im1", "Pushed while reading"));
    s.settle();
    EXPECT_TRUE(OFNotification::sharedInstance()->shownNotices().empty()) << "no banner over the conversation";
    EXPECT_EQ(VuzoVedev::unreadIMCount(), 0);

    // Another screen on top: the unread count is marked.
    s.pop();
    // The dashboard is still open but no longer on a conversation, which turns the same kind of
    // post into a raised count without a banner.
    EXPECT_EQ(OFDashboardTopScreen::current(), OFDashboardScreenRole::Other);
    presence->postInMainThread(postOf("902", "im1", "And another"));
    EXPECT_EQ(VuzoVedev::unreadIMCount(), 1);
    EXPECT_TRUE(OFNotification::sharedInstance()->shownNotices().empty());

    // No dashboard: a banner.
    s.game->close();
    EXPECT_EQ(OFDashboardTopScreen::current(), OFDashboardScreenRole::None);
    presence->postInMainThread(postOf("903", "im1", "Come back"));
    const auto notices = OFNotification::sharedInstance()->shownNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->notificationText(), "New message from Kit");
    // Puts the shared state back and ends the service, so later tests do not start with this
    // banner, this count or a running service.
    OFNotification::sharedInstance()->clearShownTexts();
    VuzoVedev::setUnreadIMCount(0);
    OFPresenceService::shutdownService();
}
