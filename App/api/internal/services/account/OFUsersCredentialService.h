#pragma once
// The player's linked credentials: listing, importing friends from a network,
// and the profile picture's source or upload.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "OFService.h"

class UIImage;

class OFUsersCredentialService : public OFService {
    NS_CLASS(OFUsersCredentialService, OFService)
    OF_SERVICE(OFUsersCredentialService)

    void populateKnownResourceMap(OFResourceMap& map) override;

    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure, bool onlyIncludeLinkedCredentials);
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure,
                                     bool onlyIncludeNotLinkedCredentials, bool onlyIncludeFriendsCredentials);
    static void importFriendsFromCredentialType(const std::string& credentialType, OFInvocation* onSuccess,
                                                OFInvocation* onFailure);
    // With `callerTellsFailure` (here and below) an ordinary refusal shows no
    // error of the request layer: the caller says what went wrong (one
    // message for one failure). Maintenance, upgrade and not-authorised
    // answers stay the request layer's.
    static void getProfilePictureCredentialsForLocalUser(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                         bool callerTellsFailure = false);
    static void requestProfilePictureUpdateForLocalUser(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                        bool callerTellsFailure = false);
    // An empty type selects the uploaded picture ("http_basic").
    static void selectProfilePictureSourceForLocalUser(const std::string& credentialType, OFInvocation* onSuccess,
                                                       OFInvocation* onFailure, bool callerTellsFailure = false);
    // The picture as JPEG at quality 0.7; without one, an empty value.
    static void uploadProfilePictureLocalUser(UIImage* image, OFInvocation* onSuccess, OFInvocation* onFailure,
                                              bool callerTellsFailure = false);
};
