// The forum screens against the loopback server: the game's topics and the
// chat entry, a topic's threads and their rows, a thread's posts and their
// heights, following a thread, and posting a new discussion or a reply.
#include <gtest/gtest.h>

#include <type_traits>

#include "ForumsFixture.h"
#include "OFForumPost.h"
#include "OFForumPostCell.h"
#include "OFForumThread.h"
#include "OFForumThreadCell.h"
#include "OFForumThreadListController.h"
#include "OFForumThreadViewController.h"
#include "OFForumTopicCell.h"
#include "OFForumTopicListController.h"
#include "OFImageLoader.h"
#include "OFPostNewMessage.h"
#include "OFProfileController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "VuzoVedev.h"

namespace {

// Topic "t1" of the running game with three threads: a sticky one, a locked
// one the player follows, and a plain one, with posts by Kit and Mira.
void addThreads(ForumRoutes& f) {
    // The markup in the title is there to be shown as it stands. Titles are plain text and must
    // not be stripped or rendered.
    f.addTopic({"t1", ForumsOnDashboard::kGameId, "General <b>talk</b>"});
    // The two flags are locked, then sticky: "d2" is the locked one and "d3" the sticky one. "d3"
    // is added last on purpose, so its place at the top of the list cannot come from the order of
    // adding.
    f.addThread({"d1", "t1", "Best cave?", false, false});
    f.addThread({"d2", "t1", "Rules", true, false});
    f.addThread({"d3", "t1", "Read me first", false, true});
    // Thread, author, body. The latest post decides a row's second line: "d1" has Kit's post and
    // then Mira's, so it reads "Last post by Mira" with a count of 2.
    f.addPost({"p1", "d1", "2", "The night cave, easily."});
    f.addPost({"p2", "d1", "3", "Waterfall one."});
    f.addPost({"p3", "d2", "3", "Be nice."});
    f.addPost({"p4", "d3", "2", "Welcome!"});
}

// A thread object as a list would hand it on, made without a request so that a test can open a
// thread directly. Nothing ties it to the server's copy: a test that opens a locked thread has to
// pass locked itself. The object is autoreleased, so callers do not release it.
OFForumThread* threadWithId(const std::string& id, const std::string& title, bool locked = false) {
    OFForumThread* t = NSMakeAutoreleased<OFForumThread>([&](OFForumThread* x) { return x->initWithId(id); });
    t->setTitle(title);
    t->setIsLocked(locked);
    return t;
}
// The same for a topic. An empty id is allowed and stands for a topic the server gave none.
OFForumTopic* topicWithId(const std::string& id, const std::string& title) {
    OFForumTopic* t = NSMakeAutoreleased<OFForumTopic>([&](OFForumTopic* x) { return x->initWithId(id); });
    t->setTitle(title);
    return t;
}

// Folds the right bar item into one string: empty when there is no item, "image" when the item has
// no title, and otherwise the title, such as "Post".
std::string rightTitleOrImage(UIViewController* screen) {
    UIBarButtonItem* item = screen->navigationItem()->rightBarButtonItem();
    return item ? (item->title().empty() ? std::string("image") : item->title()) : std::string();
}

}  // namespace

