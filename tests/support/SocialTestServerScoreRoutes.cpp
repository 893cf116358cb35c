// The score and achievement routes of the loopback server: posted scores and
// unlocks are stored for the token's user and answered as the client reads
// them; pages of a leaderboard come best first.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SocialTestServer.h"

namespace {
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// Entries of an array parameter ("list[][field]"): a new entry starts at each first field.
std::vector<std::map<std::string, std::string>> entries(const Request& request, const std::string& list,
                                                        const std::string& first) {
    std::vector<std::map<std::string, std::string>> out;
    const std::string prefix = list + "[][";
    for (const auto& [name, value] : request.parameters) {
        if (name.rfind(prefix, 0) != 0 || name.back() != ']') continue;
        const std::string field = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        if (field == first || out.empty()) out.emplace_back();
        out.back()[field] = value;
    }
    return out;
}

std::string userElement(const SocialTestServer& server, const std::string& userId) {
    std::string name = "Player " + userId;
    for (const auto& u : server.users())
        if (u.id == userId) name = u.name;
    return "<user>" + SocialTestServer::element("id", userId) + SocialTestServer::element("name", name) + "</user>";
}

std::string scoreElement(const SocialTestServer& server, const SocialTestServer::Score& s, int id, int rank) {
    return "<high_score>" + SocialTestServer::element("id", std::to_string(id)) +
           SocialTestServer::element("score", std::to_string(s.score)) +
           SocialTestServer::element("leaderboard_id", s.leaderboardId) +
           (s.displayText.empty() ? std::string() : SocialTestServer::element("display_text", s.displayText)) +
           SocialTestServer::element("rank", std::to_string(rank)) + userElement(server, s.userId) + "</high_score>";
}
}  // namespace

void installScoreRoutes(SocialTestServer& server) {
    auto postScores = [&server](const Request& request, const std::string& userId) {
        if (userId.empty()) return Reply{401, "<error>no player</error>"};
        std::vector<std::string> elements;
        int id = static_cast<int>(server.scores().size());
        for (auto& e : entries(request, "high_scores", "leaderboard_id")) {
            if (e["leaderboard_id"].empty()) return Reply{422, "<error>no leaderboard</error>"};
            SocialTestServer::Score s{userId, e["leaderboard_id"], std::stoll(e["score"].empty() ? "0" : e["score"]),
                                      e["display_text"]};
            // A score the player already holds on the board is the same score
            // sent again (its answer was lost): it is not counted twice.
            const auto held = server.scores();
            const bool known = std::any_of(held.begin(), held.end(), [&](const SocialTestServer::Score& h) {
                return h.userId == s.userId && h.leaderboardId == s.leaderboardId && h.score == s.score;
            });
            if (!known) server.addScore(s);
            elements.push_back(scoreElement(server, s, ++id, 0));
        }
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("high_scores", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    auto getScores = [&server](const Request& request, const std::string&) {
        const std::string board = request.param("leaderboard_id");
        std::vector<SocialTestServer::Score> list;
        for (const auto& s : server.scores())
            if (s.leaderboardId == board) list.push_back(s);
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
        const int pageSize = std::max(1, std::atoi(request.param("page_size").empty() ? "25" : request.param("page_size").c_str()));
        const int page = std::max(1, std::atoi(request.param("page").empty() ? "1" : request.param("page").c_str()));
        const int total = static_cast<int>(list.size());
        std::vector<std::string> elements;
        for (int i = (page - 1) * pageSize; i < std::min(total, page * pageSize); ++i)
            elements.push_back(scoreElement(server, list[static_cast<std::size_t>(i)], i + 1, i + 1));
        const int pages = std::max(1, (total + pageSize - 1) / pageSize);
        return Reply{200, SocialTestServer::list("high_scores", elements,
                                                 SocialTestServer::paginationHeader(page, pages, pageSize, total))};
    };
    auto postUnlocks = [&server](const Request& request, const std::string& userId) {
        if (userId.empty()) return Reply{401, "<error>no player</error>"};
        std::vector<std::string> elements;
        for (auto& e : entries(request, "achievement_list", "achievement_definition_id")) {
            const std::string id = e["achievement_definition_id"];
            const double percent = std::atof(e["percent_complete"].c_str());
            // Progress outside 0..100 or an id that is no number is not taken.
            const bool valid = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos && percent >= 0 &&
                               percent <= 100;
            if (valid) server.setAchievement({userId, id, percent});
            elements.push_back("<unlocked_achievement><achievement_definition>" + SocialTestServer::element("id", id) +
                               SocialTestServer::element("gamerscore", "10") + "</achievement_definition>" +
                               SocialTestServer::element("percent_complete", e["percent_complete"]) +
                               SocialTestServer::element("result", valid ? "ok" : "invalid") +
                               "</unlocked_achievement>");
        }
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("unlocked_achievements", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    for (const char* me : {"@me", "%40me"}) {
        server.route("POST", std::string("/client_applications/") + me + "/high_scores.xml", postScores);
        server.route("GET", std::string("/client_applications/") + me + "/high_scores.xml", getScores);
        server.route("POST", std::string("/users/") + me + "/unlocked_achievements.xml", postUnlocks);
    }
}
