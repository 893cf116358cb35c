#pragma once
// The rooms of one kind ("SelectChatRoomInstance"), already downloaded by the
// kinds list; a room tapped is joined. Also the two pushes both lists share:
// the room itself and the full-room screen.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class OFChatRoomInstance;
class OFPaginatedSeries;
class UINavigationController;

class OFSelectChatRoomInstanceController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectChatRoomInstanceController, OFTableSequenceControllerHelper)

    static constexpr const char* kRoomFullMessage = "The room you attempted to join is full. Please try another room.";

    static void pushRoomFullScreen(UINavigationController* navController);
    static void pushChatRoom(OFChatRoomInstance* room, UINavigationController* navController);

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool allowPagination() override { return false; }
    std::string getTableHeaderControllerName() override { return ""; }
    std::string getNoDataFoundMessage() override { return "There are no available chat room instances"; }
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    void onJoinedRoom();
    void onFailedToJoinRoom();

    OFPaginatedSeries* preLoadedChatRoomInstances() const { return mPreLoadedChatRoomInstances; }
    void setPreLoadedChatRoomInstances(OFPaginatedSeries* page);

private:
    bool isInStack();

    Ref<OFPaginatedSeries> mPreLoadedChatRoomInstances;
};