TEST(Forums, TopicListShowsTheGamesTopicsAndTheChatEntryOpensGlobalRooms) {
    ForumsOnDashboard s;
    s.forums->addTopic({"t1", ForumsOnDashboard::kGameId, "General"});
    s.forums->addTopic({"", ForumsOnDashboard::kGameId, "Chat Rooms"});
    // Belongs to another game and must stay out of the list, which is why two rows are expected
    // from three topics.
    s.forums->addTopic({"t9", "another-game", "Not ours"});
    s.openDashboard();
    auto* list = s.push<OFForumTopicListController>(OFForumTopicListController::topicBrowser());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "Forums & Chat");
    const auto asked = s.server.requestsTo("/client_applications/bird-cave/forums.xml");
    // One request exactly. This also guards the asked[0] on the next line.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verified) << asked[0].refusal;

    auto cells = ForumsOnDashboard::rows<OFForumTopicCell>(list->tableView());
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->titleLabel()->text(), "General");
    // Compared with the image the loader gives for the same name, so the check needs no pixels.
    // The chat entry has to carry a different icon from an ordinary topic.
    EXPECT_EQ(cells[0]->topicIcon()->image(), OFImageLoader::loadImage("OFForumTopicSmall.png"));
    EXPECT_EQ(cells[1]->titleLabel()->text(), "Chat Rooms");
    EXPECT_EQ(cells[1]->topicIcon()->image(), OFImageLoader::loadImage("OFIconChat.png"));

    s.tap(cells[1]);
    auto* rooms = dynamic_cast<ForumsTestSelectChatRoomDefinitionController*>(s.top());
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->global, 1);
    EXPECT_EQ(rooms->developer, 0);
    EXPECT_EQ(rooms->application, 0);
    // Off the chat rooms again, since the next tap needs the topic list on screen.
    s.pop();

    // The rows are read again after the return instead of reusing the cells found before another
    // screen covered the list.
    s.tap(ForumsOnDashboard::rows<OFForumTopicCell>(list->tableView())[0]);
    auto* threads = dynamic_cast<OFForumThreadListController*>(s.top());
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->title(), "General");
    // Opening a topic loads its threads once, with the topic's id in the path.
    EXPECT_EQ(s.gets("/topics/t1/discussions.xml"), 1u);
}

// Lists whose request needs an id the server never gave say what is missing
// and ask for nothing: the topics while the game's id is unknown, the
// threads of a topic without an id (which offers no compose button either).
TEST(Forums, ListsWithoutTheIdTheirRequestNeedsSayWhatIsMissingAndAskNothing) {
    ForumsOnDashboard s;
    // The fixture's constructor has already set "bird-cave", so the id is cleared here, before the
    // dashboard opens. The fixture's destructor puts back the id that was there before the test.
    VuzoVedev::setClientApplicationId("");
    s.openDashboard();
    auto* topics = s.push<OFForumTopicListController>(OFForumTopicListController::topicBrowser());
    ASSERT_NE(topics, nullptr);
    EXPECT_NE(s.driver().findByText(
                  "This game's forums open once the server knows the game. Connect and sign in, then try again."), nullptr) << s.driver().dump();

    // The topic has a title but no id, so there is nothing to put in the path of the threads
    // request.
    auto* threads = s.push<OFForumThreadListController>(OFForumThreadListController::threadBrowser(topicWithId("", "Ideas")));
    ASSERT_NE(threads, nullptr);
    EXPECT_NE(s.driver().findByText("This forum isn't available for this game."), nullptr) << s.driver().dump();
    EXPECT_EQ(threads->navigationItem()->rightBarButtonItem(), nullptr);
    // Searches the whole log by a part of the path rather than by one exact address. A request
    // built around the empty id, such as "/topics//discussions.xml", would be caught too.
    for (const auto& r : s.server.requestLog())
        EXPECT_TRUE(r.path.find("forums.xml") == std::string::npos && r.path.find("discussions.xml") == std::string::npos)
            << r.method << " " << r.path;
}

