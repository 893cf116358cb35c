// The profile page on the open dashboard against the loopback server: one
// page per player on screen, the count lines from the server's sections,
// the lines and the picture that lead on only when they should, following
// and the pending-friends count, the instant message, and texts that stay
// plain and lay out whatever the server sends.
#include <gtest/gtest.h>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFConversationController.h"
#include "OFConversationMessageBoxController.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFDefaultButton.h"
#include "OFFramedNavigationController.h"
#include "OFImageView.h"
#include "OFBannerFrame.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFPlayerBannerCell.h"
#include "OFProfileController.h"
#include "PeopleFixture.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

namespace {

// The page of that player pushed on the open tab, its counts loaded.
OFProfileController* openProfile(PeopleOnDashboard& s, OFUser* user) {
    OFProfileController::showProfileForUser(user);
    s.driver().advance(0.6);
    auto* page = dynamic_cast<OFProfileController*>(s.top());
    if (!page) return nullptr;
    // Every request the page made answered and handed on: a tap on a page
    // still loading may meet its loading screen instead of the button.
    s.spinUntil([&] { return (page->friendsInfo() || page->gamesInfo()) && !s.provider->hasWorkInHand(); });
    s.driver().advance(0.1);
    return page;
}

}  // namespace

TEST(Profile, OpeningThePageAlreadyOnScreenPushesNothing) {
    PeopleOnDashboard s;
    s.openDashboard();
    ASSERT_NE(s.nav(), nullptr);
    const size_t start = s.depth();
    ASSERT_NE(openProfile(s, peopleUser("2", "Kit")), nullptr);
    EXPECT_EQ(s.depth(), start + 1);
    EXPECT_EQ(s.top()->title(), "Kit's Profile");
    // Another object for the same player: still the one page.
    OFProfileController::showProfileForUser(peopleUser("2", "Kit"));
    s.driver().advance(0.6);
    EXPECT_EQ(s.depth(), start + 1);
    EXPECT_EQ(OFProfileController::getProfileControllerForUser(peopleUser("2", "Kit"), s.nav()), nullptr);
    // Another player gets a page of their own.
    ASSERT_NE(openProfile(s, peopleUser("3", "Mira")), nullptr);
    EXPECT_EQ(s.depth(), start + 2);
    // Without an open dashboard nothing is pushed anywhere.
    s.game->close();
    OFProfileController::showProfileForUser(peopleUser("2", "Kit"));
    EXPECT_EQ(VuzoVedev::getActiveNavigationController(), nullptr);
}

TEST(Profile, CountLinesReadTheServersSections) {
    struct Case {
        const char* id;
        const char* name;
        int friends, games;
        const char* friendsLine;
        const char* gamesLine;
        bool actionsShown;
    };
    const Case cases[] = {
        {"2", "Kit", 1, 0, "Kit has 1 friend", "Kit has not played any games", true},
        {"77", "Robin", 0, 2, "You have not added any friends", "You have played 2 games", false},
        {"3", "Mira", 5, 1, "Mira has 5 friends", "Mira has played 1 game", true},
        {"3", "Mira", 2000000, 999999, "Mira has 2000000 friends", "Mira has played 999999 games", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friendsLine);
        PeopleOnDashboard s;
        s.people->setProfileCounts(c.id, c.friends, c.games);
        s.openDashboard();
        OFProfileController* page = openProfile(s, peopleUser(c.id, c.name));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->friendsInfo(), nullptr);
        ASSERT_NE(page->gamesInfo(), nullptr);
        EXPECT_EQ(page->friendsSubtextLabel()->text(), c.friendsLine);
        EXPECT_EQ(page->gamesSubtextLabel()->text(), c.gamesLine);
        EXPECT_EQ(UITestDriver::isShown(page->actionPanelView()), c.actionsShown);
        // The own page tells the server it was seen; another player's does not.
        if (!c.actionsShown) EXPECT_TRUE(s.spinUntil([&] { return s.requests("GET", "/profiles/viewed_own") == 1; }));
        else EXPECT_EQ(s.requests("GET", "/profiles/viewed_own"), 0u);
        const std::string path = std::string("/profiles/") + (c.actionsShown ? c.id : "me") + "/";
        EXPECT_EQ(s.requests("GET", path), 1u) << path;
        // Both lines fit the page, whatever the counts.
        const CGRect page_ = page->view()->bounds();
        for (UILabel* line : {page->friendsSubtextLabel(), page->gamesSubtextLabel()})
            EXPECT_LE(CGRectGetMaxX(line->convertRectToView(line->bounds(), page->view())), page_.size.width);
        // A second appearance loads nothing again.
        page->viewDidAppear(false);
        s.driver().advance(0.2);
        EXPECT_EQ(s.requests("GET", path), 1u);
    }
}

