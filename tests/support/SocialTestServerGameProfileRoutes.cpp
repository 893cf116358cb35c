// Games' profile pages: "apps/ID.xml" (asked with "game_profile_page_info")
// answers the game defined under that id, a 404 for any other. The games are
// definitions in the server's database, so a restarted server still has them.
#include <string>
#include <vector>

#include "SocialTestServer.h"

// Flags are stored as the text "1" or "0", which gameProfileXml compares against when reading them
// back; both sides must change together.
void defineGameProfile(SocialTestServer& server, const GameProfileDefinition& g) {
    auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
    server.define("game_profile", g.id,
                  {{"name", g.name},
                   {"short_name", g.shortName},
                   {"icon_url", g.iconUrl},
                   {"leaderboards", flag(g.leaderboards)},
                   {"achievements", flag(g.achievements)},
                   {"challenges", flag(g.challenges)},
                   {"owned", flag(g.owned)}});
}

// Looks the game up among the server's definitions and builds its page. An empty result means no
// such game, which the route turns into a 404.
std::string gameProfileXml(const SocialTestServer& server, const std::string& id) {
    using S = SocialTestServer;
    for (const auto& definition : server.definitions("game_profile")) {
        const std::string& gameId = definition.first;
        const S::Params& f = definition.second;
        if (gameId != id) continue;
        auto flag = [&f](const char* name) { return S::field(f, name) == "1" ? std::string("true") : std::string("false"); };
        std::string icon = S::field(f, "icon_url");
        // An icon given as a path on this server becomes a full URL; one that is empty or does not
        // start with a slash is passed on unchanged.
        if (!icon.empty() && icon[0] == '/') icon = server.absoluteUrl(icon);
        return "<game_profile_page_info>" + S::element("id", gameId) + S::element("name", S::field(f, "name")) +
               S::element("short_name", S::field(f, "short_name")) + S::element("icon_url", icon) +
               S::element("has_leaderboards", flag("leaderboards")) +
               S::element("has_achievements", flag("achievements")) + S::element("has_challenges", flag("challenges")) +
               S::element("is_owned_by_local_player", flag("owned")) + "</game_profile_page_info>";
    }
    return "";
}

void installGameProfileRoutes(SocialTestServer& server, const std::vector<GameProfileDefinition>& games) {
    // The handler looks definitions up on each request, so a game added later through
    // defineGameProfile is served too.
    for (const GameProfileDefinition& g : games) defineGameProfile(server, g);
    SocialTestServer* s = &server;
    server.routeMatching("GET", "/apps/[^/]+\\.xml", [s](const SocialTestServer::LoggedRequest& r, const std::string&) {
        using S = SocialTestServer;
        // Cuts the id from between "/apps/" (6 characters) and ".xml" (4): "/apps/42.xml" has 12,
        // so substr(6, 2) gives "42". The route's pattern guarantees at least one character there.
        const std::string page = gameProfileXml(*s, r.path.substr(6, r.path.size() - 6 - 4));
        if (!page.empty()) return S::Reply{200, S::list("resources", {page})};
        return S::Reply{404, ""};
    });
}
