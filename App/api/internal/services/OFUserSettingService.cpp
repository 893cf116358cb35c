#include "OFUserSettingService.h"

NS_IMPLEMENT_CLASS(OFUserSettingService, OFService)
OF_IMPLEMENT_SERVICE(OFUserSettingService)

void OFUserSettingService::populateKnownResourceMap(OFResourceMap&) {
    // Its resources come with the feature; until then a reply holds none the service knows.
}
