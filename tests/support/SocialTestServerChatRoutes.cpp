/*
 * Serves chat rooms and takes messages for a test server, keeping the rooms, each player's last
 * room and a log of joins and messages behind one mutex. Joining a room makes it the player's last
 * room, and that entry then decides which room is shown, whether a rejoin is let in and where a
 * posted message is logged. An accepted message goes to the sent() log first and then through
 * say(), which hands it to the server's activity feed. The XML helpers take no lock themselves.
 */
#include "SocialTestServerChatRoutes.h"

#include <algorithm>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// Just "1" and "true" switch a flag on; any other text, "True" included, leaves it off.
bool asked(const Request& r, const char* flag) {
    const std::string v = r.param(flag);
    return v == "1" || v == "true";
}
}  // namespace

void ChatRoutes::addDefinition(const Definition& d) {
    std::lock_guard<std::mutex> guard(lock_);
    definitions_.push_back(d);
}
void ChatRoutes::addRoom(const Room& room) {
    std::lock_guard<std::mutex> guard(lock_);
    rooms_.push_back(room);
}
// Changes the count without any join: setting it to the room's capacity makes the next newcomer
// get the 403. An unknown room id changes nothing.
void ChatRoutes::setRoomUsers(const std::string& roomId, int users) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Room& r : rooms_)
        if (r.id == roomId) r.users = users;
}
// Has the effect of an earlier join without touching the room's count: the player can post at
// once, and joining that room passes even when it is full. The id is not checked against the
// rooms.
void ChatRoutes::setLastRoom(const std::string& userId, const std::string& roomId) {
    std::lock_guard<std::mutex> guard(lock_);
    lastRooms_[userId] = roomId;
}
std::vector<ChatRoutes::Sent> ChatRoutes::sent() const {
    std::lock_guard<std::mutex> guard(lock_);
    return sent_;
}
// The ids in order of request, with repeats, refused joins and unknown rooms among them.
std::vector<std::string> ChatRoutes::joins() const {
    std::lock_guard<std::mutex> guard(lock_);
    return joins_;
}

std::string ChatRoutes::roomXml(const Room& r) const {
    return "<chat_room_instance>" + E::element("id", r.id) + E::element("room_name", r.name) +
           E::element("room_type", r.type) + E::element("num_users_in_room", std::to_string(r.users)) +
           E::element("max_num_users_in_room", std::to_string(r.capacity)) + "</chat_room_instance>";
}

// The list of players is passed in, so this needs no call to the server while lock_ is held. A
// sender not in the list appears with an id and no name.
std::string ChatRoutes::messageXml(const Said& s, const std::vector<SocialTestServer::User>& users) const {
    std::string user = E::element("id", s.userId);
    for (const auto& u : users)
        if (u.id == s.userId) user += E::element("name", u.name);
    if (!s.gameId.empty()) user += E::element("last_played_game_id", s.gameId);
    if (!s.gameName.empty()) user += E::element("last_played_game_name", s.gameName);
    return "<user>" + user + "</user>" + E::element("message", s.message) +
           E::element("player_current_game_icon_url", s.gameIconUrl) +
           E::element("local_user_owns_application", s.localOwnsGame ? "true" : "false");
}

// Both calls to the server stay outside the lock: the players are read before it and the activity
// is added after it. Only the numbering and the XML are done under it, so two messages sent at
// once cannot get the same id.
void ChatRoutes::say(const Said& said) {
    const auto users = server_->users();
    int64_t id = 0;
    std::string xml;
    {
        std::lock_guard<std::mutex> guard(lock_);
        id = ++nextMessageId_;
        xml = messageXml(said, users);
    }
    server_->addActivity("chat_message", id, xml);
}