TEST(Forums, TheLauncherOpensTheTopicsOnTheGamesTabUnlessParentalControlsForbid) {
    ForumsOnDashboard s;
    s.forums->addTopic({"t1", ForumsOnDashboard::kGameId, "General"});

    // The forbidden case comes first, while no dashboard is open, so that isDashboardHubOpen below
    // can show that the launcher did not open one.
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(true);
    VuzoVedev::launchDashboardWithForumsPage();
    s.driver().advance(0.7);
    UIAlertView* alert = ForumsOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Forum use is disabled due to the parental controls on this device.");
    EXPECT_FALSE(VuzoVedev::isDashboardHubOpen());
    // The refusal has to come before any request, not merely hide the answer.
    EXPECT_TRUE(s.server.requestsTo("/client_applications/bird-cave/forums.xml").empty());
    // Clears the alert so that the second launch starts with nothing over it.
    ForumsOnDashboard::dismissAlerts();

    // The same launcher call in the same session now has to work, so the setting is read at each
    // launch and not once at the start.
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    VuzoVedev::launchDashboardWithForumsPage();
    s.driver().advance(0.7);
    ASSERT_TRUE(s.spinUntil([&] { return dynamic_cast<OFForumTopicListController*>(s.top()) != nullptr; }));
    s.settle();
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
    // On the game's tab: its root page lies under the topics.
    const auto stack = s.nav()->viewControllers();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(dynamic_cast<ForumsTestGameProfileController*>(stack[0]), nullptr);
    const auto cells = ForumsOnDashboard::rows<OFForumTopicCell>(
        dynamic_cast<OFForumTopicListController*>(s.top())->tableView());
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->titleLabel()->text(), "General");
}

TEST(Forums, ThreadRowsShowStickyLockAndStar) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    // Player "77" follows the locked thread, set before the list loads, so one row has to show the
    // lock and the star together.
    s.forums->setSubscribed("77", "d2", true);
    s.openDashboard();
    auto* list = s.push<OFForumThreadListController>(
        OFForumThreadListController::threadBrowser(topicWithId("t1", "General <b>talk</b>")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "General <b>talk</b>");
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem()->systemItem(), UIBarButtonSystemItemCompose);
    const auto cells = ForumsOnDashboard::rows<OFForumThreadCell>(list->tableView());
    ASSERT_EQ(cells.size(), 3u);
    struct Row {
        const char* title;
        const char* lastBy;
        const char* count;
        bool sticky, locked, starred;
    };
    // The server lists sticky threads first.
    const Row expected[] = {{"Read me first", "Last post by Kit", "1", true, false, false},
                            {"Best cave?", "Last post by Mira", "2", false, false, false},
                            {"Rules", "Last post by Mira", "1", false, true, true}};
    // The bound of 3 is the number of expected rows, and the assertion on cells.size() above makes
    // sure there are as many cells.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        OFForumThreadCell* cell = cells[i];
        EXPECT_EQ(cell->titleLabel()->text(), expected[i].title);
        EXPECT_EQ(cell->lastPostByLabel()->text(), expected[i].lastBy);
        EXPECT_EQ(cell->postsCountLabel()->text(), expected[i].count);
        EXPECT_EQ(UITestDriver::isShown(cell->stickyLabel()), expected[i].sticky);
        // The count and the lock share one place, so exactly one of them is shown. "Rules" still
        // has the text "1" in its count label, but the label is hidden behind the lock.
        EXPECT_EQ(UITestDriver::isShown(cell->postsCountLabel()), !expected[i].locked);
        EXPECT_EQ(UITestDriver::isShown(cell->threadStatusIcon()), expected[i].locked);
        EXPECT_EQ(UITestDriver::isShown(cell->favoritedIcon()), expected[i].starred);
        // The title follows the sticky mark, or takes its place.
        const CGRect sticky = cell->stickyLabel()->frame(), title = cell->titleLabel()->frame();
        // With a mark at x 10 that is 40 wide, for example, the title starts at 50 when the thread
        // is sticky and at 10 when it is not. The hidden mark keeps its frame, so it can be
        // measured in both cases.
        EXPECT_FLOAT_EQ(title.origin.x, expected[i].sticky ? CGRectGetMaxX(sticky) : sticky.origin.x);
        // The right edge does not move with the mark: it stays 40 points short of the cell, at 280
        // in a cell 320 wide. A sticky thread's title is therefore narrower, not shifted.
        EXPECT_FLOAT_EQ(CGRectGetMaxX(title), cell->frame().size.width - 40);
    }
}

