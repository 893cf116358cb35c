// The leaderboards list and the high scores of one leaderboard, run on the
// real services against the loopback server: the rows' texts, the time
// scopes' page requests and sections, a scope picked while a load runs,
// replies for a popped screen, the player's own scores offline, and an id
// the game's version does not know.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "../support/ScoreScreensOnLoopback.h"
#include "CoreLocation/CLLocation.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "OFBragDelegate.h"
#include "OFControllerLoaderObjC.h"
#include "OFDelegatesContainer.h"
#include "OFFriendsService.h"
#include "OFGameProfilePageInfo.h"
#include "OFHighScore.h"
#include "OFHighScoreCell.h"
#include "OFHighScoreController.h"
#include "OFHighScoreService.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardCell.h"
#include "OFLeaderboardController.h"
#include "OFLeaderboardService.h"
#include "OFLocation.h"
#include "OFNavigationController.h"
#include "OFOAuthAPI.h"
#include "OFPaginatedSeries.h"
#include "OFProvider.h"
#include "OFService.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "OFTabbedPageHeaderController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "SocialTestServer.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "VuzoVedev.h"

namespace {

// Both page requests of a scope go to this one path, so a test tells the friends' request from
// everyone's by its friends_leaderboard parameter, and a hold set on the path catches the pair.
constexpr const char* kScreensScores = "/client_applications/@me/high_scores.xml";

// The game's brag delegate: counts what it is asked and writes the text.
class TestBragger : public NSObject, public OFBragDelegate {
    NS_CLASS(TestBragger, NSObject)
public:
    // The call is counted even when score or board is null; only the text needs both. The last
    // argument is left untouched.
    void bragAboutHighScore(OFHighScore* score, OFLeaderboard* board, std::optional<std::string>& text,
                            std::optional<std::string>&) override {
        ++asked;
        if (score && board) text = board->name + " " + score->displayText();
    }
    int asked = 0;
};

// The game's main delegate, keeping the data it is handed.
class TestGame : public NSObject {
    NS_CLASS(TestGame, NSObject)
public:
    // Keeps the length, not the bytes. A null blob is recorded as 0, so a call without data still
    // leaves an entry and is not mistaken for no call.
    void downloaded(NSData* blob, OFHighScore*) { blobs.push_back(blob ? blob->length() : 0); }
    std::vector<std::size_t> blobs;
};

// "Title:rows" of each section the list shows.
std::string highScoreScreensSectionsOf(OFHighScoreController* screen) {
    std::string out;
    NSMutableArray* sections = screen->sections();
    if (!sections) return "<none>";
    for (unsigned i = 0; i < sections->count(); ++i) {
        auto* s = static_cast<OFTableSectionDescription*>(sections->objectAtIndex(i));
        // The separator goes in front of every section but the first, and a section without a page
        // counts as 0 rows.
        out += (out.empty() ? "" : " ") + s->title() + ":" + std::to_string(s->page() ? s->page()->count() : 0);
    }
    return out;
}

// The scores' values a section shows, top first.
std::vector<int64_t> valuesIn(OFHighScoreController* screen, const std::string& title) {
    // The result is empty when nothing is loaded, when no section has this title, or when its page
    // holds no scores; a test that must tell these apart also checks highScoreScreensSectionsOf.
    std::vector<int64_t> out;
    if (!screen->sections()) return out;
    for (NSObject* o : *screen->sections()) {
        auto* s = static_cast<OFTableSectionDescription*>(o);
        if (s->title() != title || !s->page()) continue;
        // Objects that are not scores are skipped. A page still holding a nested section would
        // therefore add no value here, although it would count as a row in
        // highScoreScreensSectionsOf.
        for (NSObject* r : *s->page()->objects())
            if (auto* score = dynamic_cast<OFHighScore*>(r)) out.push_back(score->score);
    }
    return out;
}

}  // namespace

// The selector string registered with TestGame is what ties downloaded() to the client's delegate
// call; no test calls downloaded() itself, so the string has to match the selector the client
// sends.
NS_IMPLEMENT_CLASS(TestBragger, NSObject)
NS_IMPLEMENT_CLASS(TestGame, NSObject, cls.method("userDownloadedBlob:forHighScore:", &TestGame::downloaded);)

