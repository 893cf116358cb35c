/*
 * Runs a small in-memory forum for tests, with topics, announcements, threads, posts and
 * subscriptions. Threads point to their topic and posts to their thread by id alone, so the
 * handlers build replies by scanning the lists and counting as they go. An announcement is stored
 * both as itself and as a thread with a first post, which lets the ordinary post routes serve it.
 * The add and set methods and the handlers share the lists under lock_, which is not recursive;
 * userXml and threadXml expect it to be held already.
 */
#include "SocialTestServerForumRoutes.h"

#include <algorithm>
#include <cstdlib>
#include <regex>

namespace {
using E = SocialTestServer;
using Request = SocialTestServer::LoggedRequest;
using Reply = SocialTestServer::Reply;

// The id between "/discussions/" (or "/topics/", "/client_applications/") and the next "/".
std::string idAfter(const std::string& path, const std::string& prefix) {
    // The prefix is only measured, not compared, so it must be the one in the route's pattern:
    // "/topics/9/discussions.xml" with "/topics/" gives "9".
    const std::string rest = path.substr(prefix.size());
    return rest.substr(0, rest.find('/'));
}

// Page numbers start at 1. Zero, negative numbers and text that atoi cannot read become page 1,
// which keeps the first index in forumPage from being negative.
int forumPageNumber(const Request& r) { return std::max(1, std::atoi(r.param("page").c_str())); }

Reply forumPage(const std::string& root, const std::vector<std::string>& all, int page, int per) {
    const int total = static_cast<int>(all.size());
    // Rounds up, with at least one page: 21 elements at 10 a page make (21 + 9) / 10 = 3 pages,
    // and page 3 holds index 20 alone. A page past the end is an empty list, not an error.
    const int pages = std::max(1, (total + per - 1) / per);
    std::vector<std::string> shown;
    for (int k = (page - 1) * per; k < std::min(total, page * per); ++k) shown.push_back(all[static_cast<size_t>(k)]);
    return Reply{200, E::list(root, shown, E::paginationHeader(page, pages, per, total))};
}
}  // namespace

void ForumRoutes::addTopic(const Topic& topic) {
    std::lock_guard<std::mutex> guard(lock_);
    topics_.push_back(topic);
}
void ForumRoutes::addAnnouncement(const Announcement& a) {
    std::lock_guard<std::mutex> guard(lock_);
    announcements_.push_back(a);
    // The thread carries the announcement's own id, so replies to the announcement are plain posts
    // in that thread and its lock applies to them.
    threads_.push_back({a.id, "announcements", a.title, a.locked});
    // The body becomes the first post, with an empty author. The "-body" ending is how the
    // announcements route tells it from replies, so the two places must change together.
    posts_.push_back({a.id + "-body", a.id, "", a.body});
}
void ForumRoutes::addThread(const Thread& thread) {
    std::lock_guard<std::mutex> guard(lock_);
    threads_.push_back(thread);
}
void ForumRoutes::addPost(const Post& post) {
    std::lock_guard<std::mutex> guard(lock_);
    posts_.push_back(post);
}
void ForumRoutes::setLastPlayedGame(const std::string& userId, const std::string& gameName) {
    std::lock_guard<std::mutex> guard(lock_);
    lastGames_[userId] = gameName;
}
void ForumRoutes::setSubscribed(const std::string& userId, const std::string& threadId, bool subscribed) {
    std::lock_guard<std::mutex> guard(lock_);
    // The set holds a pair once, so subscribing twice or dropping a subscription that is not there
    // changes nothing.
    if (subscribed) subscriptions_.insert({userId, threadId});
    else subscriptions_.erase({userId, threadId});
}
bool ForumRoutes::isSubscribed(const std::string& userId, const std::string& threadId) const {
    std::lock_guard<std::mutex> guard(lock_);
    return subscriptions_.count({userId, threadId}) > 0;
}
std::vector<ForumRoutes::Thread> ForumRoutes::threads(const std::string& topicId) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Thread> out;
    // Matches are copied in the order they were added. Sticky threads are not moved up here,
    // unlike in the topic's route.
    for (const Thread& t : threads_)
        if (t.topicId == topicId) out.push_back(t);
    return out;
}
std::vector<ForumRoutes::Post> ForumRoutes::posts(const std::string& threadId) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Post> out;
    for (const Post& p : posts_)
        if (p.threadId == threadId) out.push_back(p);
    return out;
}

