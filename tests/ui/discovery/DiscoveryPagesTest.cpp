// The discovery catalogue against the loopback server: the front page of
// categories with its footer, categories, banners and news opening their
// screens, the banner section taken into the banner strip, the shake that
// deals a new selection on the "rivor_five" page, and the "More Games" tab.
#include <gtest/gtest.h>

#include <algorithm>

#include "DiscoveryFixture.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFGameDiscoveryCategoryCell.h"
#include "OFGameDiscoveryController.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryNewsItemCell.h"
#include "OFGameDiscoveryNewsItemController.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFPlayedGameController.h"
#include "OFTabBar.h"
#include "OFTabBarItem.h"
#include "UIKit/UIAccelerometer.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"

namespace {
using Category = DiscoveryRoutes::Category;

std::vector<std::string> discoveryPagesRows(OFPlayedGameController* list) {
    std::vector<std::string> out;
    for (const std::string& row : UITestDriver::visibleRows(list->tableView()))
        if (row.rfind("No More To Load", 0) != 0) out.push_back(row.substr(0, row.find(" |")));
    return out;
}

OFPlayedGameController* page(DiscoveryOnDashboard& s, const std::string& context) {
    return s.push<OFPlayedGameController>(
        "PlayedGame", VuzoVedev::localUser(),
        NSMutableDictionary::dictionaryWithObject(NSString::stringWithString(context), "context"));
}

void discoveryTapRow(DiscoveryOnDashboard& s, OFPlayedGameController* list, long row) {
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), NSIndexPath::indexPathForRow(row, 0));
    s.driver().advance(0.6);
    s.settle();
}

// The visible cells of a kind, top first.
template <class Cell>
std::vector<Cell*> discoveryCells(UITableView* table) {
    std::vector<Cell*> out;
    for (UITableViewCell* c : table->visibleCells())
        if (auto* cell = dynamic_cast<Cell*>(c)) out.push_back(cell);
    std::sort(out.begin(), out.end(), [](Cell* a, Cell* b) { return a->frame().origin.y < b->frame().origin.y; });
    return out;
}

struct DiscoveryRecorder : UIAccelerometerDelegate {
    int readings = 0;
    void accelerometerDidAccelerate(UIAccelerometer*, UIAcceleration*) override { ++readings; }
};

// One burst over an axis: up past 1 and down past -1 within ten readings.
void shake(UIAccelerometer* a) {
    for (double x : {0.2, 1.6, -1.5, 0.3}) a->deliver(x, 0, -1, 0);
}
}  // namespace

TEST(Discovery, FrontPageCategoriesAndFooter) {
    DiscoveryOnDashboard s;
    s.discovery->setCategories({{"Puzzles", "Think first", "12 games", "", "puzzles", "Puzzle Games"},
                                {"Friends", "See what they play", "", "", "what_are_my_friends_playing_find_friends", ""},
                                {"Broken", "", "", "", "../../users", "Nope"}});
    s.discovery->setPage("puzzles", {{"", "games", {DiscoveryRoutes::gameXml({"g1", "Block Drop", "", "", 0, {}})}, ""}});
    s.openDashboard();
    auto* front = s.push<OFGameDiscoveryController>("GameDiscovery", VuzoVedev::localUser());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(s.pageRequests(""), 1u);
    EXPECT_EQ(discoveryPagesRows(front), (std::vector<std::string>{"Puzzles", "Friends", "Broken"}));
    EXPECT_FALSE(front->allowEditing());
    UIView* footer = front->tableView()->tableFooterView();
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->frame().size.height, 32);
    EXPECT_NE(s.driver().findByText(OFGameDiscoveryController::kFooterText), nullptr);

    // A category pushes its page with its title.
    const size_t depth = s.depth();
    discoveryTapRow(s, front, 0);
    auto* puzzles = dynamic_cast<OFPlayedGameController*>(s.top());
    ASSERT_NE(puzzles, nullptr);
    EXPECT_EQ(puzzles->targetDiscoveryPageName(), "puzzles");
    EXPECT_EQ(puzzles->navigationItem()->title(), "Puzzle Games");
    EXPECT_EQ(discoveryPagesRows(puzzles), (std::vector<std::string>{"Block Drop"}));
    s.nav()->popViewControllerAnimated(false);
    s.settle();

    // A server's action that is not a page name opens nothing.
    discoveryTapRow(s, front, 2);
    EXPECT_EQ(s.depth(), depth);

    // Finding friends: the import screen, and the list asked again when shown again.
    discoveryTapRow(s, front, 1);
    EXPECT_NE(dynamic_cast<DiscoveryTestImportFriendsController*>(s.top()), nullptr);
    s.nav()->popViewControllerAnimated(false);
    EXPECT_TRUE(s.spinUntil([&] { return s.pageRequests("") == 2; }));
}

