/*
 * Keeps players' favourites, comments and fan club visits for tests, and searches players by name.
 * installFanClubRoutes registers a pair of review handlers for each given game, then the visit and
 * search handlers once. Reviews are keyed by user and game, and a test's setReview and a client's
 * post write the same entry, so each side sees what the other stored. The search reads the
 * server's own players and touches none of this state.
 */
#include "SocialTestServerFanClubRoutes.h"

#include <algorithm>
#include <cctype>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

std::string fanClubLower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string reviewXml(const std::string& userId, const FanClubRoutes::Review& review) {
    return "<client_application_user>" + E::element("review", review.text) +
           E::element("favorite", review.favorite ? "true" : "false") + "<user>" + E::element("id", userId) +
           "</user></client_application_user>";
}
}  // namespace

void FanClubRoutes::setReview(const std::string& userId, const std::string& gameId, const Review& review) {
    std::lock_guard<std::mutex> guard(lock_);
    reviews_[{userId, gameId}] = review;
}

FanClubRoutes::Review FanClubRoutes::review(const std::string& userId, const std::string& gameId) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = reviews_.find({userId, gameId});
    // A missing review reads as the default, no favourite and empty text, and is not stored by
    // asking.
    return found == reviews_.end() ? Review{} : found->second;
}

int FanClubRoutes::visits(const std::string& gameId) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = visits_.find(gameId);
    return found == visits_.end() ? 0 : found->second;
}

std::shared_ptr<FanClubRoutes> installFanClubRoutes(SocialTestServer& server, const std::vector<std::string>& games) {
    auto state = std::make_shared<FanClubRoutes>();
    SocialTestServer* s = &server;
    for (const std::string& game : games) {
        // Exact paths: they come before the stateless pattern the service routes keep.
        server.route("POST", "/client_applications/" + game + "/users/review.xml",
                     [state, game](const Request& r, const std::string& user) {
                         std::lock_guard<std::mutex> guard(state->lock_);
                         // Creates the entry on the first post, so later reads find a review even
                         // when the favourite is false.
                         FanClubRoutes::Review& kept = state->reviews_[{user, game}];
                         // A value other than "1" or "true", or none at all, clears the favourite,
                         // so a post that carries only a comment also resets it.
                         kept.favorite = r.param("client_application_user[favorite]") == "1" ||
                                         r.param("client_application_user[favorite]") == "true";
                         // Tests for presence, not content: leaving the field out keeps the old
                         // comment, while sending it empty erases it.
                         if (r.hasParam("client_application_user[review]"))
                             kept.text = r.param("client_application_user[review]");
                         return Reply{200, E::list("client_application_users", {reviewXml(user, kept)})};
                     });
        server.routeMatching("GET", "/client_applications/" + game + "/users/[^/]+\\.xml",
                             [state, game](const Request& r, const std::string&) {
                                 // Takes the last path part and drops the 4 characters of ".xml":
                                 // "42.xml" becomes "42".
                                 std::string who = r.path.substr(r.path.rfind('/') + 1);
                                 who = who.substr(0, who.size() - 4);
                                 std::lock_guard<std::mutex> guard(state->lock_);
                                 auto found = state->reviews_.find({who, game});
                                 std::vector<std::string> held;
                                 if (found != state->reviews_.end()) held.push_back(reviewXml(who, found->second));
                                 return Reply{200, E::list("client_application_users", held)};
                             });
    }
    server.route("GET", "/client_application_users/fan_club", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        // A first visit starts from 0. The id is not checked against games, so visits to other
        // games are counted as well.
        ++state->visits_[r.param("client_application_id")];
        return Reply{200, ""};
    });
    server.route("GET", "/users.xml", [s](const Request& r, const std::string&) {
        const std::string wanted = fanClubLower(r.param("name"));
        std::vector<std::string> found;
        // An empty search text is found in any string, which is how a request without a name lists
        // everyone.
        for (const SocialTestServer::User& u : s->users())
            if (fanClubLower(u.name).find(wanted) != std::string::npos) found.push_back(E::userXml(u));
        const int n = static_cast<int>(found.size());
        // The matches go out as a single page. With no match the page size is still 1 while the
        // total is 0.
        return Reply{200, E::list("users", found, E::paginationHeader(1, 1, std::max(n, 1), n))};
    });
    return state;
}
