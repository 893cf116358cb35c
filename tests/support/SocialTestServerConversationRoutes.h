#pragma once
// Instant-message conversations for the conversation screens
// (SocialTestServerConversationRoutes.cpp): a test installs them on its
// server and adds what the other player says. A conversation's id is "im"
// and a number, so that its paths can stand beside the forum routes, which
// take every other "/discussions/ID/..." path: install these first when a
// test uses both.
//
//   POST /discussions.xml                 the caller's conversation with discussion[other_user_id]
//                                         (made on the first start, the same one after): one
//                                         "conversation"; none for a player it does not know
//   GET  /discussions/imN/posts.xml       with last_seen_post_id (a poll): the posts newer than it;
//                                         without (the history): page "page" of kPerPage posts;
//                                         newest first either way
//   POST /discussions/imN/posts.xml       post[body] said by the caller (422 when empty)
// Post ids count up across all conversations.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class ConversationRoutes {
public:
    static constexpr int kPerPage = 20;
    struct Post {
        std::string id, conversationId, authorId, body;
        long long date = 0;  // seconds since 1970
    };

    // The conversation between the two players (made when missing): its id.
    std::string conversationBetween(const std::string& userId, const std::string& otherUserId);
    // A post in the conversation; its id is the next one.
    Post say(const std::string& conversationId, const std::string& authorId, const std::string& body,
             long long date = 1700000000);
    std::vector<Post> posts(const std::string& conversationId) const;
    std::vector<std::string> starts() const;  // other_user_id of every start asked, in order

private:
    friend std::shared_ptr<ConversationRoutes> installConversationRoutes(SocialTestServer& server);
    struct Conversation {
        std::string id, userA, userB;
    };
    std::string postXml(const Post& post, const std::vector<SocialTestServer::User>& users) const;
    std::string conversationLocked(const std::string& userId, const std::string& otherUserId);
    mutable std::mutex lock_;
    std::vector<Conversation> conversations_;
    std::vector<Post> posts_;
    std::vector<std::string> starts_;
    int64_t nextPostId_ = 500;
};

std::shared_ptr<ConversationRoutes> installConversationRoutes(SocialTestServer& server);