// A category's or a news item's icon that does not load (the server has no
// such picture, or none is named) shows the default game icon, never an
// empty frame.
TEST(Discovery, IconsThatDoNotLoadShowTheDefaultIcon) {
    DiscoveryOnDashboard s;
    const std::string missing = s.server.url() + "pictures/none.png";
    s.discovery->setCategories({{"Puzzles", "Think first", "", missing, "puzzles", "Puzzle Games"},
                                {"Friends", "See what they play", "", "", "friends", ""}});
    s.discovery->setPage("developers_picks", {{"", "news", {DiscoveryRoutes::newsXml("n9", "Night cave", "Out now", missing)}, ""}});
    s.openDashboard();
    UIImage* fallback = OFImageLoader::loadImage("OFDefaultApplicationIcon.png");
    ASSERT_NE(fallback, nullptr);
    auto* front = s.push<OFGameDiscoveryController>("GameDiscovery", VuzoVedev::localUser());
    ASSERT_NE(front, nullptr);
    auto categories = discoveryCells<OFGameDiscoveryCategoryCell>(front->tableView());
    ASSERT_EQ(categories.size(), 2u);
    for (OFGameDiscoveryCategoryCell* cell : categories)
        EXPECT_TRUE(s.spinUntil([&] { return cell->iconView()->image() == fallback; })) << UITestDriver::textOf(cell->nameLabel());
    s.nav()->popViewControllerAnimated(false);
    s.settle();
    auto* picks = page(s, "more_games");
    ASSERT_NE(picks, nullptr);
    auto news = discoveryCells<OFGameDiscoveryNewsItemCell>(picks->tableView());
    ASSERT_EQ(news.size(), 1u);
    EXPECT_TRUE(s.spinUntil([&] { return news[0]->iconView()->image() == fallback; }));
}

TEST(Discovery, BannerSectionNewsAndBannerLinks) {
    DiscoveryOnDashboard s;
    s.discovery->setPage(
        "developers_picks",
        {{"", "banner_frame_content", {DiscoveryRoutes::bannerXml("http://127.0.0.1:1/b.png", "puzzles", "Puzzle Games")}, ""},
         {"", "news", {DiscoveryRoutes::newsXml("n9", "Night cave", "Out now")}, ""}});
    s.discovery->setPage("puzzles", {{"", "games", {DiscoveryRoutes::gameXml({"g1", "Block Drop", "", "", 0, {}})}, ""}});
    s.openDashboard();
    auto* picks = page(s, "more_games");
    ASSERT_NE(picks, nullptr);
    auto* banner = dynamic_cast<OFGameDiscoveryImageHyperlink*>(picks->headerBannerResource());
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->imageUrl(), "http://127.0.0.1:1/b.png");
    EXPECT_TRUE(picks->isBannerAvailableNow());
    // The banner's section is not a row.
    EXPECT_EQ(discoveryPagesRows(picks), (std::vector<std::string>{"Night cave"}));

    // The news row opens the item's page.
    discoveryTapRow(s, picks, 0);
    auto* news = dynamic_cast<OFGameDiscoveryNewsItemController*>(s.top());
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->newsItem()->resourceId(), "n9");
    s.nav()->popViewControllerAnimated(false);
    s.settle();

    // The banner links to its category page.
    picks->onBannerClicked();
    s.driver().advance(0.6);
    s.settle();
    auto* puzzles = dynamic_cast<OFPlayedGameController*>(s.top());
    ASSERT_NE(puzzles, nullptr);
    EXPECT_EQ(puzzles->targetDiscoveryPageName(), "puzzles");
    // A page without a banner section clears the banner.
    EXPECT_EQ(puzzles->headerBannerResource(), nullptr);
    s.nav()->popViewControllerAnimated(false);
    s.settle();
    s.discovery->setPage("developers_picks", {{"", "news", {DiscoveryRoutes::newsXml("n9", "Night cave", "Out now")}, ""}});
    picks->reloadDataFromServer();
    s.settle();
    EXPECT_EQ(picks->headerBannerResource(), nullptr);
    EXPECT_FALSE(picks->isBannerAvailableNow());
}

