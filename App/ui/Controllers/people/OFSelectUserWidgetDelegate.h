#pragma once
// Told which account the player picked in the device-accounts widget.
class OFSelectUserWidget;
class OFUser;

class OFSelectUserWidgetDelegate {
public:
    virtual ~OFSelectUserWidgetDelegate() = default;
    virtual void selectUserWidgetDidSelectUser(OFSelectUserWidget* widget, OFUser* user) = 0;
};
