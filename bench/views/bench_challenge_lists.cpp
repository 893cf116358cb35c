// The pending challenges and the send-challenge screen's friends, each with
// 10,000 rows, scrolled in the middle of the list over a game frame: the
// client's own screens, cells and art from the bundle, in a navigation stack
// turned a quarter turn inside the portrait screen, composited over a
// full-screen game frame, against the floor: raw OpenGL ES drawing the same
// textured quads with the same fills (ViewBenchListFloor.h). Every other
// pending challenge is new (its mark shown), the challengers' pictures are
// in the image cache, and a few friends are checked. The ratio of CPU
// per frame is printed for each list (medians of interleaved rounds); at
// most 1.2 is wanted.
//
//   ./build/rel/bench/bench_challenge_lists
#include <memory>
#include <string>
#include <vector>

#include "OFChallenge.h"
#include "OFChallengeDefinition.h"
#include "OFChallengeListController.h"
#include "OFChallengeToUser.h"
#include "OFSendChallengeController.h"
#include "OFSendChallengeHeaderController.h"
#include "OFUser.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;

OFUser* player(long i, const std::vector<std::string>& pictures) {
    OFUser* u = viewbench::listPlayer(i);
    u->setProfilePictureUrl(pictures[static_cast<size_t>(i) % pictures.size()]);
    return u;
}

OFChallengeDefinition* definition(long i) {
    static const char* const titles[] = {"Fly 500 m without a seed", "Three loops in a row", "Beat my distance"};
    OFChallengeDefinition* d = NSCreate<OFChallengeDefinition>();
    d->setResourceId("d-" + std::to_string(i % 3));
    d->setTitle(titles[i % 3]);
    d->setClientApplicationId("bird-cave");
    d->setMultiAttempt(i % 3 == 2);
    return d;
}

OFPaginatedSeries* pendingChallenges(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFUser* me = NSCreate<OFUser>();
    me->setResourceId("77");
    me->setName("Robin");
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFChallenge* c = NSCreate<OFChallenge>();
        c->setResourceId(std::to_string(600000 + i));
        c->setChallengeDefinition(definition(i));
        c->setChallenger(player(i, pictures));
        c->setChallengeDescription("Fly " + std::to_string(500 + i % 40 * 25) + " m through the cave");
        if (i % 4 == 0) c->setUserMessage("Bet you can't!");
        OFChallengeToUser* r = NSCreate<OFChallengeToUser>();
        r->setResourceId(std::to_string(700000 + i));
        r->setChallenge(c);
        r->setRecipient(me);
        r->setHasBeenViewed(i % 2 ? "true" : "false");
        r->setHasDecrementedChallengeCount(true);
        p->addObject(r);
    }
    return p;
}

OFPaginatedSeries* friends(long rows) {
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) p->addObject(player(i, pictures));
    return p;
}

std::unique_ptr<viewbench::Screen> pendingList() {
    auto* list = dynamic_cast<OFChallengeListController*>(OFControllerLoaderObjC::loader()->load("ChallengeList"));
    list->setListType(OFChallengeListController::kPending);
    list->setTitle("Challenges");
    return std::make_unique<viewbench::ListScreen>(list, pendingChallenges(kRows));
}

std::unique_ptr<viewbench::Screen> sendList() {
    auto* list = dynamic_cast<OFSendChallengeController*>(OFControllerLoaderObjC::loader()->load("SendChallenge"));
    list->setChallengeDefinitionId("d-0");
    list->setChallengeText("Fly 500 m without a seed");
    list->setTitle("Send Challenge");
    OFPaginatedSeries* answer = friends(kRows);
    auto screen = std::make_unique<viewbench::ListScreen>(list, answer);
    // A few friends checked among the rows the scroll passes.
    for (long i = kRows / 2; i < kRows / 2 + 120; i += 7)
        list->toggleSelectionOfUser(dynamic_cast<OFUser*>(answer->objectAtIndex(static_cast<unsigned>(i))));
    // The challenge's type as it arrives from the server.
    if (auto* header = dynamic_cast<OFSendChallengeHeaderController*>(list->tableHeaderController()))
        header->setChallenge(definition(0));
    return screen;
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(argc, argv, {{"pending challenges", pendingList}, {"send challenge", sendList}}, kRows);
}
