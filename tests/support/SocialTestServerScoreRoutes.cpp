// The score and achievement routes of the loopback server: posted scores and
// unlocks are stored for the token's user and answered as the client reads
// them; pages of a leaderboard come best first. A page asked for with
// "friends_leaderboard" holds the player and those the player follows (in
// one section "Friends" when set so); the global one comes in two sections,
// the player's own best ("My Score") and everyone's; "interval" keeps the
// scores of the last 1 or 7 days.
#include <ctime>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "SocialTestServer.h"

// Side state of the score routes, kept apart from the scores the server stores itself. A score
// carries no id of its own here, so places, dates and blobs hang on the number idFor gives it. The
// setters above the routes and the route handlers share one instance through scoreState_, so what
// a test sets shows in the next reply.
struct SocialTestServer::ScoreState {
    struct Form {
        std::string accessKey, acl, policy, signature;
    };
    // Guards the members below. It is not recursive, so code holding it must not call
    // scoreElement, which takes it again.
    mutable std::mutex lock;
    // Stable ids of the scores, by (user, leaderboard, value).
    std::map<std::tuple<std::string, std::string, int64_t>, int> ids;
    std::map<std::string, Form> forms;        // storage key -> the form handed out
    std::map<std::string, std::string> blobs;  // storage key -> bytes
    // Filled when a blob is announced, before its bytes arrive, so a key found here may still be
    // absent from blobs.
    std::map<int, std::string> blobOfScore;   // score id -> storage key
    std::vector<std::string> invalidated;
    std::map<int, std::pair<double, double>> placeOfScore;  // score id -> latitude, longitude
    // Written only by setScoreDate. A posted score has no entry, and the interval filter keeps
    // such scores.
    std::map<int, double> dateOfScore;                      // score id -> seconds since 1970
    bool friendsSectioned = false;

    // Gives the same number for the same user, leaderboard and value, and makes a new one on first
    // sight. The display text plays no part. The caller must hold lock, since a lookup can insert.
    int idFor(const SocialTestServer::Score& s) {
        auto [it, added] = ids.emplace(std::make_tuple(s.userId, s.leaderboardId, s.score), 0);
        // The new entry is already counted in size(), so ids run 1, 2, 3 and so on. They stay
        // unique because entries are never removed, and 0 never names a score.
        if (added) it->second = static_cast<int>(ids.size());
        return it->second;
    }
};

// Definitions live in the database with the rest of the state.
void SocialTestServer::defineLeaderboard(const LeaderboardDefinition& board) {
    // The sort order is stored as text, and leaderboardDefinitions turns it back into a bool.
    define("leaderboard", board.id, {{"name", board.name}, {"descending", board.descending ? "1" : "0"}});
}
void SocialTestServer::defineAchievement(const AchievementDefinition& achievement) {
    define("achievement", achievement.id,
           {{"title", achievement.title},
            {"description", achievement.description},
            {"gamerscore", std::to_string(achievement.gamerscore)}});
}
std::vector<SocialTestServer::LeaderboardDefinition> SocialTestServer::leaderboardDefinitions() const {
    std::vector<LeaderboardDefinition> out;
    // Anything but "0" reads as descending, so a definition without that field ranks its highest
    // score first.
    for (const auto& [id, fields] : definitions("leaderboard"))
        out.push_back({id, field(fields, "name"), field(fields, "descending") != "0"});
    return out;
}
std::vector<SocialTestServer::AchievementDefinition> SocialTestServer::achievementDefinitions() const {
    std::vector<AchievementDefinition> out;
    for (const auto& [id, fields] : definitions("achievement"))
        out.push_back({id, field(fields, "title"), field(fields, "description"),
                       std::atoi(field(fields, "gamerscore").c_str())});
    return out;
}
void SocialTestServer::setScoreDate(const Score& score, double secondsSince1970) {
    std::lock_guard<std::mutex> guard(scoreState_->lock);
    // idFor hands out an id if the score has none yet, so the date may be set before or after the
    // score is posted, as long as user, leaderboard and value are the same. The display text may
    // differ.
    scoreState_->dateOfScore[scoreState_->idFor(score)] = secondsSince1970;
}
void SocialTestServer::setScorePlace(const Score& score, double latitude, double longitude) {
    std::lock_guard<std::mutex> guard(scoreState_->lock);
    scoreState_->placeOfScore[scoreState_->idFor(score)] = {latitude, longitude};
}
// Kept with the server's state, so that a server started again on its folder still knows it.
void SocialTestServer::setPlayerPlace(const std::string& userId, double latitude, double longitude) {
    // Saved as "latitude,longitude" with the six decimals of std::to_string, so 52.5 and 13.4
    // become "52.500000,13.400000". playerPlace splits at the first comma, and the two must change
    // together.
    storeDocument("player-place/" + userId, std::to_string(latitude) + "," + std::to_string(longitude));
}
std::optional<std::pair<double, double>> SocialTestServer::playerPlace(const std::string& userId) const {
    std::string text;
    if (!document("player-place/" + userId, text)) return std::nullopt;
    // Text without a comma counts as no place at all, so nearPlace goes on to its next source of
    // an origin.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    return std::make_pair(std::atof(text.substr(0, comma).c_str()), std::atof(text.substr(comma + 1).c_str()));
}
void SocialTestServer::setFriendsScoresSectioned(bool sectioned) {
    std::lock_guard<std::mutex> guard(scoreState_->lock);
    // Changes only the shape of later friends pages: the same scores come inside a section instead
    // of as a bare list.
    scoreState_->friendsSectioned = sectioned;
}
std::map<std::string, std::string> SocialTestServer::storedBlobs() const {
    std::lock_guard<std::mutex> guard(scoreState_->lock);
    // The copy is made while the lock is held, so the caller can go through it while requests keep
    // changing the original.
    return scoreState_->blobs;
}
std::vector<std::string> SocialTestServer::invalidatedBlobs() const {
    std::lock_guard<std::mutex> guard(scoreState_->lock);
    return scoreState_->invalidated;
}

