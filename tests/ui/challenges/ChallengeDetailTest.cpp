// A challenge's page against the loopback server: its recipients and their
// rows, the header's frame and start button, and the start flow (the
// one-shot warning, the data download, the hand-over to the game's
// challenge delegate after the dashboard closes).
#include <gtest/gtest.h>

#include <algorithm>

#include "ChallengesFixture.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFChallengeDetailCell.h"
#include "OFChallengeDetailController.h"
#include "OFChallengeDetailFrame.h"
#include "OFChallengeDetailHeaderController.h"
#include "OFChallengeToUserCell.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

namespace {

using Method = OFChallengeDelegate::Method;

std::string challengeDetailLabelText(UIView* view) {
    auto* label = dynamic_cast<UILabel*>(view);
    return label ? label->text() : "<none>";
}

// The challenges of the page's tests: c1 a multi-attempt one from Kit
// without data, c2 a one-shot one from Mira with data, c3 another game's.
void addChallenges(ChallengesOnDashboard& d) {
    // The fields run from id, definition and challenger to the description and the message, with
    // the data last. A challenge that leaves the last one out, as c1 and c3 do, has nothing to
    // download.
    d.challenges->addChallenge({"c1", "d-multi", "2", "Fly 500 m without a seed", "Beat this!"});
    d.challenges->addChallenge({"c2", "d-one", "3", "One go at 700 m", "", "cave-seed-7"});
    d.challenges->addChallenge({"c3", "d-other", "2", "Race the tunnel", ""});
    d.challenges->addRecord({"cu1", "c1", "77"});
    // This is the one completed record of c1. The `%@` in its text stands for the recipient's
    // name, so for user 3 the row reads "Mira flew 640 m". The next record has an attempt but no
    // result, which gives "1 try" beside "not completed yet".
    d.challenges->addRecord({"cu2", "c1", "3", "win", true, 2, true, "%@ flew 640 m"});
    d.challenges->addRecord({"cu3", "c1", "4", "", false, 1, true});
    d.challenges->addRecord({"cu4", "c2", "77"});
    d.challenges->addRecord({"cu5", "c3", "77"});
}

// Opens a challenge's page the way the dashboard does, by controller name and parameters, and
// gives the tests short ways to its header, button and overlay. It keeps a reference to the
// fixture, which must outlive it.
struct DetailPage {
    ChallengesOnDashboard& d;
    OFChallengeDetailController* page = nullptr;

    DetailPage(ChallengesOnDashboard& on, const std::string& challengeId, const std::string& gameId = FriendsOnDashboard::kGameId)
        : d(on) {
        d.openDashboard();
        NSMutableDictionary* params = NSMutableDictionary::dictionary();
        params->setObject(NSString::stringWithString(challengeId), "challenge_id");
        // An empty game id leaves the parameter out altogether instead of sending an empty one.
        if (!gameId.empty()) params->setObject(NSString::stringWithString(gameId), "application_id");
        OFControllerLoaderObjC::loader()->loadAndLaunch("ChallengeDetail", params);
        d.driver().advance(0.6);
        d.settle();
        // The pointer stays null when the controller on top is of another type. The helpers
        // `header()` and `start()` read through it, so the page has to be there before they are
        // used.
        page = dynamic_cast<OFChallengeDetailController*>(d.top());
    }
    OFChallengeDetailHeaderController* header() const {
        return dynamic_cast<OFChallengeDetailHeaderController*>(page->tableHeaderController());
    }
    // A button that exists may still be hidden, so a non-null result says nothing about whether
    // the player sees it. The tests ask `isShown` for that.
    UIButton* start() const { return header() ? header()->startChallengeButton() : nullptr; }
    // Time moves on by 0.3 s after the tap, so what the tap sets off at once, such as an alert or
    // the call to the game, can be checked as soon as this returns.
    void tapStart() {
        d.driver().tap(start());
        d.driver().advance(0.3);
    }
    bool loadingShown() const {
        auto* stack = dynamic_cast<OFNavigationController*>(d.nav());
        return stack && stack->loadingController();
    }
};

// This is not a plain query: it runs the clock on by 0.8 s to let the dashboard close before it
// looks. Checks on the state right after a tap must come first.
bool dashboardGone(ChallengesOnDashboard& d) {
    d.driver().advance(0.8);
    return !VuzoVedev::isDashboardHubOpen();
}

}  // namespace