// The shared signed-in client, with players Ann and Bo on the server, the
// game's own page, and a stack in the window that the screens are pushed on.
class HighScoreScreens : public ScoreScreensOnLoopback {
protected:
    HighScoreScreens() : ScoreScreensOnLoopback("Me") {}
    void SetUp() override {
        ScoreScreensOnLoopback::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it is asked
        // about here before server_ is used.
        if (HasFatalFailure()) return;
        server_->addUser({"2", "Ann"});
        server_->addUser({"3", "Bo"});
        OFGameProfilePageInfo* game = OFGameProfilePageInfo::defaultInfo("Bird Game", "Bird");
        // The local game has id 5. The row test builds a second game with id 6 to get rows that
        // belong to another game.
        game->setResourceId("5");
        VuzoVedev::setLocalGameProfileInfo(game);
    }
    // Alerts and the stack live in a window shared between tests, so they are taken down here.
    // nav_ is still null in a test that never called show(). The delegates are cleared because the
    // test body's own references to them have ended by now.
    void TearDown() override {
        for (UIAlertView* alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
        if (nav_) nav_->view()->removeFromSuperview();
        nav_ = nullptr;
        VuzoVedev::setDelegates(nullptr);
        ScoreScreensOnLoopback::TearDown();
    }

    // The screens' animations and overlays played out.
    void settle() {
        // The layout pass comes last, so that rows and frames read after settle() include what
        // changed while the animations ran.
        driver_.settle(2);
        window_->layoutIfNeeded();
    }
    // A stack in the window with this screen at its root.
    void show(UIViewController* root) {
        // Replaces nav_ but does not take an earlier stack's view out of the window; a test that
        // shows more than one screen removes the old view itself first. The appear calls are made
        // by hand because the view is merely added as a subview, and they follow the frame so that
        // the screen appears at its final size.
        nav_ = NSMakeAutoreleased<OFNavigationController>(
            [&](OFNavigationController* n) { return n->initWithRootViewController(root); });
        dashboard_->addSubview(nav_->view());
        nav_->view()->setFrame(dashboard_->bounds());
        nav_->viewWillAppear(false);
        nav_->viewDidAppear(false);
        driver_.runReady();
        window_->layoutIfNeeded();
    }
    // "HighScore" for the leaderboard, as the list pushes it.
    OFHighScoreController* highScores(const std::string& id = kBoard) {
        // The id travels in the parameters, so the screen knows its leaderboard from the moment it
        // is loaded. The result is null if the loader returns some other controller. The caller
        // gets a plain pointer, and a test that needs the screen after it leaves the stack holds a
        // Ref.
        NSMutableDictionary* params = NSMutableDictionary::dictionary();
        params->setObject(NSString::stringWithString(id), "leaderboard_id");
        auto* screen =
            dynamic_cast<OFHighScoreController*>(OFControllerLoaderObjC::loader()->load("HighScore", params, nullptr));
        return screen;
    }
    // Counts from the last clearLog(), so a test clears the log right before the step whose
    // requests it wants to count.
    std::vector<SocialTestServer::LoggedRequest> pageRequests() const { return server_->requestsTo(kScreensScores); }
    // Waits until the server has the pair of the player's id 77 and the followed id, since a
    // friends' page asked for earlier could miss that player. A timeout fails the test but returns
    // only from this helper, and the caller carries on.
    void follow(const std::string& id) {
        OFFriendsService::makeLocalUserFollow(id, nullptr, nullptr);
        ASSERT_TRUE(waitUntil([&] { return server_->follows().count({"77", id}) == 1; }));
    }
    // Null when the screen has no tabbed header: tabs() then gives an empty list and pickTab()
    // fails.
    OFTabbedPageHeaderController* header(OFHighScoreController* screen) {
        return dynamic_cast<OFTabbedPageHeaderController*>(screen->tableHeaderController());
    }
    std::vector<std::string> tabs(OFHighScoreController* screen) {
        std::vector<std::string> names;
        if (OFTabbedPageHeaderController* h = header(screen))
            for (const auto& item : h->tabBar()->items()) names.push_back(item->name());
        return names;
    }
    // Finds the tab by its text and taps it where it lies on the screen, so nothing may cover the
    // bar. During a load the overlay does, which is why the test that picks a second scope then
    // calls showTabNamed() on the bar.
    void pickTab(OFHighScoreController* screen, const std::string& name) {
        OFTabbedPageHeaderController* h = header(screen);
        ASSERT_TRUE(h);
        UIView* tab = driver_.findByText(name);
        ASSERT_TRUE(tab) << name;
        driver_.tap(tab);
    }

    // Keeps the autoreleased stack alive between the test's steps; null until show().
    Ref<OFNavigationController> nav_;
};

// Cells are loaded and filled by hand here, with no stack in the window and no page request, so
// each case depends on nothing but its own row of the table.
TEST_F(HighScoreScreens, RowsReadAsTheirRankScoreDistanceAndGameSay) {
    NSAutoreleasePool pool;
    OFGameProfilePageInfo* other = OFGameProfilePageInfo::defaultInfo("Other Game", "Other");
    other->setResourceId("6");
    struct Case {
        const char* what;
        int rank;
        int64_t score;
        const char* display;
        double distance;
        // In these cases 2 gives miles and 3 gives kilometres; OnlineWithAPlaceTheMapButtonShows
        // covers 1, where no place is shared.
        long unit;
        bool blob;
        OFGameProfilePageInfo* game;  // the list's game; nullptr: the local one
        const char* name;
        const char* shown;
        const char* dist;  // "" hidden
        bool blobShown;
    };
    // Distances are held in miles: 2.5 stays "2.50 miles away" with unit 2 and becomes 2.5 x
    // 1.609344 = 4.02 with unit 3, while 0 hides the label. A rank of -1 has two readings: with
    // score 0 the row is "Not Ranked" under the bare name, with score 5 the name gets "99,999+" in
    // front.
    const Case cases[] = {
        {"ranked", 3, 900, "900 m", 0, 2, false, nullptr, "3. Ann", "900 m", "", false},
        {"unranked without a score", -1, 0, "", 0, 2, false, nullptr, "Ann", "Not Ranked", "", false},
        {"unranked with a score", -1, 5, "5 m", 0, 2, false, nullptr, "99,999+ Ann", "5 m", "", false},
        {"miles", 3, 900, "900 m", 2.5, 2, false, nullptr, "3. Ann", "900 m", "2.50 miles away", false},
        {"kilometres", 3, 900, "900 m", 2.5, 3, false, nullptr, "3. Ann", "900 m", "4.02 kms away", false},
        {"the local game's data", 1, 900, "900 m", 0, 2, true, nullptr, "1. Ann", "900 m", "", true},
        {"another game's data", 1, 900, "900 m", 0, 2, true, other, "1. Ann", "900 m", "", false},
    };
    OFUser* ann = NSCreate<OFUser>();
    ann->setResourceId("2");
    ann->setName("Ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VuzoVedev::setUserDistanceUnit(c.unit);
        OFHighScoreController* list = highScores();
        ASSERT_TRUE(list);
        list->setGameProfileInfo(c.game);
        auto* cell = dynamic_cast<OFHighScoreCell*>(OFControllerLoaderObjC::loader()->loadCell("HighScore"));
        ASSERT_TRUE(cell);
        // The game whose list this is was given to the list, not to the cell, so the cell needs
        // its owning table before changeResource() decides whether the download button shows.
        cell->setOwningTable(list);
        OFHighScore* score = NSCreate<OFHighScore>();
        score->rank = c.rank;
        score->score = c.score;
        score->setDisplayText(c.display);
        score->distance = c.distance;
        score->setUser(ann);
        // The score only has to have an address for the button to appear; no step of this test
        // fetches it.
        if (c.blob) score->setBlobUrl(server_->url() + "storage/none");
        cell->changeResource(score);
        EXPECT_EQ(cell->nameLabel()->text(), c.name);
        EXPECT_EQ(cell->scoreLabel()->text(), c.shown);
        EXPECT_EQ(cell->distLabel()->text(), c.dist);
        EXPECT_EQ(cell->distLabel()->isHidden(), std::string(c.dist).empty());
        EXPECT_EQ(!cell->downloadBlobButton()->isHidden(), c.blobShown);
        EXPECT_FALSE(cell->disclosureIndicator()->isHidden());
        // With a cell 60 high and a name 24 high, 36 points are spare: the name starts at 18 when
        // centred and at 12 when a distance is shown below it.
        const float height = cell->frame().size.height, nameHeight = cell->nameLabel()->frame().size.height;
        // Without a distance the name is centred; with one it moves up to make room.
        EXPECT_FLOAT_EQ(cell->nameLabel()->frame().origin.y,
                        std::string(c.dist).empty() ? (height - nameHeight) * 0.5f : (height - nameHeight) / 3.0f);
        // The score's text ends 10 points before the button or arrow that shows.
        const CGRect s = cell->scoreLabel()->frame();
        EXPECT_FLOAT_EQ(s.origin.x + s.size.width + 10, c.blobShown ? cell->downloadBlobButton()->frame().origin.x
                                                                     : cell->disclosureIndicator()->frame().origin.x);
    }
    // The follow mark shows on the rows of players the local player follows.
    for (const bool followed : {true, false}) {
        SCOPED_TRACE(followed ? "followed" : "not followed");
        OFHighScoreController* list = highScores();
        ASSERT_TRUE(list);
        auto* cell = dynamic_cast<OFHighScoreCell*>(OFControllerLoaderObjC::loader()->loadCell("HighScore"));
        ASSERT_TRUE(cell);
        // Asserted before use because the expectation at the end of the loop dereferences the
        // mark.
        ASSERT_TRUE(cell->relationshipIndicator()) << "the layout has no follow mark";
        cell->setOwningTable(list);
        // The same user object goes from followed to not followed, and each pass loads a new cell,
        // so the second pass cannot read a state left by the first.
        ann->setFollowedByLocalUser(followed);
        OFHighScore* score = NSCreate<OFHighScore>();
        score->rank = 3;
        score->score = 900;
        score->setUser(ann);
        cell->changeResource(score);
        EXPECT_EQ(!cell->relationshipIndicator()->isHidden(), followed);
    }
}

// Each case ends in one of two ways, a call to the game's delegate or a single alert, and the test
// checks that the other one did not happen.
TEST_F(HighScoreScreens, AScoresDataReachesTheGameOnlyWholeAndWithinTheLimit) {
    NSAutoreleasePool pool;
    Ref<TestGame> game = NSCreate<TestGame>();
    VuzoVedev::setDelegates(OFDelegatesContainer::containerWithVuzoVedevDelegate(game.get()));
    OFHighScoreController* screen = highScores();
    show(screen);
    settle();
    struct Case {
        const char* what;
        std::size_t held;  // bytes already with the score, 0: fetched from its address
        const char* path;  // on the loopback server
        bool handed;
    };
    // Read from the controller, so the cases move along if the limit changes. The limit itself is
    // still handed over; one byte more is refused.
    const std::size_t limit = OFHighScoreController::maxBlobSize();
    const Case cases[] = {
        {"held, within the limit", 64, "", true},
        {"held, at the limit", limit, "", true},
        {"held, one byte over", limit + 1, "", false},
        {"fetched, gone from storage", 0, "storage/blobs/none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wait below takes a non-empty list as the end of the case, so lengths from the case
        // before have to go first.
        game->blobs.clear();
        OFHighScore* score = NSCreate<OFHighScore>();
        // This id reappears in the invalidate_blob path that the fetched case waits for.
        score->setResourceId("41");
        if (c.held) score->blob = NSData::dataWithBytes(std::string(c.held, 'x').data(), c.held);
        else score->setBlobUrl(server_->url() + c.path);
        screen->downloadBlobForHighScore(score);
        // Waiting for either outcome makes a wrong one fail at once in the checks below instead of
        // running into the timeout.
        ASSERT_TRUE(waitUntil([&] { return !game->blobs.empty() || !UIAlertView::visibleAlerts().empty(); }));
        if (c.handed) {
            EXPECT_EQ(game->blobs, std::vector<std::size_t>{c.held});
            EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        } else {
            EXPECT_TRUE(game->blobs.empty());
            // Storage's 404 is reported to the server, and that report's answer
            // must add no alert of its own to the one the player gets.
            if (!c.held) {
                ASSERT_TRUE(waitUntil([&] {
                    return !server_->requestsTo("/high_scores/41/invalidate_blob.xml").empty();
                }));
                settle();
            }
            ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
            EXPECT_EQ(UIAlertView::visibleAlerts()[0]->title(), "Error!");
            UIAlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
            // Lets the dismissed alert leave, so that the next case does not find it and take it
            // for its own.
            settle();
        }
    }
}

// All time there are 33 scores: Me, Ann, Bo and 30 others. Everyone stops at 25, which the others'
// 1000 to 1029 fill alone, so the expected values are checked on the friends' section, where the
// scopes differ.
TEST_F(HighScoreScreens, EachScopeAsksForFriendsAndEveryoneAndShowsThreeSections) {
    NSAutoreleasePool pool;
    // Me and Ann (followed) with Bo and 30 others; Ann's score is three days old.
    follow("2");
    server_->addScore({"77", kBoard, 700, "700 m"});
    server_->addScore({"2", kBoard, 800, "800 m"});
    server_->addScore({"3", kBoard, 600, "600 m"});
    for (int i = 0; i < 30; ++i) server_->addScore({std::to_string(100 + i), kBoard, 1000 + i, ""});
    // Three days is outside Today's interval of 1 day and inside the week's 7, so Ann's 800 is
    // missing from just one of the three scopes.
    server_->setScoreDate({"2", kBoard, 800, "800 m"}, static_cast<double>(std::time(nullptr)) - 3 * 86400.0);
    Ref<TestBragger> bragger = NSCreate<TestBragger>();
    OFDelegatesContainer* delegates = OFDelegatesContainer::containerWithVuzoVedevDelegate(nullptr);
    delegates->setBragDelegate(bragger.get());
    VuzoVedev::setDelegates(delegates);
    // Cleared before the screen is made, because the All Time step counts the opening pair from
    // this log and does not clear it again.
    server_->clearLog();

    OFHighScoreController* screen = highScores();
    ASSERT_TRUE(screen);
    show(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->sections() != nullptr; }));
    settle();
    EXPECT_EQ(tabs(screen), (std::vector<std::string>{"All Time", "Today", "This week"}));
    EXPECT_EQ(screen->title(), "Cave Run");
    struct Step {
        const char* tab;
        const char* interval;  // "" not sent
        std::vector<int64_t> friends;
    };
    const Step steps[] = {{"All Time", "", {800, 700}}, {"Today", "1", {700}}, {"This week", "7", {800, 700}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tab);
        // All Time is what the screen loads when it opens; tapping it is not needed, and the pair
        // is already in the log.
        if (std::string(step.tab) != "All Time") {
            server_->clearLog();
            pickTab(screen, step.tab);
            ASSERT_TRUE(waitUntil([&] { return pageRequests().size() == 2 && !screen->loadingInProcess(); }));
            settle();
        }
        const auto requests = pageRequests();
        ASSERT_EQ(requests.size(), 2u);
        // One friends only, one global, in whichever order they arrived.
        EXPECT_NE(requests[0].param("friends_leaderboard") == "1", requests[1].param("friends_leaderboard") == "1");
        for (const auto& r : requests) {
            EXPECT_EQ(r.param("interval"), step.interval);
            // An interval that was not sent also reads as an empty string, so the check above
            // could not tell it from one sent empty; this one can.
            EXPECT_EQ(r.hasParam("interval"), *step.interval != 0);
            EXPECT_EQ(r.param("leaderboard_id"), kBoard);
        }
        // The player's own score (and its share row), the friends, then everyone, at most 25 each.
        EXPECT_EQ(highScoreScreensSectionsOf(screen), "My Score:1 Friends:" + std::to_string(step.friends.size()) + " Everyone:25");
        EXPECT_EQ(valuesIn(screen, "Friends"), step.friends);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2) << "the share row follows the ranked score";
    }
    // The share row asks the game's brag delegate.
    screen->onTrailingCellWasClickedForSection(static_cast<OFTableSectionDescription*>(screen->sections()->objectAtIndex(0)));
    // Asked once after three scopes were loaded, so 1 also shows that building the share rows did
    // not call the delegate.
    EXPECT_EQ(bragger->asked, 1);
}