TEST(Forums, PostCellsGrowWithTheBodyButNeverBelowTheMinimum) {
    ForumsOnDashboard s;
    std::string longBody;
    // Forty repeats of 50 characters make a body of 2000. The markup and the ampersand have to
    // come through the server's answer unchanged, as the label is compared with this very string.
    for (int i = 0; i < 40; ++i) longBody += "The third waterfall hides a <i>tunnel</i> & more. ";
    s.forums->addThread({"d1", "t1", "Secrets"});
    s.forums->addPost({"p1", "d1", "2", "Hi"});
    s.forums->addPost({"p2", "d1", "3", longBody});
    // Only Kit gets a last played game, so the two posts show both forms of the author line.
    s.forums->setLastPlayedGame("2", "Bird Cave");
    s.openDashboard();
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(threadWithId("d1", "Secrets"), topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), "Secrets");
    const auto cells = ForumsOnDashboard::rows<OFForumPostCell>(view->tableView());
    ASSERT_EQ(cells.size(), 2u);

    OFForumPostCell* kit = cells[0];
    // The separator is part of the author's text and is there only when a game follows. Mira, who
    // has none, shows the bare name.
    EXPECT_EQ(kit->authorLabel()->text(), "Kit | ");
    EXPECT_EQ(kit->gameLabel()->text(), "Bird Cave");
    // The game begins where the author's label ends, so its place depends on the width of the
    // name.
    EXPECT_FLOAT_EQ(kit->gameLabel()->frame().origin.x, CGRectGetMaxX(kit->authorLabel()->frame()));
    // "Hi" needs far less room than a cell has, which makes this the case where the minimum
    // decides the height.
    EXPECT_FLOAT_EQ(kit->frame().size.height, OFForumPostCell::kMinimumHeight);

    OFForumPostCell* mira = cells[1];
    EXPECT_EQ(mira->authorLabel()->text(), "Mira");
    EXPECT_EQ(mira->bodyLabel()->text(), longBody);
    const CGRect body = mira->bodyLabel()->frame();
    // The body starts 2 points under the author's line.
    EXPECT_FLOAT_EQ(body.origin.y, CGRectGetMaxY(mira->authorLabel()->frame()) + 2);
    EXPECT_GT(body.size.height, 100);
    // The whole body fits its label.
    EXPECT_LE(sizeWithFont(longBody, mira->bodyLabel()->font(), CGSizeMake(body.size.width, 1e7f)).height,
              body.size.height + 0.5f);
    // For a body above the minimum, the cell ends 4 points below it: a body ending at 300 would
    // give a cell 304 high.
    EXPECT_FLOAT_EQ(mira->frame().size.height, CGRectGetMaxY(body) + 4);
}