TEST(ChallengeDetail, ListsTheRecipientsUnderTheChallengeAsTheLocalPlayerReceivedIt) {
    // The large screen shows the header and every row at once.
    ChallengesOnDashboard d("ipad");
    addChallenges(d);
    // A game that starts the challenges it is handed: the header offers the start.
    d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
    DetailPage detail(d, "c1");
    ASSERT_NE(detail.page, nullptr);
    EXPECT_EQ(detail.page->title(), "Challenge");
    auto asked = d.server.requestsTo("/challenges_users.xml");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].verified) << asked[0].refusal;
    EXPECT_EQ(asked[0].param("challenge_id"), "c1");
    EXPECT_EQ(asked[0].param("client_application_id"), FriendsOnDashboard::kGameId);
    ASSERT_NE(detail.page->userChallenge(), nullptr);
    // Three records belong to c1. The page must pick cu1 because its recipient is user 77, the
    // local player.
    EXPECT_EQ(detail.page->userChallenge()->resourceId(), "cu1");
    ASSERT_EQ(detail.page->sections()->count(), 1u);
    EXPECT_EQ(dynamic_cast<OFTableSectionDescription*>(detail.page->sections()->objectAtIndex(0))->title(),
              "People Who Received This Challenge");

    // The header's frame: the challenge, the challenger and their message in the bubble.
    OFChallengeDetailHeaderController* header = detail.header();
    ASSERT_NE(header, nullptr);
    OFChallengeDetailFrame* frame = header->challengeDescriptionContainer();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->hasChallengeToUserBeenSet());
    EXPECT_EQ(frame->titleLabel()->text(), "Cave Sprint");
    EXPECT_EQ(frame->descriptionLabel()->text(), "Fly 500 m without a seed");
    EXPECT_EQ(frame->challengerNameLabel()->text(), "Kit");
    EXPECT_EQ(frame->challengerUserMessageLabel()->text(), "Beat this!");
    // The values -1, -1, 0, 0 make a half turn, which takes a point (x, y) to (-x, -y). They are
    // compared exactly, so a matrix worked out from the floating-point sine of pi, which is not
    // quite zero, would fail here.
    const CGAffineTransform turned = frame->speechBubbleArrow()->transform();
    EXPECT_EQ(turned.a, -1);
    EXPECT_EQ(turned.d, -1);
    EXPECT_EQ(turned.b, 0);
    EXPECT_EQ(turned.c, 0);
    UIImage* bubble = frame->speechBubble()->image();
    ASSERT_NE(bubble, nullptr);
    // The caps are the parts that keep their size when the bubble is stretched: 8 points at the
    // left and 16 at the top.
    EXPECT_EQ(bubble->leftCapWidth(), 8);
    EXPECT_EQ(bubble->topCapHeight(), 16);
    // A challenge without an icon of its own shows the bundle's default one,
    // drawn in the dashboard's colours: read back, it is not the red kept for
    // failures, which as a red disc with a cross read as a missing picture.
    OFImageView* icon = frame->challengeIconPictureView();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->defaultImage(), nullptr);
    // This compares the image objects themselves, so it relies on the loader giving the same
    // object for the same file name.
    EXPECT_EQ(icon->defaultImage(), OFImageLoader::loadImage("OFDefaultChallengeIcon.png"));
    const UprightFrame shown = d.game->picture();
    const CGPoint corner = UITestDriver::landscapePoint(icon->convertPointToWindow(CGPointMake(0, 0)));
    const CGPoint across = UITestDriver::landscapePoint(icon->convertPointToWindow(
        CGPointMake(icon->bounds().size.width, icon->bounds().size.height)));
    // Turning the points to landscape can swap which corner has the smaller coordinate. Sorting
    // them gives a rectangle with ix0 <= ix1 and iy0 <= iy1, which the pixel counts and the area
    // need.
    const int ix0 = static_cast<int>(std::min(corner.x, across.x)), ix1 = static_cast<int>(std::max(corner.x, across.x));
    const int iy0 = static_cast<int>(std::min(corner.y, across.y)), iy1 = static_cast<int>(std::max(corner.y, across.y));
    // This keeps the colour checks meaningful: on an icon with no extent both counts and the area
    // would say nothing.
    ASSERT_GT(ix1 - ix0, 30);
    const int area = (ix1 - ix0) * (iy1 - iy0);
    // Red must stand out from both other channels: (200, 40, 40) counts, while a brownish (130,
    // 100, 90) does not, as 130 is not above 160. The green test below is looser, so (60, 120, 60)
    // counts with 120 above 80.
    const int red = shown.count(ix0, iy0, ix1, iy1, [](const uint8_t* p) { return p[0] > 120 && p[0] > p[1] + 60 && p[0] > p[2] + 60; });
    const int green = shown.count(ix0, iy0, ix1, iy1, [](const uint8_t* p) { return p[1] > p[0] + 20 && p[1] >= p[2]; });
    // The limits are shares of the icon's area, not fixed counts. For 40 by 40 pixels the area is
    // 1600, so fewer than 80 may be red and more than 400 must be green.
    EXPECT_LT(red, area / 20) << "failure red in the icon";
    EXPECT_GT(green, area / 4) << "the dashboard's green";

    // Received, open, of this game: the start button, the header down to it plus 20.
    ASSERT_NE(detail.start(), nullptr);
    EXPECT_TRUE(UITestDriver::isShown(detail.start()));
    const CGRect button = detail.start()->frame();
    // The height follows the button: one that starts at 200 and is 40 high needs a header of 260.
    EXPECT_FLOAT_EQ(header->view()->frame().size.height, button.origin.y + button.size.height + 20);

    // One row per recipient: name, result or "not completed", attempts.
    struct Row {
        const char* name;
        const char* result;
        const char* attempts;  // "" hidden
        bool icon;
    };
    // The rows are expected in the order in which addChallenges added the records cu1, cu2 and
    // cu3. Just the completed one has an icon, and the singular "1 try" is checked beside "2
    // tries".
    const Row expected[] = {{"Robin", "Challenge not completed yet.", "", false},
                            {"Mira", "Mira flew 640 m", "2 tries", true},
                            {"Ash", "Challenge not completed yet.", "1 try", false}};
    auto* section = dynamic_cast<OFTableSectionDescription*>(detail.page->sections()->objectAtIndex(0));
    ASSERT_EQ(section->page()->count(), std::size(expected));
    std::vector<OFChallengeDetailCell*> cells;
    // A table gives a cell for a row that is on screen, so each row is scrolled to first. The
    // cells are kept and read in a second loop, which works because the large screen holds the
    // rows together; on a smaller one a cell could be reused for another row.
    for (size_t i = 0; i < std::size(expected); ++i) {
        NSIndexPath* path = NSIndexPath::indexPathForRow(static_cast<long>(i), 0);
        detail.page->tableView()->scrollToRowAtIndexPath(path, UITableViewScrollPositionMiddle, false);
        d.driver().advance(0.1);
        cells.push_back(dynamic_cast<OFChallengeDetailCell*>(detail.page->tableView()->cellForRowAtIndexPath(path)));
        ASSERT_NE(cells.back(), nullptr) << i;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(challengeDetailLabelText(cells[i]->viewWithTag(2)), expected[i].name);
        EXPECT_EQ(challengeDetailLabelText(cells[i]->viewWithTag(5)), expected[i].result);
        UIView* attempts = cells[i]->viewWithTag(7);
        // An empty expected text means the label must be hidden. Its text is compared just when it
        // should show, so whatever a hidden label still holds does not matter.
        EXPECT_EQ(UITestDriver::isShown(attempts), *expected[i].attempts != 0);
        if (*expected[i].attempts) {
            EXPECT_EQ(challengeDetailLabelText(attempts), expected[i].attempts);
        }
        EXPECT_EQ(UITestDriver::isShown(cells[i]->viewWithTag(4)), expected[i].icon);
    }
}