// A friends' page may come sectioned, one section "Friends" holding the
// scores: its scores are the Friends rows, and the section is no row.
TEST_F(HighScoreScreens, AFriendsPageInSectionsShowsItsScores) {
    NSAutoreleasePool pool;
    follow("2");
    server_->addScore({"77", kBoard, 700, "700 m"});
    server_->addScore({"2", kBoard, 800, "800 m"});
    server_->addScore({"3", kBoard, 600, "600 m"});
    // Set before the screen is shown, as the first load already asks for the friends' page.
    server_->setFriendsScoresSectioned(true);
    OFHighScoreController* screen = highScores();
    ASSERT_TRUE(screen);
    show(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->sections() != nullptr; }));
    settle();
    EXPECT_EQ(highScoreScreensSectionsOf(screen), "My Score:1 Friends:2 Everyone:3");
    EXPECT_EQ(valuesIn(screen, "Friends"), (std::vector<int64_t>{800, 700}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 2);
    for (UITableViewCell* cell : screen->tableView()->visibleCells()) {
        // Section 1 is Friends, after My Score. A wrapper left in place would show here as a row
        // whose cell is not a score cell.
        if (NSIndexPath* path = screen->tableView()->indexPathForCell(cell); path && path->section() == 1) {
            EXPECT_NE(dynamic_cast<OFHighScoreCell*>(cell), nullptr);
        }
    }
}

