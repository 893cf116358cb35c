/*
 * Holds a tab and either a ready screen or a screen's name until respondToInput() launches the
 * dashboard with them; each initWithTab() form fills one of the two.
 */
#pragma once
// Opens the dashboard on a tab, with a screen made by name (or given) on top.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFNotificationInputResponse.h"

class UIViewController;

class OFInputResponseOpenDashboard : public NSObject, public OFNotificationInputResponse {
    NS_CLASS(OFInputResponseOpenDashboard, NSObject)

    bool initWithTab(const std::string& tab, UIViewController* controller);
    bool initWithTab(const std::string& tab, const std::string& controllerName);

    void respondToInput() override;

    const std::string& startingTab() const { return mStartingTab; }
    const std::string& controllerName() const { return mControllerName; }
    UIViewController* startingController() const { return mStartingController; }

private:
    std::string mStartingTab;
    std::string mControllerName;
    // Retained. Stays null after the name form until respondToInput() loads the screen.
    Ref<UIViewController> mStartingController;
};