TEST(Discovery, ShakeDealsANewSelection) {
    DiscoveryOnDashboard s;
    s.discovery->setPage("rivor_five", {{"", "games", {DiscoveryRoutes::gameXml({"g1", "Block Drop", "", "", 0, {}})}, ""}});
    UIAccelerometer* accelerometer = UIAccelerometer::sharedAccelerometer();
    DiscoveryRecorder earlier;
    accelerometer->setDelegate(&earlier);
    accelerometer->setUpdateInterval(0.5);
    s.openDashboard();
    auto* five = page(s, "rivor_five");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(s.pageRequests("rivor_five"), 1u);
    EXPECT_EQ(accelerometer->delegate(), five);
    EXPECT_DOUBLE_EQ(accelerometer->updateInterval(), 0.1);
    ASSERT_NE(five->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_EQ(five->navigationItem()->rightBarButtonItem()->title(), "Shuffle");

    // Readings inside the band are no shake.
    for (int i = 0; i < 20; ++i) accelerometer->deliver(0.9, -0.9, -1, 0);
    s.settle();
    EXPECT_EQ(s.pageRequests("rivor_five"), 1u);
    // One above 1 and one below -1 on the same axis within ten readings are.
    shake(accelerometer);
    EXPECT_TRUE(s.spinUntil([&] { return s.pageRequests("rivor_five") == 2; }));
    // Wait for the reload to finish; a shake within the second after it is ignored...
    EXPECT_TRUE(s.spinUntil([&] { return s.quiet(); }));
    s.driver().advance(0.5);
    shake(accelerometer);
    s.driver().advance(0.1);
    EXPECT_TRUE(s.spinUntil([&] { return s.quiet(); }));
    EXPECT_EQ(s.pageRequests("rivor_five"), 2u);
    // ...one after it is taken.
    s.driver().advance(0.6);
    shake(accelerometer);
    EXPECT_TRUE(s.spinUntil([&] { return s.pageRequests("rivor_five") == 3; }));
    s.settle();
    // The button does the same.
    five->navigationItem()->rightBarButtonItem()->sendAction();
    EXPECT_TRUE(s.spinUntil([&] { return s.pageRequests("rivor_five") == 4; }));
    s.settle();

    // Leaving gives the accelerometer back, also while a reload runs.
    const std::string reloadPath = "/game_discovery_categories/rivor_five.xml";
    SocialTestServer::Fault held;
    held.hold = true;
    s.server.setFault(reloadPath, held);
    five->rivorFiveShuffle();
    ASSERT_TRUE(s.spinUntil([&] { return s.server.heldCount(reloadPath) == 1; }));
    s.nav()->popViewControllerAnimated(false);
    s.driver().advance(0.5);
    EXPECT_EQ(accelerometer->delegate(), &earlier);
    EXPECT_DOUBLE_EQ(accelerometer->updateInterval(), 0.5);
    accelerometer->deliver(2, 0, 0, 0);
    EXPECT_EQ(earlier.readings, 1);
    s.server.releaseHeld(reloadPath);
    s.settle();
    accelerometer->setDelegate(nullptr);
    accelerometer->setUpdateInterval(0.1);

    // The shake test itself, over each sample window.
    struct Case {
        std::array<float, 10> samples;
        bool shake;
    };
    const Case cases[] = {
        {{1.1f, -1.1f}, true},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5f}, false},
        {{1.0f, -1.0f}, false},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2, -1.01f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(OFPlayedGameController::checkShakeOnAxis(c.samples), c.shake);
}

TEST(Discovery, MoreGamesTabShowsTheCatalogue) {
    DiscoveryOnDashboard s;
    s.discovery->setCategories({{"Puzzles", "Think first", "", "", "puzzles", "Puzzle Games"}});
    s.openDashboard();
    OFTabbedDashboardController* dash = s.game->dashboard();
    ASSERT_NE(dash, nullptr);
    dash->showTabViewControllerNamed("GameDiscovery", true);
    s.driver().advance(0.5);
    s.settle();
    auto* front = dynamic_cast<OFGameDiscoveryController*>(s.top());
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(s.depth(), 1u);
    EXPECT_EQ(discoveryPagesRows(front), (std::vector<std::string>{"Puzzles"}));
}