// A section's header takes no touches: a tap on it is the list's, and ends
// there, with no row chosen and the screen where it was.
TEST_F(HighScoreScreens, ATapOnASectionsHeaderEndsInTheList) {
    NSAutoreleasePool pool;
    follow("2");
    server_->addScore({"77", kBoard, 700, "700 m"});
    server_->addScore({"2", kBoard, 800, "800 m"});
    OFHighScoreController* screen = highScores();
    ASSERT_TRUE(screen);
    show(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->sections() != nullptr; }));
    settle();
    // Goes through My Score, Friends and Everyone in turn; the same list is used throughout, so a
    // tap that left it tracking or selected would also show on the next header.
    for (unsigned i = 0; i < screen->sections()->count(); ++i) {
        UIView* header = static_cast<OFTableSectionDescription*>(screen->sections()->objectAtIndex(i))->headerView();
        ASSERT_NE(header, nullptr) << i;
        SCOPED_TRACE(i);
        driver_.tap(header);
        // Gives a wrongly chosen row time to push its screen, without which the check of the top
        // controller could pass too early.
        settle();
        EXPECT_FALSE(screen->tableView()->isTracking());
        EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), nullptr);
        EXPECT_EQ(nav_->topViewController(), screen);
    }
}

TEST_F(HighScoreScreens, APlayerWithoutAScoreIsNotRankedAndHasNoShareRow) {
    NSAutoreleasePool pool;
    server_->addScore({"3", kBoard, 600, "600 m"});
    OFHighScoreController* screen = highScores();
    show(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->sections() != nullptr; }));
    settle();
    // The friends' page is empty (only the player, without a score): its section does not show.
    EXPECT_EQ(highScoreScreensSectionsOf(screen), "My Score:1 Everyone:1");
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    auto rows = UITestDriver::visibleRows(screen->tableView());
    ASSERT_FALSE(rows.empty());
    // Searched for inside the row's text, as the row may hold more than the name and the score.
    EXPECT_NE(rows[0].find("Me | Not Ranked"), std::string::npos) << rows[0];
}