// Needs lock_ held, because it reads lastGames_. An id that is not among users still gives an
// element with the id, and the last game if one was set.
std::string ForumRoutes::userXml(const std::string& id, const std::vector<SocialTestServer::User>& users) const {
    std::string inner = E::element("id", id);
    for (const auto& u : users)
        if (u.id == id) {
            inner += E::element("name", u.name);
            if (!u.pictureUrl.empty()) inner += E::element("profile_picture_url", u.pictureUrl);
        }
    auto game = lastGames_.find(id);
    if (game != lastGames_.end()) inner += E::element("last_played_game_name", game->second);
    return "<user>" + inner + "</user>";
}

// Needs lock_ held. The count and the last author are worked out from posts_ on each call, so
// there is no stored total to keep in step.
std::string ForumRoutes::threadXml(const Thread& t, const std::string& caller,
                                   const std::vector<SocialTestServer::User>& users) const {
    int count = 0;
    std::string lastAuthor;
    for (const Post& p : posts_)
        if (p.threadId == t.id) {
            ++count;
            // Overwritten at each match, so it ends as the author of the post added last. It stays
            // empty for a thread without posts, or with only an announcement's body, and then no
            // user is written.
            lastAuthor = p.authorId;
        }
    return "<discussion>" + E::element("id", t.id) + E::element("subject", t.subject) +
           E::element("locked", t.locked ? "true" : "false") + E::element("sticky", t.sticky ? "true" : "false") +
           E::element("subscribed", subscriptions_.count({caller, t.id}) ? "true" : "false") +
           E::element("posts_count", std::to_string(count)) + (lastAuthor.empty() ? "" : userXml(lastAuthor, users)) +
           "</discussion>";
}

