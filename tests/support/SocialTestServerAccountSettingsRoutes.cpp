/*
 * Answers the account settings forms: e-mail and password changes, password resets, parental
 * controls, unlinking a network and releasing a device. The handlers share one
 * AccountSettingsRoutes object, whose maps go by user id, or by udid for the parental controls,
 * and the test fills and reads the same maps through the accessors. Each accessor takes the lock
 * itself, so a handler that holds the lock works on the maps directly and must not call one. Which
 * player a device belongs to is kept by the server instead, reached through userForUdid and
 * bindUdid.
 */
#include "SocialTestServerAccountSettingsRoutes.h"

// Replaces the whole login, password included, without the checks for shape and duplicates that
// the update_email route makes.
void AccountSettingsRoutes::setEmailLogin(const std::string& userId, const EmailLogin& login) {
    std::lock_guard<std::mutex> guard(lock_);
    emails_[userId] = login;
}

std::map<std::string, AccountSettingsRoutes::EmailLogin> AccountSettingsRoutes::emailLogins() const {
    std::lock_guard<std::mutex> guard(lock_);
    return emails_;
}

void AccountSettingsRoutes::link(const std::string& userId, const std::string& credentialType) {
    std::lock_guard<std::mutex> guard(lock_);
    linked_[userId].insert(credentialType);
}

// Looks up with find, not with [], so asking about an unknown user adds no entry; such a user
// simply has no links.
std::set<std::string> AccountSettingsRoutes::linked(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = linked_.find(userId);
    return it == linked_.end() ? std::set<std::string>() : it->second;
}

std::map<std::string, AccountSettingsRoutes::ParentalControls> AccountSettingsRoutes::parentalControls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return controls_;
}

// A device whose controls were switched off keeps an entry with enabled false, so the map tells it
// from one that never had any.
void AccountSettingsRoutes::setParentalControls(const std::string& udid, const ParentalControls& controls) {
    std::lock_guard<std::mutex> guard(lock_);
    controls_[udid] = controls;
}

// Counts by user id; a user who never asked for a reset is absent rather than 0.
std::map<std::string, int> AccountSettingsRoutes::passwordResets() const {
    std::lock_guard<std::mutex> guard(lock_);
    return resets_;
}

namespace {
using S = SocialTestServer;

S::Reply settingsFieldError(const std::string& field, const std::string& reason) {
    return S::Reply{422, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><errors><error field=\"" + S::escape(field) +
                             "\" reason=\"" + S::escape(reason) + "\"/></errors>"};
}

// Makes text fit inside a JSON string: quotes and backslashes get a backslash before them, and
// control characters, line breaks among them, are dropped rather than escaped.
std::string jsonText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: the UTF-8 bytes of an accented letter, such as
        // 0xC3, would be negative there and be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out;
}

// Errors of the xp/ routes are JSON, unlike the XML field errors of the other routes.
S::Reply exception(int status, const std::string& message) {
    return S::Reply{status, "{\"exception\":{\"class\":\"RecordInvalid\",\"message\":\"" + jsonText(message) + "\"}}",
                    "application/json"};
}

S::Reply ok(const std::string& xml) { return S::Reply{200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml}; }

// The caller's id: "me" names the access token's owner.
std::string subject(const S::LoggedRequest& r, const std::string& caller) {
    // A missing id counts as the caller too. Any other id is returned as it stands, so that the
    // route can compare it with the caller and refuse.
    const std::string id = r.param("id");
    return id.empty() || id == "me" ? caller : id;
}

bool plausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos;
}

// The UDID of "/xp/devices/UDID/parental_control".
std::string udidOfPath(const std::string& path) {
    const std::string head = "/xp/devices/";
    // The search starts behind the 12 characters of the head, so it finds the slash that ends the
    // UDID: in "/xp/devices/abc/parental_control" that is position 15, and the 3 characters from
    // 12 on are "abc".
    const auto end = path.find('/', head.size());
    return end == std::string::npos ? std::string() : path.substr(head.size(), end - head.size());
}
}  // namespace

