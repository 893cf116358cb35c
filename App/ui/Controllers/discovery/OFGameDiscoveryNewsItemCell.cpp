/*
 * Fills a news row from its item: a framed picture, a title and a subtitle. Each view is optional
 * and is skipped when it is not set, and a resource of another type leaves the row as it was.
 */
#include "OFGameDiscoveryNewsItemCell.h"

#include "OFGameDiscoveryNewsItem.h"
#include "OFImageLoader.h"
#include "UIKit/UIImage.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryNewsItemCell, OFTableCellHelper,
    cls.field("iconFrame", &OFGameDiscoveryNewsItemCell::mIconFrame);
    cls.field("iconView", &OFGameDiscoveryNewsItemCell::mIconView);
    cls.field("titleLabel", &OFGameDiscoveryNewsItemCell::mTitleLabel);
    cls.field("subtitleLabel", &OFGameDiscoveryNewsItemCell::mSubtitleLabel);
)

OFGameDiscoveryNewsItemCell::~OFGameDiscoveryNewsItemCell() = default;

void OFGameDiscoveryNewsItemCell::onResourceChanged(NSObject* resource) {
    auto* item = dynamic_cast<OFGameDiscoveryNewsItem*>(resource);
    if (!item) return;
    // The left 21 and top 19 points of the frame image keep their size when it stretches, so its
    // corner is not distorted; a frame that fails to load leaves the present image.
    if (mIconFrame)
        if (UIImage* frame = OFImageLoader::loadImage("OFInviteIconFrame.png"))
            mIconFrame->setImage(frame->stretchableImageWithLeftCapWidth(21, 19));
    if (mIconView) {
        // An icon that does not load leaves the game's default, not an empty frame.
        mIconView->setDefaultImage(OFImageLoader::loadImage("OFDefaultApplicationIcon.png"));
        mIconView->setImageUrl(item->iconUrl());
    }
    if (mTitleLabel) mTitleLabel->setText(item->title());
    if (mSubtitleLabel) mSubtitleLabel->setText(item->subtitle());
}
