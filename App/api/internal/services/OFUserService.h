#pragma once
// Players by id and name, and the players the offline store knows.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFUser;

class OFUserService : public OFService {
    NS_CLASS(OFUserService, OFService)
    OF_SERVICE(OFUserService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    // --- the offline store's side ---------------------------------------------
    static void setupOfflineSupport(bool dropTables);
    static bool createLocalUser(const std::string& userId, const std::string& userName,
                                const std::string& profilePictureUrl);
    // Autoreleased; nullptr when the store has no such player.
    static OFUser* getLocalUser(const std::string& userId);
};
