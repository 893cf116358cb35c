/*
 * Carries one room's name, type, player count and limit as the server last gave them. Rooms pass
 * through OFChatRoomInstanceService, which lists them, joins them and remembers the last one.
 */
#pragma once
// One concrete chat room ("chat_room_instance") with its number of players.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"
#include "OFChatRoomDefinition.h"

class OFChatRoomInstance : public OFResource {
    NS_CLASS(OFChatRoomInstance, OFResource)

    static std::string getResourceName() { return "chat_room_instance"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_chat_room_instance_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& roomName() const { return mRoomName; }
    void setRoomName(const std::string& v) { mRoomName = v; }
    const std::string& roomType() const { return mRoomType; }
    void setRoomType(const std::string& v) { mRoomType = v; }
    int numUsersInRoom() const { return mNumUsersInRoom; }
    void setNumUsersInRoom(int v) { mNumUsersInRoom = v; }
    // Used by the field table: the text "12" becomes the number 12. The plain int setter is for
    // callers that already have a number.
    void setNumUsersInRoomFromString(const std::string& v) { mNumUsersInRoom = intFromString(v); }
    std::string getNumUsersInRoomAsString() const { return std::to_string(mNumUsersInRoom); }
    int maxNumUsersInRoom() const { return mMaxNumUsersInRoom; }
    void setMaxNumUsersInRoom(int v) { mMaxNumUsersInRoom = v; }
    void setMaxNumUsersInRoomFromString(const std::string& v) { mMaxNumUsersInRoom = intFromString(v); }
    std::string getMaxNumUsersInRoomAsString() const { return std::to_string(mMaxNumUsersInRoom); }
    // The type is tested against the ids in OFChatRoomDefinition, so "developer_room" makes
    // isDeveloperRoom true and the other two false. An unknown type matches none of them.
    bool isGlobalRoom() const { return mRoomType == OFChatRoomDefinition::getGlobalRoomTypeId(); }
    bool isDeveloperRoom() const { return mRoomType == OFChatRoomDefinition::getDeveloperRoomTypeId(); }
    bool isApplicationRoom() const { return mRoomType == OFChatRoomDefinition::getApplicationRoomTypeId(); }

private:
    std::string mRoomName;
    std::string mRoomType;
    // Both numbers stay 0 until a reply sets them, so a 0 can also mean that the server sent
    // nothing. Nothing here keeps the count within the limit.
    int mNumUsersInRoom = 0;
    int mMaxNumUsersInRoom = 0;
};
