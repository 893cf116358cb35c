#include "OFProviderHost.h"

#include "Foundation/NSData.h"
#include "OFActionRequest.h"
#include "OFLogging.h"
#include "OFReachability.h"
#include "UIKit/UIAlertView.h"
#include "VuzoVedev.h"

bool OFProviderHost::hasUserApprovedRivor() { return VuzoVedev::hasUserApprovedRivor(); }

bool OFProviderHost::isConnectedToInternet() { return OFReachability::isConnectedToInternet(); }

void OFProviderHost::displayErrorMessage(const std::string& message) {
    OFLog(kOFLogRankDeveloperWarning, "VuzoVedev error: %s", message.c_str());
    UIAlertView* alert = UIAlertView::alertWithTitle("Error", message, nullptr, "OK", {});
    if (alert) alert->show();
}

void OFProviderHost::displayErrorMessageAndOfflineButton(const std::string& message) { displayErrorMessage(message); }

void OFProviderHost::displayServerMaintenanceNotice(NSData*) {
    displayErrorMessage("The server is down for maintenance. Please try again later.");
}

void OFProviderHost::displayUpgradeRequiredErrorMessage(NSData* reply) {
    const std::string message = VuzoVedev::upgradeRequiredMessage(reply);
    displayErrorMessage(message.empty() ? "Please upgrade this game to keep using its online features." : message);
}

void OFProviderHost::launchLoginFlowForRequest(OFActionRequest* request) {
    OFLog(kOFLogRankDiagnostic, "A request needs a signed-in player and there is none");
    if (VuzoVedev::isInitialized()) VuzoVedev::launchLoginFlowForRequest(isDashboardHubOpen(), request);
    else if (request) request->abandonInLightOfASeriousError();
}

OFProviderHost* OFProviderHost::defaultHost() {
    static OFProviderHost host;
    return &host;
}
