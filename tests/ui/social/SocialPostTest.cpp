// The social post on the real services against the loopback server: the
// 120-character budget (also against a paste or a replaced selection), the
// text sent with its networks and picture, linking a network, the
// extended-credential screens, the server's failure reason, and the post
// the game opens through the dashboard.
#include <string>
#include <vector>

#include "../achievements/AchievementsFixture.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSArray.h"
#include "OFControllerLoaderObjC.h"
#include "OFExtendedCredentialController.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFSendSocialNotificationCell.h"
#include "OFSendSocialNotificationController.h"
#include "OFSendSocialNotificationSubmitTextCell.h"
#include "OFSocialNotification.h"
#include "OFSocialNotificationApi.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"

namespace {
// The path by which the tests pick the posts out of the server's log, so that requests to other
// paths do not enter the counts.
constexpr const char* kSocialPosts = "/notifications.xml";

// Stand-ins for the account screens, found by the loader under the override
// prefix "Double": the login screens record how they were set up; the
// extended-credential screens answer as the test says.
std::vector<std::string> g_asked;
// Read at the moment a credential screen is asked, so a test must set it before it sends. Any
// value other than 0 and 1 is taken as a cancel.
int g_credentialAnswer = 0;  // 0 success, 1 failure, 2 cancel

// Takes the place of the Twitter login when a row's tap opens it. It does no login: it only keeps
// the two settings it was given, and the test reads them back once the screen is on top of the
// navigation stack.
class DoubleTwitterAccountLoginController : public UIViewController {
    NS_CLASS(DoubleTwitterAccountLoginController, UIViewController)
public:
    void setAddingAdditionalCredential(bool adding) { addingAdditional = adding; }
    // Kept as a bare pointer without ownership; the test compares it with the post and does not
    // call through it.
    void setControllerToPopTo(NSObject* to) { popTo = to; }
    bool addingAdditional = false;
    NSObject* popTo = nullptr;
};

// One body serves both networks. The name is a template argument, so each network gets a class of
// its own while the calls land in the one list g_asked, in the order they were made.
template <const char* Name>
class CredentialDouble : public UIViewController, public OFExtendedCredentialController {
public:
    // Answers within the call itself: exactly one of the three invocations has run by the time
    // this returns, so the asking screen must cope with an answer that comes before its own call
    // is over.
    void getExtendedCredentials(OFInvocation* success, OFInvocation* failure, OFInvocation* cancel) override {
        // Noted before the answer is invoked, because a success may lead straight to the next
        // network's screen. Noted afterwards, a nested Twitter call would stand before Facebook
        // and the order checked by the test would be reversed.
        g_asked.push_back(Name);
        OFInvocation* answer = g_credentialAnswer == 0 ? success : g_credentialAnswer == 1 ? failure : cancel;
        answer->invoke();
    }
};
// Named arrays, because C++ does not accept a string literal as a template argument; a constexpr
// array at namespace scope has the fixed address that is needed.
constexpr char kFacebookNetwork[] = "Facebook";
constexpr char kTwitterNetwork[] = "Twitter";
// NS_CLASS names UIViewController as the parent, not the template, since CredentialDouble has no
// class entry of its own.
class DoubleFacebookExtendedCredentialController : public CredentialDouble<kFacebookNetwork> {
    NS_CLASS(DoubleFacebookExtendedCredentialController, UIViewController)
};
class DoubleTwitterExtendedCredentialController : public CredentialDouble<kTwitterNetwork> {
    NS_CLASS(DoubleTwitterExtendedCredentialController, UIViewController)
};

// Keeps what the game would hear, in order. The tests wait for events to fill as the sign that a
// post has ended, and comparing the whole list also catches a result reported twice.
struct SocialPostHeard : OFSocialNotificationApiDelegate {
    void didSendSocialNotification() override { events.push_back("sent"); }
    void didFailSendSocialNotification() override { events.push_back("failed"); }
    std::vector<std::string> events;
};

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// The linked networks and the posts' answers in turn.
SocialPostScript linking(std::vector<std::string> linked, std::vector<std::pair<int, std::string>> replies = {}) {
    SocialPostScript script;
    script.linked = std::move(linked);
    script.replies = std::move(replies);
    return script;
}

// Gives the setters their selectors, so that they can be reached by name without the C++ type. The
// credential doubles list none: their one method is a virtual of OFExtendedCredentialController.
NS_IMPLEMENT_CLASS(DoubleTwitterAccountLoginController, UIViewController,
    cls.method("setAddingAdditionalCredential:", &DoubleTwitterAccountLoginController::setAddingAdditionalCredential);
    cls.method("setControllerToPopTo:", &DoubleTwitterAccountLoginController::setControllerToPopTo);
)
NS_IMPLEMENT_CLASS(DoubleFacebookExtendedCredentialController, UIViewController)
NS_IMPLEMENT_CLASS(DoubleTwitterExtendedCredentialController, UIViewController)

class SocialPost : public AchievementsFixture {
protected:
    // The base fixture is set up first. The recorded names and the answer are globals, so they are
    // cleared here for each test; otherwise one test's credential screens would show up in the
    // next one's list.
    void SetUp() override {
        AchievementsFixture::SetUp();
        OFControllerLoaderObjC::setOverrideClassNamePrefix("Double");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("Double");
        g_asked.clear();
        g_credentialAnswer = 0;
        OFSocialNotificationApi::setDelegate(&heard_);
    }
    // Undoes SetUp in reverse. The delegate goes first, as the API holds the address of heard_,
    // which dies with the fixture object. The loader's overrides are static and would otherwise
    // reach later tests in the same process.
    void TearDown() override {
        OFSocialNotificationApi::setDelegate(nullptr);
        OFControllerLoaderObjC::setOverrideClassNamePrefix("");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("");
        AchievementsFixture::TearDown();
    }
    // Null both when nothing was loaded and when the loaded object is of another class, so callers
    // check the result before using it.
    OFSendSocialNotificationController* load() {
        return dynamic_cast<OFSendSocialNotificationController*>(
            OFControllerLoaderObjC::loader()->load("SendSocialNotification"));
    }
    // Under a root screen, so that leaving it pops back to that root.
    OFSendSocialNotificationController* open(const SocialPostScript& script, const std::string& fixed,
                                             const std::string& message = "") {
        // The routes must stand before the screen is shown, so that whatever it asks the server
        // for is answered from this script.
        installSocialPostRoutes(*server_, script);
        OFSendSocialNotificationController* post = load();
        if (!post) return nullptr;
        // Text and picture are set before the push, as a launcher would do it, so the screen has
        // them by the time it appears.
        post->setPrepopulatedText(fixed, message);
        post->setImageType("achievement_definitions", "101", "http://bird.example/play");
        post->setImageUrl("", "OFUnlockedAchievementIcon.png");
        root_ = NSMakeAutoreleased<UIViewController>([](UIViewController* c) { return c->init(); });
        show(root_);
        nav_->pushViewController(post, false);
        settle();
        // The result of the wait is dropped: the post is returned even if no Twitter row has come,
        // and a test that relies on the row checks for it itself.
        waitUntil([&] { return post->networkRow(OFSendSocialNotificationController::kTwitter) != nullptr; });
        settle();
        return post;
    }
    UITextField* field(OFSendSocialNotificationController* post) { return post->submitTextCell()->message(); }
    bool sendEnabled(OFSendSocialNotificationController* post) { return post->sendButton()->isEnabled(); }

