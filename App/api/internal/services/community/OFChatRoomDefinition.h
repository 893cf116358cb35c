/*
 * Describes a kind of room by a name and a type string, and turns that string into yes-or-no
 * questions. The type strings are defined here once and shared with OFChatRoomInstance, so both
 * classes sort rooms by the same rule.
 */
#pragma once
// A kind of chat room ("chat_room_definition"): global, the developer's or one game's.
#include <string>

#include "Foundation/Ref.h"
#include "OFResource.h"

class OFChatRoomDefinition : public OFResource {
    NS_CLASS(OFChatRoomDefinition, OFResource)

    static std::string getResourceName() { return "chat_room_definition"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_chat_room_definition_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& roomName() const { return mRoomName; }
    void setRoomName(const std::string& v) { mRoomName = v; }
    const std::string& roomType() const { return mRoomType; }
    void setRoomType(const std::string& v) { mRoomType = v; }
    // These ids are compared with the server's text character by character, so changing one here
    // breaks the match for definitions and instances alike.
    static std::string getGlobalRoomTypeId() { return "global_room"; }
    static std::string getDeveloperRoomTypeId() { return "developer_room"; }
    static std::string getApplicationRoomTypeId() { return "application_room"; }
    // With the type "global_room" this is true and the next two are false. An empty or unknown
    // type makes all three false, so callers should not take the last kind for granted.
    bool isGlobalRoom() const { return mRoomType == getGlobalRoomTypeId(); }
    bool isDeveloperRoom() const { return mRoomType == getDeveloperRoomTypeId(); }
    bool isApplicationRoom() const { return mRoomType == getApplicationRoomTypeId(); }

private:
    std::string mRoomName;
    std::string mRoomType;
};
