#pragma once
// Chat rooms for the chat screens (SocialTestServerChatRoutes.cpp): a test
// installs them on its server and adds kinds of room, rooms and what other
// players say. Messages reach the client through the activity feed
// ("users/@me/activities.xml"), as "chat_message" elements.
//
//   GET  /chat_room_definitions.xml      the kinds asked for (include_global_rooms,
//                                        include_developer_rooms, include_application_rooms),
//                                        in one section "Chat Rooms", after a section "Last
//                                        Visited Room" with the caller's last room when
//                                        include_last_visited_room is 1 and there is one
//   GET  /chat_room_instances.xml        the rooms of chat_room_definition_id, in the order added
//   GET  /chat_room_instances/join       the caller enters chat_room_instance_id: 200 with the
//                                        room, or 403 when the room is full (a rejoin of the
//                                        caller's own room is always taken)
//   GET  /chat_room_instances/show       the caller's last room (none: an empty list)
//   POST /chat_messages.xml              chat_message[message] said by the caller in their room
//                                        (422 when empty or not in a room)
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class ChatRoutes {
public:
    struct Definition {
        std::string id, name, type;  // type: "global_room", "developer_room", "application_room"
    };
    struct Room {
        std::string id, definitionId, name, type;
        int users = 0, capacity = 20;
    };
    // What a player said; the speaker's game as the server tells it.
    struct Said {
        std::string userId, message;
        std::string gameId = {}, gameName = {}, gameIconUrl = {};
        bool localOwnsGame = false;
    };
    struct Sent {
        std::string userId, roomId, message;
    };

    void addDefinition(const Definition& definition);
    void addRoom(const Room& room);
    void setRoomUsers(const std::string& roomId, int users);
    void setLastRoom(const std::string& userId, const std::string& roomId);
    // Someone says something: the next poll of the activity feed brings it.
    void say(const Said& said);
    std::vector<Sent> sent() const;
    std::vector<std::string> joins() const;  // room ids, in the order asked

private:
    friend std::shared_ptr<ChatRoutes> installChatRoutes(SocialTestServer& server);
    std::string roomXml(const Room& r) const;
    std::string messageXml(const Said& said, const std::vector<SocialTestServer::User>& users) const;
    SocialTestServer* server_ = nullptr;
    mutable std::mutex lock_;
    std::vector<Definition> definitions_;
    std::vector<Room> rooms_;
    std::map<std::string, std::string> lastRooms_;  // user -> room
    std::vector<Sent> sent_;
    std::vector<std::string> joins_;
    int64_t nextMessageId_ = 100;
};

std::shared_ptr<ChatRoutes> installChatRoutes(SocialTestServer& server);
