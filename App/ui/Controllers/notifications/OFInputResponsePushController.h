#pragma once
// Makes a screen by name and pushes it on a navigation controller (or
// presents it modally). The navigation controller is not retained.
#include <string>

#include "Foundation/NSObject.h"
#include "OFNotificationInputResponse.h"

class UINavigationController;

class OFInputResponsePushController : public NSObject, public OFNotificationInputResponse {
    NS_CLASS(OFInputResponsePushController, NSObject)

    // Autoreleased.
    static OFInputResponsePushController* responseWithControllerName(const std::string& name,
                                                                     UINavigationController* navController,
                                                                     bool showAsModal);
    bool initWithControllerName(const std::string& name, UINavigationController* navController, bool showAsModal);

    // Nothing when the name makes no screen.
    void respondToInput() override;

private:
    std::string mControllerName;
    UINavigationController* mNavController = nullptr;
    bool mShowAsModal = false;
};
