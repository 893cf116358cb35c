#pragma once
// A small panel over the game that announces an invitation
// ("InviteNotification"): a header, the text, the sender's picture, on a
// stretchable background; closing it closes the dashboard layer it came in.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIViewController.h"

class OFImageView;
class OFUser;
class UIImageView;
class UILabel;

class OFInviteNotificationController : public UIViewController {
    NS_CLASS(OFInviteNotificationController, UIViewController)

    ~OFInviteNotificationController() override;

    // Loads the panel, fills it and lays it over the game as the dashboard's
    // modal overlay. Nothing is shown when the panel cannot be made.
    static void showInviteNotification(const std::string& notificationText, OFUser* user,
                                       const std::string& headerText);

    void viewDidLoad() override;
    void dismiss();

    UILabel* headerText() const { return mHeaderText; }
    UILabel* notificationText() const { return mNotificationText; }
    OFImageView* userIcon() const { return mUserIcon; }
    UIImageView* bgImage() const { return mBgImage; }

private:
    Ref<UILabel> mHeaderText;
    Ref<UILabel> mNotificationText;
    Ref<OFImageView> mUserIcon;
    Ref<UIImageView> mBgImage;
};