    SocialPostHeard heard_;
    // Owns the root, so that its address stays valid for comparing with the top of the stack after
    // a post has left the screen.
    Ref<UIViewController> root_;
};

// The fixed text takes up to 100 characters of the post's 120; the message the rest.
TEST_F(SocialPost, TheFixedTextAndTheMessageShareTheBudget) {
    // Declared first and so destroyed last of the test's locals: autoreleased screens and cells
    // stay usable until the end of the test.
    NSAutoreleasePool pool;
    struct Case {
        std::size_t fixed, message;
        std::size_t shownFixed, budget, shownMessage;
    };
    // The budget is 120 less the fixed text as shown. 150 is cut to 100, leaving 20; 30 leaves 90,
    // so a message of 95 loses 5; no fixed text leaves all 120; 100 and 20 fill the post exactly
    // and nothing is cut.
    const Case cases[] = {{150, 0, 100, 20, 0}, {30, 95, 30, 90, 90}, {0, 10, 0, 120, 10}, {100, 20, 100, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixed) + " and " + std::to_string(c.message));
        // Loaded but not pushed: the cell must take the texts and work out the budget before the
        // screen is on show.
        OFSendSocialNotificationController* post = load();
        ASSERT_TRUE(post);
        post->setPrepopulatedText(repeated('f', c.fixed), repeated('m', c.message));
        EXPECT_EQ(post->submitTextCell()->prePopulatedText()->text(), repeated('f', c.shownFixed));
        EXPECT_EQ(post->submitTextCell()->maxMessageCharacters(), c.budget);
        EXPECT_EQ(field(post)->text(), repeated('m', c.shownMessage));
    }
}