TEST(Forums, SubscribeButtonFlipsOnSuccessAndKeepsItsStateOnFailure) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    // Kept in a variable because the screen works on this same object: its isSubscribed is read
    // after each tap.
    OFForumThread* thread = threadWithId("d1", "Best cave?");
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(thread, topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    UIButton* button = view->subscribeButton();
    ASSERT_NE(button, nullptr);
    // The four spaces at the end belong to the title, and the comparison fails without them.
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Add To My Conversations    ");
    EXPECT_EQ(button->imageForState(UIControlStateNormal), OFImageLoader::loadImage("OFButtonStarEmptySmall.png"));

    s.tap(button);
    const auto asked = s.server.requestsTo("/discussions/d1/subscribe.xml");
    ASSERT_EQ(asked.size(), 1u);
    // The path names only the thread, so the topic has to travel as a parameter.
    EXPECT_EQ(asked[0].param("topic_id"), "t1");
    EXPECT_TRUE(s.forums->isSubscribed("77", "d1"));
    // The server's record and the local thread must both have changed. The button's look alone
    // would not show that they agree.
    EXPECT_TRUE(thread->isSubscribed());
    EXPECT_EQ(ForumsOnDashboard::topAlert(), nullptr);
    // Each state is asked separately, so a title or star left from before in just one of them,
    // such as the highlighted one, is found here.
    for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted, UIControlStateSelected, UIControlStateDisabled}) {
        EXPECT_EQ(button->titleForState(state), "Remove From My Conversations    ");
        EXPECT_EQ(button->imageForState(state), OFImageLoader::loadImage("OFButtonStarFilledSmall.png"));
    }

    SocialTestServer::Fault refused;
    refused.status = 500;
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    // Only the unsubscribe path fails. The subscription made by the first tap stays in force,
    // which is the state the failure has to preserve.
    s.server.setFault("/discussions/d1/unsubscribe.xml", refused);
    // The same button as before. Now that the thread is followed, a tap asks to leave it.
    s.tap(button);
    UIAlertView* alert = ForumsOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error Occurred");
    EXPECT_EQ(alert->message(), "Could not unsubscribe from thread. Please try again later.");
    // Told once: no error screen of the request layer follows it.
    s.driver().advance(0.5);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(VuzoVedev::getActiveNavigationController());
    // The thread is still the screen on top, so the failure neither closed it nor put another over
    // it.
    EXPECT_EQ(VuzoVedev::getActiveNavigationController()->topViewController(), view);
    // The flag may change only once the server has agreed. Flipping it when the request is sent
    // would leave it wrong after this 500.
    EXPECT_TRUE(thread->isSubscribed());
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Remove From My Conversations    ");
    EXPECT_TRUE(s.quiet());
}

TEST(Forums, ASubscriptionAnsweredAfterTheThreadWasLeftShowsNothing) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(threadWithId("d1", "Best cave?"), topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    const char* subscribe = "/discussions/d1/subscribe.xml";
    SocialTestServer::Fault late;
    late.status = 500;
    // The server keeps the request open until releaseHeld, which lets the test choose when the
    // failure arrives.
    late.hold = true;
    s.server.setFault(subscribe, late);
    // Called directly instead of tapping the button: in the test above, a tap comes back with the
    // answer already in, and here the request has to be still open when the screen is left.
    view->_subscribe();
    // Waits until the request is really held at the server. Leaving earlier could remove the
    // screen before anything was asked, and the late answer would never be tried.
    ASSERT_TRUE(s.spinUntil([&] { return s.server.heldCount(subscribe) == 1; }));
    // Left before the answer comes (a pop that does not wait for the requests in flight).
    s.nav()->popViewControllerAnimated(true);
    s.driver().advance(0.6);
    // Only now, with the thread popped and the animation over, does the refusal come in.
    s.server.releaseHeld(subscribe);
    s.spinUntil([&] { return s.server.requestsTo(subscribe).size() == 1; });
    s.settle();
    EXPECT_EQ(ForumsOnDashboard::topAlert(), nullptr);
    EXPECT_TRUE(s.quiet());
}

