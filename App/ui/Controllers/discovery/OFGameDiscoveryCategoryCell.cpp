/*
 * Fills a category row from its resource and arranges it for the screen's orientation. Texts and
 * pictures are set when the resource changes, while widths, the arrow and the tiled backgrounds
 * are handled at layout. Layout can run many times on one cell, so the backgrounds and divider
 * patterns are added only where they are not yet in place.
 */
#include "OFGameDiscoveryCategoryCell.h"

#include "OFGameDiscoveryCategory.h"
#include "OFImageLoader.h"
#include "OFTableCellBackgroundView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryCategoryCell, OFTableCellHelper,
    cls.field("iconView", &OFGameDiscoveryCategoryCell::mIconView);
    cls.field("iconFrame", &OFGameDiscoveryCategoryCell::mIconFrame);
    cls.field("textContentView", &OFGameDiscoveryCategoryCell::mTextContentView);
    cls.field("nameLabel", &OFGameDiscoveryCategoryCell::mNameLabel);
    cls.field("subtextLabel", &OFGameDiscoveryCategoryCell::mSubtextLabel);
    cls.field("secondaryTextLabel", &OFGameDiscoveryCategoryCell::mSecondaryTextLabel);
    cls.field("topDividerView", &OFGameDiscoveryCategoryCell::mTopDividerView);
    cls.field("bottomDividerView", &OFGameDiscoveryCategoryCell::mBottomDividerView);
    cls.field("disclosureView", &OFGameDiscoveryCategoryCell::mDisclosureView);
)

namespace {
// Changes the width alone; position and height stay as the layout gave them.
void setWidth(UIView* view, float width) {
    if (!view) return;
    CGRect f = view->frame();
    f.size.width = width;
    view->setFrame(f);
}
// The edge's image tiled over it, once.
void setPattern(UIView* view, const char* image) {
    // An existing subview means the pattern was added by an earlier layout pass. Without this test
    // each pass would stack another one.
    if (!view || !view->subviews().empty()) return;
    view->addSubview(OFGameDiscoveryCategoryCell::tiledView(view->bounds(), image));
}
OFTableCellBackgroundView* tiled(const char* image) {
    OFTableCellBackgroundView* view = OFTableCellBackgroundView::defaultBackgroundView();
    view->setImage(OFImageLoader::loadImage(image));
    view->setTileImage(true);
    return view;
}
}  // namespace

OFGameDiscoveryCategoryCell::~OFGameDiscoveryCategoryCell() = default;

UIView* OFGameDiscoveryCategoryCell::tiledView(CGRect frame, const char* image) {
    OFTableCellBackgroundView* view = tiled(image);
    view->setFrame(frame);
    // The tiled view grows with its parent, so a pattern added once still covers an edge that is
    // resized later.
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    return view;
}

void OFGameDiscoveryCategoryCell::onResourceChanged(NSObject* resource) {
    auto* category = dynamic_cast<OFGameDiscoveryCategory*>(resource);
    // A resource of another type leaves the cell's contents as they were.
    if (!category) return;
    // The caps keep the left 21 and top 19 points of the picture unstretched, so its corners hold
    // their shape at both frame widths used in layoutSubviews.
    if (mIconFrame)
        if (UIImage* frame = OFImageLoader::loadImage("OFInviteIconFrame.png"))
            mIconFrame->setImage(frame->stretchableImageWithLeftCapWidth(21, 19));
    if (mIconView) {
        mIconView->setUnframed(true);
        // An icon that does not load leaves the game's default, not an empty frame.
        mIconView->setDefaultImage(OFImageLoader::loadImage("OFDefaultApplicationIcon.png"));
        mIconView->setImageUrl(category->iconUrl());
        mIconView->setShouldScaleImageToFillRect(false);
    }
    if (mNameLabel) mNameLabel->setText(category->name());
    if (mSubtextLabel) mSubtextLabel->setText(category->subtext());
    if (mSecondaryTextLabel) mSecondaryTextLabel->setText(category->secondaryText());
}

void OFGameDiscoveryCategoryCell::layoutSubviews() {
    OFTableCellHelper::layoutSubviews();
    const CGRect bounds = this->frame();
    if (!VuzoVedev::isInLandscapeMode()) {
        // The frame is 14 points wider than the icon in both orientations: 118 and 104 here, 164
        // and 150 in landscape.
        setWidth(mIconFrame, 118);
        setWidth(mIconView, 104);
        // The text column runs from 137 to 280, which in a row 320 wide ends 18 points before the
        // arrow at 298. In landscape its frame is not set here.
        if (mTextContentView) mTextContentView->setFrame(CGRectMake(137, 0, 143, bounds.size.height));
    } else {
        setWidth(mIconFrame, 164);
        setWidth(mIconView, 150);
    }
    if (mDisclosureView) {
        CGRect f = mDisclosureView->frame();
        f.origin.x = bounds.origin.x + bounds.size.width - 22;
        mDisclosureView->setFrame(f);
        mDisclosureView->setImage(OFImageLoader::loadImage(VuzoVedev::isLargeScreen() ? "OFCustomDisclosureIPad.png"
                                                                                      : "OFCustomDisclosure.png"));
    }
    // The background's type tells whether the grey band is already installed, so both backgrounds
    // are created once and then kept.
    if (!dynamic_cast<OFTableCellBackgroundView*>(backgroundView())) {
        setBackgroundView(tiled("OFGameDiscoveryGreyBG.png"));
        setSelectedBackgroundView(tiled("OFGameDiscoveryGreyBGSelected.png"));
    }
    setPattern(mTopDividerView, "OFGameDiscoveryDividerTop.png");
    setPattern(mBottomDividerView, "OFGameDiscoveryDividerBottom.png");
}
