#pragma once
// What a dashboard button does for a player who approved the network but has
// no login yet: the login is tried when there is a network, and whenever it
// cannot be had the player is told what is missing and offered another try;
// a login that goes through opens the dashboard on the screens first asked for.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"

class OFDashboardLoginPrompt : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFDashboardLoginPrompt, NSObject)
public:
    static constexpr const char* kTitle = "No VuzoVedev Account";
    static constexpr const char* kMessage = "You must go online once and connect to the VuzoVedev server.";
    static constexpr const char* kRetryTitle = "Try Again";

    // The dashboard asked for with these screens; replaces an earlier request.
    static void start(const std::string& tabControllerName, NSArray* controllers);
    // Drops the request (the client is going away).
    static void reset();

    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void loginSucceeded();
    void loginFailed();

private:
    void tryLogin();
    void showAlert();

    std::string tab_;
    Ref<NSArray> controllers_;
    bool waiting_ = false;
};
