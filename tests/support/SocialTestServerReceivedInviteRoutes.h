#pragma once
// The invitations other players sent to the caller, for the received
// invitations screens (SocialTestServerReceivedInviteRoutes.cpp). A test
// installs them on its server and adds invitations; an invitation not yet
// listed is "unviewed" until a page holding it is asked for with
// mark_viewed=true.
//
//   GET /invites.xml                        the caller's invitations not ignored, kPerPage a page
//                                           ("page"); each with its sender user, game name, message
//                                           and state as it was before this request
//   PUT /invites/ID/ignore                  ignores it (the list's delete)
//   GET /client_webviews/invites/ID         the invitation's page: its message and an Ignore
//                                           link to "vuzovedev:ignoreInvite"
// The real page ignores the invitation with a request of its own before it
// follows that link; a test stands in for that request with ignore().
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SocialTestServer.h"

class ReceivedInviteRoutes {
public:
    static constexpr int kPerPage = 25;
    struct Invite {
        std::string id;
        std::string senderId;  // a user of the server
        std::string gameName;
        std::string message;
        bool viewed = false;
        bool ignored = false;
    };
    void add(const Invite& invite);
    // Ids ignored, in the order asked (by the list or by the page).
    std::vector<std::string> ignored() const;
    Invite find(const std::string& id) const;
    // False when there is no such invitation or it was ignored already.
    bool ignore(const std::string& id);

private:
    friend std::shared_ptr<ReceivedInviteRoutes> installReceivedInviteRoutes(SocialTestServer& server);
    mutable std::mutex lock_;
    std::vector<Invite> invites_;
    std::vector<std::string> ignored_;
};

std::shared_ptr<ReceivedInviteRoutes> installReceivedInviteRoutes(SocialTestServer& server);
