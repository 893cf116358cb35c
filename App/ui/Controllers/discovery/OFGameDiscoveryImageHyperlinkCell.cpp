/*
 * Shows one linked picture in a table row or banner strip and opens its target when tapped.
 * Binding a resource hands the picture's address to a single image view, which layout keeps
 * matched to the cell's bounds. A finished touch finds a navigation stack and goes through
 * onCellWasClicked to followLink, which picks the store page or the discovery page. followLink is
 * static, so a link can also be followed when no cell shows it.
 */
#include "OFGameDiscoveryImageHyperlinkCell.h"

#include "Foundation/NSString.h"
#include "OFApplicationDescriptionController.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFPlayedGameController.h"
#include "OFTableControllerHelper.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFGameDiscoveryImageHyperlinkCell, OFBannerCell,
    cls.field("imageView", &OFGameDiscoveryImageHyperlinkCell::mImageView);
)

bool OFGameDiscoveryImageHyperlinkCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    if (!OFBannerCell::initOFTableCellHelper(reuseIdentifier)) return false;
    // An image view that is already set is kept, so a repeated call adds no second subview.
    if (!mImageView) {
        const CGRect frame = bounds();
        mImageView = NSMakeAutoreleased<OFImageView>([&](OFImageView* v) { return v->initWithFrame(frame); });
        // The image view takes no touches, so a tap on the picture reaches this cell's
        // touchesEnded.
        mImageView->setUserInteractionEnabled(false);
        contentView()->addSubview(mImageView);
    }
    return true;
}

OFGameDiscoveryImageHyperlinkCell::~OFGameDiscoveryImageHyperlinkCell() = default;

void OFGameDiscoveryImageHyperlinkCell::onResourceChanged(NSObject* resource) {
    auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(resource);
    if (!link || !mImageView) return;
    mImageView->setImageUrl(link->imageUrl());
    mImageView->setUseSharpCorners(true);
    mImageView->setUnframed(true);
    mImageView->setShouldScaleImageToFillRect(false);
    mImageView->setContentMode(UIViewContentModeCenter);
}

void OFGameDiscoveryImageHyperlinkCell::layoutSubviews() {
    OFBannerCell::layoutSubviews();
    if (!mImageView) return;
    CGRect frame = bounds();
    // On large screens the picture sits 4 points higher with its height unchanged: a bounds origin
    // of 0 gives y = -4.
    if (VuzoVedev::isLargeScreen()) frame.origin.y -= 4;
    mImageView->setFrame(frame);
}

void OFGameDiscoveryImageHyperlinkCell::touchesEnded(UITouchSet*, UIEvent*) {
    UINavigationController* navigation = nullptr;
    // A banner provider takes precedence over the table, even when it has no navigation
    // controller; with a null stack followLink does nothing.
    if (UIViewController* provider = bannerProvider()) navigation = provider->navigationController();
    else if (OFTableControllerHelper* table = owningTable()) navigation = table->navigationController();
    onCellWasClicked(navigation);
}

void OFGameDiscoveryImageHyperlinkCell::onCellWasClicked(UINavigationController* navigation) {
    followLink(dynamic_cast<OFGameDiscoveryImageHyperlink*>(resource()), navigation);
}

void OFGameDiscoveryImageHyperlinkCell::followLink(OFGameDiscoveryImageHyperlink* link,
                                                   UINavigationController* navigation) {
    if (!link || !navigation) return;
    // A link that is of both kinds opens the store page only.
    if (link->isIPurchaseLink()) {
        if (UIViewController* page = OFApplicationDescriptionController::applicationDescriptionForId(
                link->targetApplicationIPurchaseId(),
                NSFormat("gameDiscoveryImageHyperlink_%s", link->appBannerPlacement().c_str())))
            navigation->pushViewController(page, true);
    } else if (link->isCategoryLink()) {
        OFPlayedGameController::pushDiscoveryPage(navigation, link->targetDiscoveryActionName(),
                                                  link->targetDiscoveryPageTitle());
    }
}
