#pragma once
// A game's profile page, alone or compared with another player, and the
// player's relation to games: favourites, reviews, the fan club, the list.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFClientApplicationService : public OFService {
    NS_CLASS(OFClientApplicationService, OFService)
    OF_SERVICE(OFClientApplicationService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // An empty id means the game's own; an empty review is not sent.
    static OFRequestHandle* setGameIsFavorite(const std::string& applicationId, bool favorite, const std::string& review,
                                  OFInvocation* onSuccess, OFInvocation* onFailure);
    static OFRequestHandle* makeGameFavorite(const std::string& applicationId, const std::string& reviewText,
                                 OFInvocation* onSuccess, OFInvocation* onFailure);
    static void unfavoriteGame(const std::string& applicationId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void viewedFanClub(const std::string& applicationId);
    // Empty ids mean the running game and the signed-in player.
    static void getPlayerReviewForGame(const std::string& applicationId, const std::string& userId,
                                       OFInvocation* onSuccess, OFInvocation* onFailure);
    // The running game's page without a compared player answers at once
    // from the client's own profile, without a request.
    static void getGameProfilePageComparisonInfo(const std::string& applicationId, const std::string& comparedToUserId,
                                                 OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getGameProfilePageInfo(const std::string& applicationId, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
    static void getPlayedGamesInScope(const std::string& scope, int page, OFInvocation* onSuccess,
                                      OFInvocation* onFailure);
    static void getPlayedGamesForLocalUsersFriends(int page, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void removeGameFromLocalUsersList(const std::string& applicationId, OFInvocation* onSuccess,
                                             OFInvocation* onFailure);
};
