#pragma once
// Every route family the client uses, installed on one server by one list
// (SocialTestServerRouteList.cpp): the program social_test_server serves
// them all, and a test that wants the whole service installs the same list,
// so a family added here reaches both. Families that answer the same path
// are installed in the order that keeps each answer whole (see the source).
#include <memory>
#include <string>
#include <vector>

#include "SocialTestServer.h"
#include "SocialTestServerAccountRoutes.h"
#include "SocialTestServerAccountSettingsRoutes.h"
#include "SocialTestServerChallengeRoutes.h"
#include "SocialTestServerChatRoutes.h"
#include "SocialTestServerConversationRoutes.h"
#include "SocialTestServerDiscoveryRoutes.h"
#include "SocialTestServerFanClubRoutes.h"
#include "SocialTestServerForumRoutes.h"
#include "SocialTestServerFriendsRoutes.h"
#include "SocialTestServerGameFeedRoutes.h"
#include "SocialTestServerInboxRoutes.h"
#include "SocialTestServerPeopleRoutes.h"
#include "SocialTestServerProfilePictureRoutes.h"
#include "SocialTestServerReceivedInviteRoutes.h"
#include "SocialTestServerSendInviteRoutes.h"
#include "SocialTestServerSettingRoutes.h"
#include "SocialTestServerWebApprovalRoutes.h"

// What the families need when they are installed.
struct SocialTestServerRouteOptions {
    // The game's client application id (its feed); games with a fan club.
    std::string gameId = "100000";
    std::vector<std::string> fanClubGames = {"100000"};
    std::vector<SocialTestInviteDefinition> inviteDefinitions;
    SocialPostScript socialPost;
};

struct SocialTestServerRoutes {
    std::shared_ptr<AccountRoutes> accounts;
    std::shared_ptr<AccountSettingsRoutes> accountSettings;
    std::shared_ptr<ChallengeRoutes> challenges;
    std::shared_ptr<ChatRoutes> chat;
    std::shared_ptr<ConversationRoutes> conversations;
    std::shared_ptr<DiscoveryRoutes> discovery;
    std::shared_ptr<FanClubRoutes> fanClub;
    std::shared_ptr<ForumRoutes> forums;
    std::shared_ptr<FriendsRoutes> friends;
    std::shared_ptr<GameFeedRoutes> gameFeed;
    std::shared_ptr<InboxRoutes> inbox;
    std::shared_ptr<PeopleRoutes> people;
    std::shared_ptr<ProfilePictureRoutes> profilePictures;
    std::shared_ptr<ReceivedInviteRoutes> receivedInvites;
    std::shared_ptr<SettingRoutes> settings;
    std::shared_ptr<WebApprovalRoutes> webApproval;
};

// Installs every family besides those the server installs itself (service,
// bootstrap, web UI, presence, scores, ticker, account name).
SocialTestServerRoutes installEveryRoute(SocialTestServer& server, const SocialTestServerRouteOptions& options = {});
