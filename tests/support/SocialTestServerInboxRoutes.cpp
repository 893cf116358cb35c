/*
 * Serves a player's subscriptions page by page and deletes conversations, while recording what was
 * asked so that a test can check it. The test and the handlers work on one InboxRoutes object, and
 * lock_ is held for the whole of each request. A deletion therefore shows in the next list
 * request.
 */
#include "SocialTestServerInboxRoutes.h"

#include <algorithm>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;
}  // namespace

void InboxRoutes::add(const Subscription& subscription) {
    std::lock_guard<std::mutex> guard(lock_);
    // Ids are not checked for duplicates; deleting a conversation removes all conversations with
    // that id.
    subscriptions_.push_back(subscription);
}
void InboxRoutes::setPerPage(int perPage) {
    std::lock_guard<std::mutex> guard(lock_);
    // At least 1, because the page count divides by it.
    perPage_ = std::max(1, perPage);
}
std::vector<std::string> InboxRoutes::deleted() const {
    std::lock_guard<std::mutex> guard(lock_);
    return deleted_;
}
std::vector<int> InboxRoutes::pagesAsked() const {
    std::lock_guard<std::mutex> guard(lock_);
    return pages_;
}

// Takes no lock: the list handler calls it with lock_ already held. A conversation carries the
// other user, a forum thread a discussion block with its subject.
std::string InboxRoutes::subscriptionXml(const Subscription& s) {
    std::string xml = E::element("id", "s-" + s.discussionId) + E::element("discussion_id", s.discussionId) +
                      E::element("discussion_type", s.conversation ? "Conversation" : "Forum") +
                      E::element("title", s.title) + E::element("summary", s.summary) +
                      E::element("unread_count", std::to_string(s.unread)) +
                      E::element("locked", s.locked ? "true" : "false");
    if (!s.topicId.empty()) xml += E::element("topic_id", s.topicId);
    if (s.conversation)
        xml += "<user>" + E::element("id", s.otherUserId) + E::element("name", s.otherUserName) +
               (s.otherUserPictureUrl.empty() ? std::string() : E::element("profile_picture_url", s.otherUserPictureUrl)) +
               "</user>";
    else
        xml += "<discussion>" + E::element("id", s.discussionId) + E::element("subject", s.title) +
               E::element("locked", s.locked ? "true" : "false") + "</discussion>";
    return "<subscription>" + xml + "</subscription>";
}

std::shared_ptr<InboxRoutes> installInboxRoutes(SocialTestServer& server) {
    auto state = std::make_shared<InboxRoutes>();

    server.route("GET", "/subscriptions.xml", [state](const Request& r, const std::string&) {
        std::lock_guard<std::mutex> guard(state->lock_);
        int page = 1;
        // stoi throws on an empty, non-numeric or too large page, which leaves page at 1.
        try {
            page = std::max(1, std::stoi(r.param("page")));
        } catch (...) {
        }
        // Recorded after the clamp, so pagesAsked shows 1 for a request with no page or with page
        // 0.
        state->pages_.push_back(page);
        const int total = static_cast<int>(state->subscriptions_.size());
        const int per = state->perPage_;
        // Rounds up: 5 subscriptions at 2 a page give (5 + 1) / 2 = 3 pages, the last holding
        // index 4 alone.
        const int pages = std::max(1, (total + per - 1) / per);
        std::vector<std::string> elements;
        for (int i = (page - 1) * per; i < std::min(total, page * per); ++i)
            elements.push_back(InboxRoutes::subscriptionXml(state->subscriptions_[static_cast<size_t>(i)]));
        return Reply{200, E::list("subscriptions", elements, E::paginationHeader(page, pages, per, total))};
    });

    server.routeMatching("POST", "/discussions/([^/]+)/delete\\.xml", [state](const Request& r, const std::string&) {
        const std::string prefix = "/discussions/";
        // Strips both fixed ends: "/discussions/77/delete.xml" has 26 characters, less 13 and 11
        // leaves the 2 of "77".
        const std::string id = r.path.substr(prefix.size(), r.path.size() - prefix.size() - std::string("/delete.xml").size());
        std::lock_guard<std::mutex> guard(state->lock_);
        // Noted before the search, so deleted() also lists ids that were answered with a 404.
        state->deleted_.push_back(id);
        const auto before = state->subscriptions_.size();
        // A forum thread with the same id stays; an unchanged size afterwards means no
        // conversation matched.
        std::erase_if(state->subscriptions_,
                      [&](const InboxRoutes::Subscription& s) { return s.conversation && s.discussionId == id; });
        if (state->subscriptions_.size() == before) return Reply{404, "<errors><error>No such conversation</error></errors>"};
        return Reply{200, ""};
    });
    return state;
}
