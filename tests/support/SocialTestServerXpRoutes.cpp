// The loopback server's signed "xp/" half (devices, sessions, events, abuse
// and announcement reads), its bootstrap, the activity feed the poller reads
// and the presence queue. The xp/ signature is checked by this file's own
// code: HMAC-SHA1 of "path+secret+method+body" keyed "secret&", Base64.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <set>

#include "SocialTestServer.h"

// Answers the signed "xp/" calls, the activity and presence feeds and the bootstrap, which picks
// or makes a player for a device and hands out an access token. This struct holds the in-memory
// half of the state, gone when the process ends; device owners and tokens go to the database.
// installXpRoutes creates it, so it must run before verifyXp or a setter or reader that goes
// through xp_. Handlers and setters share it under lock_, a plain std::mutex: keep each locked
// scope short and call no method that locks it again inside one.
struct SocialTestServer::XpState {
    std::vector<XpDevice> devices;
    std::set<std::string> sessions;  // live "_of_session" values
    std::vector<Params> eventBatches;
    // Entries are the method, a space and the path, matched exactly. Signing out needs a live
    // session from the start; requireUserSession adds more.
    std::set<std::string> needsSession{"DELETE /xp/sessions"};
    BootstrapPlan plan;
    // Restarts at 0 with each process, so bootstrap has to skip ids already in the database.
    uint64_t created = 0;
    std::function<void(const std::string&)> newPlayer;
    struct Activity {
        // Serves both as the XML tag and as the middle of the query parameter "last_seen_" +
        // element + "_id".
        std::string element;
        int64_t id;
        std::string innerXml;
    };
    std::vector<Activity> activities;
};

namespace {

// Puts a backslash before quotes and backslashes and drops control characters instead of escaping
// them, so a two-line text comes out joined as one line.
std::string jsonEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed, and
        // would be dropped too.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out;
}

std::string exceptionJson(const std::string& klass, const std::string& message) {
    return "{\"exception\":{\"class\":\"" + jsonEscape(klass) + "\",\"message\":\"" + jsonEscape(message) + "\"}}";
}

// The value of the "_of_session" cookie the request carries, "" without one.
std::string sessionCookie(const SocialTestServer::LoggedRequest& request) {
    std::string cookies = request.header("Cookie");
    const std::string name = "_of_session=";
    size_t at = 0;
    while ((at = cookies.find(name, at)) != std::string::npos) {
        // The name must start the header or follow a space or semicolon. In "x_of_session=1;
        // _of_session=2" the first hit follows "x" and is passed over, so the result is "2".
        if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
            size_t v = at + name.size();
            size_t end = cookies.find(';', v);
            return cookies.substr(v, end == std::string::npos ? std::string::npos : end - v);
        }
        at += name.size();
    }
    return "";
}

}  // namespace

// Checks the key, then the signature, then the session, and stops at the first failure, leaving
// its reason in logged.refusal. The signature proves the product and not a player, so userId stays
// as the caller set it.
bool SocialTestServer::verifyXp(LoggedRequest& logged, std::string& userId) {
    auto refuse = [&](const std::string& why) {
        logged.verified = false;
        logged.refusal = why;
        return false;
    };
    std::string key = logged.header("X-OF-Key");
    std::string signature = logged.header("X-OF-Signature");
    std::string secret;
    {
        // The secret is copied out so that the HMAC is computed without holding the lock.
        std::lock_guard<std::mutex> guard(lock_);
        if (key != options_.consumerKey) return refuse("unknown product key");
        secret = options_.consumerSecret;
    }
    if (signature.empty()) return refuse("missing X-OF-Signature");
    std::string body;
    if (logged.method == "GET" || logged.method == "DELETE") {
        // The raw query, as the client saw it in its URL.
        body = logged.rawQuery;
    } else {
        body = logged.body;
    }
    // With secret "s", a GET of /xp/a with query "b=1" signs "/xp/a+s+GET+b=1" under the key "s&".
    // An empty body still leaves the last "+".
    std::string text = logged.path + "+" + secret + "+" + logged.method + "+" + body;
    if (hmacSha1Base64(text, secret + "&") != signature) return refuse("signature does not verify");
    std::string cookie = sessionCookie(logged);
    {
        std::lock_guard<std::mutex> guard(lock_);
        bool live = !cookie.empty() && xp_->sessions.count(cookie);
        // A missing or ended session matters only for the listed calls; others pass on the
        // signature alone.
        if (xp_->needsSession.count(logged.method + " " + logged.path) && !live)
            return refuse("no user session");
    }
    (void)userId;
    logged.verified = true;
    logged.rule = "xp";
    return true;
}

