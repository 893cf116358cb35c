/*
 * Plays the server side of one-to-one messaging for tests, holding conversations and posts in
 * memory. installConversationRoutes creates the state and registers handlers that share it: a
 * start finds or makes a conversation, whose id then names the path for reading and writing posts.
 * A test works on the same lists through say, posts and starts, so what it says turns up in the
 * client's next read. lock_ guards the lists and is not recursive, so a method that locks must not
 * be called while it is held.
 */
#include "SocialTestServerConversationRoutes.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

const char* const kPostsPath = "^/discussions/im[0-9]+/posts\\.xml$";

std::string conversationIdOf(const std::string& path) {
    // The route pattern has already matched the prefix, so only its length matters:
    // "/discussions/im3/posts.xml" leaves "im3/posts.xml", then "im3".
    const std::string rest = path.substr(std::string("/discussions/").size());
    return rest.substr(0, rest.find('/'));
}

std::string railsDate(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return out;
}
}  // namespace

// The caller must hold lock_. The pair has no order, so a start by either player finds the same
// conversation.
std::string ConversationRoutes::conversationLocked(const std::string& userId, const std::string& otherUserId) {
    for (const auto& c : conversations_)
        if ((c.userA == userId && c.userB == otherUserId) || (c.userA == otherUserId && c.userB == userId)) return c.id;
    // Ids follow the size of the list: im1, then im2. They stay unique because conversations are
    // never removed.
    conversations_.push_back({"im" + std::to_string(conversations_.size() + 1), userId, otherUserId});
    return conversations_.back().id;
}

std::string ConversationRoutes::conversationBetween(const std::string& userId, const std::string& otherUserId) {
    std::lock_guard<std::mutex> guard(lock_);
    return conversationLocked(userId, otherUserId);
}

ConversationRoutes::Post ConversationRoutes::say(const std::string& conversationId, const std::string& authorId,
                                                 const std::string& body, long long date) {
    std::lock_guard<std::mutex> guard(lock_);
    // The counter is raised before use, so with its start of 500 the first post gets id 501. Polls
    // rely on ids rising in the order of posts_.
    posts_.push_back({std::to_string(++nextPostId_), conversationId, authorId, body, date});
    return posts_.back();
}

std::vector<ConversationRoutes::Post> ConversationRoutes::posts(const std::string& conversationId) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Post> out;
    for (const auto& p : posts_)
        if (p.conversationId == conversationId) out.push_back(p);
    return out;
}

std::vector<std::string> ConversationRoutes::starts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return starts_;
}

std::string ConversationRoutes::postXml(const Post& p, const std::vector<SocialTestServer::User>& users) const {
    std::string user = E::element("id", p.authorId);
    // An author who is not among users gets a user element with an id and no name.
    for (const auto& u : users)
        if (u.id == p.authorId) user += E::element("name", u.name);
    return "<post>" + E::element("id", p.id) + E::element("body", p.body) + E::element("discussion_id", p.conversationId) +
           E::element("created_at", railsDate(p.date)) + E::element("is_discussion_conversation", "true") + "<user>" +
           user + "</user></post>";
}

std::shared_ptr<ConversationRoutes> installConversationRoutes(SocialTestServer& server) {
    auto state = std::make_shared<ConversationRoutes>();
    SocialTestServer* s = &server;

    server.route("POST", "/discussions.xml", [state, s](const Request& r, const std::string& caller) {
        const std::string other = r.param("discussion[other_user_id]");
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        // Recorded before the checks, so starts() also shows requests that get no conversation
        // because the player is unknown or is the caller.
        state->starts_.push_back(other);
        const bool known = std::any_of(users.begin(), users.end(), [&](const SocialTestServer::User& u) { return u.id == other; });
        if (!known || other == caller) return Reply{200, E::list("conversations", {})};
        // lock_ is already held here, so conversationBetween, which locks it again, would
        // deadlock.
        const std::string id = state->conversationLocked(caller, other);
        return Reply{201, E::list("conversations", {"<conversation>" + E::element("id", id) + "</conversation>"})};
    });

    server.routeMatching("GET", kPostsPath, [state, s](const Request& r, const std::string&) {
        const std::string id = conversationIdOf(r.path);
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        // The presence of the parameter decides, not its value: last_seen_post_id=0 is still a
        // poll and returns the whole conversation without pages.
        const bool poll = r.hasParam("last_seen_post_id");
        const long long after = std::atoll(r.param("last_seen_post_id").c_str());
        // Posts are appended as they are said, so walking backwards gives newest first. The date
        // field plays no part in the order.
        for (auto it = state->posts_.rbegin(); it != state->posts_.rend(); ++it)
            if (it->conversationId == id && (!poll || std::atoll(it->id.c_str()) > after))
                elements.push_back(state->postXml(*it, users));
        if (poll) return Reply{200, E::list("posts", elements)};
        const int total = static_cast<int>(elements.size());
        const int page = std::max(1, std::atoi(r.param("page").c_str()));
        const int per = ConversationRoutes::kPerPage;
        std::vector<std::string> shown;
        // With 45 posts and 20 a page, page 3 shows indexes 40 to 44. A page past the end runs the
        // loop zero times and gives an empty list.
        for (int k = (page - 1) * per; k < std::min(total, page * per); ++k) shown.push_back(elements[static_cast<size_t>(k)]);
        return Reply{200, E::list("posts", shown, E::paginationHeader(page, std::max(1, (total + per - 1) / per), per, total))};
    });

    server.routeMatching("POST", kPostsPath, [state, s](const Request& r, const std::string& caller) {
        const std::string body = r.param("post[body]");
        if (body.empty()) return Reply{422, "<errors><error>Nothing to say</error></errors>"};
        // say takes lock_ itself, so the guard below may only come after it.
        const auto post = state->say(conversationIdOf(r.path), caller, body);
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        return Reply{201, state->postXml(post, users)};
    });
    return state;
}