namespace {
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// Entries of an array parameter ("list[][field]"): a new entry starts at each first field.
std::vector<std::map<std::string, std::string>> entries(const Request& request, const std::string& list,
                                                        const std::string& first) {
    // Relies on request.parameters keeping the order in which the fields were sent. With first
    // "leaderboard_id", the fields leaderboard_id=1, score=50, leaderboard_id=2, score=70 give two
    // entries, {1, 50} and {2, 70}.
    std::vector<std::map<std::string, std::string>> out;
    const std::string prefix = list + "[][";
    for (const auto& [name, value] : request.parameters) {
        // A match at position 0 means the name is not empty, so back() is valid. The check for "]"
        // also drops a name that is only the prefix, for which the length below would wrap around.
        if (name.rfind(prefix, 0) != 0 || name.back() != ']') continue;
        const std::string field = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        // A field that comes before any first field still opens an entry, because back() needs
        // one. Such an entry lacks its id, and it is left to the caller to turn it down.
        if (field == first || out.empty()) out.emplace_back();
        out.back()[field] = value;
    }
    return out;
}

std::string userElement(const SocialTestServer& server, const std::string& userId) {
    // A user the server does not list is still answered, as "Player 7" for id 7 and without a
    // picture element.
    std::string name = "Player " + userId, picture;
    for (const auto& u : server.users())
        if (u.id == userId) {
            name = u.name;
            picture = u.pictureUrl;
        }
    return "<user>" + SocialTestServer::element("id", userId) + SocialTestServer::element("name", name) +
           (picture.empty() ? std::string() : SocialTestServer::element("profile_picture_url", picture)) + "</user>";
}

// Writes one score as the client reads it. The rank comes from the caller, since only the caller
// knows which list it counts in. `extra` goes in just before the closing tag, and `name` replaces
// the element's own tag for the leaderboards reply.
std::string scoreElement(const SocialTestServer& server, SocialTestServer::ScoreState& state,
                         const SocialTestServer::Score& s, int rank, const std::string& extra = "",
                         const std::string& name = "high_score") {
    std::string blobUrl;
    int id = 0;
    {
        // The lock covers only the lookups and is released before userElement asks the server for
        // its users. Callers must not hold it here, or the thread would wait on itself.
        std::lock_guard<std::mutex> guard(state.lock);
        id = state.idFor(s);
        auto b = state.blobOfScore.find(id);
        // The address is given only once the bytes are stored. Between the announcement of a blob
        // and its upload, the score is answered without blob_url.
        if (b != state.blobOfScore.end() && state.blobs.count(b->second)) blobUrl = server.url() + "storage/" + b->second;
    }
    return "<" + name + ">" + SocialTestServer::element("id", std::to_string(id)) +
           SocialTestServer::element("score", std::to_string(s.score)) +
           SocialTestServer::element("leaderboard_id", s.leaderboardId) +
           (s.displayText.empty() ? std::string() : SocialTestServer::element("display_text", s.displayText)) +
           (blobUrl.empty() ? std::string() : SocialTestServer::element("blob_url", blobUrl)) +
           SocialTestServer::element("rank", std::to_string(rank)) + userElement(server, s.userId) + extra + "</" +
           name + ">";
}

int intParam(const SocialTestServer::LoggedRequest& request, const std::string& name, int fallback) {
    const std::string v = request.param(name);
    // The fallback covers only a missing or empty parameter. Text that is no number gives 0 from
    // atoi, which is why callers clamp where 0 would not do.
    return v.empty() ? fallback : std::atoi(v.c_str());
}

// A page of a list: the elements of `page` (from 1) with the header.
std::string scorePageOf(const std::string& root, const std::vector<std::string>& all, int page, int perPage) {
    // Both are raised to at least 1, so the index below cannot start under 0 and the page count
    // does not divide by 0.
    perPage = std::max(1, perPage);
    page = std::max(1, page);
    const int total = static_cast<int>(all.size());
    std::vector<std::string> shown;
    // With 60 elements and 25 a page, page 3 shows indexes 50 to 59, as min stops the loop at the
    // total. A page past the end runs no step and gives an empty list with the same totals.
    for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        shown.push_back(all[static_cast<std::size_t>(i)]);
    // Rounds up: 60 elements at 25 a page give (60 + 24) / 25 = 3. An empty list still counts as
    // one page.
    const int pages = std::max(1, (total + perPage - 1) / perPage);
    return SocialTestServer::list(root, shown, SocialTestServer::paginationHeader(page, pages, perPage, total));
}

}  // namespace

