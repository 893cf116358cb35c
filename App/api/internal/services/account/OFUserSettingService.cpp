/*
 * Reads and changes the player's settings and the newsletter subscription of a game on the server.
 * Each static request first fetches the running service; without one it reports failure and sends
 * nothing. Both ways of changing a setting meet in one helper that posts it, while the newsletter
 * is subscribed with a POST and unsubscribed with a DELETE on the same path. The resource map
 * names the classes for the answers, so a new kind of answer has to be registered there too.
 */
#include "OFUserSettingService.h"

#include "OFActionRequest.h"
#include "OFInvocation.h"
#include "OFNewsletterSubscription.h"
#include "OFNotificationData.h"
#include "OFQueryStringWriter.h"
#include "OFUserSetting.h"
#include "OFUserSettingPushController.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUserSettingService, OFService)
OF_IMPLEMENT_SERVICE(OFUserSettingService)

namespace {
// Gives the shared instance, or nullptr after invoking onFailure when the caller supplied one.
// Callers stop at nullptr and do not report the failure again.
OFUserSettingService* runningUserSettingService(OFInvocation* onFailure) {
    OFUserSettingService* s = OFUserSettingService::sharedInstance();
    if (!s && onFailure) onFailure->invoke();
    return s;
}
// An empty id is replaced with the game's own at the time of the call. An id of 42 gives
// client_applications/42/news_letter_subscription.xml.
std::string newsletterPath(const std::string& applicationId) {
    return "client_applications/" + (applicationId.empty() ? VuzoVedev::clientApplicationId() : applicationId) +
           "/news_letter_subscription.xml";
}
}  // namespace

void OFUserSettingService::populateKnownResourceMap(OFResourceMap& map) {
    addKnownResource<OFUserSetting>(map);
    // A single setting comes back under the short name.
    map["setting"] = OFUserSetting::staticClass();
    // Push controllers name this service as their own, so their class is registered here beside
    // the settings.
    addKnownResource<OFUserSettingPushController>(map);
    addKnownResource<OFNewsletterSubscription>(map);
}

void OFUserSettingService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (auto* s = runningUserSettingService(onFailure)) {
        OFQueryStringWriter* w = OFQueryStringWriter::writer();
        // The list request carries the device's identifier; the request for a single setting sends
        // no parameters.
        w->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
        s->getAction("users/@me/settings.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure, 2,
                     OFNotificationData::foreGroundDataWithText("Downloaded Settings"));
    }
}

void OFUserSettingService::getUserSettingWithKey(const std::string& key, OFInvocation* onSuccess,
                                                 OFInvocation* onFailure) {
    // The key becomes the last part of the path: a key of volume asks for
    // users/@me/settings/volume.xml.
    if (auto* s = runningUserSettingService(onFailure))
        s->getAction("users/@me/settings/" + key + ".xml", nullptr, onSuccess, onFailure, 2,
                     OFNotificationData::foreGroundDataWithText("Downloaded Settings"));
}

namespace {
// Shared by both setters, which differ in the field that names the setting: "key" or "id". It uses
// the service without a check, so callers pass a running one.
void postSetting(OFUserSettingService* s, const char* field, const std::string& id, bool value,
                 OFInvocation* onSuccess, OFInvocation* onFailure, bool callerTellsFailure) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The identifying field and the value belong to the same scope, so both are written before
    // popScope closes it.
    w->pushScope("user_setting", false);
    w->ioNSStringToKey(field, id);
    // The value is sent as a number: true as 1, false as 0.
    w->ioIntToKey("value", value ? 1 : 0);
    w->popScope();
    s->postAction("users/@me/settings.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess, onFailure,
                  OFActionRequestBackground, OFNotificationData::foreGroundDataWithText("Updated Setting"),
                  callerTellsFailure);
}
}  // namespace

void OFUserSettingService::setUserSettingWithKey(const std::string& key, bool value, OFInvocation* onSuccess,
                                                 OFInvocation* onFailure) {
    // The false leaves an ordinary refusal to the request layer's own error message; callers of
    // this setter cannot choose otherwise.
    if (auto* s = runningUserSettingService(onFailure)) postSetting(s, "key", key, value, onSuccess, onFailure, false);
}

void OFUserSettingService::setUserSettingWithId(const std::string& settingId, bool value, OFInvocation* onSuccess,
                                                OFInvocation* onFailure, bool callerTellsFailure) {
    if (auto* s = runningUserSettingService(onFailure))
        postSetting(s, "id", settingId, value, onSuccess, onFailure, callerTellsFailure);
}

void OFUserSettingService::getSubscribingToDeveloperNewsLetter(const std::string& applicationId,
                                                               OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (auto* s = runningUserSettingService(onFailure))
        s->getAction(newsletterPath(applicationId), nullptr, onSuccess, onFailure, 2,
                     OFNotificationData::foreGroundDataWithText("Retrieving Data"));
}

void OFUserSettingService::setSubscribeToDeveloperNewsLetter(bool subscribe, const std::string& applicationId,
                                                             OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = runningUserSettingService(onFailure);
    if (!s) return;
    // Both branches use one path and send no parameters, so the HTTP method alone tells the server
    // which way to switch.
    if (subscribe)
        s->postAction(newsletterPath(applicationId), nullptr, onSuccess, onFailure, 2,
                      OFNotificationData::foreGroundDataWithText("Subscribing"));
    else
        s->deleteAction(newsletterPath(applicationId), nullptr, onSuccess, onFailure, 2,
                        OFNotificationData::foreGroundDataWithText("Unsubscribing"));
}