TEST(Forums, NewDiscussionIsCheckedPostedAndRefreshesTheListOnce) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    auto* list = s.push<OFForumThreadListController>(
        OFForumThreadListController::threadBrowser(topicWithId("t1", "General")));
    ASSERT_NE(list, nullptr);
    // The starting count. Later checks read from it: 2 after the new discussion, and still 2 after
    // looking at a thread.
    ASSERT_EQ(s.gets("/topics/t1/discussions.xml"), 1u);

    s.tapRight();
    auto* form = dynamic_cast<OFPostNewMessage*>(s.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "New Post");
    EXPECT_TRUE(form->subjectField()->isFirstResponder());
    EXPECT_TRUE(UITestDriver::isShown(form->subjectView()));
    EXPECT_EQ(rightTitleOrImage(form), "Post");

    // Refused here, in the order the fields stand, with nothing sent.
    struct Case {
        const char* subject;
        const char* body;
        const char* message;
    };
    // Each case leaves out one field and fills the other, so its message can only come from the
    // empty one.
    for (const Case& c : {Case{"", "Body", "Please enter a subject and try again."},
                          Case{"Night cave tips", "", "Please enter a message body and try again."}}) {
        SCOPED_TRACE(c.message);
        form->subjectField()->setText(c.subject);
        form->bodyField()->setText(c.body);
        s.tapRight();
        UIAlertView* alert = ForumsOnDashboard::topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Incomplete");
        EXPECT_EQ(alert->message(), c.message);
        // Closed without animation, so that the next case finds its own alert on top and not this
        // one on its way out.
        alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(s.top(), form);
    }
    // Counts both refusals together: neither may have reached the server.
    EXPECT_EQ(s.requests("POST", "/topics/t1/discussions.xml"), 0u);

    form->subjectField()->setText("Night cave tips");
    // Angle brackets and an ampersand, which must reach the server as typed, neither dropped nor
    // escaped twice.
    form->bodyField()->setText("Fly <low> & slow.");
    s.tapRight();
    // One post (the list's own loads may already have come round it).
    const auto all = s.server.requestsTo("/topics/t1/discussions.xml");
    // Takes the element type from requestsTo without naming it. decltype(all[0]) is a reference to
    // const, which a vector cannot hold, and decay strips both.
    std::vector<std::decay_t<decltype(all[0])>> posted;
    for (const auto& r : all)
        if (r.method == "POST") posted.push_back(r);
    // Loading the list and posting to it use the same path, so the posts are picked out by method
    // before they are counted.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(posted[0].verified) << posted[0].refusal;
    EXPECT_EQ(posted[0].param("discussion[subject]"), "Night cave tips");
    EXPECT_EQ(posted[0].param("discussion[body]"), "Fly <low> & slow.");
    EXPECT_EQ(s.top(), list);
    // Back on the list, which asks again once it has appeared.
    EXPECT_TRUE(s.spinUntil([&] { return s.gets("/topics/t1/discussions.xml") == 2; }));
    s.settle();
    EXPECT_EQ(s.gets("/topics/t1/discussions.xml"), 2u);
    // The flag asks for one reload when the list appears again. It has to be down by now, or the
    // return from a thread further below would load the list a second time.
    EXPECT_FALSE(list->justPostedNewThread());
    bool listed = false;
    // Looks through all rows rather than at row 0, since the sticky thread stands above a new one.
    for (OFForumThreadCell* cell : ForumsOnDashboard::rows<OFForumThreadCell>(list->tableView()))
        listed = listed || cell->titleLabel()->text() == "Night cave tips";
    EXPECT_TRUE(listed);

    // Back from a thread: kept as it is.
    s.tap(ForumsOnDashboard::rows<OFForumThreadCell>(list->tableView())[0]);
    ASSERT_NE(dynamic_cast<OFForumThreadViewController*>(s.top()), nullptr);
    s.pop();
    EXPECT_EQ(s.gets("/topics/t1/discussions.xml"), 2u);
}

