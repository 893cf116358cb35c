// The high scores, the leaderboards list and the player's achievements (each
// row a progression row with its bar), each with 10,000 rows, scrolled in the
// middle of the list over a game frame: the client's own screens,
// cells and art from the bundle, in a navigation stack turned a quarter turn
// inside the portrait screen, composited over a full-screen game frame
// (scroll, layout, the rows that come in configured and rendered, textures
// filled, the quads drawn), against the floor: raw OpenGL ES drawing the
// same textured quads (the same layers' contents at the same screen
// rectangles, cut to the same clips, with the same alpha and blending, the
// same texture fills where a layer's contents changed) over the same game
// frame. The quads and fills of each frame are taken beforehand from the
// same screen scrolled the same way. The ratio of CPU per frame is printed
// for each list (medians of interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_score_lists
#include <memory>
#include <string>

#include "OFAchievement.h"
#include "OFAchievementListController.h"
#include "OFHighScore.h"
#include "OFHighScoreController.h"
#include "OFLeaderboard.h"
#include "OFLeaderboardController.h"
#include "OFTableSectionDescription.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

OFUser* player(long i) {
    OFUser* u = NSCreate<OFUser>();
    u->setResourceId(std::to_string(1000 + i));
    u->setName("Flyer " + std::to_string(i + 1));
    return u;
}

// The scores' answer: the player's own score, two friends, then everyone.
OFPaginatedSeries* scoreSections(long rows) {
    auto page = [](long from, long count) {
        OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
        for (long i = from; i < from + count; ++i) {
            OFHighScore* s = NSCreate<OFHighScore>();
            s->setResourceId(std::to_string(i + 1));
            s->rank = static_cast<int>(i + 1);
            s->score = 500000 - i * 7;
            s->setDisplayText(std::to_string(s->score) + " m");
            s->setUser(player(i));
            p->addObject(s);
        }
        return p;
    };
    OFPaginatedSeries* sections = OFPaginatedSeries::paginatedSeries();
    sections->addObject(OFTableSectionDescription::sectionWithTitle("My Score", page(31, 1)));
    sections->addObject(OFTableSectionDescription::sectionWithTitle("Friends", page(0, 2)));
    sections->addObject(OFTableSectionDescription::sectionWithTitle("Everyone", page(0, rows)));
    return sections;
}

OFPaginatedSeries* leaderboards(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFLeaderboard* b = NSCreate<OFLeaderboard>();
        b->setResourceId(std::to_string(800000 + i));
        b->setName("Cave " + std::to_string(i + 1));
        p->addObject(b);
    }
    return p;
}

// The player's achievements, each partly done, so that every row shows its bar.
OFPaginatedSeries* achievements(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFAchievement* a = NSCreate<OFAchievement>();
        a->setResourceId(std::to_string(974000 + i));
        a->title = "Fly " + std::to_string((i + 1) * 100) + " metres";
        a->description = "Fly " + std::to_string((i + 1) * 100) + " metres in all";
        a->gamerscore = static_cast<unsigned>(10 + i % 5 * 10);
        a->percentComplete = 5 + static_cast<double>(i % 90);
        p->addObject(a);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> highScores() {
    auto* s = dynamic_cast<OFHighScoreController*>(OFControllerLoaderObjC::loader()->load("HighScore"));
    OFLeaderboard* board = NSCreate<OFLeaderboard>();
    board->setResourceId("834956");
    board->setName("Cave Run");
    s->setLeaderboard(board);
    s->setTitle("Cave Run");
    return std::make_unique<viewbench::ListScreen>(s, scoreSections(kRows));
}

std::unique_ptr<viewbench::Screen> leaderboardList() {
    auto* l = dynamic_cast<OFLeaderboardController*>(OFControllerLoaderObjC::loader()->load("Leaderboard"));
    return std::make_unique<viewbench::ListScreen>(l, leaderboards(kRows));
}

// The player's own list, as the game's Achievements button pushes it.
std::unique_ptr<viewbench::Screen> achievementList() {
    auto* l = dynamic_cast<OFAchievementListController*>(OFControllerLoaderObjC::loader()->load("AchievementList"));
    return std::make_unique<viewbench::ListScreen>(l, achievements(kRows));
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(
        argc, argv, {{"high scores", highScores}, {"leaderboards", leaderboardList}, {"achievements", achievementList}},
        kRows);
}
