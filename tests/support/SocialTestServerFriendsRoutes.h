#pragma once
// Friends and friend import for the friends screens
// (SocialTestServerFriendsRoutes.cpp): a test installs them on its server,
// sets the follows with SocialTestServer::addFollow and what else they answer.
//
//   GET /users.xml scope=people-of-interest  the users USER follows (user_id, "me": the caller),
//                  by name; with_client_application: only those who play that game, and
//                  without full_alphabetical_list as "game_player" records with their
//                  points in it and the unlinked networks as the list's metadata
//   GET /users.xml scope=followers           the users following USER; im-not-following: only
//                  those USER does not follow; 25 a page
//   GET /users_credentials                   the caller's linked credentials
//   GET /users_credentials/import_friends    records credential_name
// Each user carries the follow flags seen by the caller, "online" and the
// last game played.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class FriendsRoutes {
public:
    static constexpr int kPerPage = 25;
    void setOnline(const std::string& userId, bool online);
    void setLastPlayedGame(const std::string& userId, const std::string& name);
    // Users who play the given game (client application id).
    void setPlaysGame(const std::string& userId, const std::string& applicationId);
    // Credential types linked to the caller's account ("twitter", "fbconnect", "http_basic").
    void setLinkedCredentials(const std::vector<std::string>& types);
    std::vector<std::string> importsAsked() const;
    void setGamePoints(const std::string& userId, int points);
    // Networks reported as not linked with the game's players.
    void setUnlinkedCredentials(const std::vector<std::string>& types);

private:
    friend std::shared_ptr<FriendsRoutes> installFriendsRoutes(SocialTestServer& server);
    std::string userXml(const SocialTestServer& server, const SocialTestServer::User& user, const std::string& viewer) const;
    mutable std::mutex lock_;
    std::set<std::string> online_;
    std::map<std::string, std::string> lastPlayed_;
    std::set<std::pair<std::string, std::string>> playing_;
    std::vector<std::string> linked_;
    std::vector<std::string> imports_;
    std::map<std::string, int> gamePoints_;
    std::vector<std::string> unlinked_;
};

std::shared_ptr<FriendsRoutes> installFriendsRoutes(SocialTestServer& server);