TEST(Profile, NamesAndCountsAreTextAsTheyStand) {
    // A name is the player's text: never a format, never markup.
    EXPECT_EQ(OFProfileController::friendsText("<b>%d %@</b>", false, 3), "<b>%d %@</b> has 3 friends");
    EXPECT_EQ(OFProfileController::gamesText("50% off", false, 1), "50% off has played 1 game");
    // A count below zero reads as none.
    EXPECT_EQ(OFProfileController::friendsText("Kit", false, -4), "Kit has not added any friends");
    EXPECT_EQ(OFProfileController::gamesText("Kit", true, -1), "You have not played any games");
}

TEST(Profile, TheLinesLeadOnOnlyWithACount) {
    PeopleOnDashboard s;
    s.people->setProfileCounts("2", 0, 3);
    s.openDashboard();
    OFProfileController* page = openProfile(s, peopleUser("2", "Kit"));
    ASSERT_NE(page, nullptr);
    const size_t depth = s.depth();
    // No friends: the friends line does nothing.
    s.driver().tap(page->friendsSubtextLabel());
    s.driver().advance(0.6);
    EXPECT_EQ(s.depth(), depth);
    EXPECT_EQ(s.top(), page);
    // Three games: the games line opens the list, titled.
    s.driver().tap(page->gamesSubtextLabel());
    s.driver().advance(0.6);
    ASSERT_EQ(s.depth(), depth + 1);
    EXPECT_NE(dynamic_cast<PeopleTestPlayedGameController*>(s.top()), nullptr);
    EXPECT_EQ(s.top()->title(), "Games Played");
}

TEST(Profile, FollowingChangesTheButtonAndThePendingFriends) {
    struct Case {
        const char* name;
        bool followed, followsBack;
        long pendingBefore, pendingAfter;
        const char* method;
        const char* titleAfter;
    };
    const Case cases[] = {
        // A friend who follows the local player becomes a pending friend again.
        {"stop following a follower", true, true, 2, 3, "DELETE", "Add Friend"},
        {"stop following", true, false, 2, 2, "DELETE", "Add Friend"},
        // Following a follower back settles one pending friend.
        {"follow a follower", false, true, 2, 1, "POST", "Remove Friend"},
        {"follow with none pending", false, true, 0, 0, "POST", "Remove Friend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeopleOnDashboard s;
        s.openDashboard();
        OFUser* kit = peopleUser("2", "Kit", c.followed, c.followsBack);
        OFProfileController* page = openProfile(s, kit);
        ASSERT_NE(page, nullptr);
        VuzoVedev::setPendingFriendsCount(c.pendingBefore);
        EXPECT_EQ(UITestDriver::textOf(page->toggleFriendButton()), c.followed ? "Remove Friend" : "Add Friend");
        s.driver().tap(page->toggleFriendButton());
        ASSERT_TRUE(s.spinUntil([&] { return kit->followedByLocalUser() != c.followed; }));
        EXPECT_EQ(s.requests(c.method, "/users/2/following.xml"), 1u);
        EXPECT_EQ(VuzoVedev::pendingFriendsCount(), c.pendingAfter);
        EXPECT_EQ(UITestDriver::textOf(page->toggleFriendButton()), c.titleAfter);
        EXPECT_EQ(s.server.follows().count({"77", "2"}), c.followed ? 0u : 1u);
    }
}

TEST(Profile, AFailedFollowChangesNothing) {
    PeopleOnDashboard s;
    s.openDashboard();
    OFUser* kit = peopleUser("2", "Kit", true, true);
    OFProfileController* page = openProfile(s, kit);
    ASSERT_NE(page, nullptr);
    VuzoVedev::setPendingFriendsCount(2);
    SocialTestServer::Fault fault;
    fault.status = 500;
    s.server.setFault("/users/2/following.xml", fault);
    s.driver().tap(page->toggleFriendButton());
    ASSERT_TRUE(s.spinUntil([&] { return s.requests("DELETE", "/users/2/following.xml") == 1; }));
    // Until the refusal was handed on: the log has it as soon as it is sent.
    ASSERT_TRUE(s.spinUntil([&] { return !s.provider->hasWorkInHand(); }));
    s.driver().advance(0.3);
    EXPECT_TRUE(kit->followedByLocalUser());
    EXPECT_EQ(VuzoVedev::pendingFriendsCount(), 2);
    EXPECT_EQ(UITestDriver::textOf(page->toggleFriendButton()), "Remove Friend");
}

TEST(Profile, AnInstantMessageStartsTheConversationAndPushesItByName) {
    PeopleOnDashboard s;
    s.openDashboard();
    OFProfileController* page = openProfile(s, peopleUser("2", "Kit"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(UITestDriver::isShown(page->imButton()));
    const size_t depth = s.depth();
    s.driver().tap(page->imButton());
    ASSERT_TRUE(s.spinUntil([&] { return s.depth() == depth + 1; }));
    EXPECT_EQ(s.people->conversationsStarted(), std::vector<std::string>{"2"});
    auto* conversation = dynamic_cast<OFConversationController*>(s.top());
    ASSERT_NE(conversation, nullptr) ;
    EXPECT_EQ(conversation->conversationId(), "c-1");
    ASSERT_TRUE(conversation->conversationUser());
    EXPECT_EQ(conversation->conversationUser()->resourceId(), "2");
    EXPECT_EQ(conversation->conversationUser()->name(), "Kit");
}

// A server whose answer names only the conversation (no other player):
// the conversation is still with the page's player, titled with the name
// and with its message box to write in.
TEST(Profile, AConversationAnsweredWithoutItsPlayerIsWithThePagesPlayer) {
    PeopleOnDashboard s;
    s.server.route("POST", "/discussions.xml", [](const SocialTestServer::LoggedRequest&, const std::string&) {
        return SocialTestServer::Reply{
            201, SocialTestServer::list("conversations", {"<conversation>" + SocialTestServer::element("id", "c-9") +
                                                              "</conversation>"})};
    });
    s.openDashboard();
    OFProfileController* page = openProfile(s, peopleUser("2", "Kit"));
    ASSERT_NE(page, nullptr);
    const size_t depth = s.depth();
    s.driver().tap(page->imButton());
    ASSERT_TRUE(s.spinUntil([&] { return s.depth() == depth + 1; }));
    s.driver().advance(0.6);
    auto* conversation = dynamic_cast<OFConversationController*>(s.top());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->conversationId(), "c-9");
    ASSERT_TRUE(conversation->conversationUser());
    EXPECT_EQ(conversation->conversationUser()->resourceId(), "2");
    EXPECT_EQ(conversation->title(), "Kit");
    ASSERT_NE(conversation->messageBox(), nullptr);
    EXPECT_TRUE(UITestDriver::isShown(conversation->messageBox()->messageField()));
}

TEST(Profile, AFailedConversationStartAlertsAndPushesNothing) {
    PeopleOnDashboard s;
    s.openDashboard();
    OFProfileController* page = openProfile(s, peopleUser("2", "Kit"));
    ASSERT_NE(page, nullptr);
    const size_t depth = s.depth();
    SocialTestServer::Fault fault;
    fault.status = 500;
    s.server.setFault("/discussions.xml", fault);
    const size_t before = UIAlertView::visibleAlerts().size();
    s.driver().tap(page->imButton());
    ASSERT_TRUE(s.spinUntil([&] { return UIAlertView::visibleAlerts().size() > before; }));
    // Past the delay of an error screen: the page's alert is the one notice.
    s.driver().advance(0.5);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), before + 1);
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->title(), "Error");
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->message(), "An error occurred. Please try again later.");
    EXPECT_TRUE(s.driver().answerAlert("Ok"));
    EXPECT_EQ(s.depth(), depth);
}

