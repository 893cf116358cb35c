/*
 * Answers requests about players' profiles, the accounts of a device and new conversations.
 * installPeopleRoutes makes one PeopleRoutes and registers handlers that share it with the test,
 * which sets the answers and can read back the conversations started. Users, follows and scores
 * are read from the server at each request, so a change made there shows in the next reply. The
 * state's lock_ is not held while a handler asks the server for them.
 */
#include "SocialTestServerPeopleRoutes.h"

#include <algorithm>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// The path's n-th segment ("/users/7/", 1 -> "7").
std::string peopleSegment(const std::string& path, int n) {
    // For "/users/7/" and n = 1, start goes from 1 (the "u") to the slash at 6 and on to 7, where
    // the id begins.
    std::size_t start = path.find_first_not_of('/');
    for (int i = 0; i < n && start != std::string::npos; ++i) {
        start = path.find('/', start);
        if (start != std::string::npos) ++start;
    }
    // A path with too few segments gives "", where substr from npos would throw.
    if (start == std::string::npos) return "";
    const std::size_t end = path.find('/', start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A pair in follows is (follower, followed), so the two flags are one lookup with the ids swapped.
// The picture element is left out when the user has no picture.
std::string userXmlSeenBy(const SocialTestServer& server, const SocialTestServer::User& user, const std::string& viewer) {
    const auto follows = server.follows();
    const bool followed = follows.count({viewer, user.id}) > 0;
    const bool following = follows.count({user.id, viewer}) > 0;
    return "<user>" + E::element("id", user.id) + E::element("name", user.name) +
           E::element("gamer_score", std::to_string(user.gamerScore)) +
           E::element("followed_by_local_user", followed ? "true" : "false") +
           E::element("following_local_user", following ? "true" : "false") +
           (user.pictureUrl.empty() ? std::string() : E::element("profile_picture_url", user.pictureUrl)) + "</user>";
}
}  // namespace

// Replaces earlier counts of that user. A games count of 0 still counts as set, so the profile
// handler then no longer looks at the scores.
void PeopleRoutes::setProfileCounts(const std::string& userId, int extraFriends, int games) {
    std::lock_guard<std::mutex> guard(lock_);
    counts_[userId] = {extraFriends, games};
}

void PeopleRoutes::setDeviceUsers(const std::vector<SocialTestServer::User>& users) {
    std::lock_guard<std::mutex> guard(lock_);
    deviceUsers_ = users;
}

// Takes lock_ itself and returns a copy. The mutex is not recursive, so a handler must not call
// this while holding it.
std::vector<SocialTestServer::User> PeopleRoutes::deviceUsers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return deviceUsers_;
}

std::vector<std::string> PeopleRoutes::conversationsStarted() const {
    std::lock_guard<std::mutex> guard(lock_);
    return conversations_;
}

std::shared_ptr<PeopleRoutes> installPeopleRoutes(SocialTestServer& server) {
    auto state = std::make_shared<PeopleRoutes>();
    // The handlers share ownership of the state but hold the server by plain pointer, so they must
    // not run once it is destroyed.
    SocialTestServer* s = &server;

    // An unknown id is not refused: it gets a 200 with whatever is counted for it.
    server.routeMatching("GET", "/profiles/[^/]+/", [state, s](const Request& r, const std::string& caller) {
        std::string who = peopleSegment(r.path, 1);
        if (who == "me") who = caller;
        int friends = 0;
        // Each comparison adds 0 or 1. A player who follows two users and has 5 extra friends set
        // ends up with 7.
        for (const auto& [follower, followed] : s->follows()) friends += follower == who;
        int games = 0;
        bool counted = false;
        {
            std::lock_guard<std::mutex> guard(state->lock_);
            auto it = state->counts_.find(who);
            if (it != state->counts_.end()) {
                friends += it->second.first;
                games = it->second.second;
                counted = true;
            }
        }
        // Without a count of its own a player who has a score here has played this game.
        if (!counted)
            for (const SocialTestServer::Score& score : s->scores())
                if (score.userId == who) {
                    games = 1;
                    break;
                }
        // The sections carry no elements; the counts travel only as totals in the pagination
        // headers.
        return Reply{200, E::resourceSections({
                              {"Friends", "friends", {}, E::paginationHeader(1, 1, 10, friends)},
                              {"Games", "games", {}, E::paginationHeader(1, 1, 10, games)},
                          })};
    });
    server.route("GET", "/profiles/viewed_own", [](const Request&, const std::string&) { return Reply{200, ""}; });

    // The id may not contain a dot, which keeps names such as "for_device.xml" from being read as
    // a user id.
    server.routeMatching("GET", "/users/[^/.]+/", [s](const Request& r, const std::string& caller) {
        const std::string id = peopleSegment(r.path, 1);
        for (const SocialTestServer::User& u : s->users())
            if (u.id == id) return Reply{200, E::list("users", {userXmlSeenBy(*s, u, caller)})};
        return Reply{404, "<error>no such user</error>"};
    });

    server.route("GET", "/users/for_device.xml", [state, s](const Request&, const std::string& caller) {
        std::vector<std::string> elements;
        for (const SocialTestServer::User& u : state->deviceUsers()) elements.push_back(userXmlSeenBy(*s, u, caller));
        const int n = static_cast<int>(elements.size());
        // The page size is the whole list, raised to 1 when there are no accounts so that it is
        // never 0.
        return Reply{200, E::list("users", elements, E::paginationHeader(1, 1, std::max(n, 1), n))};
    });
    server.route("GET", "/users/remove_from_device.xml", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        const std::string id = r.param("user_id");
        // An id that is not in the list removes nothing and is still answered with 200.
        std::erase_if(state->deviceUsers_, [&](const SocialTestServer::User& u) { return u.id == id; });
        return Reply{200, ""};
    });

    server.route("POST", "/discussions.xml", [state, s](const Request& r, const std::string& caller) {
        const std::string other = r.param("discussion[other_user_id]");
        std::string otherXml;
        for (const SocialTestServer::User& u : s->users())
            if (u.id == other) otherXml = E::element("id", u.id) + E::element("name", u.name);
        // otherXml stays empty only when no user matched, so it doubles as the "not found" flag;
        // nothing is recorded in that case.
        if (otherXml.empty()) return Reply{404, "<error>no such user</error>"};
        std::size_t n = 0;
        {
            std::lock_guard<std::mutex> guard(state->lock_);
            state->conversations_.push_back(other);
            // The size is read under the same lock as the push, so two requests at once cannot get
            // the same number. The first conversation is "c-1", and a second one with the same
            // user is "c-2".
            n = state->conversations_.size();
        }
        const std::string conversation = "<conversation>" + E::element("id", "c-" + std::to_string(n)) +
                                         "<user>" + E::element("id", caller) + "</user><other_user>" + otherXml +
                                         "</other_user></conversation>";
        return Reply{200, E::list("conversations", {conversation})};
    });
    return state;
}
