// The routes of the client's social services: cloud blobs, follows, user
// settings, challenges, announcements and the rest, with replies in the
// server's XML shapes. The few that keep state keep it in ServiceState.
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "SocialTestServer.h"

// What the service routes remember between requests. The route handlers and the test's accessors
// both reach it, so every field is read and written with the lock held.
struct SocialTestServer::ServiceState {
    std::mutex lock;
    // The user is part of the key, so two players can store different bytes under the same name.
    std::map<std::pair<std::string, std::string>, std::string> blobs;  // (user, key) -> bytes
    std::set<std::pair<std::string, std::string>> follows;             // (follower, followed)
    std::map<std::string, std::string> settings;                       // key -> value
    std::set<std::string> newsletterSubscriptions;                     // client application ids
    std::set<std::string> announcementsRead;                            // announcement ids
    // Kept in order of arrival, repeats included.
    std::vector<Params> challengesSent;
    // One result for each id: a later update replaces the earlier one.
    std::map<std::string, std::string> challengeResults;               // challenges_user id -> result
};

namespace {

using Reply = SocialTestServer::Reply;
using Request = SocialTestServer::LoggedRequest;

// The inner text is inserted as it stands, so callers pass finished markup, not raw text.
std::string serviceXmlOf(const std::string& root, const std::string& inner) { return "<" + root + ">" + inner + "</" + root + ">"; }

// The path's n-th segment ("users/7/following.xml", 1 -> "7").
std::string serviceSegment(const std::string& path, int n) {
    // A leading slash is skipped so that "/users/7" and "users/7" number their segments alike.
    std::size_t at = path[0] == '/' ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        // Each round moves to just after the next slash. For "/users/7/following.xml" and n = 1,
        // the search from 1 finds the slash at 6, so the segment starts at 7 and ends at the slash
        // at 8, giving "7".
        at = path.find('/', at);
        // A path with too few segments gives an empty string.
        if (at == std::string::npos) return "";
        ++at;
    }
    std::size_t end = path.find('/', at);
    // The last segment has no slash after it, so it takes the rest of the path, extension
    // included.
    return path.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// Creates the shared state and registers the routes that use it. The accessors further down
// dereference serviceState_ without a check, so this must have run before any of them is called.
void SocialTestServer::installServiceRoutes() {
    serviceState_ = std::make_shared<ServiceState>();
    // Handlers capture this pointer by value, so the state lives at least as long as any handler
    // that uses it.
    std::shared_ptr<ServiceState> state = serviceState_;
    using E = SocialTestServer;

    // --- cloud storage ---------------------------------------------------------------------
    route("POST", "/cloud_stores", [state](const Request& r, const std::string& user) {
        std::string key = r.param("key");
        const std::string* blob = nullptr;
        // The pointer refers into the request, which outlives the call. If several fields are
        // named "blob", the last one wins.
        for (auto& [name, bytes] : r.blobBodies)
            if (name == "blob") blob = &bytes;
        // Only a missing field is refused here; a blob that is present but has no bytes is stored.
        if (!blob || key.empty()) return Reply{406, "<error>no blob</error>"};
        // The limit is 256 KiB, and a blob of exactly 262144 bytes is still accepted.
        if (blob->size() > 262144) return Reply{507, "<error>too large</error>"};
        std::lock_guard<std::mutex> guard(state->lock);
        // Saving again under the same key replaces the earlier bytes.
        state->blobs[{user, key}] = *blob;
        return Reply{200, ""};
    });
    routeMatching("GET", "/cloud_stores/[^/]+\\.blob", [state](const Request& r, const std::string& user) {
        std::string file = serviceSegment(r.path, 1);
        // Removes the five characters of ".blob", which the route's pattern requires: "slot1.blob"
        // gives "slot1", the key used when posting.
        std::string key = file.substr(0, file.size() - 5);
        std::lock_guard<std::mutex> guard(state->lock);
        // The lookup includes the calling user, so a key that only another player has stored is
        // answered with 404.
        auto it = state->blobs.find({user, key});
        if (it == state->blobs.end()) return Reply{404, "<error>no such blob</error>"};
        return Reply{200, it->second, "application/octet-stream"};
    });
    route("GET", "/cloud_stores.xml", [state](const Request&, const std::string& user) {
        std::vector<std::string> elements;
        std::lock_guard<std::mutex> guard(state->lock);
        // Goes through every player's blobs and keeps the caller's. The list carries keys only;
        // the bytes are fetched one blob at a time.
        for (auto& [owner, bytes] : state->blobs)
            if (owner.first == user)
                elements.push_back(serviceXmlOf("cloud_store", E::element("user_id", user) + E::element("key", owner.second)));
        return Reply{200, E::list("cloud_stores", elements)};
    });

    // --- follows ----------------------------------------------------------------------------
    routeMatching("POST", "/users/[^/]+/following\\.xml", [state](const Request& r, const std::string& user) {
        std::lock_guard<std::mutex> guard(state->lock);
        // The caller is the follower and the path names the followed. Following twice changes
        // nothing, since this is a set.
        state->follows.insert({user, serviceSegment(r.path, 1)});
        return Reply{200, ""};
    });
    routeMatching("DELETE", "/users/[^/]+/following\\.xml", [state](const Request& r, const std::string& user) {
        std::lock_guard<std::mutex> guard(state->lock);
        // "follower=yes" turns the direction round. When player 7 deletes /users/9/following.xml,
        // the pair (7, 9) goes; with the parameter it is (9, 7), so 9 no longer follows 7. Erasing
        // a pair that is not there is harmless.
        if (r.param("follower") == "yes") state->follows.erase({serviceSegment(r.path, 1), user});
        else state->follows.erase({user, serviceSegment(r.path, 1)});
        return Reply{200, ""};
    });

    // --- the player's position: taken when it is a place on the earth ----------------------------
    routeMatching("POST", "/users/[^/]+/set_location\\.xml", [this](const Request& r, const std::string& user) {
        auto degrees = [](const std::string& text, double limit) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The whole text must be a number, so "12abc" and empty text fail. The limits
            // themselves pass, while "nan" fails because both comparisons are false for it.
            return !text.empty() && *end == '\0' && v >= -limit && v <= limit;
        };
        if (!degrees(r.param("lat"), 90) || !degrees(r.param("lng"), 180)) return Reply{422, "<error>no such place</error>"};
        const std::string who = serviceSegment(r.path, 1);
        // "@me" may arrive percent-encoded, so both spellings mean the caller. The texts have
        // passed the check above, so atof reads complete numbers here.
        setPlayerPlace(who == "@me" || who == "%40me" ? user : who, std::atof(r.param("lat").c_str()),
                       std::atof(r.param("lng").c_str()));
        return Reply{200, ""};
    });

