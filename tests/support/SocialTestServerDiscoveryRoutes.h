#pragma once
// Played games and the discovery catalogue for the discovery screens
// (SocialTestServerDiscoveryRoutes.cpp): a test installs them on its server
// and sets what they answer.
//
//   GET /profiles/USER/list_games              USER's games ("me": the caller), "per_page"
//                                              a page; only_favorites: those USER favourited
//   GET /apps.xml scope=people-of-interest     the friends' games
//   DELETE /profile/games/ID                   takes the game out of the caller's list
//   GET /game_discovery_categories             the front page's categories
//   GET /game_discovery_categories/NAME.xml    the page's sections (404 for an unknown page)
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class DiscoveryRoutes {
public:
    struct Stat {
        std::string userId;
        unsigned gamerScore = 0;
        bool hasGame = true, favorited = false;
    };
    struct Game {
        std::string id, name, iconUrl, storeUrl;
        int friendsWithApp = 0;
        std::vector<Stat> stats;
    };
    struct Category {
        std::string name, subtext, secondaryText, iconUrl, action, title;
    };

    // Resource elements for pages.
    static std::string gameXml(const Game& game);
    static std::string categoryXml(const Category& category);
    static std::string newsXml(const std::string& id, const std::string& title, const std::string& subtitle,
                               const std::string& iconUrl = "");
    static std::string bannerXml(const std::string& imageUrl, const std::string& action, const std::string& title,
                                 const std::string& purchaseId = "", float secondsToDisplay = 0);

    void setGamesOf(const std::string& userId, const std::vector<Game>& games);
    void setFriendsGames(const std::vector<Game>& games);
    void setCategories(const std::vector<Category>& categories);
    void setPage(const std::string& name, const std::vector<SocialTestServer::Section>& sections);
    std::vector<std::string> removedGames() const;

private:
    friend std::shared_ptr<DiscoveryRoutes> installDiscoveryRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::map<std::string, std::vector<Game>> games_;
    std::vector<Game> friendsGames_;
    std::vector<Category> categories_;
    std::map<std::string, std::vector<SocialTestServer::Section>> pages_;
    std::vector<std::string> removed_;
};

std::shared_ptr<DiscoveryRoutes> installDiscoveryRoutes(SocialTestServer& server);
