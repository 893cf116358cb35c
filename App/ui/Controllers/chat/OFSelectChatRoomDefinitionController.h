#pragma once
// The kinds of chat room ("SelectChatRoomDefinition"), with the room last
// visited first. A kind with one room joins it at once; one with several
// lists them; a full room or a failed download leads to an error screen.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFChatRoomInstance;

class OFSelectChatRoomDefinitionController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectChatRoomDefinitionController, OFTableSequenceControllerHelper)

    static constexpr const char* kLastVisitedTitle = "Last Visited Room";
    static constexpr const char* kDownloadFailedMessage =
        "An error occurred when trying to download available rooms. Please try again.";

    void customLoader(NSObject* params);
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool allowPagination() override { return false; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getTableHeaderControllerName() override { return ""; }
    std::string getNoDataFoundMessage() override { return "There are no available chat rooms"; }
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;

    void onLoadedInstances(NSObject* page);
    void onFailedLoadingInstances();
    void attemptToJoinRoom(OFChatRoomInstance* room);
    void onJoinedRoom();
    void onFailedToJoinRoom();
    // Joins the room last visited, when one is known.
    void onClickedButton();
    void hideLoadingScreenIfInHiddenTab();

    bool includeGlobalRooms() const { return mIncludeGlobalRooms; }
    void setIncludeGlobalRooms(bool v) { mIncludeGlobalRooms = v; }
    bool includeDeveloperRooms() const { return mIncludeDeveloperRooms; }
    void setIncludeDeveloperRooms(bool v) { mIncludeDeveloperRooms = v; }
    bool includeApplicationRooms() const { return mIncludeApplicationRooms; }
    void setIncludeApplicationRooms(bool v) { mIncludeApplicationRooms = v; }

    // Whether the screen is still on its stack: replies for a popped screen are dropped.
    bool isInStack();

private:
    void placeLastVisitedRoom();

    bool mIncludeGlobalRooms = false;
    bool mIncludeDeveloperRooms = false;
    bool mIncludeApplicationRooms = false;
};
