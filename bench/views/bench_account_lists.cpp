// "UseNewOrOldAccount" with the device's 10,000 accounts, scrolled in the
// middle of the list over a game frame: the client's own screen, its header
// and footer, "User" rows and art from the bundle, in a navigation stack
// turned a quarter turn inside the portrait screen, composited over a
// full-screen game frame, against the floor: raw OpenGL ES drawing the same
// textured quads with the same fills (ViewBenchListFloor.h). The accounts'
// pictures are in the image cache. The ratio of CPU per frame is printed
// (medians of interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_account_lists
#include <memory>
#include <string>
#include <vector>

#include "OFUseNewOrOldAccountController.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

OFPaginatedSeries* accounts(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUser* u = NSCreate<OFUser>();
        u->setResourceId(std::to_string(3000 + i));
        u->setName("Pilot " + std::to_string(100000 + i));
        u->setGamerScore(static_cast<int>(40 + i % 5000));
        u->setLastPlayedGameName(i % 2 ? "Bird Cave" : "Moth Flight");
        u->setProfilePictureUrl(pictures[static_cast<size_t>(i) % pictures.size()]);
        p->addObject(u);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> useNewOrOld() {
    auto* list =
        dynamic_cast<OFUseNewOrOldAccountController*>(OFControllerLoaderObjC::loader()->load("UseNewOrOldAccount"));
    return std::make_unique<viewbench::ListScreen>(list, accounts(kRows));
}

}  // namespace

int main(int argc, char** argv) { return viewbench::runLists(argc, argv, {{"accounts", useNewOrOld}}, kRows); }
