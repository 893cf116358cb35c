/*
 * Answers requests for played games and discovery pages from data that a test sets in advance. The
 * setters replace stored lists under lock_, and the handlers registered by installDiscoveryRoutes
 * turn the stored structs into XML through the static builders when a request comes. Game lists go
 * through discoveryPageOf, which cuts out one page and adds its header. Requests leave the data as
 * it was set, except that a delete changes the caller's list and is logged for removedGames.
 */
#include "SocialTestServerDiscoveryRoutes.h"

#include <algorithm>
#include <cstdlib>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

std::string flag(bool on) { return on ? "true" : "false"; }

// A page of the list, with its pagination header.
Reply discoveryPageOf(const std::vector<std::string>& all, int page, int perPage) {
    // Raising both values to at least 1 keeps the division below valid and the first index from
    // being negative. A page size that atoi reads as 0 therefore gives one game a page.
    perPage = std::max(perPage, 1);
    page = std::max(page, 1);
    const int total = static_cast<int>(all.size());
    // Rounds up: 51 games at 25 a page make (51 + 24) / 25 = 3 pages, and page 3 holds only index
    // 50. An empty list still counts as one page.
    const int pages = std::max(1, (total + perPage - 1) / perPage);
    std::vector<std::string> shown;
    for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i) shown.push_back(all[static_cast<size_t>(i)]);
    return Reply{200, E::list("played_games", shown, E::paginationHeader(page, pages, perPage, total))};
}
}  // namespace

// The game's id is written twice, as id and as client_application_id. The stats become one nested
// element per player, so a single game can carry the scores of several players.
std::string DiscoveryRoutes::gameXml(const Game& g) {
    std::string stats;
    for (const Stat& s : g.stats)
        stats += "<user_game_stat>" + E::element("user_id", s.userId) +
                 E::element("user_gamerscore", std::to_string(s.gamerScore)) + E::element("user_has_game", flag(s.hasGame)) +
                 E::element("user_favorited_game", flag(s.favorited)) + "</user_game_stat>";
    return "<played_game>" + E::element("id", g.id) + E::element("name", g.name) + E::element("icon_url", g.iconUrl) +
           E::element("client_application_id", g.id) + E::element("friends_with_app", std::to_string(g.friendsWithApp)) +
           E::element("i_tunes_app_store_url", g.storeUrl) + "<user_game_stats>" + stats + "</user_game_stats></played_game>";
}

std::string DiscoveryRoutes::categoryXml(const Category& c) {
    return "<game_discovery_category>" + E::element("name", c.name) + E::element("subtext", c.subtext) +
           E::element("secondary_text", c.secondaryText) + E::element("icon_url", c.iconUrl) +
           E::element("target_discovery_action_name", c.action) + E::element("target_discovery_page_title", c.title) +
           "</game_discovery_category>";
}

std::string DiscoveryRoutes::newsXml(const std::string& id, const std::string& title, const std::string& subtitle,
                                     const std::string& iconUrl) {
    return "<game_discovery_news_item>" + E::element("id", id) + E::element("title", title) +
           E::element("subtitle", subtitle) + E::element("icon_url", iconUrl) + "</game_discovery_news_item>";
}

// std::to_string writes a float with six decimals, so 2.5 seconds goes out as "2.500000".
std::string DiscoveryRoutes::bannerXml(const std::string& imageUrl, const std::string& action, const std::string& title,
                                       const std::string& purchaseId, float secondsToDisplay) {
    return "<game_discovery_image_hyperlink>" + E::element("image_url", imageUrl) +
           E::element("target_discovery_action_name", action) + E::element("target_discovery_page_title", title) +
           E::element("target_application_ipurchase_id", purchaseId) + E::element("app_banner_placement", "discovery") +
           E::element("seconds_to_display", std::to_string(secondsToDisplay)) + "</game_discovery_image_hyperlink>";
}

void DiscoveryRoutes::setGamesOf(const std::string& userId, const std::vector<Game>& games) {
    std::lock_guard<std::mutex> guard(lock_);
    // Replaces the player's whole list, which also brings back games that a delete request had
    // taken out if the new list holds them.
    games_[userId] = games;
}

void DiscoveryRoutes::setFriendsGames(const std::vector<Game>& games) {
    std::lock_guard<std::mutex> guard(lock_);
    friendsGames_ = games;
}

void DiscoveryRoutes::setCategories(const std::vector<Category>& categories) {
    std::lock_guard<std::mutex> guard(lock_);
    categories_ = categories;
}

