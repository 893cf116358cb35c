/*
 * Builds a view around one background image, takes its size from that image, and when a touch ends
 * sends the stored action to the stored target if the target responds to it.
 */
#include "OFResumeView.h"

#include "OFImageLoader.h"
#include "UIKit/UIImageView.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFResumeView, UIView)

bool OFResumeView::initWithAction(SEL action, NSObject* target) {
    if (!initWithFrame(CGRectZero)) return false;
    mAction = action;
    mTarget = target;
    UIImage* image = OFImageLoader::loadImage("VuzoVedevResumeButtonBackground.png");
    auto* background = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); });
    background->setAutoresizingMask(0);
    mBackgroundView = background;
    setFrame(background->frame());
    CGRect frame = background->frame();
    const float bottom = VuzoVedev::isInLandscapeMode() ? kLandscapeBottom : kPortraitBottom;
    // The lower edge stays put whatever the image's height: in landscape an image 30 high gets y =
    // 39 - 30 = 9.
    background->setFrame(CGRectMake(frame.origin.x + kInset, bottom - frame.size.height, frame.size.width,
                                    frame.size.height));
    setAutoresizingMask(0);
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    addSubview(background);
    return true;
}

OFResumeView::~OFResumeView() = default;

void OFResumeView::touchesEnded(UITouchSet*, UIEvent*) {
    if (mTarget && mAction && mTarget->respondsToSelector(mAction)) {
        // The action may drop the last other reference to this view, so it is held until the call
        // returns.
        Ref<OFResumeView> keep(this);
        mTarget->performSelector(mAction);
    }
}
