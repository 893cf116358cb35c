// The played-games list, a page of the discovery catalogue and the
// catalogue's front page (the "More Games" tab's root), each with 10,000 rows, scrolled in the middle of the list over a game frame: the
// client's own screens, cells and art from the bundle, in a navigation stack
// turned a quarter turn inside the portrait screen, composited over a
// full-screen game frame, against the floor: raw OpenGL ES drawing the same
// textured quads with the same fills (ViewBenchListFloor.h). The played
// games compare two players, so every row shows both columns with the
// winner's mark and the game's icon; the catalogue page mixes games,
// categories and news in sections; the front page lists categories, each
// with its icon, two lines and its count, over the footer. The icons are in the image cache, as
// after a first showing. The ratio of CPU per frame is printed for each
// list (medians of interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_discovery_lists
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSMutableArray.h"
#include "OFGameDiscoveryCategory.h"
#include "OFGameDiscoveryController.h"
#include "OFGameDiscoveryNewsItem.h"
#include "OFPlayedGame.h"
#include "OFPlayedGameController.h"
#include "OFTableSectionDescription.h"
#include "OFUserGameStat.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;
constexpr long kPerSection = 100;

OFPlayedGame* game(long i, const std::vector<std::string>& icons) {
    static const char* const names[] = {"Bird Cave", "Cave Racer", "Moth Flight", "Deep Glide", "Harbour Lights"};
    OFPlayedGame* g = NSCreate<OFPlayedGame>();
    g->setResourceId(std::to_string(70000 + i));
    g->setClientApplicationId(std::to_string(9000 + i));
    g->setName(std::string(names[i % 5]) + " " + std::to_string(i + 1));
    g->setIconUrl(icons[static_cast<size_t>(i) % icons.size()]);
    g->setFriendsWithApp(static_cast<int>(i % 4));
    return g;
}

OFUserGameStat* stat(const std::string& user, int score, bool favorite) {
    OFUserGameStat* s = NSCreate<OFUserGameStat>();
    s->setUserId(user);
    s->setUserGamerScore(score);
    s->setUserHasGame(true);
    s->setUserFavoritedGame(favorite);
    return s;
}

// Another player's games beside the local player's: both columns on every row.
OFPaginatedSeries* comparedGames(long rows) {
    const std::vector<std::string> icons = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFPlayedGame* g = game(i, icons);
        NSMutableArray* stats = NSMutableArray::array();
        stats->addObject(stat("2", static_cast<int>(100 + i % 700), i % 3 == 0));
        stats->addObject(stat(VuzoVedev::lastLoggedInUserId(), static_cast<int>(100 + (i * 7) % 700), i % 4 == 0));
        g->setUserGameStats(stats);
        p->addObject(g);
    }
    return p;
}

// A catalogue page in sections: mostly games, every tenth row news and
// every tenth a category.
OFGameDiscoveryCategory* category(long i, const std::string& icon) {
    OFGameDiscoveryCategory* c = NSCreate<OFGameDiscoveryCategory>();
    c->setResourceId(std::to_string(50000 + i));
    c->setName("Flying Games " + std::to_string(i + 1));
    c->setSubtext("Games that take to the air");
    c->setSecondaryText(std::to_string(10 + i % 40) + " games");
    c->setIconUrl(icon);
    c->setTargetDiscoveryActionName("flying_games");
    c->setTargetDiscoveryPageTitle("Flying Games");
    return c;
}

OFPaginatedSeries* cataloguePage(long rows) {
    const std::vector<std::string> icons = viewbench::cachedPictures();
    OFPaginatedSeries* sections = OFPaginatedSeries::paginatedSeries();
    for (long from = 0; from < rows; from += kPerSection) {
        OFPaginatedSeries* page = OFPaginatedSeries::paginatedSeries();
        for (long i = from; i < from + kPerSection && i < rows; ++i) {
            const std::string& icon = icons[static_cast<size_t>(i) % icons.size()];
            if (i % 10 == 3) {
                OFGameDiscoveryNewsItem* n = NSCreate<OFGameDiscoveryNewsItem>();
                n->setResourceId(std::to_string(40000 + i));
                n->setTitle("Cave Racer " + std::to_string(i % 9 + 2) + " is out");
                n->setSubtitle("Twelve new caves and a night mode");
                n->setIconUrl(icon);
                page->addObject(n);
            } else if (i % 10 == 7) {
                page->addObject(category(i, icon));
            } else {
                page->addObject(game(i, icons));
            }
        }
        sections->addObject(OFTableSectionDescription::sectionWithTitle(
            "Developer Picks " + std::to_string(from / kPerSection + 1), page));
    }
    return sections;
}

// The front page's answer: one page of categories, as the server sends it.
OFPaginatedSeries* frontPage(long rows) {
    const std::vector<std::string> icons = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) p->addObject(category(i, icons[static_cast<size_t>(i) % icons.size()]));
    return p;
}

std::unique_ptr<viewbench::Screen> playedGames() {
    auto* list = dynamic_cast<OFPlayedGameController*>(OFControllerLoaderObjC::loader()->load("PlayedGame"));
    list->setTitle("Games");
    return std::make_unique<viewbench::ListScreen>(list, comparedGames(kRows));
}

std::unique_ptr<viewbench::Screen> catalogue() {
    auto* list = dynamic_cast<OFPlayedGameController*>(OFControllerLoaderObjC::loader()->load("PlayedGame"));
    list->setTargetDiscoveryPageName("developers_picks");
    list->setTitle("More Games");
    return std::make_unique<viewbench::ListScreen>(list, cataloguePage(kRows));
}

std::unique_ptr<viewbench::Screen> discoveryFront() {
    auto* list = dynamic_cast<OFGameDiscoveryController*>(OFControllerLoaderObjC::loader()->load("GameDiscovery"));
    list->setTitle("More Games");
    return std::make_unique<viewbench::ListScreen>(list, frontPage(kRows));
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(argc, argv, {{"played games", playedGames}, {"discovery page", catalogue}, {"discovery front page", discoveryFront}}, kRows);
}
