/*
 * Answers friend list, linked credential and friend import requests on a SocialTestServer with
 * values a test has set. The setters and the request handlers share one FriendsRoutes object
 * guarded by its lock_, while the users and the follows are read from the server on each request.
 * A list request filters the users, sorts them by name, cuts out one page and turns each user into
 * XML through userXml. That method takes lock_ itself, so a handler must have released the lock
 * before calling it.
 */
#include "SocialTestServerFriendsRoutes.h"

#include <algorithm>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;
}  // namespace

void FriendsRoutes::setOnline(const std::string& userId, bool online) {
    std::lock_guard<std::mutex> guard(lock_);
    if (online) online_.insert(userId);
    else online_.erase(userId);
}

void FriendsRoutes::setLastPlayedGame(const std::string& userId, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    lastPlayed_[userId] = name;
}

void FriendsRoutes::setPlaysGame(const std::string& userId, const std::string& applicationId) {
    std::lock_guard<std::mutex> guard(lock_);
    // A set of pairs: one user can play several games, and setting the same pair twice changes
    // nothing.
    playing_.insert({userId, applicationId});
}

void FriendsRoutes::setLinkedCredentials(const std::vector<std::string>& types) {
    std::lock_guard<std::mutex> guard(lock_);
    linked_ = types;
}

std::vector<std::string> FriendsRoutes::importsAsked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return imports_;
}

// Points are kept per user and not per game, so the same number answers whichever application the
// list is asked for.
void FriendsRoutes::setGamePoints(const std::string& userId, int points) {
    std::lock_guard<std::mutex> guard(lock_);
    gamePoints_[userId] = points;
}

void FriendsRoutes::setUnlinkedCredentials(const std::vector<std::string>& types) {
    std::lock_guard<std::mutex> guard(lock_);
    unlinked_ = types;
}

// Follows are fetched before lock_ is taken, so the lock is not held during the call into the
// server. lock_ is not recursive: calling this with it held would deadlock.
std::string FriendsRoutes::userXml(const SocialTestServer& server, const SocialTestServer::User& user,
                                   const std::string& viewer) const {
    const auto follows = server.follows();
    std::lock_guard<std::mutex> guard(lock_);
    auto last = lastPlayed_.find(user.id);
    // A follow is a pair (follower, followed). With only ("a", "b") stored, viewer "a" looking at
    // user "b" gets followed_by_local_user true and following_local_user false. A user without a
    // last game gets an empty element, but one without a picture gets no picture element at all.
    return "<user>" + E::element("id", user.id) + E::element("name", user.name) +
           E::element("gamer_score", std::to_string(user.gamerScore)) +
           E::element("followed_by_local_user", follows.count({viewer, user.id}) ? "true" : "false") +
           E::element("following_local_user", follows.count({user.id, viewer}) ? "true" : "false") +
           E::element("online", online_.count(user.id) ? "true" : "false") +
           E::element("last_played_game_name", last == lastPlayed_.end() ? "" : last->second) +
           (user.pictureUrl.empty() ? std::string() : E::element("profile_picture_url", user.pictureUrl)) + "</user>";
}

// The handlers share ownership of the state, so it lives on even if the test drops the returned
// pointer. The server is held as a plain pointer and must stay at the same address while its
// routes can be called.
std::shared_ptr<FriendsRoutes> installFriendsRoutes(SocialTestServer& server) {
    auto state = std::make_shared<FriendsRoutes>();
    SocialTestServer* s = &server;

    server.route("GET", "/users.xml", [state, s](const Request& r, const std::string& caller) {
        std::string who = r.param("user_id");
        if (who.empty() || who == "me") who = caller;
        const std::string scope = r.param("scope");
        // A copy taken once, so all users of this request are filtered against the same follows.
        const auto follows = s->follows();
        std::vector<SocialTestServer::User> chosen;
        for (const SocialTestServer::User& u : s->users()) {
            if (scope == "followers") {
                if (!follows.count({u.id, who})) continue;
                if (r.hasParam("im-not-following") && follows.count({who, u.id})) continue;
            } else if (scope == "people-of-interest") {
                if (!follows.count({who, u.id})) continue;
                const std::string app = r.param("with_client_application");
                if (!app.empty()) {
                    // Locked for this lookup only; the guard is gone again before userXml needs
                    // the lock.
                    std::lock_guard<std::mutex> guard(state->lock_);
                    if (!state->playing_.count({u.id, app})) continue;
                }
            }
            chosen.push_back(u);
        }
        // Sorting has to come before the page is cut, or the pages would not follow each other by
        // name.
        std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        const int total = static_cast<int>(chosen.size());
        // Other scopes get everything on a single page; at least 1 per page keeps the division
        // below valid for an empty list.
        int page = 1, perPage = std::max(total, 1);
        if (scope == "followers") {
            perPage = FriendsRoutes::kPerPage;
            page = std::max(1, std::atoi(r.param("page").c_str()));
        }
        // Rounds up, with one page even for no users: 30 followers at 25 a page give (30 + 24) /
        // 25 = 2, and page 2 holds indexes 25 to 29. A page past the end gives an empty list, not
        // an error.
        const int pages = std::max(1, (total + perPage - 1) / perPage);
        // Who plays a game: its players with their points in it.
        const bool players = scope == "people-of-interest" && !r.param("with_client_application").empty() &&
                             !r.hasParam("full_alphabetical_list");
        std::vector<std::string> elements;
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) {
            const SocialTestServer::User& u = chosen[static_cast<size_t>(i)];
            // The follow flags are those of the caller, even when the list was asked for another
            // user's id.
            std::string user = state->userXml(*s, u, caller);
            if (players) {
                // Taken only after userXml has returned, for the same lock. A player without
                // points set counts as 0.
                std::lock_guard<std::mutex> guard(state->lock_);
                auto points = state->gamePoints_.find(u.id);
                user = "<game_player>" +
                       E::element("app_gamerscore", std::to_string(points == state->gamePoints_.end() ? 0 : points->second)) +
                       user + "</game_player>";
            }
            elements.push_back(user);
        }
        std::string header = E::paginationHeader(page, pages, perPage, total);
        if (players) {
            std::lock_guard<std::mutex> guard(state->lock_);
            if (!state->unlinked_.empty()) {
                header += "<table_meta_data>";
                for (const std::string& type : state->unlinked_)
                    header += "<users_credential>" + E::element("credential_type", type) +
                              E::element("is_linked", "false") + "</users_credential>";
                header += "</table_meta_data>";
            }
        }
        return Reply{200, E::list(players ? "game_players" : "users", elements, header)};
    });

    server.route("GET", "/users_credentials", [state](const Request&, const std::string&) {
        std::vector<std::string> elements;
        std::lock_guard<std::mutex> guard(state->lock_);
        for (const std::string& type : state->linked_)
            elements.push_back("<users_credential>" + E::element("credential_type", type) +
                               E::element("is_linked", "true") + "</users_credential>");
        const int n = static_cast<int>(elements.size());
        // The per-page figure is kept at 1 or more when nothing is linked.
        return Reply{200, E::list("users_credentials", elements, E::paginationHeader(1, 1, std::max(n, 1), n))};
    });
    server.route("GET", "/users_credentials/import_friends", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        // Each request adds an entry, so importsAsked shows repeated imports as well, in the order
        // they came.
        state->imports_.push_back(r.param("credential_name"));
        return Reply{200, ""};
    });
    return state;
}