// The first case meets the conditions for the button, and the others each take one away: still
// open, of this game, received by the local player, and a delegate that starts challenges. The
// header's height is checked in each case, as it depends on the button.
TEST(ChallengeDetail, StartButtonOnlyForAnOpenChallengeTheLocalPlayerReceivedInThisGame) {
    struct Case {
        const char* name;
        ChallengeRoutes::Record mine;  // the local player's record ("" id: none)
        const char* definition;
        const char* game;  // the page's game
        bool shown;
        // The running game's challenge delegate: 0 none, 1 one that does not
        // start challenges, 2 one that does.
        int delegate = 2;
    };
    const Case cases[] = {
        {"received, open, this game", {"cu1", "c1", "77"}, "d-multi", FriendsOnDashboard::kGameId, true},
        {"completed", {"cu1", "c1", "77", "lose", true, 1, true}, "d-multi", FriendsOnDashboard::kGameId, false},
        {"another game's", {"cu1", "c1", "77"}, "d-other", ChallengesOnDashboard::kOtherGameId, false},
        {"not the local player's", {"", "", ""}, "d-multi", FriendsOnDashboard::kGameId, false},
        {"a game without a challenge delegate", {"cu1", "c1", "77"}, "d-multi", FriendsOnDashboard::kGameId, false, 0},
        {"a game that does not start challenges", {"cu1", "c1", "77"}, "d-multi", FriendsOnDashboard::kGameId, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengesOnDashboard d;
        // The value 0 matches neither line, so no delegate is registered. The fixture is built
        // anew in each round, and nothing is registered here from the round before.
        if (c.delegate == 1) d.useDelegate({OFChallengeDelegate::kUserSentChallenges});
        if (c.delegate == 2) d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
        d.challenges->addChallenge({"c1", c.definition, "2", "Fly 500 m", ""});
        if (!c.mine.id.empty()) d.challenges->addRecord(c.mine);
        // Another recipient is added in each case, so the page still has a record to show when the
        // local player has none.
        d.challenges->addRecord({"cu9", "c1", "3"});
        DetailPage detail(d, "c1", c.game);
        ASSERT_NE(detail.page, nullptr);
        ASSERT_NE(detail.page->userChallenge(), nullptr);
        // The local player's record wins when there is one, so cu1 is expected even with cu9
        // present. Without it the page falls back to cu9, and the button must stay hidden although
        // a record is there.
        EXPECT_EQ(detail.page->userChallenge()->resourceId(), *c.mine.id.c_str() ? c.mine.id : "cu9");
        ASSERT_NE(detail.start(), nullptr);
        EXPECT_EQ(UITestDriver::isShown(detail.start()), c.shown);
        // Without the button the header ends 20 under the speech bubble.
        OFChallengeDetailHeaderController* header = detail.header();
        // The header ends under whichever element is lowest: the button when it shows, otherwise
        // the speech bubble.
        UIView* edge = c.shown ? static_cast<UIView*>(detail.start()) : header->challengeDescriptionContainer()->speechBubble();
        // A frame is given in its superview's coordinates, and the bubble lies inside the header's
        // container. It has to be converted to the header view before its bottom edge can be
        // compared with the header's height.
        const CGRect bottom = edge->superview()->convertRectToView(edge->frame(), header->view());
        EXPECT_FLOAT_EQ(header->view()->frame().size.height, bottom.origin.y + bottom.size.height + 20);
    }
}

// With c1 neither of the two things that can delay a start applies, no warning and no download, so
// the tap alone must lead to the call.
TEST(ChallengeDetail, MultiAttemptChallengeWithoutDataStartsAtOnceAfterTheDashboardCloses) {
    ChallengesOnDashboard d;
    addChallenges(d);
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
    DetailPage detail(d, "c1");
    ASSERT_NE(detail.start(), nullptr);
    detail.tapStart();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // Comparing the whole list also proves that the game was called once and that no other
    // delegate method came with it.
    EXPECT_EQ(game->calls, (std::vector<std::string>{"userLaunchedChallenge"}));
    ASSERT_NE(game->launched, nullptr);
    EXPECT_EQ(game->launched->resourceId(), "cu1");
    EXPECT_FALSE(game->launchedWithData);
    EXPECT_TRUE(dashboardGone(d));
}

// Two things must be over before the game is called, the warning and the download, and either may
// finish last. The loop runs both orders, because the start has to come from whichever ends
// second.
TEST(ChallengeDetail, OneShotChallengeWithDataStartsOnlyWhenTheWarningIsGoneAndTheDataHasCome) {
    for (const bool warningFirst : {true, false}) {
        SCOPED_TRACE(warningFirst ? "warning dismissed first" : "data first");
        ChallengesOnDashboard d;
        addChallenges(d);
        ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
        // The data waits on the server until the test lets it go.
        const char* data = "/storage/challenges/c2.blob";
        SocialTestServer::Fault held;
        // The answer is held just when the warning is to go first. In the other round it comes
        // through freely while the alert stays up.
        held.hold = warningFirst;
        // The hold is set before the page opens, so it is in place by the time the tap asks for
        // the data.
        d.server.setFault(data, held);
        DetailPage detail(d, "c2");
        ASSERT_NE(detail.start(), nullptr);
        ASSERT_TRUE(UITestDriver::isShown(detail.start()));
        detail.tapStart();
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        UIAlertView* warning = UIAlertView::visibleAlerts()[0];
        EXPECT_EQ(warning->title(), "One Shot Challenge");
        EXPECT_EQ(warning->message(), "You only have one attempt to beat this challenge!");
        EXPECT_TRUE(detail.loadingShown());
        if (warningFirst) {
            ASSERT_TRUE(d.driver().answerAlert("OK"));
            d.driver().advance(0.1);
            EXPECT_TRUE(game->calls.empty()) << "the data is still on its way";
            // Waiting for the held request proves that the download has reached the server. The
            // empty call list checked next then means the page is waiting for the answer, not that
            // the request has yet to leave.
            ASSERT_TRUE(d.spinUntil([&] { return d.server.heldCount(data) == 1; }));
            EXPECT_TRUE(game->calls.empty()) << "the data is still on its way";
            d.server.releaseHeld(data);
            ASSERT_TRUE(d.spinUntil([&] { return !game->calls.empty(); }));
        } else {
            // The data on the page shows that the download is complete, so the warning is the one
            // thing left that can be holding back the start.
            ASSERT_TRUE(d.spinUntil([&] { return detail.page->challengeData() != nullptr; }));
            EXPECT_TRUE(game->calls.empty()) << "the warning is still up";
            ASSERT_TRUE(d.driver().answerAlert("OK"));
        }
        // In the data-first round nothing waits between the answered alert and this check, so
        // dismissing the warning has to start the challenge by itself.
        EXPECT_EQ(game->calls, (std::vector<std::string>{"userLaunchedChallenge"}));
        ASSERT_TRUE(game->launchedWithData);
        EXPECT_EQ(std::string(game->launchedData->view()), "cave-seed-7");
        EXPECT_EQ(game->launched->resourceId(), "cu4");
        // A single request shows that the data was not fetched again when the warning was
        // dismissed.
        EXPECT_EQ(d.server.requestsTo("/storage/challenges/c2.blob").size(), 1u);
        EXPECT_TRUE(dashboardGone(d));
    }
}

// The failure is told once, by the page's alert over the one-shot warning:
// nothing of the request layer beside it.
TEST(ChallengeDetail, FailedDownloadAlertsAndNothingStartsAfterTheWarning) {
    ChallengesOnDashboard d;
    VuzoVedev::allowErrorScreens(true);  // as a started client does
    addChallenges(d);
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
    SocialTestServer::Fault missing;
    missing.status = 500;
    d.server.setFault("/storage/challenges/c2.blob", missing);
    DetailPage detail(d, "c2");
    ASSERT_NE(detail.start(), nullptr);
    detail.tapStart();
    // The two alerts are the one-shot warning, which the test has not answered yet, and the
    // failure that comes over it.
    ASSERT_TRUE(d.spinUntil([&] { return UIAlertView::visibleAlerts().size() == 2; }));
    // The extra half second gives a third alert time to appear, so the repeated count means the
    // failure really was told once.
    d.driver().advance(0.5);
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(d.top(), detail.page);
    UIAlertView* failure = UIAlertView::visibleAlerts().back();
    EXPECT_EQ(failure->title(), "Error downloading data");
    EXPECT_EQ(failure->message(), "Please try again.");
    EXPECT_FALSE(detail.loadingShown());
    // One OK is for each alert. Dismissing the warning would start the challenge if the data had
    // come, so this is where a start after a failed download would show.
    ASSERT_TRUE(d.driver().answerAlert("OK"));
    ASSERT_TRUE(d.driver().answerAlert("OK"));
    d.driver().advance(0.5);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    EXPECT_TRUE(game->calls.empty());
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
}

TEST(ChallengeDetail, GameWithoutTheStartMethodKeepsTheDashboardWithTheLoadingScreenHidden) {
    for (const bool anyDelegate : {true, false}) {
        SCOPED_TRACE(anyDelegate ? "delegate without the method" : "no delegate");
        ChallengesOnDashboard d;
        addChallenges(d);
        // Without a delegate the pointer is null, which is why the call list at the end is read
        // just when there is a game.
        ChallengeTestDelegate* game = anyDelegate ? d.useDelegate({OFChallengeDelegate::kUserSentChallenges}) : nullptr;
        DetailPage detail(d, "c1");
        ASSERT_NE(detail.start(), nullptr);
        // Such a game is offered no start button; its action, sent all the
        // same, starts nothing either.
        EXPECT_FALSE(UITestDriver::isShown(detail.start()));
        // A hidden button cannot be tapped as a player would, so the action is sent directly,
        // without a sender.
        detail.page->acceptChallenge(nullptr);
        // This is the same wait that dashboardGone uses, so a dashboard that had begun to close
        // would be gone by the check.
        d.driver().advance(0.8);
        EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
        EXPECT_FALSE(detail.loadingShown());
        EXPECT_EQ(d.top(), detail.page);
        if (game) {
            EXPECT_TRUE(game->calls.empty());
        }
    }
}

TEST(ChallengeDetail, DataArrivingAfterThePageWasLeftStartsNothing) {
    ChallengesOnDashboard d;
    addChallenges(d);
    // The challenge needs data to download but must raise no warning, a mix that c1 to c3 do not
    // offer, so it gets a definition of its own.
    d.challenges->define({"d-multi-data", "Seeded Sprint", FriendsOnDashboard::kGameId, true, ""});
    d.challenges->addChallenge({"c4", "d-multi-data", "2", "Fly the seeded cave", "", "seed-9"});
    d.challenges->addRecord({"cu6", "c4", "77"});
    ChallengeTestDelegate* game = d.useDelegate({OFChallengeDelegate::kUserLaunchedChallenge});
    const char* data = "/storage/challenges/c4.blob";
    SocialTestServer::Fault held;
    held.hold = true;
    d.server.setFault(data, held);
    DetailPage detail(d, "c4");
    ASSERT_NE(detail.start(), nullptr);
    detail.tapStart();
    // With no warning up, the data is the last thing the start waits for. Its arrival alone would
    // launch the game if the page were still there.
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The order from here on is the point of the test: the request is known to be under way, then
    // the page goes, and then the server lets the answer out. Releasing it earlier could start the
    // challenge before the pop.
    ASSERT_TRUE(d.spinUntil([&] { return d.server.heldCount(data) == 1; }));
    d.nav()->popViewControllerAnimated(false);
    d.driver().advance(0.3);
    d.server.releaseHeld(data);
    ASSERT_TRUE(d.server.waitForRequests(data, 1));
    // Long enough for the late answer to have come back: the page cancelled its request,
    // so nothing of the client tells when the answer was dropped.
    d.spinUntil([] { return false; }, 1.5);
    // No call and an open dashboard together show that the late data neither reached the game nor
    // closed the dashboard for it.
    EXPECT_TRUE(game->calls.empty());
    EXPECT_TRUE(VuzoVedev::isDashboardHubOpen());
}

TEST(ChallengeDetail, ListWithoutAGameOpensATappedChallengeByItsIdAlone) {
    ChallengesOnDashboard d;
    addChallenges(d);
    OFChallengeListController* list = d.openList(OFChallengeListController::kPending, "");
    ASSERT_NE(list, nullptr);
    auto rows = ChallengesOnDashboard::rows<OFChallengeToUserCell>(list);
    ASSERT_FALSE(rows.empty());
    // The row is selected through the table's delegate method, so no touch position is involved.
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(0, 0));
    // The first request is the list's own and the second is the tapped page's. The wait accepts
    // two or more, and the exact count is checked once things have settled.
    ASSERT_TRUE(d.spinUntil([&] { return d.server.requestsTo("/challenges_users.xml").size() >= 2; }));
    d.settle();
    auto* page = dynamic_cast<OFChallengeDetailController*>(d.top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->challengeId(), "c1");
    // The list had no game to pass on, so the page's own stays empty and the request has to find
    // the challenge by its id.
    EXPECT_EQ(page->clientApplicationId(), "");
    auto asked = d.server.requestsTo("/challenges_users.xml");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].param("challenge_id"), "c1");
}
