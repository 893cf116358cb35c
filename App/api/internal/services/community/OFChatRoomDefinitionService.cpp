/*
 * Asks the server for the kinds of chat room, with a flag for each group to include. getIndex is
 * getPage with every group switched on.
 */
#include "OFChatRoomDefinitionService.h"

#include "OFChatRoomDefinition.h"
#include "OFChatRoomInstance.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"

NS_IMPLEMENT_CLASS(OFChatRoomDefinitionService, OFService)
OF_IMPLEMENT_SERVICE(OFChatRoomDefinitionService)

void OFChatRoomDefinitionService::populateKnownResourceMap(OFResourceMap& map) {
    // Both classes are registered, so a reply to this service can carry concrete rooms beside the
    // kinds of room.
    addKnownResource<OFChatRoomDefinition>(map);
    addKnownResource<OFChatRoomInstance>(map);
}

OFRequestHandle* OFChatRoomDefinitionService::getPage(int, bool includeGlobalRooms, bool includeDeveloperRooms,
                                                      bool includeApplicationRooms, bool includeLastVisitedRoom,
                                                      OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    if (!s) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // Each flag is sent under its own key, so the order here need not follow the parameters. The
    // caller's bools do go by position: global, developer, application, last visited.
    w->ioBoolToKey("include_global_rooms", includeGlobalRooms);
    w->ioBoolToKey("include_application_rooms", includeApplicationRooms);
    w->ioBoolToKey("include_developer_rooms", includeDeveloperRooms);
    w->ioBoolToKey("include_last_visited_room", includeLastVisitedRoom);
    return s->getAction("chat_room_definitions.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                        onFailure, 2, OFNotificationData::foreGroundDataWithText("Downloaded Chat Rooms"));
}

OFRequestHandle* OFChatRoomDefinitionService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure) {
    // The 1 only fills the page parameter, which getPage ignores; any other number would send the
    // same request.
    return getPage(1, true, true, true, true, onSuccess, onFailure);
}