// No change may leave the message over its budget: typing, a paste at the
// end, or a selection replaced by something longer; shortening always may.
TEST_F(SocialPost, NoChangeTakesTheMessagePastItsBudget) {
    NSAutoreleasePool pool;
    // 100 fixed characters leave the message a budget of 20, the number all the cases below are
    // built on.
    OFSendSocialNotificationController* post = open(linking({"twitter"}), repeated('f', 100));
    ASSERT_TRUE(post);
    UITextField* message = field(post);
    ASSERT_TRUE(message->becomeFirstResponder());
    // A paste of 30 where 20 fit is refused whole; 20 are taken.
    message->insertText(repeated('p', 30));
    EXPECT_EQ(message->text(), "");
    message->insertText(repeated('p', 20));
    EXPECT_EQ(message->text(), repeated('p', 20));
    // The field is full, so even a single character, the 21st, is turned away.
    message->insertText("x");
    EXPECT_EQ(message->text(), repeated('p', 20));
    OFSendSocialNotificationSubmitTextCell* cell = post->submitTextCell();
    struct Case {
        const char* what;
        NSRange range;
        std::string replacement;
        bool allowed;
    };
    // The message holds 20 characters. Replacing 2 by 3 gives 21, refused; 3 by 3 stays at 20;
    // erasing 5 leaves 15. Position 21 lies beyond the text, so it is refused though nothing is
    // added. The last replacement is two characters in four bytes: 20 - 2 + 2 fits, while a count
    // of bytes would give 22.
    const Case cases[] = {
        {"a selection replaced by a longer text", {0, 2}, "abc", false},
        {"a selection replaced by as much", {5, 3}, "abc", true},
        {"a selection erased", {0, 5}, "", true},
        {"past the end", {21, 0}, "", false},
        {"characters, not bytes", {0, 2}, "\xC3\xA9\xC3\xA9", true},
    };
    // Asks the delegate method directly. By UIKit's contract it only says whether a change may go
    // ahead, so each case is judged against the same 20 characters.
    for (const Case& c : cases)
        EXPECT_EQ(cell->textFieldShouldChangeCharactersInRange(message, c.range, c.replacement), c.allowed) << c.what;
    message->resignFirstResponder();
}