// Starts with a fresh XpState, while the device table is created only when absent, so devices keep
// their players over a restart.
void SocialTestServer::installXpRoutes() {
    xp_ = std::make_shared<XpState>();
    exec("CREATE TABLE IF NOT EXISTS udid_users (udid TEXT PRIMARY KEY, user_id TEXT);");

    route("POST", "/xp/devices", [this](const LoggedRequest& r, const std::string&) {
        XpDevice device{r.param("device[identifier]"), r.param("gsdi"), r.parameters};
        // Refused before it is stored, so xpDevices never returns a device with an empty
        // identifier.
        if (device.identifier.empty())
            return Reply{422, exceptionJson("RecordInvalid", "a device needs an identifier"), "application/json"};
        {
            std::lock_guard<std::mutex> guard(lock_);
            xp_->devices.push_back(device);
        }
        return Reply{200, "{\"device\":{\"users\":[],\"parental_control\":{\"enabled\":false}}}", "application/json"};
    });
    route("POST", "/xp/sessions", [this](const LoggedRequest& r, const std::string&) {
        std::string userId = r.param("user_id");
        bool known = false;
        for (const User& u : users()) known = known || u.id == userId;
        if (!known) return Reply{404, exceptionJson("RecordNotFound", "no such user"), "application/json"};
        std::string value = SocialTestServer::randomHex(16);
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Only the random value is kept, not whose it is: a session tells that someone signed
            // in, not who.
            xp_->sessions.insert(value);
        }
        Reply reply{200, "{\"user\":{\"id\":\"" + jsonEscape(userId) + "\"}}", "application/json"};
        reply.headers.emplace_back("Set-Cookie", "_of_session=" + value + "; path=/");
        return reply;
    });
    route("DELETE", "/xp/sessions", [this](const LoggedRequest& r, const std::string&) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            xp_->sessions.erase(sessionCookie(r));
        }
        Reply reply{200, "{}", "application/json"};
        // An expiry date in the past makes the client drop its cookie.
        reply.headers.emplace_back("Set-Cookie", "_of_session=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/");
        return reply;
    });
    route("POST", "/xp/events", [this](const LoggedRequest& r, const std::string&) {
        std::lock_guard<std::mutex> guard(lock_);
        xp_->eventBatches.push_back(r.parameters);
        return Reply{200, "{}", "application/json"};
    });
    // Abuse reports and announcement reads are only acknowledged.
    for (const char* path : {"/xp/abuse_reports", "/xp/announcements/read"})
        route("POST", path, [](const LoggedRequest&, const std::string&) { return Reply{200, "{}", "application/json"}; });

    route("GET", "/users/@me/activities.xml", [this](const LoggedRequest& r, const std::string&) {
        std::vector<XpState::Activity> all;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Works on a copy, so the XML is built without the lock.
            all = xp_->activities;
        }
        std::vector<std::string> elements;
        for (const auto& a : all) {
            std::string seen = r.param("last_seen_" + a.element + "_id");
            // With last_seen value 7, ids up to 7 are left out and 8 is sent. Without the
            // parameter everything of that element is sent.
            if (!seen.empty() && a.id <= std::atoll(seen.c_str())) continue;
            // innerXml goes in unescaped, so addActivity's caller must pass well-formed XML.
            elements.push_back("<" + a.element + ">" + element("id", std::to_string(a.id)) + a.innerXml + "</" +
                               a.element + ">");
        }
        return Reply{200, list("resources", elements)};
    });
    route("GET", "/presence/queue.xml", [](const LoggedRequest&, const std::string&) {
        return Reply{200, list("resources", {})};
    });

    route("POST", "/bootstrap.xml", [this](const LoggedRequest& r, const std::string&) {
        const std::string udid = r.param("udid");
        std::string userId = r.param("user_id");
        const bool create = r.param("create_new_account") == "1";
        BootstrapPlan plan;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // One copy serves the whole request, so a setBootstrapPlan call meanwhile cannot mix
            // two plans in one reply.
            plan = xp_->plan;
        }
        // A named user_id wins, then the device's last player. create_new_account skips the
        // lookup, so a known device can get a second player.
        if (userId.empty() && !create) userId = userForUdid(udid);
        if (!userId.empty()) {
            bool known = false;
            for (const User& u : users()) known = known || u.id == userId;
            if (!known) return Reply{404, "<error>no such user</error>"};
        }
        bool isNew = false;
        if (userId.empty()) {
            // A server started again on its file keeps the players made before.
            std::set<std::string> taken;
            for (const User& u : users()) taken.insert(u.id);
            std::lock_guard<std::mutex> guard(lock_);
            // Ids start at 5001. If 5001 and 5002 are taken, the loop runs three times and gives
            // 5003. The lock keeps two requests from drawing the same number.
            do userId = std::to_string(5000 + ++xp_->created);
            while (taken.count(userId));
            isNew = true;
        }
        if (isNew) addUser({userId, "Player " + userId, 0});
        {
            std::lock_guard<std::mutex> guard(lock_);
            sqlite3_stmt* s = nullptr;
            // udid is the primary key, so a device points to one player, the latest it
            // bootstrapped with.
            sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO udid_users (udid, user_id) VALUES (?, ?)", -1, &s, nullptr);
            sqlite3_bind_text(s, 1, udid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, userId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_finalize(s);
        }
        Token token;
        // A planned token is stored for this player as well as sent; otherwise a new one is
        // issued. omitTokens below only keeps it out of the reply.
        if (!plan.accessToken.empty()) {
            std::lock_guard<std::mutex> guard(lock_);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO tokens (token, secret, kind, user_id) VALUES (?, ?, 'access', ?)",
                               -1, &s, nullptr);
            sqlite3_bind_text(s, 1, plan.accessToken.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, plan.accessTokenSecret.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, userId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_finalize(s);
            token = {plan.accessToken, plan.accessTokenSecret};
        } else {
            token = issueAccessToken(userId);
        }
        User user{userId, "Player " + userId, 0};
        for (const User& u : users())
            if (u.id == userId) user = u;
        std::string body = "<bootstrap>" + userXml(user);
        if (!plan.omitTokens)
            body += element("access_token", token.token) + element("access_token_secret", token.secret);
        body += element("logged_in_user_is_new_user", isNew ? "true" : "false");
        bool sharingNamed = false;
        for (auto& [name, value] : plan.fields) {
            body += element(name, value);
            // A plan that names this field decides its value, and the automatic one is then left
            // out so that it does not appear twice.
            sharingNamed = sharingNamed || name == "logged_in_user_has_share_location_enabled";
        }
        // A player whose device sent its place shares it.
        if (!sharingNamed && playerPlace(userId)) body += element("logged_in_user_has_share_location_enabled", "true");
        body += plan.innerXml + "</bootstrap>";
        if (isNew) {
            std::function<void(const std::string&)> joined;
            {
                std::lock_guard<std::mutex> guard(lock_);
                // Copied out and called unlocked, since a callback that uses the server's locking
                // methods would deadlock. By now the player, device row and token exist, but the
                // user XML is already built, so the callback's changes to the player miss this
                // reply.
                joined = xp_->newPlayer;
            }
            if (joined) joined(userId);
        }
        // Sits beside the bootstrap element, not inside it.
        if (!plan.offlineXml.empty()) body += "<offline>" + plan.offlineXml + "</offline>";
        return Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources>" + body + "</resources>"};
    });
}

