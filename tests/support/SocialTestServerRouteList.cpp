#include "SocialTestServerRouteList.h"

SocialTestServerRoutes installEveryRoute(SocialTestServer& server, const SocialTestServerRouteOptions& options) {
    SocialTestServerRoutes r;
    r.accounts = installAccountRoutes(server);
    // The device's accounts are the people routes' list: their removal (after
    // the account settings' own) takes from that list.
    r.accountSettings = installAccountSettingsRoutes(server);
    r.people = installPeopleRoutes(server);
    // Conversations' "discussions/imN/..." paths before the forums' "discussions/ID/...",
    // and their start of a conversation in place of the people routes' stand-in.
    r.conversations = installConversationRoutes(server);
    r.forums = installForumRoutes(server);
    r.inbox = installInboxRoutes(server);
    r.challenges = installChallengeRoutes(server);
    r.chat = installChatRoutes(server);
    r.discovery = installDiscoveryRoutes(server);
    installGameProfileRoutes(server, {});
    r.gameFeed = installGameFeedRoutes(server, options.gameId);
    r.profilePictures = installProfilePictureRoutes(server);
    r.receivedInvites = installReceivedInviteRoutes(server);
    installSendInviteRoutes(server, options.inviteDefinitions);
    // The settings' sections in place of the service routes' flat settings.
    r.settings = installSettingRoutes(server);
    // The friends' list of linked networks answers "users_credentials" after the post's.
    installSocialPostRoutes(server, options.socialPost);
    r.friends = installFriendsRoutes(server);
    // "/users.xml" is the friends' lists and the fan club's search by name.
    SocialTestServer::Route lists = server.installedRoute("GET", "/users.xml");
    r.fanClub = installFanClubRoutes(server, options.fanClubGames);
    SocialTestServer::Route byName = server.installedRoute("GET", "/users.xml");
    server.route("GET", "/users.xml", [lists, byName](const SocialTestServer::LoggedRequest& request,
                                                      const std::string& caller) {
        return request.hasParam("name") ? byName(request, caller) : lists(request, caller);
    });
    r.webApproval = std::make_shared<WebApprovalRoutes>(server);
    return r;
}
