// Games' profile pages: "apps/ID.xml" (asked with "game_profile_page_info")
// answers the game the test defined under that id, a 404 for any other.
#include <map>
#include <string>
#include <vector>

#include "SocialTestServer.h"

void installGameProfileRoutes(SocialTestServer& server, const std::vector<GameProfileDefinition>& games) {
    std::map<std::string, std::string> pages;
    for (const GameProfileDefinition& g : games) {
        auto flag = [](bool on) { return on ? std::string("true") : std::string("false"); };
        using S = SocialTestServer;
        pages[g.id] = "<game_profile_page_info>" + S::element("id", g.id) + S::element("name", g.name) +
                      S::element("short_name", g.shortName) + S::element("icon_url", "") +
                      S::element("has_leaderboards", flag(g.leaderboards)) +
                      S::element("has_achievements", flag(g.achievements)) +
                      S::element("has_challenges", flag(g.challenges)) +
                      S::element("is_owned_by_local_player", flag(g.owned)) + "</game_profile_page_info>";
    }
    server.routeMatching("GET", "/apps/[^/]+\\.xml", [pages](const SocialTestServer::LoggedRequest& r, const std::string&) {
        const std::string id = r.path.substr(6, r.path.size() - 6 - 4);
        auto it = pages.find(id);
        if (it == pages.end()) return SocialTestServer::Reply{404, ""};
        return SocialTestServer::Reply{200, SocialTestServer::list("resources", {it->second})};
    });
}
