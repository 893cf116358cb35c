// The bootstrap reply as the bootstrap service reads it: resources of its
// known classes, and the rule that decides whether it logs someone in. An
// accepted reply has a token pair and the user asked for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFBootstrap.h"
#include "OFBootstrapService.h"
#include "OFGameProfilePageInfo.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"
#include "OFUser.h"
#include "OFXmlElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFResourceMap map;
    map["bootstrap"] = OFBootstrap::staticClass();
    map["user"] = OFUser::staticClass();
    map["game_profile_page_info"] = OFGameProfilePageInfo::staticClass();
    OFXmlElement* root = OFXmlElement::wellFormedElementFromData(data, size);
    if (!root) return 0;
    OFPaginatedSeries* series = OFResource::resourcesFromXml(root, map);
    for (const char* asked : {"", "42"}) {
        OFBootstrap* b = OFBootstrapService::acceptableReply(series, asked);
        if (!b) continue;
        if (b->accessToken().empty() || b->accessTokenSecret().empty() || !b->user()) __builtin_trap();
        if (*asked && b->user()->userId() != asked) __builtin_trap();
        for (const std::string& name : OFBootstrap::textElements()) {
            (void)b->count(name);
            (void)b->flag(name);
        }
    }
    return 0;
}
