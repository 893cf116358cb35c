#pragma once
// Concrete chat rooms: listing, joining, and the room the player was last
// in, which the server also remembers (kept here for 10 s after a reply).
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include "Foundation/Ref.h"
#include "OFService.h"

class OFChatRoomDefinition;
#include "OFChatRoomInstance.h"
class OFPaginatedSeries;

class OFChatRoomInstanceService : public OFService {
    NS_CLASS(OFChatRoomInstanceService, OFService)
    OF_SERVICE(OFChatRoomInstanceService)

    static constexpr double kLastRoomFreshSeconds = 10.0;

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void getPage(int page, OFChatRoomDefinition* definition, OFInvocation* onSuccess, OFInvocation* onFailure);
    // A rejoin keeps the polled messages; a first join fetches them afresh.
    static void attemptToJoinRoom(OFChatRoomInstance* instance, bool rejoining, OFInvocation* onSuccess,
                                  OFInvocation* onFailure);
    // Success receives the room (nullptr when none), from the cache when it is fresh.
    static void loadLastRoomJoined(OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFChatRoomInstance* getCachedLastRoomJoined();

    OFChatRoomInstance* lastRoom() const { return mLastRoom; }
    OFChatRoomInstance* roomJoining() const { return mRoomJoining; }
    bool rejoiningRoom() const { return mRejoiningRoom; }

    void _onJoinedChatRoom(OFPaginatedSeries* reply, OFInvocation* next);
    void _onLastRoomLoaded(OFPaginatedSeries* reply, OFInvocation* next);

private:
    Ref<OFChatRoomInstance> mLastRoom, mRoomJoining;
    bool mRejoiningRoom = false;
    double mLastUpdateOfLastRoom = 0;
};
