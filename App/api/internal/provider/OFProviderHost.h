#pragma once
// What the provider asks of the rest of the client: the player's approval,
// whether the client is disabled or showing a full screen, the error screens,
// the login flow and the clean-up after a logout. The base answers as a
// client without a dashboard or login flow: approval as the client records
// it, error texts logged for the developer and shown in an alert, and a
// request that needs a login failing (its failure invocation runs once).
// The client's start-up installs the host that reaches its screens; tests
// install one that records.
#include <string>

class NSData;
class OFActionRequest;

class OFProviderHost {
public:
    // What a player is told when the server gave no answer.
    static constexpr const char* kCannotReachServerText = "Can't reach the server. Check your connection and try again.";

    virtual ~OFProviderHost() = default;

    virtual bool hasUserApprovedRivor();
    virtual bool isDisabled() { return false; }
    virtual bool isConnectedToInternet();
    virtual bool isShowingFullScreen() { return false; }
    virtual bool isDashboardHubOpen() { return false; }
    virtual bool areErrorScreensAllowed();

    // Called on the main thread.
    virtual void displayErrorMessage(const std::string& message);
    virtual void displayErrorMessageAndOfflineButton(const std::string& message);
    virtual void displayServerMaintenanceNotice(NSData* html);
    virtual void displayUpgradeRequiredErrorMessage(NSData* html);
    // A request that got no answer. The diagnostic (the error's text, its
    // code and the last status) is for the log, not for the player: the base
    // tells the player in plain words what happened and what to do, and when
    // the server is out of reach (no network, or it could not be connected
    // to) while the dashboard is open, takes the dashboard to its offline
    // state instead of an error page for each list.
    virtual void displayRequestFailure(const std::string& diagnostic, bool serverOutOfReach);

    // On the request thread: a request that needs a signed-in player while
    // there is none. Ends with abandonInLightOfASeriousError of the request.
    virtual void launchLoginFlowForRequest(OFActionRequest* request);

    // After the local credentials are gone: the Facebook session, presence
    // and add-ons forget the player.
    virtual void userLoggedOut() {}

    // The host used when none is installed.
    static OFProviderHost* defaultHost();
};