TEST(Forums, ReplyNeedsOnlyABodyAndReloadsTheThread) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(threadWithId("d1", "Best cave?"), topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    // The reply button is an icon without a title, which rightTitleOrImage reports as "image".
    EXPECT_EQ(rightTitleOrImage(view), "image");
    // The first load, which is the first of the three requests to this path counted below.
    ASSERT_EQ(s.gets("/discussions/d1/posts.xml"), 1u);

    s.tapRight();
    auto* form = dynamic_cast<OFPostNewMessage*>(s.top());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), "Reply");
    EXPECT_TRUE(form->bodyField()->isFirstResponder());
    // The subject's room goes to the body.
    EXPECT_FALSE(UITestDriver::isShown(form->subjectView()));
    // With the subject hidden, the body's view starts 5 points from the top and reaches the bottom
    // of its container, leaving no gap where the subject was.
    EXPECT_FLOAT_EQ(form->bodyView()->frame().origin.y, 5);
    EXPECT_FLOAT_EQ(CGRectGetMaxY(form->bodyView()->frame()), form->scrollContainerView()->bounds().size.height);

    // Posts the untouched form. The message speaks of the body, not of the subject, so a reply is
    // not held to the hidden field.
    s.tapRight();
    ASSERT_NE(ForumsOnDashboard::topAlert(), nullptr);
    EXPECT_EQ(ForumsOnDashboard::topAlert()->message(), "Please enter a message body and try again.");
    ForumsOnDashboard::topAlert()->dismissWithClickedButtonIndex(0, false);

    // Typed through the keyboard and not set on the field, so the body must still have the focus
    // after the alert has gone.
    s.driver().typeText("Agreed!");
    s.tapRight();
    // The reload follows the reply, so the test waits for the third request before it reads the
    // log by position.
    s.spinUntil([&] { return s.server.requestsTo("/discussions/d1/posts.xml").size() == 3; });
    const auto posted = s.server.requestsTo("/discussions/d1/posts.xml");
    ASSERT_EQ(posted.size(), 3u);  // the load, the reply, the reload
    EXPECT_EQ(posted[1].method, "POST");
    std::vector<std::string> sent;
    // Keeps only names with a bracket, which are the form's own fields, and leaves out plain
    // parameters. A subject sent by mistake would show up as a second name in the list.
    for (const auto& [name, value] : posted[1].parameters)
        if (name.find('[') != std::string::npos) sent.push_back(name);
    EXPECT_EQ(sent, std::vector<std::string>{"post[body]"});
    EXPECT_EQ(posted[1].param("post[body]"), "Agreed!");
    EXPECT_EQ(s.top(), view);
    // The third request being logged does not mean that the table is filled yet, so the rows are
    // waited for separately.
    s.spinUntil([&] { return ForumsOnDashboard::rows<OFForumPostCell>(view->tableView()).size() == 3; });
    const auto cells = ForumsOnDashboard::rows<OFForumPostCell>(view->tableView());
    ASSERT_EQ(cells.size(), 3u);
    // Posts stand oldest first, so the new reply is the last of the three.
    EXPECT_EQ(cells[2]->bodyLabel()->text(), "Agreed!");
}

TEST(Forums, LockedThreadHasNoReplyButtonAndRefusesReplies) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(threadWithId("d2", "Rules", true), topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(rightTitleOrImage(view), "");
    // There is no button to tap, so the method is called directly. It has to check the lock itself
    // and not rely on the button being absent.
    view->_reply();
    UIAlertView* alert = ForumsOnDashboard::topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Thread is Locked");
    EXPECT_EQ(alert->message(), "Cannot post in thread. It is locked.");
    // No form was pushed: the thread is still on top.
    EXPECT_EQ(s.top(), view);
}

TEST(Forums, APostOpensItsAuthorsProfileToReportIt) {
    ForumsOnDashboard s;
    addThreads(*s.forums);
    s.openDashboard();
    auto* view = s.push<OFForumThreadViewController>(
        OFForumThreadViewController::threadView(threadWithId("d1", "Best cave?"), topicWithId("t1", "General")));
    ASSERT_NE(view, nullptr);
    const auto cells = ForumsOnDashboard::rows<OFForumPostCell>(view->tableView());
    ASSERT_EQ(cells.size(), 2u);
    // Taken before the tap, to be compared by pointer afterwards: the profile must hold this very
    // post, not another with the same text.
    auto* post = dynamic_cast<OFForumPost*>(cells[1]->resource());
    s.tap(cells[1]);
    auto* profile = dynamic_cast<OFProfileController*>(s.top());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->reportUserForumPost(), post);
    // The profile also gets the thread's screen it was opened from, again the same object.
    EXPECT_EQ(profile->forumThreadView(), view);
    // "3" is Mira, who wrote the second post. The signed-in player "77" or the first post's author
    // "2" here would mean that the wrong profile was opened.
    EXPECT_EQ(s.framed()->currentUser()->resourceId(), "3");
}
