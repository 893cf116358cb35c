#pragma once
// A game's forums for the forum screens (SocialTestServerForumRoutes.cpp): a
// test installs them on its server and adds topics, threads and posts. Authors
// are users of the server; a post's author carries the last game played that
// the test gave it.
//
//   GET  /client_applications/GAME/forums.xml   the topics of GAME, in the order added (a topic
//                                               with an empty id is written without one)
//   GET  /topics/ID/discussions.xml             the topic's threads, sticky ones first, kPerPage a
//                                               page ("page"), each with its last post's author
//   POST /topics/ID/discussions.xml             a new thread from discussion[subject] and
//                                               discussion[body] by the caller (422 without both)
//   GET  /discussions/ID/posts.xml              the thread's posts, oldest first, kPerPage a page
//   POST /discussions/ID/posts.xml              a reply from post[body] by the caller (422 on a
//                                               locked thread or an empty body)
//   POST /discussions/ID/subscribe.xml          the caller follows the thread (topic_id); and
//   POST /discussions/ID/unsubscribe.xml        stops following it
//   GET  /client_applications/GAME/forums/announcements.xml   GAME's announcements, each with its
//                                               first post's body; their discussions are threads
//                                               whose posts the routes above serve
// A thread's "subscribed" is the caller's own.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class ForumRoutes {
public:
    static constexpr int kPerPage = 10;
    struct Topic {
        std::string id, gameId, title;
    };
    struct Thread {
        std::string id, topicId, subject;
        bool locked = false, sticky = false;
    };
    struct Post {
        std::string id, threadId, authorId, body;
    };
    struct Announcement {
        std::string id, gameId, title, body;
        long long date = 0;  // seconds since 1970
        bool locked = false;
        std::string linkedGameId = {};
    };
    void addTopic(const Topic& topic);
    // Also a thread of its own, whose first post is the body.
    void addAnnouncement(const Announcement& announcement);
    void addThread(const Thread& thread);
    void addPost(const Post& post);
    void setLastPlayedGame(const std::string& userId, const std::string& gameName);
    void setSubscribed(const std::string& userId, const std::string& threadId, bool subscribed);
    bool isSubscribed(const std::string& userId, const std::string& threadId) const;
    std::vector<Thread> threads(const std::string& topicId) const;
    std::vector<Post> posts(const std::string& threadId) const;

private:
    friend std::shared_ptr<ForumRoutes> installForumRoutes(SocialTestServer& server);
    std::string threadXml(const Thread& t, const std::string& caller, const std::vector<SocialTestServer::User>& users) const;
    std::string userXml(const std::string& id, const std::vector<SocialTestServer::User>& users) const;
    mutable std::mutex lock_;
    std::vector<Topic> topics_;
    std::vector<Thread> threads_;
    std::vector<Post> posts_;
    std::vector<Announcement> announcements_;
    std::map<std::string, std::string> lastGames_;
    std::set<std::pair<std::string, std::string>> subscriptions_;  // (user, thread)
    int nextId_ = 1000;
};

std::shared_ptr<ForumRoutes> installForumRoutes(SocialTestServer& server);
