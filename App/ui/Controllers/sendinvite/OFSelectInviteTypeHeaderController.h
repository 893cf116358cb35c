#pragma once
// The entry screen's header ("SelectInviteTypeHeader"): the invitation's
// icon in its frame and the incentive the game offers for inviting.
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UIViewController.h"
#include "OFImageView.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"


class OFSelectInviteTypeHeaderController : public UIViewController, public OFTableControllerHeader {
    NS_CLASS(OFSelectInviteTypeHeaderController, UIViewController)

    ~OFSelectInviteTypeHeaderController() override;

    // The icon views as the invitation screens show them: the frame
    // stretched by its caps, the icon unframed over the default invite icon.
    static void prepareInviteIcon(OFImageView* icon, UIImageView* frame);

    void awakeFromNib() override;
    void resizeView(UIView* view) override;

    UILabel* enticeLabel() const { return mEnticeLabel; }
    OFImageView* inviteIcon() const { return mInviteIcon; }
    UIImageView* inviteIconFrame() const { return mInviteIconFrame; }

private:
    Ref<UILabel> mEnticeLabel;
    Ref<OFImageView> mInviteIcon;
    Ref<UIImageView> mInviteIconFrame;
};