    // --- user settings and the newsletter -------------------------------------------------------
    auto settingsList = [state]() {
        std::vector<std::string> elements;
        // Takes no lock itself: callers must already hold it, and locking again here would be
        // undefined for a std::mutex.
        for (auto& [key, value] : state->settings)
            elements.push_back(serviceXmlOf("user_setting", E::element("id", key) + E::element("name", key) +
                                                         E::element("value", value) +
                                                         E::element("value_type", "boolean") + E::element("key", key)));
        return E::list("user_settings", elements);
    };
    // The user is ignored: one set of settings serves every player.
    route("GET", "/users/@me/settings.xml", [state, settingsList](const Request&, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock);
        return Reply{200, settingsList()};
    });
    route("POST", "/users/@me/settings.xml", [state, settingsList](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock);
        // The key field wins when both are sent; the id is the fallback. The list gives the same
        // text as id and key, so either names the setting.
        std::string key = r.hasParam("user_setting[key]") ? r.param("user_setting[key]") : r.param("user_setting[id]");
        // A key not seen before is created, so this route refuses no setting as unknown.
        state->settings[key] = r.param("user_setting[value]");
        return Reply{200, settingsList()};
    });
    routeMatching("GET", "/users/@me/settings/[^/]+\\.xml", [state](const Request& r, const std::string&) {
        // Counting from 0, the segments are users, @me, settings and the file name, whose ".xml"
        // is then cut off.
        std::string file = serviceSegment(r.path, 3);
        std::string key = file.substr(0, file.size() - 4);
        std::lock_guard<std::mutex> guard(state->lock);
        auto it = state->settings.find(key);
        if (it == state->settings.end()) return Reply{404, "<error>no such setting</error>"};
        // A single setting comes back under the short element name.
        return Reply{200, serviceXmlOf("user_settings", serviceXmlOf("setting", E::element("id", key) + E::element("key", key) +
                                                                      E::element("value", it->second)))};
    });
    // One route for each method, all sharing the handler below; each lambda captures its own copy
    // of the method name to tell them apart.
    for (const char* method : {"GET", "POST", "DELETE"}) {
        std::string m = method;
        routeMatching(m, "/client_applications/[^/]+/news_letter_subscription\\.xml",
                      [state, m](const Request& r, const std::string&) {
                          std::string app = serviceSegment(r.path, 1);
                          std::lock_guard<std::mutex> guard(state->lock);
                          // Subscriptions are held by application id alone, not by player.
                          if (m == "POST") state->newsletterSubscriptions.insert(app);
                          if (m == "DELETE") state->newsletterSubscriptions.erase(app);
                          // POST and DELETE end here with an empty body; only GET goes on to build
                          // the list.
                          if (m != "GET") return Reply{200, ""};
                          // The player's subscriptions to this game's newsletter: none or one.
                          std::vector<std::string> held;
                          if (state->newsletterSubscriptions.count(app))
                              held.push_back(serviceXmlOf("news_letter_subscription", E::element("id", app)));
                          return Reply{200, E::list("news_letter_subscriptions", held)};
                      });
    }

    // --- favourites and reviews -------------------------------------------------------------
    routeMatching("POST", "/client_applications/[^/]+/users/review\\.xml", [](const Request& r, const std::string& user) {
        // The review is echoed back as the saved record but not stored. Only the value "1" counts
        // as a favourite; anything else comes back as "false".
        std::string review = serviceXmlOf("client_application_user",
                                   E::element("review", r.param("client_application_user[review]")) +
                                       E::element("favorite", r.param("client_application_user[favorite]") == "1" ? "true" : "false") +
                                       serviceXmlOf("user", E::element("id", user)));
        return Reply{200, E::list("client_application_users", {review})};
    });

    // --- challenges --------------------------------------------------------------------------
    route("POST", "/challenges.xml", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock);
        // Keeps all the request's parameters, so a test can check any field through
        // challengesSent().
        state->challengesSent.push_back(r.parameters);
        return Reply{200, ""};
    });
    routeMatching("POST", "/challenges_users/[^/]+/update\\.xml", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock);
        // The presence of the "ignored" field decides, whatever its value, and it takes precedence
        // over a result sent with it.
        state->challengeResults[serviceSegment(r.path, 1)] =
            r.hasParam("challenges_user[ignored]") ? "ignored" : r.param("challenges_user[result]");
        return Reply{200, ""};
    });

    // --- announcements marked read (signed path) ---------------------------------------------------
    routeMatching("PUT", "/xp/games/[^/]+/announcements/[^/]+/read", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock);
        // Segment 4 is the announcement: xp, games, the game, announcements, then its id.
        state->announcementsRead.insert(serviceSegment(r.path, 4));
        return Reply{200, "{}", "application/json"};
    });
}

