#pragma once
// The player's subscriptions for the inbox screens
// (SocialTestServerInboxRoutes.cpp): a test installs them on its server and
// adds starred forum threads and IM conversations. Starting a conversation
// ("POST /discussions.xml") is the people routes' work.
//
//   GET  /subscriptions.xml               the subscriptions in the order added, `perPage`
//                                         a page (page=N, from 1), with the pagination header
//   POST /discussions/ID/delete.xml       the conversation ID is deleted: its subscription
//                                         goes (404 when there is none)
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class InboxRoutes {
public:
    struct Subscription {
        std::string discussionId;
        bool conversation = false;  // else a forum thread
        std::string title, summary;
        int unread = 0;
        std::string topicId = {};
        bool locked = false;
        std::string otherUserId = {}, otherUserName = {}, otherUserPictureUrl = {};  // conversations
    };

    void add(const Subscription& subscription);
    void setPerPage(int perPage);
    std::vector<std::string> deleted() const;   // discussion ids, in the order asked
    std::vector<int> pagesAsked() const;

private:
    friend std::shared_ptr<InboxRoutes> installInboxRoutes(SocialTestServer& server);
    static std::string subscriptionXml(const Subscription& s);
    mutable std::mutex lock_;
    std::vector<Subscription> subscriptions_;
    std::vector<std::string> deleted_;
    std::vector<int> pages_;
    int perPage_ = 25;
};

std::shared_ptr<InboxRoutes> installInboxRoutes(SocialTestServer& server);
