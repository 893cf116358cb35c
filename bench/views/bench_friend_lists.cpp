// The friends list and the friend picker, each with 10,000 followed players,
// scrolled in the middle of the list over a game frame: the client's own
// screens, "User" rows and art from the bundle, in a navigation stack turned
// a quarter turn inside the portrait screen, composited over a full-screen
// game frame, against the floor: raw OpenGL ES drawing the same textured
// quads with the same fills (ViewBenchListFloor.h). The ratio of CPU per
// frame is printed for each list (medians of interleaved rounds); at most
// 1.2 is wanted.
//
//   ./build/rel/bench/bench_friend_lists
#include <memory>
#include <string>

#include "OFFriendPickerController.h"
#include "OFFriendsController.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

// Followed players by name, every third one online, with their last game.
OFPaginatedSeries* followedPlayers(long rows) {
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUser* u = viewbench::listPlayer(i);
        u->setFollowedByLocalUser(true);
        u->setFollowsLocalUser(i % 4 == 0);
        p->addObject(u);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> friendsList() {
    auto* f = dynamic_cast<OFFriendsController*>(OFControllerLoaderObjC::loader()->load("Friends"));
    f->setTitle("Friends");
    return std::make_unique<viewbench::ListScreen>(f, followedPlayers(kRows));
}

std::unique_ptr<viewbench::Screen> friendPicker() {
    auto* p = dynamic_cast<OFFriendPickerController*>(OFControllerLoaderObjC::loader()->load("FriendPicker"));
    p->setTitle(OFFriendPickerController::kDefaultPrompt);
    p->setPromptText("Whom do you want to compare with?");
    return std::make_unique<viewbench::ListScreen>(p, followedPlayers(kRows));
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(argc, argv, {{"friends list", friendsList}, {"friend picker", friendPicker}}, kRows);
}
