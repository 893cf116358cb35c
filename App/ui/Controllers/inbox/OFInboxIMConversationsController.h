#pragma once
// The player's IM conversations ("InboxIMConversations"), with the compose
// button that starts a new one with a friend. Keeps the conversations of a
// page and stores how many have unread messages.
#include "OFInboxController.h"

class OFInboxIMConversationsController : public OFInboxController {
    NS_CLASS(OFInboxIMConversationsController, OFInboxController)

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string getNoDataFoundMessage() override {
        return "You don't have any active IM conversations. Send a message to a friend by pressing the compose "
               "button.";
    }
    bool keepsSubscription(OFSubscription* subscription) override;
    void storeUnreadCount(long count) override;
};
