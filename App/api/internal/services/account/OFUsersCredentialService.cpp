/*
 * Sends the requests about the player's linked credentials and profile picture. Each call first
 * obtains the running service through a shared helper, which reports failure if there is none,
 * then builds its parameters if it has any and starts a GET or a POST. The two list requests share
 * one path and differ in their filters, and they alone return a request handle. The
 * profile-picture calls let the caller take over the message for a refusal, and choosing a source
 * and uploading an image both post under profile_picture/select.
 */
#include "OFUsersCredentialService.h"

#include "OFActionRequest.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"
#include "OFUsersCredential.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFUsersCredentialService, OFService)
OF_IMPLEMENT_SERVICE(OFUsersCredentialService)

namespace {
// Returns nullptr when no service is running, after invoking onFailure if there is one. The
// callers then only have to leave.
OFUsersCredentialService* runningUsersCredentialService(OFInvocation* onFailure) {
    OFUsersCredentialService* s = OFUsersCredentialService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
}  // namespace

void OFUsersCredentialService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFUsersCredential>(map); }

// Returns the handle of the started request, or nullptr when no service is running; in that case
// onFailure has already been invoked.
OFRequestHandle* OFUsersCredentialService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                    bool onlyIncludeLinkedCredentials) {
    auto* s = runningUsersCredentialService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("only_include_linked_credentials", onlyIncludeLinkedCredentials);
    // The word "me" stands for the signed-in player, so the caller does not have to supply a user
    // id.
    w->ioNSStringToKey("user_id", "me");
    return s->getAction("users_credentials", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0,
                        nullptr);
}

// The third argument means the reverse of the one in the shorter overload: true there asks for
// linked credentials, true here for those not linked. Check the argument count when changing a
// call.
OFRequestHandle* OFUsersCredentialService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure,
                                                    bool onlyIncludeNotLinkedCredentials,
                                                    bool onlyIncludeFriendsCredentials) {
    auto* s = runningUsersCredentialService(onFailure);
    if (!s) return nullptr;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("only_include_not_linked_credentials", onlyIncludeNotLinkedCredentials);
    // The two filters are written independently and neither is checked against the other, so the
    // combination is the caller's choice.
    w->ioBoolToKey("only_include_friends_credentials", onlyIncludeFriendsCredentials);
    w->ioNSStringToKey("user_id", "me");
    return s->getAction("users_credentials", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2,
                        OFNotificationData::foreGroundDataWithText("Downloaded"));
}

void OFUsersCredentialService::importFriendsFromCredentialType(const std::string& credentialType,
                                                               OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningUsersCredentialService(onFailure);
    // The helper has already invoked onFailure, and a second call here would report one failure
    // twice.
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The type travels under the name credential_name and is passed on as given, for instance
    // "twitter".
    w->ioNSStringToKey("credential_name", credentialType);
    w->ioNSStringToKey("user_id", "me");
    s->getAction("users_credentials/import_friends", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                 onFailure, 0, nullptr);
}

// The caller's choice of who reports a refusal is handed on unchanged to the request, as in the
// other profile-picture calls.
void OFUsersCredentialService::getProfilePictureCredentialsForLocalUser(OFInvocation* onSuccess,
                                                                        OFInvocation* onFailure,
                                                                        bool callerTellsFailure) {
    if (auto* s = runningUsersCredentialService(onFailure))
        s->getAction("profile_picture", nullptr, onSuccess, onFailure, OFActionRequestSilent, nullptr,
                     callerTellsFailure);
}

// Posts to a path of its own without parameters. It names no source, so a caller that wants a
// different one uses selectProfilePictureSourceForLocalUser.
void OFUsersCredentialService::requestProfilePictureUpdateForLocalUser(OFInvocation* onSuccess,
                                                                       OFInvocation* onFailure,
                                                                       bool callerTellsFailure) {
    if (auto* s = runningUsersCredentialService(onFailure))
        s->postAction("profile_picture/refresh", nullptr, onSuccess, onFailure, OFActionRequestSilent, nullptr,
                      callerTellsFailure);
}

void OFUsersCredentialService::selectProfilePictureSourceForLocalUser(const std::string& credentialType,
                                                                      OFInvocation* onSuccess,
                                                                      OFInvocation* onFailure,
                                                                      bool callerTellsFailure) {
    // An empty type falls back to http_basic and posts to profile_picture/select/http_basic, while
    // "twitter" posts to profile_picture/select/twitter.
    if (auto* s = runningUsersCredentialService(onFailure))
        s->postAction("profile_picture/select/" + (credentialType.empty() ? std::string("http_basic") : credentialType),
                      nullptr, onSuccess, onFailure, OFActionRequestSilent, nullptr, callerTellsFailure);
}

void OFUsersCredentialService::uploadProfilePictureLocalUser(UIImage* image, OFInvocation* onSuccess,
                                                             OFInvocation* onFailure, bool callerTellsFailure) {
    auto* s = runningUsersCredentialService(onFailure);
    if (!s) return;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // JPEG quality runs from 0 to 1, so 0.7 gives up some detail for a smaller upload. A null
    // image skips the encoding, and an encoding that fails also leaves jpeg null.
    NSData* jpeg = image ? UIImageJPEGRepresentation(image, 0.7f) : nullptr;
    // The parameter is written in both cases, with the JPEG data when there is some and with empty
    // text otherwise. The request is sent either way, so a missing image does not lead to
    // onFailure here.
    if (jpeg) w->ioNSDataToKey("uploaded_profile_picture", jpeg);
    else w->ioNSStringToKey("uploaded_profile_picture", "");
    // The same path that selecting an empty type or "http_basic" uses; what sets an upload apart
    // is the parameter written above.
    s->postAction("profile_picture/select/http_basic", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                  onFailure, OFActionRequestSilent, nullptr, callerTellsFailure);
}
