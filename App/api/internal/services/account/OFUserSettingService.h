#pragma once
// The player's settings on the server and the developer newsletter of a game.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class OFUserSettingService : public OFService {
    NS_CLASS(OFUserSettingService, OFService)
    OF_SERVICE(OFUserSettingService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static void getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getUserSettingWithKey(const std::string& key, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void setUserSettingWithKey(const std::string& key, bool value, OFInvocation* onSuccess,
                                      OFInvocation* onFailure);
    // With `callerTellsFailure` an ordinary refusal shows no error of the
    // request layer: the caller says what went wrong (one message for one
    // failure). Maintenance, upgrade and not-authorised answers stay the
    // request layer's.
    static void setUserSettingWithId(const std::string& settingId, bool value, OFInvocation* onSuccess,
                                     OFInvocation* onFailure, bool callerTellsFailure = false);
    // An empty application id means the game's own.
    static void getSubscribingToDeveloperNewsLetter(const std::string& applicationId, OFInvocation* onSuccess,
                                                    OFInvocation* onFailure);
    static void setSubscribeToDeveloperNewsLetter(bool subscribe, const std::string& applicationId,
                                                  OFInvocation* onSuccess, OFInvocation* onFailure);
};
