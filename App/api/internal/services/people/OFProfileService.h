#pragma once
// Players' profiles, gamerscores and the games they play.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFProfileService : public OFService {
    NS_CLASS(OFProfileService, OFService)
    OF_SERVICE(OFProfileService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // The signed-in player (an empty id or their own) is "me" in the path
    // and nobody is compared; another player is compared with "me".
    static void getPlayedGamesForUser(const std::string& userId, bool favoriteGamesOnly, int page, int perPage,
                                      OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getProfileForUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getLocalPlayerProfile(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getGamerscoreForUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void viewedOwnProfilePage();
};