void installScoreRoutes(SocialTestServer& server) {
    server.scoreState_ = std::make_shared<SocialTestServer::ScoreState>();
    // The handlers below hold references to the server and to this state, so both must live as
    // long as the routes can be called. The local helpers, such as sortedScores, are captured by
    // value instead, because they end with this function.
    SocialTestServer::ScoreState& state = *server.scoreState_;
    // Gives a board's scores best first, so an index plus 1 is the rank and a player's first entry
    // is that player's best. Most handlers below rest on this. A board that was never defined is
    // sorted highest first.
    auto sortedScores = [&server](const std::string& board) {
        bool descending = true;
        for (const auto& b : server.leaderboardDefinitions())
            if (b.id == board) descending = b.descending;
        std::vector<SocialTestServer::Score> list;
        for (const auto& s : server.scores())
            if (s.leaderboardId == board) list.push_back(s);
        // The stable sort leaves equal scores in the order server.scores() gives them, so ranks
        // and page borders do not shift between two requests for the same data.
        std::stable_sort(list.begin(), list.end(), [descending](const auto& a, const auto& b) {
            return descending ? a.score > b.score : a.score < b.score;
        });
        return list;
    };

    auto postScores = [&server, &state](const Request& request, const std::string& userId) {
        if (userId.empty()) return Reply{401, "<error>no player</error>"};
        std::vector<std::string> elements;
        // Entries are handled one after another, and each is stored before the next is looked at.
        // An entry without a leaderboard ends the request there, with the ones before it already
        // stored.
        for (auto& e : entries(request, "high_scores", "leaderboard_id")) {
            if (e["leaderboard_id"].empty()) return Reply{422, "<error>no leaderboard</error>"};
            // A missing score is read as 0, since std::stoll throws on empty text.
            SocialTestServer::Score s{userId, e["leaderboard_id"], std::stoll(e["score"].empty() ? "0" : e["score"]),
                                      e["display_text"]};
            // A score the player already holds on the board is the same score
            // sent again (its answer was lost): it is not counted twice.
            const auto held = server.scores();
            // Only user, leaderboard and value are compared. A score sent again still goes through
            // the steps below, so it can get a new place or a new upload form.
            const bool known = std::any_of(held.begin(), held.end(), [&](const SocialTestServer::Score& h) {
                return h.userId == s.userId && h.leaderboardId == s.leaderboardId && h.score == s.score;
            });
            if (!known) server.addScore(s);
            // One lat/lng pair serves the whole request and is put on each of its scores. The test
            // is for empty text and not for zero, so a place on the equator or the prime meridian
            // counts.
            if (!request.param("lat").empty() && !request.param("lng").empty()) {
                std::lock_guard<std::mutex> guard(state.lock);
                state.placeOfScore[state.idFor(s)] = {std::atof(request.param("lat").c_str()),
                                                      std::atof(request.param("lng").c_str())};
            }
            std::string form;
            if (e["has_blob"] == "1" || e["has_blob"] == "true") {
                // A form of its own for each announced blob, checked when it is posted.
                SocialTestServer::ScoreState::Form f{"test-storage-key", "public-read",
                                                     SocialTestServer::randomHex(16), SocialTestServer::randomHex(20)};
                const std::string key = "blobs/" + SocialTestServer::randomHex(8);
                {
                    std::lock_guard<std::mutex> guard(state.lock);
                    // Form and key are recorded under one lock, so the upload finds its form as
                    // soon as the client has the reply. If the score had a blob before, it now
                    // points to the new key, and its blob_url is gone until that upload arrives.
                    state.forms[key] = f;
                    state.blobOfScore[state.idFor(s)] = key;
                }
                form = "<blob_upload_parameters>" + SocialTestServer::element("action", server.url() + "storage/upload") +
                       SocialTestServer::element("key", key) + SocialTestServer::element("AWSAccessKeyId", f.accessKey) +
                       SocialTestServer::element("acl", f.acl) + SocialTestServer::element("policy", f.policy) +
                       SocialTestServer::element("signature", f.signature) + "</blob_upload_parameters>";
            }
            // Rank 0 stands here because posting does not work out a place on the board. The
            // upload form, if there is one, goes inside the score's element.
            elements.push_back(scoreElement(server, state, s, 0, form));
        }
        // The header describes a single page. Its page size is kept at 1 or more even when nothing
        // was posted.
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("high_scores", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    // The player's best on each defined leaderboard, with its rank there.
    auto acrossBoards = [&server, &state, sortedScores](const Request&, const std::string& userId) {
        std::vector<std::string> boardIds;
        for (const auto& b : server.leaderboardDefinitions()) boardIds.push_back(b.id);
        std::vector<std::string> elements;
        for (const std::string& board : boardIds) {
            const auto list = sortedScores(board);
            // The first hit is the player's best, so the search stops there. A board where the
            // player has no score adds nothing to the reply.
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].userId == userId) {
                    elements.push_back(scoreElement(server, state, list[i], static_cast<int>(i) + 1));
                    break;
                }
        }
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("high_scores", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    // Scores placed within "radius" miles (all when no radius) of lat/lng, or
    // of the player's own latest placed score when none is given; nearest
    // first, pages of 25, each with its "distance" in km and its rank among
    // the scores of the area (not on the whole board).
    auto nearPlace = [&server, &state, sortedScores](const Request& request, const std::string& userId) {
        // The origin is chosen in this order: the request's own lat/lng, then the place stored by
        // setPlayerPlace, then the first placed score of the player in board order. Without any of
        // them the reply is 422.
        const auto list = sortedScores(request.param("leaderboard_id"));
        std::map<int, std::pair<double, double>> places;
        std::vector<int> ids;
        // Where the player's device said it was, as its set_location request told.
        std::optional<std::pair<double, double>> origin = server.playerPlace(userId);
        {
            // Places and ids are copied in one go so that the rest runs without the lock, which
            // scoreElement needs for itself. ids[i] belongs to list[i], and the two must keep the
            // same order.
            std::lock_guard<std::mutex> guard(state.lock);
            places = state.placeOfScore;
            for (const auto& s : list) ids.push_back(state.idFor(s));
        }
        if (!request.param("lat").empty() && !request.param("lng").empty())
            origin = std::make_pair(std::atof(request.param("lat").c_str()), std::atof(request.param("lng").c_str()));
        for (std::size_t i = 0; !origin && i < list.size(); ++i)
            if (list[i].userId == userId && places.count(ids[i])) origin = places[ids[i]];
        if (!origin) return Reply{422, "<error>no place to search from</error>"};
        auto km = [](std::pair<double, double> a, std::pair<double, double> b) {
            constexpr double rad = 3.14159265358979323846 / 180.0;
            const double dLat = (b.first - a.first) * rad, dLng = (b.second - a.second) * rad;
            // The haversine formula. One degree of latitude comes out at about 111.2 km, and the
            // squared sines give the short way round for points on either side of the 180th
            // meridian.
            const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                             std::cos(a.first * rad) * std::cos(b.first * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
            // Rounding can push h slightly above 1 for points on opposite sides of the globe, and
            // asin would then return NaN.
            return 2 * 6371.0 * std::asin(std::sqrt(std::min(1.0, h)));
        };
        constexpr double kKmPerMile = 1.609344;
        // A missing radius reads as 0, which the loop below takes as no limit. A radius of 50
        // miles becomes 80.4672 km, so it can be compared with the distances.
        const double radiusKm = std::atof(request.param("radius").c_str()) * kKmPerMile;
        // (distance, index on the board, rank in the area): the board is best
        // first, so the area's ranks follow the order found.
        std::vector<std::tuple<double, std::size_t, int>> found;
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto p = places.find(ids[i]);
            if (p == places.end()) continue;
            const double d = km(*origin, p->second);
            // The rank is fixed here, before the sort by distance. Scores 900, 700 and 500 at 5, 1
            // and 3 km get ranks 1, 2 and 3, and are then listed as 700 (rank 2), 500 (rank 3) and
            // 900 (rank 1).
            if (radiusKm <= 0 || d <= radiusKm) found.emplace_back(d, i, static_cast<int>(found.size()) + 1);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
        std::vector<std::string> elements;
        for (const auto& [d, i, rank] : found) {
            const auto& place = places[ids[i]];
            elements.push_back(scoreElement(server, state, list[i], rank,
                                            SocialTestServer::element("lat", std::to_string(place.first)) +
                                                SocialTestServer::element("lng", std::to_string(place.second)) +
                                                SocialTestServer::element("distance", std::to_string(d))));
        }
        return Reply{200, scorePageOf("high_scores", elements, intParam(request, "page", 1), 25)};
    };
    // A page of a leaderboard; with "near_user_id" = "me" the page that
    // holds the player's best (page 1 when the player has none).
    auto getScores = [&server, &state, sortedScores, acrossBoards, nearPlace](const Request& request, const std::string& userId) {
        // The first form that matches decides the reply: across boards, near a place, the player
        // with neighbours, the page holding the player, and last the plain page with its filters.
        if (request.param("across_leaderboards") == "1") return acrossBoards(request, userId);
        if (request.param("geolocation") == "1") return nearPlace(request, userId);
        const auto list = sortedScores(request.param("leaderboard_id"));
        std::vector<std::string> elements;
        if (request.param("near_user_id") == "me" && !request.param("better_count").empty()) {
            // The player's best with its neighbours, in board order.
            auto best = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.userId == userId; });
            if (best != list.end()) {
                const long at = best - list.begin();
                // With the player at index 5, better_count 2 and worse_count 3, the range is 3 up
                // to but not including 9, so ranks 4 to 9 are shown. At either end of the board
                // the window is cut short and not moved.
                const long from = std::max(0L, at - intParam(request, "better_count", 0));
                const long to = std::min(static_cast<long>(list.size()), at + intParam(request, "worse_count", 0) + 1);
                for (long i = from; i < to; ++i)
                    elements.push_back(scoreElement(server, state, list[static_cast<std::size_t>(i)],
                                                    static_cast<int>(i) + 1));
            }
            // No page header is sent with this form, and a player without a score gets an empty
            // list.
            return Reply{200, SocialTestServer::list("high_scores", elements)};
        }
        // At least 1, because the player's page is found by dividing by it.
        const int pageSize = std::max(1, intParam(request, "page_size", 25));
        int page = intParam(request, "page", 1);
        const bool near = request.param("near_user_id") == "me";
        if (near) {
            auto best = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.userId == userId; });
            // Index 30 with 25 a page gives 30 / 25 + 1 = page 2, which holds ranks 26 to 50. The
            // page named in the request is not used, and this form returns before the interval and
            // friends filters.
            page = best == list.end() ? 1 : static_cast<int>(best - list.begin()) / pageSize + 1;
            for (std::size_t i = 0; i < list.size(); ++i)
                elements.push_back(scoreElement(server, state, list[i], static_cast<int>(i) + 1));
            return Reply{200, scorePageOf("high_scores", elements, page, pageSize)};
        }
        // The scope asked for: the scores of the last `interval` days, and
        // only the player's and the followed players' on a friends page.
        std::vector<SocialTestServer::Score> scoped;
        const int days = intParam(request, "interval", 0);
        const double now = static_cast<double>(std::time(nullptr));
        const auto follows = server.follows();
        const bool friendsOnly = request.param("friends_leaderboard") == "1";
        for (const auto& s : list) {
            if (days > 0) {
                std::lock_guard<std::mutex> guard(state.lock);
                auto d = state.dateOfScore.find(state.idFor(s));
                // An interval of 7 drops dates more than 604800 seconds before now. A score
                // without a date passes.
                if (d != state.dateOfScore.end() && d->second < now - days * 86400.0) continue;
            }
            // The pair is (follower, followed), so being followed by someone does not bring that
            // person's scores onto the page. The player's own scores are kept without a follow.
            if (friendsOnly && s.userId != userId && !follows.count({userId, s.userId})) continue;
            scoped.push_back(s);
        }
        // Ranks count within the scope: a score in 12th place on the whole board can be 3rd among
        // friends. elements[i] belongs to scoped[i], which the search for the player's best below
        // relies on.
        for (std::size_t i = 0; i < scoped.size(); ++i)
            elements.push_back(scoreElement(server, state, scoped[i], static_cast<int>(i) + 1));
        const std::string listed = scorePageOf("high_scores", elements, page, pageSize);
        // The page's header and scores, without the list's own root.
        auto inner = [](const std::string& list) {
            // Depends on the root tag being written exactly as <high_scores>, without attributes.
            // The last closing tag is the root's own.
            const std::size_t open = list.find("<high_scores>") + std::string("<high_scores>").size();
            return list.substr(open, list.rfind("</high_scores>") - open);
        };
        if (friendsOnly) {
            std::lock_guard<std::mutex> guard(state.lock);
            // Read under the lock because setFriendsScoresSectioned can change it between
            // requests. The score elements were built earlier, so none of them needs the lock
            // here.
            if (state.friendsSectioned)
                return Reply{200, SocialTestServer::resourceSections({{"Friends", "friends", {inner(listed)}, ""}})};
        }
        // Without a player there is no "My Score" to show, so such a caller gets the plain list,
        // as does a friends page without sections.
        if (friendsOnly || userId.empty()) return Reply{200, listed};
        // The player's best in this scope with its rank; not ranked (-1, 0) without one.
        std::string mine;
        // Searches the whole scope and not just the page shown, so "My Score" holds the player's
        // best whichever page was asked for.
        for (std::size_t i = 0; i < scoped.size() && mine.empty(); ++i)
            if (scoped[i].userId == userId) mine = elements[i];
        // Written by hand and without an id, since scoreElement would hand out an id for a score
        // that nobody posted.
        if (mine.empty())
            mine = "<high_score>" + SocialTestServer::element("score", "0") +
                   SocialTestServer::element("leaderboard_id", request.param("leaderboard_id")) +
                   SocialTestServer::element("rank", "-1") + userElement(server, userId) + "</high_score>";
        SocialTestServer::Section own{"My Score", "my_score", {mine}, SocialTestServer::paginationHeader(1, 1, 1, 1)};
        // The header parameter is empty because the inner text already carries the page header of
        // the list.
        SocialTestServer::Section all{"Everyone", "everyone", {inner(listed)}, ""};
        return Reply{200, SocialTestServer::resourceSections({own, all})};
    };
    // leaderboards/{id}/high_scores/range/{start}/{delta}/{page}/{size}.xml:
    // page p holds the scores from start + (p - 1) * delta up to (not
    // including) start + p * delta, best first, at most `size` of them.
    auto rangeScores = [&server, &state, sortedScores](const Request& request, const std::string&) {
        // Repeats the route's pattern with groups added to take out the parts, so the two must be
        // changed together. Start and delta may carry a minus sign here, and a delta of 0 or less
        // is turned down below.
        static const std::regex shape("/leaderboards/([^/]+)/high_scores/range/(-?\\d+)/(-?\\d+)/(\\d+)/(\\d+)\\.xml");
        std::smatch m;
        if (!std::regex_match(request.path, m, shape)) return Reply{404, "<error>no such range</error>"};
        const int64_t start = std::stoll(m[2]), delta = std::stoll(m[3]);
        const int page = std::stoi(m[4]), size = std::stoi(m[5]);
        if (delta <= 0 || page < 1 || size < 1) return Reply{422, "<error>bad range</error>"};
        // With start 1000 and delta 500, page 2 covers 1500 up to but not including 2000. A score
        // of exactly 2000 belongs to page 3, so no score falls on two pages.
        const int64_t low = start + (page - 1) * delta, high = low + delta;
        std::vector<std::string> elements;
        int rank = 0;
        // The rank grows for each score on the board, in range or not, so the ranks shown are
        // those of the whole board. The loop starts at the board's best, so when a range holds
        // more than `size` scores the worst of them are left out.
        for (const auto& s : sortedScores(m[1])) {
            ++rank;
            if (s.score >= low && s.score < high && static_cast<int>(elements.size()) < size)
                elements.push_back(scoreElement(server, state, s, rank));
        }
        return Reply{200, SocialTestServer::list("high_scores", elements)};
    };
    // client_applications/{id}/leaderboards.xml: the defined leaderboards
    // with the player's best, and the compared player's when asked.
    auto leaderboards = [&server, &state, sortedScores](const Request& request, const std::string& userId) {
        // The application id in the path is not looked at: the reply lists the boards defined on
        // this server whatever the id.
        const std::vector<SocialTestServer::LeaderboardDefinition> boards = server.leaderboardDefinitions();
        const std::string compared = request.param("compared_user_id");
        std::vector<std::string> elements;
        for (const auto& b : boards) {
            std::string mine, theirs;
            const auto list = sortedScores(b.id);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const int rank = static_cast<int>(i) + 1;
                // Only the first hit for each player is taken, and that is the best one. A player
                // without a score on the board gets no element there, which is also the case when
                // no compared player is named.
                if (mine.empty() && list[i].userId == userId)
                    mine = scoreElement(server, state, list[i], rank, "", "current_user_high_score");
                if (theirs.empty() && !compared.empty() && list[i].userId == compared)
                    theirs = scoreElement(server, state, list[i], rank, "", "compared_user_high_score");
            }
            elements.push_back("<leaderboard>" + SocialTestServer::element("id", b.id) +
                               SocialTestServer::element("name", b.name) +
                               SocialTestServer::element("descending_sort_order", b.descending ? "true" : "false") +
                               mine + theirs +
                               "</leaderboard>");
        }
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("leaderboards", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    auto postUnlocks = [&server](const Request& request, const std::string& userId) {
        if (userId.empty()) return Reply{401, "<error>no player</error>"};
        const std::vector<SocialTestServer::AchievementDefinition> defs = server.achievementDefinitions();
        std::vector<std::string> elements;
        // Each entry is judged by itself and gets its own result, while the request as a whole is
        // answered with 200. Progress of 150 is answered "invalid" and not stored, and the entries
        // around it still count.
        for (auto& e : entries(request, "achievement_list", "achievement_definition_id")) {
            const std::string id = e["achievement_definition_id"];
            // A missing percent reads as 0, which is valid progress.
            const double percent = std::atof(e["percent_complete"].c_str());
            // Progress outside 0..100 or an id that is no number is not taken.
            const bool valid = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos && percent >= 0 &&
                               percent <= 100;
            // Only a defined achievement adds to the player's points; the
            // reply names 10 for one this server does not define.
            const auto def = std::find_if(defs.begin(), defs.end(), [&](const auto& d) { return d.id == id; });
            const int points = def == defs.end() ? 0 : def->gamerscore;
            // An id made of digits but not defined here is still passed on, with 0 points.
            if (valid) server.postAchievement({userId, id, percent}, points);
            elements.push_back("<unlocked_achievement><achievement_definition>" + SocialTestServer::element("id", id) +
                               SocialTestServer::element("gamerscore", std::to_string(def == defs.end() ? 10 : points)) +
                               "</achievement_definition>" +
                               SocialTestServer::element("percent_complete", e["percent_complete"]) +
                               SocialTestServer::element("result", valid ? "ok" : "invalid") +
                               "</unlocked_achievement>");
        }
        const int n = static_cast<int>(elements.size());
        return Reply{200, SocialTestServer::list("unlocked_achievements", elements,
                                                 SocialTestServer::paginationHeader(1, 1, std::max(n, 1), n))};
    };
    // The defined achievements with the player's progress (and the compared
    // player's unlock when asked), a page at a time.
    auto definitions = [&server](const Request& request, const std::string& userId) {
        const std::vector<SocialTestServer::AchievementDefinition> defs = server.achievementDefinitions();
        const std::string compared = request.param("compared_to_user_id");
        const auto progress = server.achievements();
        // A player without a record for an achievement has 0 percent. Progress was fetched once
        // above, so one reply does not mix two states.
        auto percentOf = [&](const std::string& user, const std::string& id) {
            for (const auto& a : progress)
                if (a.userId == user && a.achievementId == id) return a.percentComplete;
            return 0.0;
        };
        std::vector<std::string> elements;
        for (const auto& d : defs) {
            std::string e = "<achievement>" + SocialTestServer::element("id", d.id) +
                            SocialTestServer::element("title", d.title) +
                            SocialTestServer::element("description", d.description) +
                            SocialTestServer::element("gamerscore", std::to_string(d.gamerscore));
            if (request.param("get_unlocked_info") == "1") {
                const double p = percentOf(userId, d.id);
                char text[32];
                // Prints 50 as "50" and 33.5 as "33.5", where std::to_string would add zeros up to
                // six decimals.
                std::snprintf(text, sizeof text, "%g", p);
                e += SocialTestServer::element("percent_complete", text);
                // Reaching 100 percent is what counts as unlocked, here and for the compared
                // player. The date sent is a constant and does not tell when the unlock happened.
                if (p >= 100) e += SocialTestServer::element("unlock_date", "2026-12-01 10:00:00");
            }
            if (!compared.empty()) {
                e += SocialTestServer::element("compared_to_user_id", compared);
                e += SocialTestServer::element("is_unlocked_by_compared_to_user",
                                               percentOf(compared, d.id) >= 100 ? "true" : "false");
            }
            elements.push_back(e + "</achievement>");
        }
        return Reply{200, scorePageOf("achievement_definitions", elements, intParam(request, "page", 1),
                                 intParam(request, "per_page", 25))};
    };
    auto invalidateBlob = [&state](const Request& request, const std::string& userId) {
        if (userId.empty()) return Reply{401, "<error>no player</error>"};
        static const std::regex shape("/high_scores/([^/]+)/invalidate_blob\\.xml");
        std::smatch m;
        if (!std::regex_match(request.path, m, shape)) return Reply{404, "<error>no such score</error>"};
        std::lock_guard<std::mutex> guard(state.lock);
        // The id is noted as the text from the path and before any lookup, so a report for an
        // unknown score or one without a blob also shows up in invalidatedBlobs.
        state.invalidated.push_back(m[1]);
        // Text that is no number becomes 0, and since ids start at 1 it matches no score.
        const int id = std::atoi(std::string(m[1]).c_str());
        // A blob already gone is what the report says: nothing left to drop.
        auto b = state.blobOfScore.find(id);
        if (b != state.blobOfScore.end()) {
            // The bytes go first because their key is read through b, which the next erase makes
            // invalid. If the upload never came, this erase finds nothing and does no harm.
            state.blobs.erase(b->second);
            state.blobOfScore.erase(b);
        }
        return Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources></resources>"};
    };
    // The storage's form post: every field must be the one handed out with
    // the key, and the file part is kept under the key (once).
    auto storeBlob = [&state](const Request& request, const std::string&) {
        const std::string key = request.param("key");
        // Held for the whole upload, so of two posts with the same form only one can find it.
        std::lock_guard<std::mutex> guard(state.lock);
        auto f = state.forms.find(key);
        if (key.empty() || f == state.forms.end()) return Reply{403, "<Error><Code>AccessDenied</Code></Error>"};
        const auto& form = f->second;
        // The fields of the form decide, not the caller's account, which is not looked at. After a
        // mismatch or a missing file the form stays, so the client can post again under the same
        // key.
        if (request.param("AWSAccessKeyId") != form.accessKey || request.param("acl") != form.acl ||
            request.param("policy") != form.policy || request.param("signature") != form.signature)
            return Reply{403, "<Error><Code>SignatureDoesNotMatch</Code></Error>"};
        const std::string* file = nullptr;
        // Other parts of the post are passed over. If several are named "file", the last one is
        // kept.
        for (const auto& [name, bytes] : request.blobBodies)
            if (name == "file") file = &bytes;
        if (!file) return Reply{400, "<Error><Code>MissingFile</Code></Error>"};
        state.blobs[key] = *file;
        // Using up the form is what limits a key to one upload: a second post finds no form and
        // gets 403. `form` refers into this entry and must not be used after this line.
        state.forms.erase(f);
        return Reply{204, ""};
    };
    auto fetchBlob = [&state](const Request& request, const std::string&) {
        // The path "/storage/blobs/ab12" gives the key "blobs/ab12", the same text postScores
        // handed out and scoreElement puts into blob_url. The route's pattern makes sure the
        // prefix is there.
        const std::string key = request.path.substr(std::string("/storage/").size());
        std::lock_guard<std::mutex> guard(state.lock);
        auto b = state.blobs.find(key);
        // Also the answer after invalidateBlob has dropped the bytes, even if a client still holds
        // the old address.
        if (b == state.blobs.end()) return Reply{404, "<Error><Code>NoSuchKey</Code></Error>"};
        return Reply{200, b->second, "application/octet-stream"};
    };
    // %40 is the percent-encoded @. Both spellings are registered with the same handlers, so a
    // client that escapes the path gets the same answers.
    for (const char* me : {"@me", "%40me"}) {
        server.route("POST", std::string("/client_applications/") + me + "/high_scores.xml", postScores);
        server.route("GET", std::string("/client_applications/") + me + "/high_scores.xml", getScores);
        server.route("POST", std::string("/users/") + me + "/unlocked_achievements.xml", postUnlocks);
        server.route("GET", std::string("/client_applications/") + me + "/achievement_definitions.xml", definitions);
    }
    server.routeMatching("GET", "/client_applications/[^/]+/leaderboards\\.xml", leaderboards);
    server.routeMatching("GET", "/leaderboards/[^/]+/high_scores/range/-?\\d+/-?\\d+/\\d+/\\d+\\.xml", rangeScores);
    server.routeMatching("POST", "/high_scores/[^/]+/invalidate_blob\\.xml", invalidateBlob);
    // The upload is a POST and fetching is a GET, so this path does not clash with the wide
    // "/storage/.+" pattern below.
    server.route("POST", "/storage/upload", storeBlob);
    server.routeMatching("GET", "/storage/.+", fetchBlob);
}
