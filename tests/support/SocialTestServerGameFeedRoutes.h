#pragma once
// The game feed's replies (SocialTestServerGameFeedRoutes.cpp): a test
// installs them on its server and sets what they answer.
//
//   GET /xp/games/ID/feed.json   the feed set for the game (signed, no user session)
//   GET /ads/N.json?game_id=ID   the ad reply (the ad server signs nothing)
//   GET /impressions/...         an ad's impression, answered empty
#include <memory>
#include <mutex>
#include <string>

#include "SocialTestServer.h"

class GameFeedRoutes {
public:
    void setFeed(std::string body, int status = 200);
    void setAds(std::string body, int status = 200);

private:
    friend std::shared_ptr<GameFeedRoutes> installGameFeedRoutes(SocialTestServer& server, const std::string& gameId);
    mutable std::mutex lock_;
    std::string feed_ = "[]", ads_ = "{\"ads\":[]}";
    int feedStatus_ = 200, adsStatus_ = 200;
};

std::shared_ptr<GameFeedRoutes> installGameFeedRoutes(SocialTestServer& server, const std::string& gameId);