void DiscoveryRoutes::setPage(const std::string& name, const std::vector<SocialTestServer::Section>& sections) {
    std::lock_guard<std::mutex> guard(lock_);
    pages_[name] = sections;
}

std::vector<std::string> DiscoveryRoutes::removedGames() const {
    std::lock_guard<std::mutex> guard(lock_);
    return removed_;
}

std::shared_ptr<DiscoveryRoutes> installDiscoveryRoutes(SocialTestServer& server) {
    // The handlers hold shared_ptr copies, so the state outlives the pointer returned to the test
    // for as long as the server keeps them.
    auto state = std::make_shared<DiscoveryRoutes>();

    server.routeMatching("GET", "/profiles/[^/]+/list_games", [state](const Request& r, const std::string& caller) {
        // Cuts off "/profiles/" (10 characters) and "/list_games" (11): "/profiles/42/list_games"
        // has 23 characters, which leaves 2 from position 10, "42".
        std::string who = r.path.substr(10, r.path.size() - 10 - 11);
        if (who == "me") who = caller;
        const bool favorites = r.param("only_favorites") == "1" || r.param("only_favorites") == "true";
        std::vector<std::string> all;
        std::lock_guard<std::mutex> guard(state->lock_);
        // Indexing the map adds an empty list for a player without one, so an unknown player gets
        // an empty page and not an error. It also means that this read can change games_ and needs
        // the lock.
        for (const DiscoveryRoutes::Game& g : state->games_[who]) {
            // Only the favourite mark in the listed player's own stat counts. A friend's mark does
            // not keep a game in, and a game with no stat for this player is left out.
            if (favorites && std::none_of(g.stats.begin(), g.stats.end(), [&](const DiscoveryRoutes::Stat& s) {
                    return s.userId == who && s.favorited;
                }))
                continue;
            all.push_back(DiscoveryRoutes::gameXml(g));
        }
        return discoveryPageOf(all, std::atoi(r.param("page").c_str()), std::atoi(r.param("per_page").c_str()));
    });

    server.route("GET", "/apps.xml", [state](const Request& r, const std::string&) {
        // Only this scope is served. The page size is fixed at 25 below, and a per_page in the
        // request is not read.
        if (r.param("scope") != "people-of-interest") return Reply{404, ""};
        std::vector<std::string> all;
        std::lock_guard<std::mutex> guard(state->lock_);
        for (const DiscoveryRoutes::Game& g : state->friendsGames_) all.push_back(DiscoveryRoutes::gameXml(g));
        return discoveryPageOf(all, std::atoi(r.param("page").c_str()), 25);
    });

    server.routeMatching("DELETE", "/profile/games/[^/]+", [state](const Request& r, const std::string& caller) {
        const std::string id = r.path.substr(std::string("/profile/games/").size());
        std::lock_guard<std::mutex> guard(state->lock_);
        // Logged before the list is searched, so removedGames also shows ids that the caller never
        // had, and repeated deletes show up repeatedly. The reply is 200 either way.
        state->removed_.push_back(id);
        auto& list = state->games_[caller];
        // Takes out every entry with this id, duplicates included, from the caller's list only.
        // The friends' games and other players' lists stay as they are.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const DiscoveryRoutes::Game& g) { return g.id == id; }),
                   list.end());
        return Reply{200, ""};
    });

    server.route("GET", "/game_discovery_categories", [state](const Request&, const std::string&) {
        std::vector<std::string> all;
        std::lock_guard<std::mutex> guard(state->lock_);
        for (const DiscoveryRoutes::Category& c : state->categories_) all.push_back(DiscoveryRoutes::categoryXml(c));
        return Reply{200, E::list("game_discovery_categories", all)};
    });

    server.routeMatching("GET", "/game_discovery_categories/[^/]+\\.xml", [state](const Request& r, const std::string&) {
        const std::string prefix = "/game_discovery_categories/";
        // The 4 is the length of ".xml": for "/game_discovery_categories/new.xml" it is 34 - 27 -
        // 4 = 3 characters, "new". That name must equal the one given to setPage.
        const std::string name = r.path.substr(prefix.size(), r.path.size() - prefix.size() - 4);
        std::lock_guard<std::mutex> guard(state->lock_);
        auto it = state->pages_.find(name);
        // find is used so that asking for an unknown page does not create an empty one, which
        // would turn the next 404 into a 200.
        if (it == state->pages_.end()) return Reply{404, ""};
        return Reply{200, E::resourceSections(it->second)};
    });
    return state;
}
