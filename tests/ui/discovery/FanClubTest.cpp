// The fan club's menu against the loopback server: which rows a game gets
// and in what order, each row's icon and what it opens, the visit reported
// once per screen, and the unread announcements only on the running game's
// club.
#include <gtest/gtest.h>

#include <algorithm>

#include "FanClubFixture.h"
#include "Foundation/NSIndexPath.h"
#include "OFAnnouncementBrowserController.h"
#include "OFBadgeView.h"
#include "OFFanClubCell.h"
#include "OFFanClubController.h"
#include "OFFavoriteThisGameController.h"
#include "OFImageLoader.h"
#include "OFNewsLetterController.h"
#include "OFPlayedGameController.h"
#include "OFSelectInviteTypeController.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITableView.h"

namespace {

std::vector<OFFanClubCell*> cells(OFFanClubController* club) {
    std::vector<OFFanClubCell*> out;
    auto* section = dynamic_cast<OFTableSectionDescription*>(club->sections()->objectAtIndex(0));
    for (NSObject* o : *section->staticCells()) out.push_back(dynamic_cast<OFFanClubCell*>(o));
    return out;
}

// The rows in order, as the table lists them (some may be scrolled out of sight).
std::vector<std::string> fanClubTitles(OFFanClubController* club) {
    std::vector<std::string> out;
    UITableView* table = club->tableView();
    for (long row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto* cell = dynamic_cast<OFFanClubCell*>(
            club->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(row, 0)));
        out.push_back(cell ? cell->titleLabel()->text() : "<not a fan club row>");
    }
    return out;
}

OFFanClubCell* rowTitled(OFFanClubController* club, const std::string& title) {
    for (OFFanClubCell* cell : cells(club))
        if (cell->titleLabel()->text() == title) return cell;
    return nullptr;
}

const char* const kFavorite = "Add Game as Favorite";
const char* const kInvite = "Invite a Friend to Play";
const char* const kAnnouncements = "Developer Announcements";
const char* const kNewsletter = "Subscribe to Newsletter";
const char* const kSuggest = "Suggest a Feature";
const char* const kMoreGames = "More Games";

}  // namespace

TEST(FanClub, RowsFollowWhatTheGameOffers) {
    FanClubOnDashboard s;
    s.openDashboard();
    struct Case {
        bool purchases, featured, userContent;
        std::vector<std::string> rows;
    } cases[] = {
        {true, true, true, {kFavorite, kInvite, kAnnouncements, kNewsletter, kSuggest, kMoreGames}},
        {false, true, true, {kFavorite, kAnnouncements, kNewsletter, kSuggest, kMoreGames}},
        {true, true, false, {kFavorite, kInvite, kAnnouncements, kNewsletter, kMoreGames}},
        {true, false, true, {kFavorite, kInvite, kAnnouncements, kNewsletter, kSuggest}},
        {false, false, false, {kFavorite, kAnnouncements, kNewsletter}},
    };
    for (const Case& c : cases) {
        s.setLocalGame(c.purchases, c.featured);
        VuzoVedev::_setDeveloperDisabledUserGeneratedContent(!c.userContent);
        auto* club = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
        ASSERT_NE(club, nullptr);
        EXPECT_EQ(fanClubTitles(club), c.rows) << c.purchases << c.featured << c.userContent;
        for (OFFanClubCell* cell : cells(club)) EXPECT_NE(cell->iconView()->image(), nullptr) << cell->titleLabel()->text();
        s.nav()->popViewControllerAnimated(false);
        s.settle();
    }
    // Each row's icon is its own.
    s.setLocalGame(true, true);
    VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false);
    auto* club = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(rowTitled(club, kFavorite)->iconView()->image(), OFImageLoader::loadImage("OFFanClubIconStar.png"));
    EXPECT_EQ(rowTitled(club, kMoreGames)->iconView()->image(), OFImageLoader::loadImage("OFFanClubIconMoreGames.png"));
    EXPECT_NE(rowTitled(club, kFavorite)->iconView()->image(), rowTitled(club, kMoreGames)->iconView()->image());
}

// A game whose page names no suggestions forum is not offered "Suggest a
// Feature": it would open a topic without an id.
TEST(FanClub, NoSuggestionRowWithoutTheGamesSuggestionsForum) {
    FanClubOnDashboard s;
    s.openDashboard();
    for (const char* forum : {"", "sugg-1"}) {
        s.setLocalGame(true, true);
        OFGameProfilePageInfo* info = VuzoVedev::localGameProfileInfo();
        info->setSuggestionsForumId(forum);
        VuzoVedev::setLocalGameProfileInfo(info);
        auto* club = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
        ASSERT_NE(club, nullptr);
        const std::vector<std::string> titles = fanClubTitles(club);
        EXPECT_EQ(std::count(titles.begin(), titles.end(), kSuggest), *forum ? 1 : 0) << "forum '" << forum << "'";
        s.nav()->popViewControllerAnimated(false);
        s.settle();
    }
}

