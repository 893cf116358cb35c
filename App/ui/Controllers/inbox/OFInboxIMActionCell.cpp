#include "OFInboxIMActionCell.h"

#include "OFImageLoader.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

NS_IMPLEMENT_CLASS(OFInboxIMActionCell, OFTableCellHelperActionCell)

OFInboxIMActionCell::~OFInboxIMActionCell() = default;

void OFInboxIMActionCell::awakeFromNib() {
    OFTableCellHelperActionCell::awakeFromNib();
    addInlay();
}

void OFInboxIMActionCell::addInlay() {
    if (mInlayView) return;
    UIImage* inlay = OFImageLoader::loadImage("OFIMActionInlay.png");
    mInlayView = Ref<UIImageView>::adopt(NSMake<UIImageView>([&](UIImageView* v) {
        return v->initWithImage(inlay ? inlay->stretchableImageWithLeftCapWidth(15, 35) : nullptr);
    }));
    CGRect r = frame();
    r.origin = CGPointMake(0, 0);
    mInlayView->setFrame(r);
    mInlayView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(mInlayView);
    contentView()->sendSubviewToBack(mInlayView);
}