std::shared_ptr<ForumRoutes> installForumRoutes(SocialTestServer& server) {
    auto state = std::make_shared<ForumRoutes>();
    SocialTestServer* s = &server;

    server.routeMatching("GET", "^/client_applications/[^/]+/forums\\.xml$", [state](const Request& r, const std::string&) {
        const std::string game = idAfter(r.path, "/client_applications/");
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        for (const auto& t : state->topics_)
            if (t.gameId == game)
                elements.push_back("<topic>" + (t.id.empty() ? std::string() : E::element("id", t.id)) +
                                   E::element("name", t.title) + "</topic>");
        return Reply{200, E::list("topics", elements)};
    });

    server.routeMatching("GET", "^/client_applications/[^/]+/forums/announcements\\.xml$", [state](const Request& r, const std::string&) {
        const std::string game = idAfter(r.path, "/client_applications/");
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        for (const auto& a : state->announcements_) {
            if (a.gameId != game) continue;
            int replies = 0;
            // Adds 1 for each post in the thread except the body: a body and two replies count as
            // 2. threadXml does count the body, so the same thread would show 3 there.
            for (const auto& p : state->posts_) replies += p.threadId == a.id && p.id != a.id + "-body";
            elements.push_back("<discussion>" + E::element("id", a.id) + E::element("subject", a.title) +
                               E::element("posts_count", std::to_string(replies)) +
                                   E::element("locked", a.locked ? "true" : "false") +
                                   E::element("updated_at", std::to_string(a.date)) +
                                   E::element("created_at", std::to_string(a.date)) + E::element("unread", "true") +
                                   E::element("linked_client_application_id", a.linkedGameId) +
                                   "<post>" + E::element("body", a.body) + "</post></discussion>");
        }
        return Reply{200, E::list("discussions", elements)};
    });

    server.routeMatching("GET", "^/topics/[^/]+/discussions\\.xml$", [state, s](const Request& r, const std::string& caller) {
        const std::string topic = idAfter(r.path, "/topics/");
        // Fetched before lock_ is taken, so the lock is not held during the call into the server.
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        // These pointers reach into threads_, where an added thread may move the elements, so they
        // are good only while the guard below line up to the reply is held.
        std::vector<const ForumRoutes::Thread*> listed;
        for (const auto& t : state->threads_)
            if (t.topicId == topic) listed.push_back(&t);
        // Puts sticky threads first and keeps the order of adding within both groups: A, B sticky,
        // C, D sticky become B, D, A, C. Pages are cut afterwards, so sticky threads fill the
        // first page first.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const ForumRoutes::Thread* a, const ForumRoutes::Thread* b) { return a->sticky && !b->sticky; });
        std::vector<std::string> elements;
        for (const auto* t : listed) elements.push_back(state->threadXml(*t, caller, users));
        return forumPage("discussions", elements, forumPageNumber(r), ForumRoutes::kPerPage);
    });

    server.routeMatching("POST", "^/topics/[^/]+/discussions\\.xml$", [state, s](const Request& r, const std::string& caller) {
        const std::string subject = r.param("discussion[subject]"), body = r.param("discussion[body]");
        // Checked before anything is stored, so a refused request uses up no id and leaves no
        // thread without a post.
        if (subject.empty() || body.empty()) return Reply{422, "<errors><error>Subject and body are needed</error></errors>"};
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        // Threads and posts draw from one counter: if it stands at 10, the thread becomes "11" and
        // its first post "12". The topic id is taken from the path without checking that such a
        // topic was added.
        ForumRoutes::Thread t{std::to_string(++state->nextId_), idAfter(r.path, "/topics/"), subject};
        state->threads_.push_back(t);
        state->posts_.push_back({std::to_string(++state->nextId_), t.id, caller, body});
        // Built after the first post is stored, so the reply already shows a posts_count of 1 and
        // the caller as last author.
        return Reply{201, state->threadXml(t, caller, users)};
    });

    server.routeMatching("GET", "^/discussions/[^/]+/posts\\.xml$", [state, s](const Request& r, const std::string&) {
        const std::string thread = idAfter(r.path, "/discussions/");
        const auto users = s->users();
        std::lock_guard<std::mutex> guard(state->lock_);
        std::vector<std::string> elements;
        // Posts go out oldest first, with an announcement's body ahead of its replies. An unknown
        // thread gives an empty page and not a 404.
        for (const auto& p : state->posts_)
            if (p.threadId == thread)
                elements.push_back("<post>" + E::element("id", p.id) + E::element("body", p.body) +
                                   E::element("discussion_id", p.threadId) + state->userXml(p.authorId, users) + "</post>");
        return forumPage("posts", elements, forumPageNumber(r), ForumRoutes::kPerPage);
    });

    server.routeMatching("POST", "^/discussions/[^/]+/posts\\.xml$", [state](const Request& r, const std::string& caller) {
        const std::string thread = idAfter(r.path, "/discussions/"), body = r.param("post[body]");
        std::lock_guard<std::mutex> guard(state->lock_);
        const auto t = std::find_if(state->threads_.begin(), state->threads_.end(),
                                    [&](const ForumRoutes::Thread& x) { return x.id == thread; });
        // An unknown thread is told apart before t is read, since end() must not be dereferenced.
        // Announcements are found here too, through the thread that addAnnouncement stored.
        if (t == state->threads_.end()) return Reply{404, ""};
        // A locked thread and an empty body get the same 422, and neither uses up an id.
        if (t->locked || body.empty()) return Reply{422, "<errors><error>Cannot post in this thread</error></errors>"};
        ForumRoutes::Post p{std::to_string(++state->nextId_), thread, caller, body};
        state->posts_.push_back(p);
        return Reply{201, "<post>" + E::element("id", p.id) + E::element("body", p.body) + "</post>"};
    });

    // Registers the two opposite routes with one handler body. The flag is captured by value, so
    // each handler keeps its own.
    for (const bool subscribe : {true, false}) {
        server.routeMatching("POST", subscribe ? "^/discussions/[^/]+/subscribe\\.xml$" : "^/discussions/[^/]+/unsubscribe\\.xml$",
                             [state, subscribe](const Request& r, const std::string& caller) {
                                 // setSubscribed takes lock_ itself, so this handler must not hold
                                 // it. The thread is not looked up, and an unknown id is stored
                                 // and answered with 200 as well.
                                 state->setSubscribed(caller, idAfter(r.path, "/discussions/"), subscribe);
                                 return Reply{200, ""};
                             });
    }
    return state;
}
