#pragma once
// Invitations to play the game: templates, sending to players and
// address-book contacts, the received list.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class NSArray;
class OFInviteDefinition;

class OFInviteService : public OFService {
    NS_CLASS(OFInviteService, OFService)
    OF_SERVICE(OFInviteService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static OFRequestHandle* getInviteDefinition(const std::string& identifier, OFInvocation* onSuccess,
                                                OFInvocation* onFailure);
    static OFRequestHandle* getDefaultInviteDefinitionForApplication(OFInvocation* onSuccess, OFInvocation* onFailure);
    static void getInvitesForUser(int page, OFInvocation* onSuccess, OFInvocation* onFailure);
    static void ignoreInvite(const std::string& inviteId, OFInvocation* onSuccess, OFInvocation* onFailure);
    // Recipients: OFUser (by id), OFDeviceContact (by SMS when it has a
    // number, else by e-mail, else left out); anything else is skipped.
    // Opens the invitation flow ("SelectInviteType") for the identifier as
    // the dashboard's modal, through the screens' library.
    static void displaySendInviteModal(const std::string& inviteIdentifier);
    // With `callerTellsFailure` an ordinary refusal shows no error of the
    // request layer: the caller says what went wrong.
    static OFRequestHandle* sendInvite(OFInviteDefinition* definition, const std::string& message, NSArray* recipients,
                                       OFInvocation* onSuccess, OFInvocation* onFailure,
                                       bool callerTellsFailure = false);
};
