/*
 * Fetches the store description of a game by its id, reading the reply into
 * OFApplicationDescription.
 */
#include "OFApplicationDescriptionService.h"

#include "OFApplicationDescription.h"
#include "OFNotificationData.h"

NS_IMPLEMENT_CLASS(OFApplicationDescriptionService, OFService)
OF_IMPLEMENT_SERVICE(OFApplicationDescriptionService)

void OFApplicationDescriptionService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFApplicationDescription>(map);
}

void OFApplicationDescriptionService::getShowWithId(const std::string& applicationId, OFInvocation* onSuccess,
                                                    OFInvocation* onFailure) {
    // The id becomes part of the path: "42" asks for
    // client_applications/42/application_descriptions.xml. An empty id is not replaced by the
    // running game's own.
    getAction("client_applications/" + applicationId + "/application_descriptions.xml", nullptr, onSuccess, onFailure, 2,
              OFNotificationData::foreGroundDataWithText("Downloaded Application Description"));
}
