// Review pictures of the played-games and discovery screens on the dashboard
// the game opens, on the phone and on the large screen: the local player's
// games compared with a friend's (two columns, the win mark, the cart), the
// favourites tab, the catalogue's front page with its footer on the "More
// Games" tab, and a discovery page with its banner in the strip.
// BIRD_WRITE_REVIEW=1 writes them to tests/ui/review/.
#include <gtest/gtest.h>

#include "DiscoveryFixture.h"
#include "ImageTestServer.h"
#include "OFGameDiscoveryController.h"
#include "OFPlayedGameController.h"
#include "OFTabbedPageHeaderController.h"
#include "UIKit/UITableView.h"

namespace {
struct DiscoveryReviewCase {
    const char* profile;
};

void serveArt(DiscoveryOnDashboard& s, ImageTestServer& pictures) {
    pictures.addPicture("sky", 80, 80, 90, 160, 220);
    pictures.addPicture("dive", 80, 80, 40, 70, 140);
    pictures.addPicture("moon", 80, 80, 200, 190, 120);
    pictures.addPicture("puzzles", 300, 116, 220, 120, 60);
    pictures.addPicture("racing", 300, 116, 70, 150, 90);
    pictures.addPicture("banner", 640, 58, 230, 200, 70);
    using G = DiscoveryRoutes::Game;
    s.discovery->setGamesOf("77", {
        G{"g1", "Sky Run", pictures.url("/pic/sky"), "", 3, {{"2", 1250, true, true}, {"77", 980, true, true}}},
        G{"g2", "Deep Dive", pictures.url("/pic/dive"), "", 1, {{"2", 420, true, false}, {"77", 0, false, false}}},
        G{"g3", "Moon Hop", pictures.url("/pic/moon"), "", 0, {{"2", 300, true, false}, {"77", 300, true, false}}},
        G{"g4", "Bird Cave", pictures.url("/pic/sky"), "", 2, {{"2", 150, true, false}, {"77", 2400, true, true}}},
    });
    s.discovery->setCategories({
        {"Puzzles", "Think before you tap", "24 games", pictures.url("/pic/puzzles"), "puzzles", "Puzzle Games"},
        {"Racing", "Fast and faster", "11 games", pictures.url("/pic/racing"), "racing", "Racing Games"},
        {"What my friends play", "See what they play now", "", pictures.url("/pic/moon"),
         "what_are_my_friends_playing_find_friends", ""},
    });
    s.discovery->setPage(
        "puzzles",
        {{"", "banner_frame_content", {DiscoveryRoutes::bannerXml(pictures.url("/pic/banner"), "racing", "Racing Games")}, ""},
         {"", "games",
          {DiscoveryRoutes::gameXml(G{"g5", "Block Drop", pictures.url("/pic/dive"), "", 2, {{"77", 0, false, false}}}),
           DiscoveryRoutes::gameXml(G{"g6", "Tile Turn", pictures.url("/pic/moon"), "", 0, {}})}, ""},
         {"", "news", {DiscoveryRoutes::newsXml("n1", "Night cave is out", "Fly the new cave tonight", pictures.url("/pic/sky"))}, ""}});
}

// Lets the pictures arrive and the cross-fades end.
void letPicturesIn(DiscoveryOnDashboard& s) {
    for (int i = 0; i < 10; ++i) {
        s.driver().advance(0.1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    s.driver().settle();
}
}  // namespace

TEST(DiscoveryReview, PlayedGamesAndCatalogue) {
    for (const DiscoveryReviewCase c : {DiscoveryReviewCase{"iphone"}, DiscoveryReviewCase{"ipad"}}) {
        SCOPED_TRACE(c.profile);
        const std::string suffix = std::string("-") + c.profile + ".png";
        DiscoveryOnDashboard s(c.profile);
        ASSERT_TRUE(s.game->ok());
        ImageTestServer pictures;
        serveArt(s, pictures);
        s.openDashboard();

        // Robin's games, compared with Kit's on each row.
        auto* games = s.push<OFPlayedGameController>("PlayedGame", VuzoVedev::localUser());
        ASSERT_NE(games, nullptr);
        letPicturesIn(s);
        EXPECT_FALSE(s.game->picture("discovery-played-games" + suffix).rgba.empty());
        auto* header = dynamic_cast<OFTabbedPageHeaderController*>(games->tableHeaderController());
        ASSERT_NE(header, nullptr);
        // Tapped as a player taps it, so that the bar shows it chosen.
        UIView* favorites = s.driver().findByText("Favorite Games");
        ASSERT_NE(favorites, nullptr);
        s.driver().tap(favorites);
        s.driver().advance(0.3);
        s.settle();
        EXPECT_TRUE(games->inFavoriteTab());
        letPicturesIn(s);
        EXPECT_FALSE(s.game->picture("discovery-favorite-games" + suffix).rgba.empty());

        // The "More Games" tab: the catalogue's front page.
        s.game->dashboard()->showTabViewControllerNamed("GameDiscovery", true);
        s.driver().advance(0.5);
        s.settle();
        auto* front = dynamic_cast<OFGameDiscoveryController*>(s.top());
        ASSERT_NE(front, nullptr);
        letPicturesIn(s);
        EXPECT_FALSE(s.game->picture("discovery-front-page" + suffix).rgba.empty());

        // A category: its page with the banner in the strip.
        front->tableViewDidSelectRowAtIndexPath(front->tableView(), NSIndexPath::indexPathForRow(0, 0));
        s.driver().advance(0.6);
        s.settle();
        auto* puzzles = dynamic_cast<OFPlayedGameController*>(s.top());
        ASSERT_NE(puzzles, nullptr);
        EXPECT_TRUE(puzzles->isBannerAvailableNow());
        letPicturesIn(s);
        EXPECT_FALSE(s.game->picture("discovery-page-banner" + suffix).rgba.empty());
    }
}