// The dates give every scope its own list: Today 700, This week 900 and 700, All Time 950, 900 and
// 700. The final rows therefore tell which scope's reply the list ended on.
TEST_F(HighScoreScreens, AScopePickedWhileALoadRunsIsWhatTheListEndsShowing) {
    NSAutoreleasePool pool;
    const double now = static_cast<double>(std::time(nullptr));
    server_->addScore({"77", kBoard, 700, "700 m"});
    server_->addScore({"3", kBoard, 900, "900 m"});
    server_->addScore({"2", kBoard, 950, "950 m"});
    server_->setScoreDate({"3", kBoard, 900, "900 m"}, now - 3 * 86400.0);
    server_->setScoreDate({"2", kBoard, 950, "950 m"}, now - 10 * 86400.0);
    OFHighScoreController* screen = highScores();
    show(screen);
    // The opening load must be over first; otherwise its requests could be caught by the hold or
    // counted in the log below.
    ASSERT_TRUE(waitUntil([&] { return screen->sections() != nullptr && !screen->loadingInProcess(); }));
    settle();
    // Today's pair is held until the test lets it go, so that "This week" is picked while it runs.
    SocialTestServer::Fault held;
    held.hold = true;
    // Two holds cover exactly Today's friends and everyone requests, so the week's pair that
    // follows is answered without another release.
    held.times = 2;
    server_->setFault(kScreensScores, held);
    server_->clearLog();
    pickTab(screen, "Today");
    ASSERT_TRUE(screen->loadingInProcess());
    // The loading overlay covers the tabs on this stack; the bar is told of
    // the choice as a tap would tell it.
    header(screen)->tabBar()->showTabNamed("This week");
    // Both requests must have reached the server before the release, so that Today's load is still
    // running when the other scope is picked.
    ASSERT_TRUE(waitUntil([&] { return server_->heldCount(kScreensScores) == 2; }));
    server_->releaseHeld(kScreensScores);
    // The result is not asserted: if the week's pair never comes, the comparison of the intervals
    // below fails and shows what was asked instead.
    waitUntil([&] { return pageRequests().size() == 4 && !screen->loadingInProcess(); });
    ASSERT_TRUE(waitUntil([&] { return !provider_->hasWorkInHand(); }));
    settle();
    // Nothing was asked while Today's pair ran; the week's pair followed it.
    std::vector<std::string> intervals;
    for (const auto& r : pageRequests()) intervals.push_back(r.param("interval"));
    EXPECT_EQ(intervals, (std::vector<std::string>{"1", "1", "7", "7"}));
    EXPECT_EQ(header(screen)->tabBar()->selectedTab()->name(), "This week");
    // The week's rows, not today's (700 alone) nor all time's (with 950).
    EXPECT_EQ(valuesIn(screen, "Everyone"), (std::vector<int64_t>{900, 700}));
}