// Defines a getter that returns a copy of the state field of the same name, made before the guard
// lets go of the lock. The type is a macro argument, so it cannot contain a bare comma; a map type
// needs an alias such as TextMap.
#define OF_STATE_ACCESSOR(Type, Name)                           \
    Type SocialTestServer::Name() const {                        \
        std::lock_guard<std::mutex> guard(serviceState_->lock);  \
        return serviceState_->Name;                              \
    }
OF_STATE_ACCESSOR(std::set<std::string>, newsletterSubscriptions)
void SocialTestServer::setNewsletterSubscribed(const std::string& clientApplicationId, bool subscribed) {
    // Writes to the same set as the newsletter routes, so a change made by the test shows in the
    // client's next GET.
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    if (subscribed) serviceState_->newsletterSubscriptions.insert(clientApplicationId);
    else serviceState_->newsletterSubscriptions.erase(clientApplicationId);
}
OF_STATE_ACCESSOR(std::set<std::string>, announcementsRead)
using BlobMap = std::map<std::pair<std::string, std::string>, std::string>;
using FollowSet = std::set<std::pair<std::string, std::string>>;
using TextMap = std::map<std::string, std::string>;
// Returns a copy, so the caller can walk it while requests go on changing the original.
BlobMap SocialTestServer::cloudBlobs() const {
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    return serviceState_->blobs;
}
FollowSet SocialTestServer::follows() const {
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    return serviceState_->follows;
}
// Adds one direction only; a mutual friendship takes two calls with the ids swapped. Repeating a
// pair has no effect.
void SocialTestServer::addFollow(const std::string& follower, const std::string& followed) {
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    serviceState_->follows.insert({follower, followed});
}
TextMap SocialTestServer::userSettings() const {
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    return serviceState_->settings;
}
OF_STATE_ACCESSOR(TextMap, challengeResults)
#undef OF_STATE_ACCESSOR
using ParamsList = std::vector<SocialTestServer::Params>;
ParamsList SocialTestServer::challengesSent() const {
    std::lock_guard<std::mutex> guard(serviceState_->lock);
    return serviceState_->challengesSent;
}
