#pragma once
// Sending invitations (SocialTestServerSendInviteRoutes.cpp): the game's
// invite definitions and the friends who can be invited. The invitations a
// client posts are in the server's log (requestsTo("/invites.xml")).
//
//   GET  /invite_definitions/ID.xml            the definition of that invite identifier
//   GET  /invite_definitions/primary           the first definition
//   GET  /invites/new/invitable_friends        the users the caller follows, by name; 25 a page
//   POST /invites.xml                          accepted
#include <string>
#include <vector>

#include "SocialTestServer.h"

struct SocialTestInviteDefinition {
    std::string id, identifier, iconUrl, incentive, suggestedMessage;
};

void installSendInviteRoutes(SocialTestServer& server, const std::vector<SocialTestInviteDefinition>& definitions);