std::shared_ptr<ChatRoutes> installChatRoutes(SocialTestServer& server) {
    // The handlers share ownership of the state, but it holds the server by plain pointer, so
    // say() must not be called once the server is gone.
    auto state = std::make_shared<ChatRoutes>();
    state->server_ = &server;

    server.route("GET", "/chat_room_definitions.xml", [state](const Request& r, const std::string& caller) {
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<E::Section> sections;
        const auto last = state->lastRooms_.find(caller);
        // The last room needs the flag, an entry for the caller and a room that still matches it;
        // failing any of these, the section is left out rather than sent empty.
        if (asked(r, "include_last_visited_room") && last != state->lastRooms_.end())
            for (const auto& room : state->rooms_)
                if (room.id == last->second) sections.push_back({"Last Visited Room", "last_visited", {state->roomXml(room)}, ""});
        E::Section kinds{"Chat Rooms", "definitions", {}, ""};
        for (const auto& d : state->definitions_) {
            // Each type has its own flag, so a request with none of them gets no definitions, and
            // a definition of any other type is never listed.
            const bool wanted = (d.type == "global_room" && asked(r, "include_global_rooms")) ||
                                (d.type == "developer_room" && asked(r, "include_developer_rooms")) ||
                                (d.type == "application_room" && asked(r, "include_application_rooms"));
            if (wanted)
                kinds.elements.push_back("<chat_room_definition>" + E::element("id", d.id) +
                                         E::element("room_name", d.name) + E::element("room_type", d.type) +
                                         "</chat_room_definition>");
        }
        if (!kinds.elements.empty()) sections.push_back(kinds);
        return Reply{200, E::resourceSections(sections)};
    });

    server.route("GET", "/chat_room_instances.xml", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        for (const auto& room : state->rooms_)
            if (room.definitionId == r.param("chat_room_definition_id")) elements.push_back(state->roomXml(room));
        return Reply{200, E::list("chat_room_instances", elements)};
    });

    server.route("GET", "/chat_room_instances/join", [state](const Request& r, const std::string& caller) {
        std::lock_guard<std::mutex> guard(state->lock_);
        const std::string id = r.param("chat_room_instance_id");
        // Logged before any check, so a test can see attempts that were turned away too.
        state->joins_.push_back(id);
        const auto room = std::find_if(state->rooms_.begin(), state->rooms_.end(),
                                       [&](const ChatRoutes::Room& x) { return x.id == id; });
        if (room == state->rooms_.end()) return Reply{404, ""};
        const auto last = state->lastRooms_.find(caller);
        // A player still in the room keeps the place (a rejoin after a profile was looked at).
        const bool alreadyIn = last != state->lastRooms_.end() && last->second == id;
        // With capacity 2 and 2 users, a newcomer gets the 403, while a player whose last room
        // this is gets a 200 and the count stays 2.
        if (room->users >= room->capacity && !alreadyIn)
            return Reply{403, "<errors><error>The room is full</error></errors>"};
        if (!alreadyIn) ++room->users;
        // Reached only on success, so a refused player keeps the earlier room and further messages
        // are still logged there.
        state->lastRooms_[caller] = id;
        return Reply{200, E::list("chat_room_instances", {state->roomXml(*room)})};
    });

    server.route("GET", "/chat_room_instances/show", [state](const Request&, const std::string& caller) {
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        const auto last = state->lastRooms_.find(caller);
        if (last != state->lastRooms_.end())
            for (const auto& room : state->rooms_)
                if (room.id == last->second) elements.push_back(state->roomXml(room));
        // A caller who has joined nothing gets an empty list with a 200, not an error.
        return Reply{200, E::list("chat_room_instances", elements)};
    });

    server.route("POST", "/chat_messages.xml", [state](const Request& r, const std::string& caller) {
        const std::string message = r.param("chat_message[message]");
        std::string room;
        {
            // The inner block releases the lock before say(), which takes it again; holding it
            // across that call would deadlock.
            std::lock_guard<std::mutex> guard(state->lock_);
            const auto last = state->lastRooms_.find(caller);
            if (last != state->lastRooms_.end()) room = last->second;
            // Checked before the message is logged, so sent() holds accepted messages only. A
            // caller without a last room is refused just like an empty text.
            if (message.empty() || room.empty()) return Reply{422, "<errors><error>Nothing to say</error></errors>"};
            state->sent_.push_back({caller, room, message});
        }
        state->say({caller, message});
        return Reply{201, "<chat_message>" + E::element("message", message) + "</chat_message>"};
    });
    return state;
}
