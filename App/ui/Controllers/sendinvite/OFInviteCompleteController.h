#pragma once
// The invitation's confirmation ("InviteComplete"): the message screen with
// the invitation's icon; its "OK" ends the whole flow.
#include "Foundation/Ref.h"
#include "OFShowMessageAndReturnController.h"
#include "OFImageView.h"
#include "UIKit/UIImageView.h"


class OFInviteCompleteController : public OFShowMessageAndReturnController {
    NS_CLASS(OFInviteCompleteController, OFShowMessageAndReturnController)

    ~OFInviteCompleteController() override;

    void awakeFromNib() override;
    OFImageView* inviteIcon() const { return mInviteIcon; }
    UIImageView* inviteIconFrame() const { return mInviteIconFrame; }

private:
    Ref<OFImageView> mInviteIcon;
    Ref<UIImageView> mInviteIconFrame;
};
