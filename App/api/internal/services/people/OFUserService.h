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
    // Success receives a one-element array with the player; failure nothing.
    static void getLocalUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);

    // --- the server's side --------------------------------------------------------
    // The signed-in player (an empty id or their own) answers at once without
    // a request; offline, the offline store answers. nullptr without a request.
    static OFRequestHandle* getUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void findUsersByName(const std::string& name, int page, OFInvocation* onSuccess, OFInvocation* onFailure);
    // Sent without sign-in.
    static void findUsersForLocalDevice(OFInvocation* onSuccess, OFInvocation* onFailure);
    // An empty id means the signed-in player ("@me").
    static void getEmailForUser(const std::string& userId, OFInvocation* onSuccess, OFInvocation* onFailure);
    // With `callerTellsFailure` an ordinary refusal shows no error of the
    // request layer: the caller handles it. Maintenance, upgrade and
    // not-authorised answers stay the request layer's.
    static void setUserLocation(const std::string& userId, double latitude, double longitude, bool allowed,
                                OFInvocation* onSuccess, OFInvocation* onFailure, bool callerTellsFailure = false);
};
