/*
 * Turns a social post into query parameters and sends it to the server, and looks up the URL of
 * one of the game's named images. Both calls are static: they fetch the shared instance, report
 * failure at once if it is absent, and otherwise hand both invocations to the request. The post
 * also carries a notice that holds the notification object itself.
 */
#include "OFSocialNotificationService.h"

#include "Foundation/NSStringFormat.h"
#include "OFImageUrl.h"
#include "OFInvocation.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"
#include "OFSocialNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFSocialNotificationService, OFService)
OF_IMPLEMENT_SERVICE(OFSocialNotificationService)

void OFSocialNotificationService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFImageUrl>(map); }

void OFSocialNotificationService::getImageUrlForNotificationImageNamed(const std::string& imageName,
                                                                       OFInvocation* onSuccess,
                                                                       OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // With no instance no request is made, so the failure is reported here; otherwise the caller
    // would hear nothing.
    if (!s) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("image_name", imageName);
    s->getAction("client_applications/" + VuzoVedev::clientApplicationId() + "/notification_images/show.xml",
                 w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 0, nullptr);
}

void OFSocialNotificationService::sendSocialNotification(OFSocialNotification* notification, OFInvocation* onSuccess,
                                                         OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // A null notification takes the same failure path as an absent service, before its text is
    // read.
    if (!s || !notification) {
        if (onFailure) onFailure->invoke();
        return;
    }
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioNSStringToKey("msg", notification->text());
    w->ioNSStringToKey("image_type", notification->imageType());
    // Adds one "networks[]" entry per known network, in list order: 1, 0, 5 gives Twitter, then
    // Fbconnect, and nothing for 5.
    for (int network : notification->sendToNetworks()) {
        if (network == 1) w->addStringParameter("networks[]", "Twitter");
        else if (network == 0) w->addStringParameter("networks[]", "Fbconnect");
    }
    // The same identifier goes out under one of two keys: image_name for the named type, image_id
    // for the rest.
    if (notification->imageType() == OFSocialNotification::kNamedImageType)
        w->ioNSStringToKey("image_name", notification->imageIdentifier());
    else
        w->ioNSStringToKey("image_id", notification->imageIdentifier());
    w->ioNSStringToKey("url", notification->url());
    OFNotificationData* notice =
        OFNotificationData::dataWithText(NSFormat("Published Game Event: %s", notification->text().c_str()), 7, 1);
    // Attaches the post to the notice, so whoever receives the notice can get back to the
    // notification behind it.
    notice->setNotificationUserData(notification);
    s->postAction("notifications.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 1, notice);
}
