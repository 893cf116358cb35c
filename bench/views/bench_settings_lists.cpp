// The user settings and the profile picture list, each with 10,000 rows,
// scrolled in the middle of the list over a game frame: the client's own
// screens, cells and art from the bundle, in a navigation stack turned a
// quarter turn inside the portrait screen, composited over a full-screen
// game frame, against the floor: raw OpenGL ES drawing the same textured
// quads with the same fills (ViewBenchListFloor.h). The settings come in
// sections of switches, on and off in turn, with a row that opens a screen
// in each section and a setting that is no switch now and then; the
// pictures are the networks' and the player's own in turn, linked and not,
// from the image cache. The ratio of CPU per frame is printed for each list
// (medians of interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_settings_lists
#include <memory>
#include <string>
#include <vector>

#include "OFSelectProfilePictureController.h"
#include "OFTableSectionDescription.h"
#include "OFUserSetting.h"
#include "OFUserSettingController.h"
#include "OFUserSettingPushController.h"
#include "OFUsersCredential.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kRows = 10000;
constexpr long kPerSection = 50;

OFPaginatedSeries* settings(long rows) {
    OFPaginatedSeries* sections = OFPaginatedSeries::paginatedSeries();
    for (long from = 0; from < rows; from += kPerSection) {
        OFPaginatedSeries* page = OFPaginatedSeries::paginatedSeries();
        for (long i = from; i < from + kPerSection && i < rows; ++i) {
            if (i % kPerSection == 0) {
                OFUserSettingPushController* push = NSCreate<OFUserSettingPushController>();
                push->setResourceId(std::to_string(90000 + i));
                push->setSettingTitle("Change Name");
                push->setControllerName("ChangeName");
                page->addObject(push);
                continue;
            }
            OFUserSetting* s = NSCreate<OFUserSetting>();
            s->setResourceId(std::to_string(80000 + i));
            s->setName("Share my scores " + std::to_string(i + 1));
            s->setKey("share_scores_" + std::to_string(i));
            s->setValueType(i % 17 == 5 ? "string" : "bool");
            s->setValue(i % 2 ? "1" : "0");
            page->addObject(s);
        }
        sections->addObject(
            OFTableSectionDescription::sectionWithTitle("Permissions " + std::to_string(from / kPerSection + 1), page));
    }
    return sections;
}

OFPaginatedSeries* credentials(long rows) {
    static const char* const types[] = {"fbconnect", "twitter", "http_basic"};
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    OFPaginatedSeries* p = OFPaginatedSeries::paginatedSeries();
    for (long i = 0; i < rows; ++i) {
        OFUsersCredential* k = NSCreate<OFUsersCredential>();
        k->setCredentialType(types[i % 3]);
        k->setIsLinked(i % 4 != 1);
        if (i % 5 != 2) k->setCredentialProfilePictureUrl(pictures[static_cast<size_t>(i) % pictures.size()]);
        k->setProfilePictureUpdatedAt("2026-12-0" + std::to_string(1 + i % 9) + "T10:00:00Z");
        p->addObject(k);
    }
    return p;
}

std::unique_ptr<viewbench::Screen> userSettings() {
    auto* list = dynamic_cast<OFUserSettingController*>(OFControllerLoaderObjC::loader()->load("UserSetting"));
    return std::make_unique<viewbench::ListScreen>(list, settings(kRows));
}

std::unique_ptr<viewbench::Screen> profilePictures() {
    auto* list =
        dynamic_cast<OFSelectProfilePictureController*>(OFControllerLoaderObjC::loader()->load("SelectProfilePicture"));
    return std::make_unique<viewbench::ListScreen>(list, credentials(kRows));
}

}  // namespace

int main(int argc, char** argv) {
    return viewbench::runLists(argc, argv, {{"user settings", userSettings}, {"profile pictures", profilePictures}},
                               kRows);
}
