#pragma once
// A one-line strip, 21 points high across the screen's width (its height in
// landscape): the text in bold 11 with a disclosure arrow, centred together.
#include <string>

#include "UIKit/UIView.h"

class OFDashboardNotificationView : public UIView {
    NS_CLASS(OFDashboardNotificationView, UIView)

    static constexpr float kHeight = 21;

    // Autoreleased.
    static OFDashboardNotificationView* notificationWithText(const std::string& text);
    bool initWithText(const std::string& text);
};
