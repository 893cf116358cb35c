#pragma once
// Turns "vuzovedev" action URLs (from the in-game feed) into client actions:
// open the dashboard on a page, open a web page, open a game's page. Action
// names map to invocations, so more actions can be added at run time.
// Main thread only.
#include <string>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURL.h"
#include "Foundation/Ref.h"

class OFInvocation;
class OFURLDispatcherObserver;

class OFURLDispatcher : public NSObject {
    NS_CLASS(OFURLDispatcher, NSObject)

    bool init() override;

    // Created on first use, kept for the life of the process. The built-in
    // actions' invocations hold their dispatcher: use this one.
    static OFURLDispatcher* defaultDispatcher();
    // While the client runs, "vuzovedev" addresses given to the application
    // to open are dispatched by the default dispatcher, never handed to the
    // desktop.
    static void handleOwnSchemeInside(bool handle);

    void mapActionToInvocation(const std::string& action, OFInvocation* invocation);
    void dispatchAction(NSURL* actionURL, OFURLDispatcherObserver* observer = nullptr);
    void dispatchAction(const std::string& action, NSDictionary* params, OFURLDispatcherObserver* observer = nullptr);
    // The parameters of the URL's query (a percent-encoded JSON object or
    // key=value pairs); nullptr without a query or for a query that is not
    // a JSON object.
    static NSDictionary* optionsForAction(NSURL* actionURL);

    // Answers of the approval prompt for a waiting dashboard-page action.
    void approvalAccepted();
    void approvalDenied();
    NSDictionary* launchAfterApprovalParams() const { return launchAfterApprovalParams_.get(); }

    // Opens the page named by "page" with the whole dictionary.
    static void launchDashboardPageWithParams(NSDictionary* params);
    // Only web addresses go to the system opener: on this platform it would
    // start a local program for a file: or any other scheme.
    static bool isOpenableWebAddress(const std::string& text);

    // The mapped actions (invoked with the parameter dictionary).
    void performLoginAction(NSObject* params);
    void performDashboardPageAction(NSObject* params);
    void performOpenBrowserAction(NSObject* params);
    void performOpenModalBrowserAction(NSObject* params);
    void performOpenGamePageAction(NSObject* params);

private:
    Ref<NSMutableDictionary> actionMap_;
    Ref<NSDictionary> launchAfterApprovalParams_;
    // The URL being dispatched, reported when its action is refused.
    Ref<NSURL> currentURL_;
};
