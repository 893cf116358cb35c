/*
 * Dresses the icon views of the invitation header and fits its height to the incentive text. The
 * icon setup runs as the nib wakes, once the outlets are connected, and is static so that it can
 * work on views passed in. Sizing reads the label's current frame, so the label needs its text and
 * layout before resizeView is called.
 */
#include "OFSelectInviteTypeHeaderController.h"

#include "OFImageLoader.h"
#include "OFImageView.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFSelectInviteTypeHeaderController, UIViewController,
    cls.field("enticeLabel", &OFSelectInviteTypeHeaderController::mEnticeLabel);
    cls.field("inviteIcon", &OFSelectInviteTypeHeaderController::mInviteIcon);
    cls.field("inviteIconFrame", &OFSelectInviteTypeHeaderController::mInviteIconFrame);
)

namespace {
constexpr int kFrameLeftCap = 21, kFrameTopCap = 19;
}

OFSelectInviteTypeHeaderController::~OFSelectInviteTypeHeaderController() = default;

void OFSelectInviteTypeHeaderController::prepareInviteIcon(OFImageView* icon, UIImageView* frame) {
    if (frame && frame->image())
        frame->setImage(frame->image()->stretchableImageWithLeftCapWidth(kFrameLeftCap, kFrameTopCap));
    if (!icon) return;
    icon->setUnframed(true);
    icon->setDefaultImage(OFImageLoader::loadImage("OFDefaultInviteIcon.png"));
    icon->setShouldScaleImageToFillRect(false);
}

void OFSelectInviteTypeHeaderController::awakeFromNib() {
    UIViewController::awakeFromNib();
    prepareInviteIcon(mInviteIcon, mInviteIconFrame);
}

// The height is the label's bottom edge in this view's coordinates plus 10: a label at y 80 and 40
// high gives 130. Without a placed label the present height stays.
void OFSelectInviteTypeHeaderController::resizeView(UIView* parent) {
    UIView* own = view();
    float bottom = own->frame().size.height;
    if (mEnticeLabel && mEnticeLabel->superview()) {
        CGRect r = mEnticeLabel->superview()->convertRectToView(mEnticeLabel->frame(), own);
        bottom = r.origin.y + r.size.height + 10;
    }
    own->setFrame(CGRectMake(0, 0, parent ? parent->frame().size.width : own->frame().size.width, bottom));
    own->layoutIfNeeded();
}