// A tap on a row pushes its screen: by name, or through the menu's own
// selector (the developer's other games as the "more_games" list).
TEST(FanClub, RowsOpenTheirScreens) {
    FanClubOnDashboard s;
    s.openDashboard();
    auto* club = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
    ASSERT_NE(club, nullptr);
    const size_t depth = s.depth();
    auto open = [&](const std::string& title) -> UIViewController* {
        // Selected through the table: the lower rows lie below the phone's screen.
        const std::vector<std::string> shown = fanClubTitles(club);
        const auto at = std::find(shown.begin(), shown.end(), title);
        if (at == shown.end()) return nullptr;
        club->tableViewDidSelectRowAtIndexPath(club->tableView(),
                                               NSIndexPath::indexPathForRow(static_cast<long>(at - shown.begin()), 0));
        s.driver().advance(0.6);
        s.settle();
        UIViewController* pushed = s.depth() == depth + 1 ? s.top() : nullptr;
        while (s.depth() > depth) s.nav()->popViewControllerAnimated(false);
        s.settle();
        return pushed;
    };
    EXPECT_NE(dynamic_cast<OFFavoriteThisGameController*>(open(kFavorite)), nullptr);
    EXPECT_NE(dynamic_cast<OFSelectInviteTypeController*>(open(kInvite)), nullptr);
    EXPECT_NE(dynamic_cast<OFAnnouncementBrowserController*>(open(kAnnouncements)), nullptr);
    EXPECT_NE(dynamic_cast<OFNewsLetterController*>(open(kNewsletter)), nullptr);
    auto* more = dynamic_cast<OFPlayedGameController*>(open(kMoreGames));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->targetDiscoveryPageName(), "developers_picks");
}

// The visit is reported for the club's game when the screen first shows,
// not again when it shows after a pushed screen; a new screen reports again.
TEST(FanClub, VisitReportedOncePerScreen) {
    FanClubOnDashboard s;
    s.openDashboard();
    s.concern(FanClubOnDashboard::gameInfo(FanClubOnDashboard::kOtherGameId, "Kite Flyer"));
    auto* club = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
    ASSERT_NE(club, nullptr);
    ASSERT_TRUE(s.spinUntil([&] { return s.fanClub->visits(FanClubOnDashboard::kOtherGameId) >= 1; }));
    EXPECT_TRUE(club->registeredView());
    s.driver().tap(rowTitled(club, kFavorite));
    s.driver().advance(0.6);
    s.settle();
    ASSERT_NE(dynamic_cast<OFFavoriteThisGameController*>(s.top()), nullptr);
    s.nav()->popViewControllerAnimated(true);
    s.driver().advance(0.6);
    s.settle();
    ASSERT_EQ(s.top(), club);
    EXPECT_EQ(s.server.requestsTo("/client_application_users/fan_club").size(), 1u);
    s.nav()->popViewControllerAnimated(false);
    ASSERT_NE(s.push<OFFanClubController>("FanClub", VuzoVedev::localUser()), nullptr);
    ASSERT_TRUE(s.spinUntil([&] { return s.fanClub->visits(FanClubOnDashboard::kOtherGameId) >= 2; }));
    EXPECT_EQ(s.fanClub->visits(FanClubOnDashboard::kGameId), 0);
}

// The unread count sits on the announcements row of the running game's club
// only; another game's club shows no badge.
TEST(FanClub, AnnouncementsBadgeOnlyOnTheRunningGame) {
    FanClubOnDashboard s;
    OFAnnouncementService::sharedInstance()->setUnseenAnnouncementCount(4);
    s.openDashboard();
    s.concern(VuzoVedev::localGameProfileInfo());
    auto* own = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
    ASSERT_NE(own, nullptr);
    for (OFFanClubCell* cell : cells(own)) {
        const bool announcements = cell->titleLabel()->text() == kAnnouncements;
        EXPECT_EQ(cell->badgeView()->value(), announcements ? 4 : 0) << cell->titleLabel()->text();
        EXPECT_EQ(UITestDriver::isShown(cell->badgeView()), announcements) << cell->titleLabel()->text();
    }
    s.nav()->popViewControllerAnimated(false);
    s.settle();
    s.concern(FanClubOnDashboard::gameInfo(FanClubOnDashboard::kOtherGameId, "Kite Flyer"));
    auto* other = s.push<OFFanClubController>("FanClub", VuzoVedev::localUser());
    ASSERT_NE(other, nullptr);
    for (OFFanClubCell* cell : cells(other)) {
        EXPECT_EQ(cell->badgeView()->value(), 0) << cell->titleLabel()->text();
        EXPECT_FALSE(UITestDriver::isShown(cell->badgeView()));
    }
}
