/*
 * Serves the list of picture credentials, counts refresh requests and records which source was
 * chosen or what was uploaded. The test and the three handlers share one ProfilePictureRoutes, and
 * each access to it takes lock_. Choosing a source is only recorded: it does not change the
 * credentials listed afterwards.
 */
#include "SocialTestServerProfilePictureRoutes.h"

#include <utility>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;
}  // namespace

void ProfilePictureRoutes::setCredentials(const std::vector<Credential>& credentials) {
    std::lock_guard<std::mutex> hold(lock_);
    credentials_ = credentials;
}

std::vector<ProfilePictureRoutes::Credential> ProfilePictureRoutes::credentials() const {
    std::lock_guard<std::mutex> hold(lock_);
    return credentials_;
}

void ProfilePictureRoutes::setRefreshMovesStamps(bool moves) {
    std::lock_guard<std::mutex> hold(lock_);
    movesStamps_ = moves;
}

// Only switches the flag. The answer given is refusal_, a 500 until failSelectionsWith replaces
// it, and switching the flag off does not reset it.
void ProfilePictureRoutes::setFailSelections(bool fail) {
    std::lock_guard<std::mutex> hold(lock_);
    failSelections_ = fail;
}

// Flag and answer change under one lock, so no request can be refused with the previous answer in
// between.
void ProfilePictureRoutes::failSelectionsWith(SocialTestServer::Reply refusal) {
    std::lock_guard<std::mutex> hold(lock_);
    failSelections_ = true;
    refusal_ = std::move(refusal);
}

int ProfilePictureRoutes::refreshes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return refreshes_;
}

std::vector<std::string> ProfilePictureRoutes::selections() const {
    std::lock_guard<std::mutex> hold(lock_);
    return selections_;
}

std::vector<std::string> ProfilePictureRoutes::uploads() const {
    std::lock_guard<std::mutex> hold(lock_);
    return uploads_;
}

std::shared_ptr<ProfilePictureRoutes> installProfilePictureRoutes(SocialTestServer& server) {
    auto state = std::make_shared<ProfilePictureRoutes>();
    server.route("GET", "/profile_picture", [state](const Request&, const std::string&) {
        std::vector<std::string> elements;
        // credentials() locks and hands back a copy, so this handler must not hold lock_ itself.
        for (const auto& c : state->credentials())
            elements.push_back("<users_credential>" + E::element("credential_type", c.type) +
                               E::element("is_linked", c.linked ? "true" : "false") +
                               E::element("profile_picture_url", c.pictureUrl) +
                               E::element("profile_picture_updated_at", c.updatedAt) + "</users_credential>");
        const int n = static_cast<int>(elements.size());
        return Reply{200, E::list("users_credentials", elements, E::paginationHeader(1, 1, std::max(n, 1), n))};
    });
    server.route("POST", "/profile_picture/refresh", [state](const Request&, const std::string&) {
        std::lock_guard<std::mutex> hold(state->lock_);
        ++state->refreshes_;
        // The suffix is the running refresh count and is added to the old stamp: "t" becomes "t+1"
        // and then "t+1+2", so each refresh gives a stamp different from the last.
        if (state->movesStamps_)
            for (auto& c : state->credentials_) c.updatedAt += "+" + std::to_string(state->refreshes_);
        return Reply{200, ""};
    });
    server.routeMatching("POST", "^/profile_picture/select/[a-z_]+$", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> hold(state->lock_);
        const std::string type = r.path.substr(r.path.rfind('/') + 1);
        // Recorded before the failure check below, so refused choices and uploads appear in the
        // lists too.
        state->selections_.push_back(type);
        // The parameter's presence marks an upload. Without a matching body an empty string is
        // kept, while a plain choice of source adds nothing to uploads_.
        if (r.hasParam("uploaded_profile_picture")) {
            std::string bytes;
            for (const auto& [name, body] : r.blobBodies)
                if (name == "uploaded_profile_picture") bytes = body;
            state->uploads_.push_back(bytes);
        }
        if (state->failSelections_) return state->refusal_;
        return Reply{200, ""};
    });
    return state;
}
