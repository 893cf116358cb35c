/*
 * Lists the rooms of a kind, joins one, and remembers the last room joined so that it can be shown
 * again without a request. A join notes the room first, and its success handler then makes it the
 * last room and stamps the time. loadLastRoomJoined answers from that memory while the stamp is
 * fresh, and otherwise asks the server and stamps again.
 */
#include "OFChatRoomInstanceService.h"

#include "Foundation/NSClock.h"
#include "OFChatMessageService.h"
#include "OFChatRoomDefinition.h"
#include "OFChatRoomInstance.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFPaginatedSeries.h"
#include "OFQueryStringWriter.h"

NS_IMPLEMENT_CLASS(OFChatRoomInstanceService, OFService,
                   cls.method("_onJoinedChatRoom:nextCall:", &OFChatRoomInstanceService::_onJoinedChatRoom);
                   cls.method("_onLastRoomLoaded:nextCall:", &OFChatRoomInstanceService::_onLastRoomLoaded);)
OF_IMPLEMENT_SERVICE(OFChatRoomInstanceService)

void OFChatRoomInstanceService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFChatRoomInstance>(map); }

namespace {
// A null result means the failure has already been reported, so callers just return and must not
// invoke onFailure again.
OFChatRoomInstanceService* runningChatRoomInstanceService(OFInvocation* onFailure) {
    OFChatRoomInstanceService* s = OFChatRoomInstanceService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
}  // namespace

void OFChatRoomInstanceService::getPage(int page, OFChatRoomDefinition* definition, OFInvocation* onSuccess,
                                        OFInvocation* onFailure) {
    auto* s = runningChatRoomInstanceService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // Without a definition the id is sent as an empty string; the request still goes out.
    w->ioNSStringToKey("chat_room_definition_id", definition ? definition->resourceId() : std::string());
    w->ioIntToKey("page", page);
    s->getAction("chat_room_instances.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Downloaded Room Instances"));
}

void OFChatRoomInstanceService::attemptToJoinRoom(OFChatRoomInstance* instance, bool rejoining,
                                                  OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningChatRoomInstanceService(onFailure);
    if (!s) return;
    // Noted before the request is sent, because the success handler takes the room and the
    // rejoining flag from these fields and not from the reply.
    s->mRoomJoining = instance;
    s->mRejoiningRoom = rejoining;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("chat_room_instance_id", instance ? instance->resourceId() : std::string());
    s->getAction("chat_room_instances/join", w->getQueryParametersAsOFURLRequestParameters(),
                 OFInvocation::invocationForTarget(s, sel("_onJoinedChatRoom:nextCall:"), onSuccess), onFailure, 2,
                 OFNotificationData::foreGroundDataWithText("Joined Chat Room"));
}

void OFChatRoomInstanceService::_onJoinedChatRoom(OFPaginatedSeries* reply, OFInvocation* next) {
    // Entering a room drops the messages polled so far and fetches new ones; rejoining keeps them.
    // The flag has to be read before it is reset below.
    if (!mRejoiningRoom) OFChatMessageService::clearCacheAndPollNow();
    // Must come before mRoomJoining is cleared, or the last room would be lost.
    mLastRoom = mRoomJoining;
    mRoomJoining = nullptr;
    mRejoiningRoom = false;
    // The join counts as a fresh load, so a loadLastRoomJoined soon after is answered without a
    // request.
    mLastUpdateOfLastRoom = NSClock::monotonic();
    if (next) next->invokeWith(reply);
}

void OFChatRoomInstanceService::loadLastRoomJoined(OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningChatRoomInstanceService(onFailure);
    if (!s) return;
    // A stamp of 0 counts as never loaded. A room stamped at 100 is served from memory until the
    // clock reaches 100 + kLastRoomFreshSeconds. The clock is monotonic, so changing the device's
    // time does not affect this.
    if (s->mLastUpdateOfLastRoom > 0 && NSClock::monotonic() - s->mLastUpdateOfLastRoom < kLastRoomFreshSeconds) {
        // The receiver gets the room itself, not a series, just as it does after a real request;
        // it may be null.
        if (onSuccess) onSuccess->invokeWith(s->mLastRoom);
        return;
    }
    s->getAction("chat_room_instances/show", nullptr,
                 OFInvocation::invocationForTarget(s, sel("_onLastRoomLoaded:nextCall:"), onSuccess), onFailure, 0,
                 nullptr);
}

void OFChatRoomInstanceService::_onLastRoomLoaded(OFPaginatedSeries* reply, OFInvocation* next) {
    // Stamped whatever the reply holds, so the answer that there is no last room is also
    // remembered for the fresh period.
    mLastUpdateOfLastRoom = NSClock::monotonic();
    // Just one object is accepted: a reply with none, with two, or with an object of another class
    // leaves no last room.
    mLastRoom = reply && reply->count() == 1 ? dynamic_cast<OFChatRoomInstance*>(reply->objectAtIndex(0)) : nullptr;
    if (next) next->invokeWith(mLastRoom);
}

OFChatRoomInstance* OFChatRoomInstanceService::getCachedLastRoomJoined() {
    auto* s = sharedInstance();
    // Gives what is in memory whatever its age and sends no request. The pointer is borrowed from
    // the service, so a caller that keeps it must retain it.
    return s ? s->mLastRoom.get() : nullptr;
}