// The post goes to the checked, linked networks with the fixed text, two
// blanks and the message, the message empty or not; success tells the game
// and leaves the screen.
TEST_F(SocialPost, TheTextSentIsTheFixedTextTwoBlanksAndTheMessage) {
    NSAutoreleasePool pool;
    // The list holds plain C strings; each is turned into a std::string, which joining the trace
    // text with + needs.
    for (const std::string message : {"", "come along"}) {
        SCOPED_TRACE("message \"" + message + "\"");
        // Log and events are emptied on each pass. Left over from the first, the event would end
        // the second pass's wait at once and its post would make the count two.
        server_->clearLog();
        heard_.events.clear();
        OFSendSocialNotificationController* post = open(linking({"twitter", "fbconnect"}), "I flew 300 m", message);
        ASSERT_TRUE(post);
        ASSERT_TRUE(sendEnabled(post));
        EXPECT_TRUE(post->networkRow(OFSendSocialNotificationController::kTwitter)->checked());
        post->send();
        ASSERT_TRUE(waitUntil([&] { return !heard_.events.empty(); }));
        const auto posts = server_->requestsTo(kSocialPosts);
        ASSERT_EQ(posts.size(), 1u);
        // With an empty message the two blanks remain at the end of the text.
        EXPECT_EQ(posts[0].param("msg"), "I flew 300 m  " + message);
        // The name networks[] occurs once per network, so the values are collected from the whole
        // parameter list. Their order is checked too: Twitter, then Fbconnect, capitalised
        // although the script links them in lower case.
        std::vector<std::string> networks;
        for (const auto& [name, value] : posts[0].parameters)
            if (name == "networks[]") networks.push_back(value);
        EXPECT_EQ(networks, (std::vector<std::string>{"Twitter", "Fbconnect"}));
        EXPECT_EQ(posts[0].param("image_type"), "achievement_definitions");
        EXPECT_EQ(posts[0].param("image_id"), "101");
        EXPECT_EQ(posts[0].param("url"), "http://bird.example/play");
        EXPECT_EQ(heard_.events, std::vector<std::string>{"sent"});
        settle();
        EXPECT_EQ(nav_->topViewController(), root_.get()) << "a sent post leaves the screen";
        // The view is taken down and the navigation controller let go, so that the next open()
        // starts on a new stack with a new root.
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// Goes through three states: no network linked, only Facebook linked, and Twitter linked while its
// login screen is open. The last one shows that a refresh keeps the player's own choice.
TEST_F(SocialPost, UnlinkedNetworksOfferLinkingAndKeepTheOtherCheck) {
    NSAutoreleasePool pool;
    {
        OFSendSocialNotificationController* none = open(linking({}), "I flew 300 m");
        ASSERT_TRUE(none);
        NSMutableArray* cells =
            static_cast<OFTableSectionDescription*>(none->sections()->objectAtIndex(0))->staticCells();
        // The count is asserted before a cell is taken by index, so a wrong table ends the test
        // here and not in the unchecked cast below.
        ASSERT_EQ(cells->count(), 3u);
        EXPECT_EQ(static_cast<UITableViewCell*>(cells->objectAtIndex(0))->reuseIdentifier(),
                  "NotConnectedToSocialNetwork");
        EXPECT_FALSE(sendEnabled(none));
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
    OFSendSocialNotificationController* post = open(linking({"fbconnect"}), "I flew 300 m");
    ASSERT_TRUE(post);
    OFSendSocialNotificationCell* twitter = post->networkRow(OFSendSocialNotificationController::kTwitter);
    OFSendSocialNotificationCell* facebook = post->networkRow(OFSendSocialNotificationController::kFacebook);
    ASSERT_TRUE(twitter && facebook);
    EXPECT_FALSE(twitter->notConnetedView()->isHidden());
    EXPECT_TRUE(twitter->connetedView()->isHidden());
    EXPECT_EQ(twitter->connectToNeworkLabel()->text(), "Connect to Twitter");
    // One linked and checked network is enough to send; Twitter's unlinked row does not hold it
    // back.
    EXPECT_TRUE(sendEnabled(post));
    // The player unchecks Facebook, then taps Twitter's row: its login opens to add a credential.
    // Tapped as the table reports taps: by index path.
    post->tableViewDidSelectRowAtIndexPath(post->tableView(), NSIndexPath::indexPathForRow(2, 0));
    EXPECT_FALSE(facebook->checked());
    // Facebook was the only linked network, so unchecking it leaves nowhere to post to.
    EXPECT_FALSE(sendEnabled(post));
    // Row 1 is Twitter and row 2 Facebook. The same tap that toggles a linked row opens the login
    // on an unlinked one.
    post->tableViewDidSelectRowAtIndexPath(post->tableView(), NSIndexPath::indexPathForRow(1, 0));
    settle();
    // The cast succeeds only if the loader picked the class with the override prefix.
    auto* login = dynamic_cast<DoubleTwitterAccountLoginController*>(nav_->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->addingAdditional);
    EXPECT_EQ(login->popTo, post);
    // Linked meanwhile: back on the post, Twitter is offered and Facebook stays unchecked.
    installSocialPostRoutes(*server_, linking({"fbconnect", "twitter"}));
    // Popped only after the new routes are in place, so that what the post asks for on its return
    // is answered with both networks linked.
    nav_->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(waitUntil([&] {
        // The row is looked up anew on each try and may be null, as a refresh may replace the
        // cells; the pointers taken before the login are not used again.
        OFSendSocialNotificationCell* t = post->networkRow(OFSendSocialNotificationController::kTwitter);
        return t && t->connectedToNetwork();
    }));
    EXPECT_FALSE(post->networkRow(OFSendSocialNotificationController::kFacebook)->checked());
    EXPECT_TRUE(post->networkRow(OFSendSocialNotificationController::kTwitter)->checked());
}

// Status 430 asks for posting permission, Facebook first, then sends again;
// a failure there lets the player try again, a cancel leaves the screen.
TEST_F(SocialPost, PostingPermissionIsAskedNetworkByNetworkThenThePostGoesAgain) {
    NSAutoreleasePool pool;
    // One answer names both networks, so a single refused post must lead to two questions.
    const std::string both =
        "<errors><FbconnectCredential>extended_credentials</FbconnectCredential>"
        "<TwitterCredential>extended_credentials</TwitterCredential></errors>";
    // The posts counted include the repeated one. sendEnabledAfter is compared only where the post
    // stays on screen, that is where left is false.
    struct Case {
        const char* what;
        int answer;
        std::vector<std::string> asked;
        std::size_t posts;
        bool sendEnabledAfter;
        bool left;
    };
    // Granted: the first post gets 430, Facebook and then Twitter are asked, and the second post
    // gets 200, which makes two posts. Refused or cancelled at Facebook, the round ends there:
    // Twitter is not asked and the count stays at one.
    const Case cases[] = {
        {"granted", 0, {"Facebook", "Twitter"}, 2, false, true},
        {"refused", 1, {"Facebook"}, 1, true, false},
        {"cancelled", 2, {"Facebook"}, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_asked.clear();
        g_credentialAnswer = c.answer;
        server_->clearLog();
        heard_.events.clear();
        OFSendSocialNotificationController* post =
            open(linking({"twitter", "fbconnect"}, {{430, both}, {200, "<resources></resources>"}}), "I flew 300 m");
        ASSERT_TRUE(post);
        post->send();
        ASSERT_TRUE(waitUntil([&] { return !g_asked.empty(); }));
        // With two posts expected, the wait also needs the game's event, as the second request is
        // logged before its answer is handled. With one expected it can end at once, and the
        // settle after it gives an unwanted second post time to appear. The checks below report a
        // wait that ran out.
        waitUntil([&] { return server_->requestsTo(kSocialPosts).size() == c.posts && (c.posts == 1 || !heard_.events.empty()); }, 5);
        settle();
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(server_->requestsTo(kSocialPosts).size(), c.posts);
        if (!c.left) {
            EXPECT_EQ(sendEnabled(post), c.sendEnabledAfter);
        }
        EXPECT_EQ(nav_->topViewController() == root_.get(), c.left);
        nav_->view()->removeFromSuperview();
        nav_ = nullptr;
    }
}

// The server's reason is shown as it came, as text; the game hears of the failure.
TEST_F(SocialPost, AFailedPostShowsTheServersReasonAndTellsTheGame) {
    NSAutoreleasePool pool;
    // Once the XML is decoded the reason reads <b>Too often</b> %@. The tags show whether it is
    // treated as markup, and the %@ whether it is used as a format string.
    OFSendSocialNotificationController* post =
        open(linking({"twitter"}, {{422, "<errors><error reason=\"&lt;b&gt;Too often&lt;/b&gt; %@\"/></errors>"}}),
             "I flew 300 m");
    ASSERT_TRUE(post);
    // Only this post's alert is looked for.
    for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    settle();
    post->send();
    ASSERT_TRUE(waitUntil([&] { return !heard_.events.empty(); }));
    EXPECT_EQ(heard_.events, std::vector<std::string>{"failed"});
    settle();
    // Only alerts that begin with the failure's words are collected: rfind from position 0 can
    // match nowhere but at the start. Comparing the whole list also demands that there is exactly
    // one.
    std::vector<std::string> shown;
    for (UIAlertView* alert : UIAlertView::visibleAlerts())
        if (alert->message().rfind("Social post failed:", 0) == 0) shown.push_back(alert->message());
    EXPECT_EQ(shown, std::vector<std::string>{"Social post failed: <b>Too often</b> %@"});
    EXPECT_FALSE(sendEnabled(post)) << "until a row is tapped again";
}

// A named image the server does not know shows the game's icon; a known one its own picture.
TEST_F(SocialPost, AnUnknownImageNameShowsTheGamesIcon) {
    NSAutoreleasePool pool;
    SocialPostScript script;
    // Only "medal" has a picture on the server, so the other name takes the path to the game's
    // icon.
    script.images = {{"medal", server_->url() + "icons/medal.png"}};
    installSocialPostRoutes(*server_, script);
    for (const auto& entry : std::vector<std::pair<std::string, std::string>>{
             {"nothing-like-it", "icons/game.png"}, {"medal", "icons/medal.png"}}) {
        const std::string name = entry.first, shown = entry.second;
        SCOPED_TRACE(name);
        OFSendSocialNotificationController* post = load();
        ASSERT_TRUE(post);
        post->setPrepopulatedText("I flew 300 m", "");
        post->setImageName(name, "");
        OFImageView* icon = post->submitTextCell()->gameIcon();
        ASSERT_TRUE(waitUntil([&] { return icon->imageUrl() == server_->url() + shown; }, 10)) << icon->imageUrl();
        // The name asked for stays in the notification even when the icon shown is the game's.
        EXPECT_EQ(post->notification()->imageIdentifier(), name);
    }
}

// Each screen keeps its own choice, whenever its view loads.
TEST_F(SocialPost, ClosingTheDashboardWhenSentIsEachScreensOwn) {
    NSAutoreleasePool pool;
    OFSendSocialNotificationController* first = load();
    ASSERT_TRUE(first);
    first->setDismissDashboardWhenSent(true);
    // Asking for the view makes it load, here after the flag was set, so a default applied during
    // loading would overwrite it.
    first->view();
    first->setPrepopulatedText("I flew 300 m", "");
    EXPECT_TRUE(first->dismissDashboardWhenSent()) << "the view loading after the launcher's setting keeps it";
    OFSendSocialNotificationController* second = load();
    ASSERT_TRUE(second);
    second->view();
    EXPECT_FALSE(second->dismissDashboardWhenSent()) << "one screen's setting does not reach the next";
    // Checked again after the second view has loaded: a flag shared between screens would have
    // been reset by then.
    EXPECT_TRUE(first->dismissDashboardWhenSent());
}

// The game's post opens the dashboard on "GameProfile" with the post set up
// for the game's icon; sent, it closes the dashboard and tells the game.
TEST_F(SocialPost, TheGamesPostOpensTheDashboardAndASentPostClosesIt) {
    NSAutoreleasePool pool;
    OFSocialNotificationApi::setCustomUrl("http://bird.example/play");
    // The last launch is kept statically, so it is cleared first; what is read below can then only
    // come from this post.
    VuzoVedev::forgetLastLaunch();
    OFSocialNotificationApi::sendWithPrepopulatedText("I flew 300 m", "hi", "");
    // Cleared straight after sending, yet the notification below still carries the address: it has
    // to be taken over during the send, not looked up later.
    OFSocialNotificationApi::setCustomUrl("");
    const std::vector<std::string> launched = VuzoVedev::lastLaunchDescription();
    ASSERT_EQ(launched, (std::vector<std::string>{"GameProfile", "OFSendSocialNotificationController"}));
    NSArray* controllers = VuzoVedev::lastLaunchedControllers();
    ASSERT_TRUE(controllers && controllers->count() == 1);
    auto* post = dynamic_cast<OFSendSocialNotificationController*>(controllers->objectAtIndex(0));
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->dismissDashboardWhenSent());
    EXPECT_EQ(post->submitTextCell()->prePopulatedText()->text(), "I flew 300 m");
    EXPECT_EQ(field(post)->text(), "hi");
    ASSERT_TRUE(post->notification());
    EXPECT_EQ(post->notification()->imageType(), "achievement_definitions");
    EXPECT_EQ(post->notification()->imageIdentifier(), "game_icon");
    EXPECT_EQ(post->notification()->url(), "http://bird.example/play");
    EXPECT_EQ(post->submitTextCell()->gameIcon()->imageUrl(), server_->url() + "icons/game.png");
    // Reports success directly, without a request to the server. The event is expected at once,
    // with no wait, so the game must be told within this call.
    post->_sendSuccess();
    EXPECT_EQ(heard_.events, std::vector<std::string>{"sent"});
    // Drops the recorded launch, so that it does not reach a later test.
    VuzoVedev::forgetLastLaunch();
}

}  // namespace
