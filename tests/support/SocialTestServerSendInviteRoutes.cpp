/*
 * Answers a client's invitation requests on the test server. The definition routes reply from a
 * copy of the list taken at install, so later changes to the caller's list do not reach them. The
 * friends route works out its reply on each request from the server's current users and follows,
 * so a follow added after install shows up. Posted invitations get an empty success.
 */
#include "SocialTestServerSendInviteRoutes.h"

#include <algorithm>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

std::string definitionXml(const SocialTestInviteDefinition& d) {
    return "<invite_definition>" + E::element("id", d.id) + E::element("invite_identifier", d.identifier) +
           E::element("invite_icon_url", d.iconUrl) + E::element("sender_incentive_text", d.incentive) +
           E::element("suggested_sender_message", d.suggestedMessage) + "</invite_definition>";
}

Reply definitions(const std::vector<SocialTestInviteDefinition>& found) {
    std::vector<std::string> elements;
    for (const auto& d : found) elements.push_back(definitionXml(d));
    return Reply{200, E::list("invite_definitions", elements)};
}
}  // namespace

void installSendInviteRoutes(SocialTestServer& server, const std::vector<SocialTestInviteDefinition>& all) {
    // The friends handler keeps this raw pointer, so the server must stay at the same address for
    // as long as the handler can run.
    SocialTestServer* s = &server;
    server.route("GET", "/invite_definitions/primary", [all](const Request&, const std::string&) {
        // The empty check comes first because front() on an empty vector is undefined; with no
        // definitions the reply is an empty list, still with status 200.
        return definitions(all.empty() ? all : std::vector<SocialTestInviteDefinition>{all.front()});
    });
    server.routeMatching("GET", "^/invite_definitions/[^/]+\\.xml$", [all](const Request& r, const std::string&) {
        const std::string name = r.path.substr(r.path.rfind('/') + 1);
        // The pattern guarantees the ending, so dropping four characters is in range: "gift.xml"
        // gives "gift".
        const std::string identifier = name.substr(0, name.size() - 4);
        std::vector<SocialTestInviteDefinition> found;
        for (const auto& d : all)
            if (d.identifier == identifier) found.push_back(d);
        return definitions(found);
    });
    server.route("GET", "/invites/new/invitable_friends", [s](const Request& r, const std::string& caller) {
        constexpr int kPerPage = 25;
        // follows() returns a copy made under its own lock, so the loop below runs without holding
        // one.
        const auto follows = s->follows();
        std::vector<SocialTestServer::User> chosen;
        for (const SocialTestServer::User& u : s->users())
            if (follows.count({caller, u.id})) chosen.push_back(u);
        std::sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        const int total = static_cast<int>(chosen.size());
        // atoi gives 0 for text that is not a number, and max turns that and negative pages into
        // page 1.
        const int page = std::max(1, std::atoi(r.param("page").c_str()));
        // Rounds up, so 26 friends make (26 + 24) / 25 = 2 pages, and no friends still make 1.
        const int pages = std::max(1, (total + kPerPage - 1) / kPerPage);
        std::vector<std::string> elements;
        // With 30 friends, page 2 runs from 25 to 29; page 3 would start at 50, so the loop adds
        // nothing and the list is empty.
        for (int i = (page - 1) * kPerPage; i < std::min(total, page * kPerPage); ++i)
            elements.push_back(E::userXml(chosen[static_cast<size_t>(i)]));
        return Reply{200, E::list("users", elements, E::paginationHeader(page, pages, kPerPage, total))};
    });
    server.route("POST", "/invites.xml", [](const Request&, const std::string&) { return Reply{200, ""}; });
}