// The replies are held until the screen has been popped, so they can only arrive after it is gone
// from the stack.
TEST_F(HighScoreScreens, RepliesForAPoppedScreenDoNotReachIt) {
    NSAutoreleasePool pool;
    server_->addScore({"77", kBoard, 700, "700 m"});
    SocialTestServer::Fault held;
    held.hold = true;
    server_->setFault(kScreensScores, held);
    // A Ref, because the pop gives up the stack's hold on the screen and the test still reads it
    // at the end.
    Ref<OFHighScoreController> screen = highScores();
    // A plain controller is the root, since a stack does not pop its root.
    show(NSCreate<UIViewController>());
    nav_->pushViewController(screen.get(), false);
    settle();
    ASSERT_TRUE(screen->loadingInProcess());
    nav_->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(waitUntil([&] { return server_->heldCount(kScreensScores) == 2; }));
    server_->releaseHeld(kScreensScores);
    // Both replies went out as 200, so the empty screen at the end is not the result of a failed
    // request.
    ASSERT_TRUE(waitUntil([&] {
        const auto r = pageRequests();
        return r.size() == 2 && r[0].status == 200 && r[1].status == 200;
    }));
    // Handed on to the client, which drops them.
    ASSERT_TRUE(waitUntil([&] { return !provider_->hasWorkInHand(); }));
    EXPECT_EQ(screen->sections(), nullptr);
    EXPECT_FALSE(screen->globalResources());
}