std::shared_ptr<AccountSettingsRoutes> installAccountSettingsRoutes(SocialTestServer& server) {
    auto state = std::make_shared<AccountSettingsRoutes>();
    S* s = &server;
    server.route("GET", "/http_basic_credentials/me.xml", [state](const S::LoggedRequest&, const std::string& caller) {
        const auto logins = state->emailLogins();
        const auto it = logins.find(caller);
        if (caller.empty()) return S::Reply{401, "<error>no user</error>"};
        // A login stored with an empty e-mail counts as none.
        if (it == logins.end() || it->second.email.empty()) return S::Reply{404, "<error>no e-mail login</error>"};
        return ok("<resources><http_basic_credential>" + S::element("user_id", caller) +
                  S::element("email", it->second.email) + "</http_basic_credential></resources>");
    });
    server.route("POST", "/http_basic_credentials/update_email.xml",
                 [state](const S::LoggedRequest& r, const std::string& caller) {
                     const std::string id = subject(r, caller);
                     // The empty test is needed besides the comparison: without a user both ids
                     // are empty and would match.
                     if (id.empty() || id != caller) return S::Reply{401, "<error>not yours</error>"};
                     const std::string email = r.param("http_basic_credential[email]");
                     if (email.empty()) return settingsFieldError("email", "can't be blank");
                     if (!plausibleEmail(email)) return settingsFieldError("email", "is invalid");
                     // Held from the duplicate check to the write, so two requests at once cannot
                     // both take the same address.
                     std::lock_guard<std::mutex> guard(state->lock_);
                     // Only other users' logins count, so sending one's own present address again
                     // succeeds. The comparison is exact, upper and lower case included.
                     for (const auto& [user, login] : state->emails_)
                         if (user != id && login.email == email) return settingsFieldError("email", "has already been taken");
                     auto it = state->emails_.find(id);
                     if (it == state->emails_.end()) return settingsFieldError("base", "You have no e-mail login to change.");
                     it->second.email = email;
                     return ok("<http_basic_credential>" + S::element("email", email) + "</http_basic_credential>");
                 });
    server.route("POST", "/http_basic_credentials/update_password.xml",
                 [state](const S::LoggedRequest& r, const std::string& caller) {
                     const std::string id = subject(r, caller);
                     if (id.empty() || id != caller) return S::Reply{401, "<error>not yours</error>"};
                     const std::string old = r.param("http_basic_credential[old_password]");
                     const std::string password = r.param("http_basic_credential[password]");
                     const std::string confirmation = r.param("http_basic_credential[password_confirmation]");
                     std::lock_guard<std::mutex> guard(state->lock_);
                     auto it = state->emails_.find(id);
                     // A caller without an e-mail login gets the same answer as one who gives a
                     // wrong old password.
                     if (it == state->emails_.end() || it->second.password != old)
                         return settingsFieldError("old_password", AccountSettingsRoutes::kWrongPassword);
                     // Compared before the empty test below, so an empty password passes as "no
                     // change" only when the confirmation is empty as well.
                     if (password != confirmation) return settingsFieldError("password", AccountSettingsRoutes::kMismatch);
                     // An empty new password is no change, and no error either.
                     if (!password.empty()) it->second.password = password;
                     return ok("<http_basic_credential>" + S::element("user_id", id) + "</http_basic_credential>");
                 });
    server.route("POST", "/support/do_pw_reset.xml", [state, s](const S::LoggedRequest& r, const std::string&) {
        const std::string id = r.param("id");
        bool known = false;
        // The account is looked up among the server's users before the state's lock is taken, so
        // the two are not held together.
        for (const S::User& u : s->users()) known = known || u.id == id;
        if (id.empty() || !known) return settingsFieldError("base", "We could not find your account.");
        std::lock_guard<std::mutex> guard(state->lock_);
        // The first reset creates the entry at 0 and makes it 1. Only the count changes; the
        // password stays as it was.
        ++state->resets_[id];
        return ok("<credential/>");
    });
    server.routeMatching("POST", "/xp/devices/[^/]+/parental_control",
                         [state](const S::LoggedRequest& r, const std::string&) {
                             const std::string password = r.param("parental_control[password]");
                             const std::string confirmation = r.param("parental_control[password_confirmation]");
                             if (password.empty()) return exception(422, "Password can't be blank");
                             if (password != confirmation)
                                 return exception(422, std::string("Password ") + AccountSettingsRoutes::kMismatch);
                             // The setter locks for itself, so no guard is taken in this handler.
                             state->setParentalControls(udidOfPath(r.path), {true, password});
                             return S::Reply{200, "{\"parental_control\":{\"enabled\":true}}", "application/json"};
                         });
    server.routeMatching("DELETE", "/xp/devices/[^/]+/parental_control",
                         [state](const S::LoggedRequest& r, const std::string&) {
                             const std::string udid = udidOfPath(r.path);
                             // The copy needs a name of its own: the iterator below points into it
                             // and would dangle if it came from a temporary.
                             const auto controls = state->parentalControls();
                             const auto it = controls.find(udid);
                             // Covers both a device that never had controls and one whose controls
                             // were switched off, so a second DELETE is refused.
                             if (it == controls.end() || !it->second.enabled)
                                 return exception(422, "Parental controls are not on");
                             if (it->second.password != r.param("password"))
                                 return exception(422, AccountSettingsRoutes::kWrongPassword);
                             state->setParentalControls(udid, {false, ""});
                             return S::Reply{200, "{}", "application/json"};
                         });
    server.route("GET", "/users_credentials/remove.xml", [state](const S::LoggedRequest& r, const std::string& caller) {
        if (caller.empty()) return S::Reply{401, "<error>no user</error>"};
        const std::string type = r.param("credential_type");
        std::lock_guard<std::mutex> guard(state->lock_);
        // Creates an empty set for a caller without links, which linked() reports just as it does
        // a missing one. The erase below returns 0 for a type that is not there, and that becomes
        // the error.
        auto& linked = state->linked_[caller];
        if (!linked.erase(type)) return settingsFieldError("base", "That network is not connected to your account.");
        return ok("<users/>");
    });
    server.route("GET", "/users/remove_from_device.xml", [s](const S::LoggedRequest& r, const std::string& caller) {
        const std::string udid = r.param("udid");
        if (caller.empty() || r.param("user_id") != caller) return S::Reply{401, "<error>not yours</error>"};
        // The device must be bound to the caller at this moment; naming one's own user id is not
        // enough to release another player's device.
        if (udid.empty() || s->userForUdid(udid) != caller) return settingsFieldError("base", "This device is not yours.");
        // An empty user id stands for no player, so repeating the request fails the check above.
        s->bindUdid(udid, "");
        return ok("<users/>");
    });
    return state;
}