TEST(Profile, TheOwnPictureOpensThePictureChooserOnlyWithoutParentalControls) {
    for (bool parental : {true, false}) {
        SCOPED_TRACE(parental ? "parental controls on" : "off");
        PeopleOnDashboard s;
        s.openDashboard();
        OFProfileController* page = openProfile(s, peopleUser("77", "Robin"));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(s.setParentalControls(parental));
        auto* framed = dynamic_cast<OFFramedNavigationController*>(s.nav());
        ASSERT_NE(framed, nullptr);
        auto* banner = dynamic_cast<OFPlayerBannerCell*>(framed->bannerView() ? framed->bannerView()->bannerSubview() : nullptr);
        ASSERT_NE(banner, nullptr);
        const size_t depth = s.depth();
        // The picture's own action, as the banner wires it.
        banner->profileView()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        s.driver().advance(0.6);
        if (parental) {
            EXPECT_EQ(s.depth(), depth);
        } else {
            ASSERT_EQ(s.depth(), depth + 1);
            EXPECT_NE(dynamic_cast<PeopleTestSelectProfilePictureController*>(s.top()), nullptr);
        }
    }
}

TEST(Profile, OpenedByIdLooksThePlayerUp) {
    PeopleOnDashboard s;
    s.people->setProfileCounts("3", 4, 0);
    s.openDashboard();
    auto* page = dynamic_cast<OFProfileController*>(OFControllerLoaderObjC::loader()->load(
        "Profile", NSMutableDictionary::dictionaryWithEntries({{"user_id", NSString::stringWithString("3")},
                                                               {"user_name", NSString::stringWithString("Mira")}}),
        nullptr));
    ASSERT_NE(page, nullptr);
    s.nav()->pushViewController(page, true);
    EXPECT_EQ(page->title(), "Mira's Profile");
    ASSERT_TRUE(s.spinUntil([&] { return page->friendsInfo() != nullptr; }));
    EXPECT_EQ(s.requests("GET", "/users/3/"), 1u);
    ASSERT_NE(page->getUser(), nullptr);
    EXPECT_EQ(page->getUser()->name(), "Mira");
    EXPECT_EQ(page->friendsSubtextLabel()->text(), "Mira has 4 friends");
    // An id the server does not know: the lookup by id alerts.
    OFProfileController::showProfileForUserId("404");
    ASSERT_TRUE(s.spinUntil([] { return !UIAlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(UIAlertView::visibleAlerts().back()->title(), "Failed to Load User");
    EXPECT_TRUE(s.driver().answerAlert("OK"));
}
