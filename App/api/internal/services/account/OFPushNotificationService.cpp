/*
 * Sends the device's push token to the server as a form of three parameters, then leaves the
 * result to the caller's callbacks. The service must be running, since the post goes through its
 * shared instance.
 */
#include "OFPushNotificationService.h"

#include "Foundation/NSData.h"
#include "OFInvocation.h"
#include "NSString+OFURLEscapingAdditions.h"
#include "OFLogging.h"
#include "OFQueryStringWriter.h"
#include "UIKit/UIDevice.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFPushNotificationService, OFService)
OF_IMPLEMENT_SERVICE(OFPushNotificationService)

void OFPushNotificationService::populateKnownResourceMap(OFResourceMap&) {}

void OFPushNotificationService::setDeviceToken(NSData* deviceToken, OFInvocation* onSuccess, OFInvocation* onFailure) {
    auto* s = sharedInstance();
    // Either a missing token or a missing service ends in onFailure, but only the missing token is
    // logged.
    if (!deviceToken || !s) {
        if (!deviceToken) OFLog(kOFLogRankDiagnostic, "Nil device token passed to OFPushNotificationService setDeviceToken");
        if (onFailure) onFailure->invoke();
        return;
    }
    // The token's description ("<0011aabb ccdd>") without its brackets,
    // escaped once more: the server reads the blank as "%20" in the value.
    std::string token;
    for (char c : deviceToken->description())
        if (c != '<' && c != '>') token += c;
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The environment is sent along with the token, chosen by the sandbox setting.
    w->ioNSStringToKey("apns_environment", VuzoVedev::mUseSandboxPushNotificationServer() ? "sandbox" : "production");
    w->ioNSStringToKey("udid", UIDevice::currentDevice()->uniqueIdentifier());
    w->ioNSStringToKey("device_token", OFURIPercentEscape(token));
    // From here the request carries both callbacks; this method does not invoke them itself.
    s->postAction("push_notification_device_tokens.xml", w->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                  onFailure, 0, nullptr);
}
