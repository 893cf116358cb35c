#pragma once
// The conversation screen on the dashboard the game opens, against the
// loopback server: the chat fixture's signed-in player "77" ("Robin") with
// Kit ("2") and Mira ("3"), the conversation routes, and the chat frequency
// of 3 s on the driver's manual clock, at which the screen's own poller asks
// for the conversation's new posts.
#include <string>

#include "../chat/ChatFixture.h"
#include "OFConversationCell.h"
#include "OFConversationController.h"
#include "OFConversationMessageBoxController.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFOnlineStatusCell.h"
#include "SocialTestServerConversationRoutes.h"

class ConversationOnDashboard : public ChatOnDashboard {
public:
    explicit ConversationOnDashboard(const std::string& profile = "iphone") : ChatOnDashboard(profile) {
        conversations = installConversationRoutes(server);
    }
    ~ConversationOnDashboard() { VuzoVedev::_setDeveloperDisabledUserGeneratedContent(false); }

    // The conversation with Kit as the game's launcher opens it.
    OFConversationController* open(const std::string& initialText = "", OFUser* with = nullptr) {
        VuzoVedev::launchDashboardWithIMToUser(with ? with : peopleUser("2", "Kit"), initialText);
        driver().advance(0.7);
        settle();
        return dynamic_cast<OFConversationController*>(top());
    }
    // Lets the manual clock run `seconds` in small steps, each poll answered.
    void waitPolls(OFConversationController* screen, double seconds) {
        for (double t = 0; t < seconds; t += 0.25) {
            driver().advance(0.25);
            spinUntil([&] { return quiet() && !(screen->poller() && screen->poller()->isPolling()); }, 10);
        }
    }
    static std::vector<OFConversationCell*> messages(OFConversationController* screen) {
        return rows<OFConversationCell>(screen->tableView());
    }

    std::shared_ptr<ConversationRoutes> conversations;
};
