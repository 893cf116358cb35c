#pragma once
// The forum threads the player starred ("InboxSubscribedForumThreads"). Keeps
// the threads of a page and stores how many have unread posts.
#include "OFInboxController.h"

class OFInboxSubscribedForumThreadsController : public OFInboxController {
    NS_CLASS(OFInboxSubscribedForumThreadsController, OFInboxController)

    void viewWillAppear(bool animated) override;
    std::string getNoDataFoundMessage() override { return "You haven't starred any forum threads."; }
    bool keepsSubscription(OFSubscription* subscription) override;
    void storeUnreadCount(long count) override;
};
