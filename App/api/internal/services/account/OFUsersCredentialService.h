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
    // With `callerTellsFailure` the request layer shows no error of its own:
    // the caller says what went wrong (one message for one failure).
    static void getProfilePictureCredentialsForLocalUser(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                         bool callerTellsFailure = false);
    // The choosing and refreshing calls below come only from the picture
    // chooser, which tells each failure in its own alert: the request layer
    // shows none.
    static void requestProfilePictureUpdateForLocalUser(OFInvocation* onSuccess, OFInvocation* onFailure);
    // An empty type selects the uploaded picture ("http_basic").
    static void selectProfilePictureSourceForLocalUser(const std::string& credentialType, OFInvocation* onSuccess,
                                                       OFInvocation* onFailure);
    // The picture as JPEG at quality 0.7; without one, an empty value.
    static void uploadProfilePictureLocalUser(UIImage* image, OFInvocation* onSuccess, OFInvocation* onFailure);
};
