/*
 * Logs a device into an account and links credentials to accounts, working on one list of
 * credentials that the handlers and the test share through an AccountRoutes object. A login scans
 * the list and, on a match, writes the device's udid into the server's database, while the
 * credentials themselves stay in memory. Linking appends to the same list, so a linked credential
 * can log in later, and the third route marks an entry already there. The list and the database
 * are guarded by separate locks.
 */
#include "SocialTestServerAccountRoutes.h"

#include <sqlite3.h>

// Duplicates are kept: a login stops at the first entry of its type and login, so the earlier one
// decides.
void AccountRoutes::addCredential(const Credential& credential) {
    std::lock_guard<std::mutex> guard(lock_);
    credentials_.push_back(credential);
}

// A copy, so callers can loop over it without the lock; changing it does not reach the list.
std::vector<AccountRoutes::Credential> AccountRoutes::credentials() const {
    std::lock_guard<std::mutex> guard(lock_);
    return credentials_;
}

// Takes the server's lock, which must not be held by the caller. An empty userId is stored like
// any other, which is how a device is released.
void SocialTestServer::bindUdid(const std::string& udid, const std::string& userId) {
    std::lock_guard<std::mutex> guard(lock_);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO udid_users (udid, user_id) VALUES (?, ?)", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, udid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, userId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

namespace {
using S = SocialTestServer;

S::Reply accountFieldError(const std::string& field, const std::string& reason) {
    return S::Reply{422, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><errors><error field=\"" + S::escape(field) +
                             "\" reason=\"" + S::escape(reason) + "\"/></errors>"};
}

// The credential's login as the form sends it.
std::string loginOf(const S::LoggedRequest& r, const std::string& scope, const std::string& type) {
    // The scope prefixes the e-mail and the user name only; the Facebook id comes from
    // credential[fbuid] whatever the scope, and so does the login of any type not named here.
    if (type == "http_basic") return r.param(scope + "[email]");
    if (type == "twitter") return r.param(scope + "[username]");
    return r.param("credential[fbuid]");
}
}  // namespace

std::shared_ptr<AccountRoutes> installAccountRoutes(SocialTestServer& server) {
    auto state = std::make_shared<AccountRoutes>();
    server.route("POST", "/session.xml", [state, &server](const S::LoggedRequest& r, const std::string&) {
        const std::string type = r.param("credential_type");
        const std::string login = loginOf(r, "credential", type);
        const std::string password = r.param("credential[password]");
        for (const auto& c : state->credentials()) {
            // An empty login skips every entry and so ends in the error below.
            if (c.type != type || c.login != login || login.empty()) continue;
            // Facebook vouches for its own users: no password.
            if (type != "fbconnect" && c.password != password) break;
            server.bindUdid(r.param("udid"), c.userId);
            return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><session><user_id>" + c.userId +
                                     "</user_id></session>"};
        }
        // An unknown login and a wrong password get the same answer.
        return accountFieldError("base", AccountRoutes::kWrongLogin);
    });
    server.route("POST", "/users_credentials.xml", [state](const S::LoggedRequest& r, const std::string& userId) {
        const std::string type = r.param("credential_type");
        const std::string scope = type == "fbconnect" ? "users_credential" : "credential";
        const std::string login = loginOf(r, scope, type);
        if (userId.empty()) return S::Reply{401, "<error>no user</error>"};
        if (login.empty()) return accountFieldError(type == "twitter" ? "username" : "email", "can't be blank");
        // A credential the caller already has is no conflict; it is appended once more.
        for (const auto& c : state->credentials())
            if (c.type == type && c.login == login && c.userId != userId)
                return accountFieldError(type == "twitter" ? "username" : "email", AccountRoutes::kTaken);
        state->addCredential({type, login, r.param(scope + "[password]"), userId, false});
        return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users_credential><credential_type>" + type +
                                 "</credential_type></users_credential>"};
    });
    // Entries are changed in place, so the lock is held throughout; calling credentials() or
    // addCredential() in here would deadlock.
    server.route("POST", "/extended_credentials.xml", [state](const S::LoggedRequest& r, const std::string& userId) {
        std::lock_guard<std::mutex> guard(state->lock_);
        if (r.param("credential_type") == "twitter") {
            // Twitter asks for the password again before the server may post.
            for (auto& c : state->credentials_)
                if (c.type == "twitter" && !userId.empty() && c.userId == userId) {
                    if (c.password != r.param("credential[password]")) break;
                    c.extended = true;
                    return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users_credential/>"};
                }
            return accountFieldError("password", "is not your Twitter password");
        }
        for (auto& c : state->credentials_)
            if (c.type == "fbconnect" && c.userId == userId && c.login == r.param("credential[fbuid]")) {
                // Assigned either way: a value other than "true", or none, takes the permission
                // back and still answers 200.
                c.extended = r.param("credential[has_extended_credentials]") == "true";
                return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users_credential/>"};
            }
        return accountFieldError("base", "Facebook is not linked to this account.");
    });
    return state;
}
