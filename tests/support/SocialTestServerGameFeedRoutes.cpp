/*
 * Serves a game's feed and its ads as JSON bodies that a test can replace at any time, and answers
 * ad impressions with an empty 200. The setters and handlers share one GameFeedRoutes object,
 * which the handlers keep alive.
 */
#include "SocialTestServerGameFeedRoutes.h"

void GameFeedRoutes::setFeed(std::string body, int status) {
    // Body and status change under one lock, so a reply never pairs a new body with an old status.
    std::lock_guard<std::mutex> guard(lock_);
    feed_ = std::move(body);
    feedStatus_ = status;
}

void GameFeedRoutes::setAds(std::string body, int status) {
    std::lock_guard<std::mutex> guard(lock_);
    ads_ = std::move(body);
    adsStatus_ = status;
}

std::shared_ptr<GameFeedRoutes> installGameFeedRoutes(SocialTestServer& server, const std::string& gameId) {
    auto routes = std::make_shared<GameFeedRoutes>();
    server.route("GET", "/xp/games/" + gameId + "/feed.json", [routes](const auto&, const auto&) {
        std::lock_guard<std::mutex> guard(routes->lock_);
        return SocialTestServer::Reply{routes->feedStatus_, routes->feed_, "application/json"};
    });
    // One ad reply serves whatever number is in the path.
    server.routeMatching("GET", "/ads/[0-9]+\\.json", [routes](const auto&, const auto&) {
        std::lock_guard<std::mutex> guard(routes->lock_);
        return SocialTestServer::Reply{routes->adsStatus_, routes->ads_, "application/json"};
    });
    server.routeMatching("GET", "/impressions/.*", [](const auto&, const auto&) {
        return SocialTestServer::Reply{200, "", "text/plain"};
    });
    return routes;
}