// The higher score is stored second and still expected in the first row, which shows that the rows
// go by value and not by the order of entry.
TEST_F(HighScoreScreens, OfflineThePlayersOwnScoresShowUnderOneTab) {
    NSAutoreleasePool pool;
    VuzoVedev::setSuccessfullyBootstrapped(false);
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(300, kBoard, VuzoVedev::lastLoggedInUserId()));
    ASSERT_TRUE(OFHighScoreService::localSetHighScore(500, kBoard, VuzoVedev::lastLoggedInUserId()));
    // A place and a unit that would show the map online.
    VuzoVedev::setUserDistanceUnit(2);
    Ref<OFLocation> place = NSCreate<OFLocation>();
    place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(51.5, -0.1), nullptr);
    VuzoVedev::setUserLocation(place.get());
    server_->clearLog();
    OFHighScoreController* screen = highScores();
    show(screen);
    settle();
    EXPECT_EQ(tabs(screen), std::vector<std::string>{"My Scores"});
    std::vector<std::string> rows = UITestDriver::visibleRows(screen->tableView());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("1. Unregistered User | 500"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("2. Unregistered User | 300"), std::string::npos) << rows[1];
    auto* cell = dynamic_cast<OFHighScoreCell*>(
        screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_TRUE(cell->disclosureIndicator()->isHidden());
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(pageRequests().empty());
    // The position belongs to the shared client and this fixture's own TearDown does not reset it,
    // so the test does.
    VuzoVedev::setUserLocation(nullptr);
}

