/*
 * Provides the header's view and fits it to the width of another view. loadView builds the
 * background and label in code when no label is there yet, awakeFromNib makes the background
 * stretchable, and resizeView sets the width, which the subviews follow through their autoresizing
 * masks.
 */
#include "OFPlainTableHeaderController.h"

#include "OFImageLoader.h"
#include "UIKit/UIFont.h"

NS_IMPLEMENT_CLASS(OFPlainTableHeaderController, OFViewController,
    cls.field("headerLabel", &OFPlainTableHeaderController::mHeaderLabel);
    cls.field("bgView", &OFPlainTableHeaderController::mBgView);
)

OFPlainTableHeaderController::~OFPlainTableHeaderController() = default;

void OFPlainTableHeaderController::loadView() {
    OFViewController::loadView();
    if (mHeaderLabel) return;
    // No layout: the background and the label of its own.
    view()->setFrame(CGRectMake(0, 0, 320, kHeight));
    mBgView = NSMakeAutoreleased<UIImageView>(
        [](UIImageView* v) { return v->initWithImage(OFImageLoader::loadImage("OFPlainTableHeaderBackground.png")); });
    mBgView->setFrame(CGRectMake(0, 0, 320, kHeight));
    mBgView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(mBgView);
    mHeaderLabel = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(12, 0, 296, kHeight)); });
    mHeaderLabel->setFont(UIFont::boldSystemFontOfSize(16));
    mHeaderLabel->setTextColor(UIColor::whiteColor());
    mHeaderLabel->setBackgroundColor(UIColor::clearColor());
    mHeaderLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(mHeaderLabel);
    // Views built in code still need the stretchable background, so the hook is called by hand
    // once mBgView has its image.
    awakeFromNib();
}

void OFPlainTableHeaderController::awakeFromNib() {
    OFViewController::awakeFromNib();
    // The first 11 columns and 22 rows keep their size; the pixel after each cap is what
    // stretches.
    if (mBgView && mBgView->image()) mBgView->setImage(mBgView->image()->stretchableImageWithLeftCapWidth(11, 22));
}

void OFPlainTableHeaderController::resizeView(UIView* other) {
    if (!other) return;
    // Only the width comes from the other view; the origin returns to zero and the height stays
    // kHeight.
    view()->setFrame(CGRectMake(0, 0, other->frame().size.width, kHeight));
}
