/*
 * Default behaviour of the host, for use when no other is installed. Questions are passed on to
 * VuzoVedev or OFReachability, and the display methods choose between VuzoVedev's own screens and
 * a plain alert, depending on whether a full screen is showing. Most paths without a full screen
 * end in displayErrorMessage, which is virtual, so an override of it receives those texts too.
 */
#include "OFProviderHost.h"

#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "OFActionRequest.h"
#include "OFLogging.h"
#include "OFReachability.h"
#include "UIKit/UIAlertView.h"
#include "VuzoVedev.h"

bool OFProviderHost::hasUserApprovedRivor() { return VuzoVedev::hasUserApprovedRivor(); }

// Before VuzoVedev is initialized its setting is not consulted and error screens count as allowed.
bool OFProviderHost::areErrorScreensAllowed() { return !VuzoVedev::isInitialized() || VuzoVedev::areErrorScreensAllowed(); }

bool OFProviderHost::isConnectedToInternet() { return OFReachability::isConnectedToInternet(); }

void OFProviderHost::displayErrorMessage(const std::string& message) {
    OFLog(kOFLogRankDeveloperWarning, "VuzoVedev error: %s", message.c_str());
    if (VuzoVedev::isShowingFullScreen()) {
        VuzoVedev::displayErrorMessage(message);
        return;
    }
    UIAlertView* alert = UIAlertView::alertWithTitle("Error", message, nullptr, "OK", {});
    if (alert) alert->show();
}

void OFProviderHost::displayErrorMessageAndOfflineButton(const std::string& message) {
    // The alert has no offline button, so without a full screen just the message is shown.
    if (VuzoVedev::isShowingFullScreen()) VuzoVedev::displayErrorMessageAndOfflineButton(message);
    else displayErrorMessage(message);
}

void OFProviderHost::displayRequestFailure(const std::string& diagnostic, bool serverOutOfReach) {
    NSLog("VuzoVedev: a request failed: %@", diagnostic);
    // With the dashboard open, the first such failure finds the client online and calls
    // serverOutOfReach; a later one, once it is offline, shows the page with the offline button.
    // Both return early, so the player does not get the general message on top.
    if (serverOutOfReach && VuzoVedev::isDashboardHubOpen()) {
        // The dashboard goes offline as a whole rather than each list
        // putting up an error page of its own.
        if (VuzoVedev::isOnline()) VuzoVedev::serverOutOfReach();
        else displayErrorMessageAndOfflineButton(kCannotReachServerText);
        return;
    }
    displayErrorMessage(kCannotReachServerText);
}

// The notice the server sent is shown on the dashboard's maintenance screen;
// without a dashboard the game gets the short alert.
void OFProviderHost::displayServerMaintenanceNotice(NSData* html) {
    if (VuzoVedev::isShowingFullScreen()) VuzoVedev::displayServerMaintenanceNotice(html);
    else displayErrorMessage("The server is down for maintenance. Please try again later.");
}

void OFProviderHost::displayUpgradeRequiredErrorMessage(NSData* reply) {
    if (VuzoVedev::isShowingFullScreen()) {
        VuzoVedev::displayUpgradeRequiredErrorMessage(reply);
        return;
    }
    // An empty text from the reply falls back to a fixed sentence, so the alert is not blank.
    const std::string message = VuzoVedev::upgradeRequiredMessage(reply);
    displayErrorMessage(message.empty() ? "Please upgrade this game to keep using its online features." : message);
}

void OFProviderHost::launchLoginFlowForRequest(OFActionRequest* request) {
    OFLog(kOFLogRankDiagnostic, "A request needs a signed-in player and there is none");
    // Without an initialized client no login can be launched, so the request is abandoned here and
    // its caller still gets an answer.
    if (VuzoVedev::isInitialized()) VuzoVedev::launchLoginFlowForRequest(isDashboardHubOpen(), request);
    else if (request) request->abandonInLightOfASeriousError();
}

OFProviderHost* OFProviderHost::defaultHost() {
    // Built on the first call and shared by all callers, who must not delete it.
    static OFProviderHost host;
    return &host;
}
