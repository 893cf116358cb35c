#pragma once
// The fan club's requests (SocialTestServerFanClubRoutes.cpp): the player's
// favourite and comment per game, the visits reported, and players found by
// name. A test installs them for the games it uses.
//
//   GET  /client_applications/GAME/users/USER.xml   USER's review of GAME (none: not a favourite)
//   POST /client_applications/GAME/users/review.xml client_application_user[favorite] and [review]
//                                                   (kept; a favourite without a review keeps the old one)
//   GET  /client_application_users/fan_club         client_application_id: a visit, counted
//   GET  /users.xml name=NAME                       the players whose names hold NAME (any case);
//                                                   without a name every player, as before
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SocialTestServer.h"

class FanClubRoutes {
public:
    struct Review {
        bool favorite = false;
        std::string text;
    };
    void setReview(const std::string& userId, const std::string& gameId, const Review& review);
    Review review(const std::string& userId, const std::string& gameId) const;
    // Visits reported per game.
    int visits(const std::string& gameId) const;

private:
    friend std::shared_ptr<FanClubRoutes> installFanClubRoutes(SocialTestServer& server,
                                                               const std::vector<std::string>& games);
    mutable std::mutex lock_;
    std::map<std::pair<std::string, std::string>, Review> reviews_;  // (user, game)
    std::map<std::string, int> visits_;
};

std::shared_ptr<FanClubRoutes> installFanClubRoutes(SocialTestServer& server, const std::vector<std::string>& games);
