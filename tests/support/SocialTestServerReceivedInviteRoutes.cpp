/*
 * Lists invitations page by page, ignores them on request and shows a single one as an HTML page.
 * The test and the handlers share one ReceivedInviteRoutes under lock_. Ignoring only marks an
 * invitation: it leaves the list, but find and the HTML page still reach it.
 */
#include "SocialTestServerReceivedInviteRoutes.h"

#include <algorithm>
#include <cstdlib>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// Its length is what the page handler cuts off to get the id, so it must stay equal to the fixed
// start of that route's pattern.
constexpr const char* kPagePrefix = "/client_webviews/invites/";
}  // namespace

void ReceivedInviteRoutes::add(const Invite& invite) {
    std::lock_guard<std::mutex> guard(lock_);
    invites_.push_back(invite);
}

std::vector<std::string> ReceivedInviteRoutes::ignored() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ignored_;
}

// Returns a copy, which stays valid after the lock is released. No match gives an Invite with an
// empty id, and callers test for that.
ReceivedInviteRoutes::Invite ReceivedInviteRoutes::find(const std::string& id) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Invite& i : invites_)
        if (i.id == id) return i;
    return {};
}

bool ReceivedInviteRoutes::ignore(const std::string& id) {
    std::lock_guard<std::mutex> guard(lock_);
    for (Invite& i : invites_) {
        // Skipping ignored entries makes a repeated call return false, so an id enters ignored_
        // once for each invitation that has it.
        if (i.id != id || i.ignored) continue;
        i.ignored = true;
        ignored_.push_back(id);
        return true;
    }
    return false;
}

std::shared_ptr<ReceivedInviteRoutes> installReceivedInviteRoutes(SocialTestServer& server) {
    auto state = std::make_shared<ReceivedInviteRoutes>();
    SocialTestServer* s = &server;

    server.route("GET", "/invites.xml", [state, s](const Request& r, const std::string&) {
        // atoi gives 0 for text that is not a number, so that, zero and negative pages all become
        // page 1.
        const int page = std::max(1, std::atoi(r.param("page").c_str()));
        const bool mark = r.param("mark_viewed") == "true";
        std::vector<SocialTestServer::User> users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        // These pointers into invites_ hold only while the lock does, since an add could move the
        // elements.
        std::vector<ReceivedInviteRoutes::Invite*> open;
        for (auto& i : state->invites_)
            if (!i.ignored) open.push_back(&i);
        const int total = static_cast<int>(open.size());
        const int per = ReceivedInviteRoutes::kPerPage;
        // Rounds up: 26 invitations give (26 + 24) / 25 = 2 pages, and none still gives 1.
        const int pages = std::max(1, (total + per - 1) / per);
        std::vector<std::string> elements;
        // Page 2 of 26 runs from 25 up to min(26, 50), one invitation. A page past the end yields
        // an empty list, still with 200.
        for (int k = (page - 1) * per; k < std::min(total, page * per); ++k) {
            ReceivedInviteRoutes::Invite& i = *open[static_cast<size_t>(k)];
            std::string sender = "<sender>" + E::element("id", i.senderId);
            for (const auto& u : users)
                if (u.id == i.senderId) sender += E::element("name", u.name);
            sender += "</sender>";
            elements.push_back("<invite>" + E::element("id", i.id) + sender +
                               E::element("client_application_name", i.gameName) +
                               E::element("user_message", i.message) +
                               E::element("state", i.viewed ? "viewed" : "unviewed") + "</invite>");
            // Set after the element is built, so this reply still says "unviewed" and the next one
            // "viewed". Only invitations on the requested page are marked.
            if (mark) i.viewed = true;
        }
        return Reply{200, E::list("invites", elements, E::paginationHeader(page, pages, per, total))};
    });

    server.routeMatching("PUT", "^/invites/([^/]+)/ignore$", [state](const Request& r, const std::string&) {
        // 9 is the length of "/invites/" and 7 that of "/ignore": "/invites/12/ignore" has 18
        // characters, which leaves 2 for "12".
        const std::string id = r.path.substr(9, r.path.size() - 9 - 7);
        // ignore() takes the lock itself. Ignoring the same invitation again is answered with 404.
        return state->ignore(id) ? Reply{200, ""} : Reply{404, ""};
    });

    server.routeMatching("GET", "^/client_webviews/invites/([^/]+)$", [state](const Request& r, const std::string&) {
        const std::string id = r.path.substr(std::string(kPagePrefix).size());
        const ReceivedInviteRoutes::Invite invite = state->find(id);
        if (invite.id.empty()) return Reply{404, "<html><body>No such invitation.</body></html>", "text/html"};
        // The name and message are escaped because they are pasted into the HTML as text. Opening
        // the page does not mark the invitation as viewed.
        return Reply{200,
                     "<html><head><meta name='viewport' content='width=device-width'></head>"
                     "<body style='font-family: sans-serif; background: #f4f5f7; color: #185150; margin: 16px'>"
                     "<h2>" + E::escape(invite.gameName) + "</h2><p>" + E::escape(invite.message) + "</p>"
                     "<a id='ignore' href='vuzovedev:ignoreInvite' "
                     "style='display: inline-block; padding: 8px 20px; background: #3c6e51; color: white; "
                     "border-radius: 6px; text-decoration: none'>Ignore</a></body></html>",
                     "text/html; charset=utf-8"};
    });
    return state;
}