TEST_F(HighScoreScreens, OnlineWithAPlaceTheMapButtonShows) {
    NSAutoreleasePool pool;
    Ref<OFLocation> place = NSCreate<OFLocation>();
    place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(51.5, -0.1), nullptr);
    VuzoVedev::setUserLocation(place.get());
    // The place stays the same in both passes, so the unit alone decides whether the button shows.
    for (long unit : {2L, 1L}) {
        SCOPED_TRACE(unit);
        VuzoVedev::setUserDistanceUnit(unit);
        OFHighScoreController* screen = highScores();
        show(screen);
        settle();
        // Unit 1: the player shares no place.
        EXPECT_EQ(screen->navigationItem()->rightBarButtonItem() != nullptr, unit != 1);
        // show() in the next pass replaces nav_ without removing its view from the window.
        nav_->view()->removeFromSuperview();
    }
    VuzoVedev::setUserLocation(nullptr);
}

// A position that comes while the board is shown brings the map button; a
// refused upload that drops it takes the button away again.
TEST_F(HighScoreScreens, TheMapButtonFollowsThePlayersPosition) {
    NSAutoreleasePool pool;
    VuzoVedev::setUserLocation(nullptr);
    VuzoVedev::setUserDistanceUnit(2);
    OFHighScoreController* screen = highScores();
    show(screen);
    settle();
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    Ref<OFLocation> place = NSCreate<OFLocation>();
    // The place becomes the player's before it has any coordinates; they come with the next call,
    // while the board is already on screen.
    VuzoVedev::setUserLocation(place.get());
    place->locationManagerDidUpdateToLocation(nullptr, CLLocation::locationWithLatitude(51.5, -0.1), nullptr);
    settle();
    ASSERT_NE(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->action(), sel("clickedMap"));
    // Called directly, so the refusal needs no request to the server.
    place->_onSetLocationFailed(nullptr);
    settle();
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    nav_->view()->removeFromSuperview();
    VuzoVedev::setUserLocation(nullptr);
}

TEST_F(HighScoreScreens, AnIdTheGamesVersionDoesNotKnowShowsWhyAndAsksNothing) {
    NSAutoreleasePool pool;
    server_->clearLog();
    OFHighScoreController* screen = highScores("no-such-board");
    ASSERT_TRUE(screen);
    // The screen itself is still made for an unknown id; only its leaderboard is null, and that
    // state has to survive being shown.
    EXPECT_EQ(screen->leaderboard(), nullptr);
    show(screen);
    settle();
    EXPECT_TRUE(driver_.findByText("This leaderboard does not exist for your game's version!  Please update your "
                                   "version of the game and try again."));
    // The condition is never true, so this simply keeps the client running for the whole timeout
    // and gives a late request the chance to appear in the log.
    waitUntil([] { return false; }, 0.2);
    EXPECT_TRUE(pageRequests().empty());
}

TEST_F(HighScoreScreens, TheLeaderboardsListOpensTheChosenBoardsScores) {
    NSAutoreleasePool pool;
    // Defined before the list is loaded, so that the list's first request already returns two
    // boards.
    server_->defineLeaderboard({"741557", "Deep Dive"});
    auto* list = dynamic_cast<OFLeaderboardController*>(OFControllerLoaderObjC::loader()->load("Leaderboard"));
    ASSERT_TRUE(list);
    show(list);
    ASSERT_TRUE(waitUntil([&] { return list->sections() != nullptr; }));
    settle();
    const std::vector<std::string> rows = UITestDriver::visibleRows(list->tableView());
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Cave Run");
    EXPECT_EQ(rows[1], "Deep Dive");
    // Row 1 is Deep Dive. The fixture's default board is Cave Run in row 0, so a list that ignored
    // the chosen row would fail the id check at the end.
    driver_.tap(list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    settle();
    // The list stays at the root and the scores lie above it, at index 1.
    ASSERT_EQ(nav_->viewControllers().size(), 2u);
    auto* scores = dynamic_cast<OFHighScoreController*>(nav_->viewControllers()[1]);
    ASSERT_TRUE(scores);
    ASSERT_TRUE(scores->leaderboard());
    EXPECT_EQ(scores->leaderboard()->resourceId(), "741557");
}