std::vector<SocialTestServer::XpDevice> SocialTestServer::xpDevices() const {
    std::lock_guard<std::mutex> guard(lock_);
    return xp_->devices;
}

std::vector<SocialTestServer::Params> SocialTestServer::xpEventBatches() const {
    std::lock_guard<std::mutex> guard(lock_);
    return xp_->eventBatches;
}

void SocialTestServer::setBootstrapPlan(BootstrapPlan plan) {
    std::lock_guard<std::mutex> guard(lock_);
    xp_->plan = std::move(plan);
}

void SocialTestServer::requireUserSession(const std::string& methodAndPath) {
    std::lock_guard<std::mutex> guard(lock_);
    xp_->needsSession.insert(methodAndPath);
}

// Holds one callback; a later call replaces it and an empty function turns it off. Earlier players
// are not reported, but deviceUserIds can list those that have a device.
void SocialTestServer::onNewPlayer(std::function<void(const std::string& userId)> joined) {
    std::lock_guard<std::mutex> guard(lock_);
    xp_->newPlayer = std::move(joined);
}

// Names each player once, by the earliest row that still points to them: rows A, B, A give A, B.
std::vector<std::string> SocialTestServer::deviceUserIds() const {
    std::lock_guard<std::mutex> guard(lock_);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT user_id FROM udid_users GROUP BY user_id ORDER BY MIN(rowid)", -1, &s, nullptr);
    std::vector<std::string> out;
    while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
}

// Returns "" for an unknown device, which bootstrap takes as the sign to make a new player.
std::string SocialTestServer::userForUdid(const std::string& udid) const {
    std::lock_guard<std::mutex> guard(lock_);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT user_id FROM udid_users WHERE udid = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, udid.c_str(), -1, SQLITE_TRANSIENT);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

// Activities are served in the order added, not sorted by id, and repeated ids are kept.
void SocialTestServer::addActivity(const std::string& element, int64_t id, const std::string& innerXml) {
    std::lock_guard<std::mutex> guard(lock_);
    xp_->activities.push_back({element, id, innerXml});
}
