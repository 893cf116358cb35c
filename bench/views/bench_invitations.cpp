// The received invitations list with 10,000 rows, scrolled in the middle of
// the list over a game frame: the client's own screen, cells and art from
// the bundle, in a navigation stack turned a quarter turn inside the
// portrait screen, composited over a full-screen game frame, against the
// floor: raw OpenGL ES drawing the same textured quads over the same game
// frame (ViewBenchListFloor.h). Every other invitation is new, so that the rows
// that come in differ. The ratio of CPU per frame is printed (medians of
// interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_invitations
#include <memory>
#include <string>

#include "OFInvitationsController.h"
#include "OFInvite.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

OFPaginatedSeries* invitations(long rows) {
    static const char* const games[] = {"Bird Cave", "Cave Racer", "Moth Flight", "Deep Glide"};
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUser* sender = NSCreate<OFUser>();
        sender->setResourceId(std::to_string(1000 + i));
        sender->setName("Flyer " + std::to_string(i + 1));
        OFInvite* invite = NSCreate<OFInvite>();
        invite->setResourceId(std::to_string(500000 + i));
        invite->setSenderUser(sender);
        invite->setClientApplicationName(games[i % 4]);
        invite->setUserMessage("Bet you can't beat " + std::to_string(1000 + i * 7) + " m!");
        invite->setState(i % 2 ? "viewed" : "unviewed");
        p->addObject(invite);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> invitationsList() {
    auto* list = dynamic_cast<OFInvitationsController*>(OFControllerLoaderObjC::loader()->load("Invitations"));
    return std::make_unique<viewbench::ListScreen>(list, invitations(kRows));
}

}  // namespace

int main(int argc, char** argv) { return viewbench::runLists(argc, argv, {{"invitations", invitationsList}}, kRows); }
