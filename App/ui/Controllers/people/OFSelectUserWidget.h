#pragma once
// The accounts known on this device, as a list a layout places: the player
// picks one (the delegate hears of it) or removes one from the device. The
// list itself is an OFSelectUserController the widget owns.
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class NSArray;
class OFSelectUserController;
class OFSelectUserWidgetDelegate;
class OFUser;

class OFSelectUserWidget : public UIView {
    NS_CLASS(OFSelectUserWidget, UIView)

    ~OFSelectUserWidget() override;

    // A layout may set "hideHeader" and "disallowEdit".
    bool initWithCoder(NSCoder* coder) override;

    // Makes the list and lays its table over the whole widget.
    void awakeFromNib() override;

    // Shows these users (OFUser) instead of asking the server.
    void setUserResources(NSArray* users);
    // Asks the server for the device's accounts.
    void reloadUserList();
    void setEditing(bool editing);
    void clickedUser(OFUser* user);

    bool hideHeader() const { return mHideHeader; }
    void setHideHeader(bool hide) { mHideHeader = hide; }
    bool disallowEdit() const { return mDisallowEdit; }
    void setDisallowEdit(bool disallow) { mDisallowEdit = disallow; }
    // Not retained.
    OFSelectUserWidgetDelegate* delegate() const { return mDelegate; }
    void setDelegate(OFSelectUserWidgetDelegate* delegate) { mDelegate = delegate; }
    OFSelectUserController* widgetController() const { return mWidgetController; }

private:
    Ref<OFSelectUserController> mWidgetController;
    OFSelectUserWidgetDelegate* mDelegate = nullptr;
    bool mHideHeader = false;
    bool mDisallowEdit = false;
};
