/*
 * Shows a strip that follows the player's online state and, over it, a series of linked images
 * that take turns. Setup registers for the online and offline notifications, builds both layers
 * and, when online, requests the links; the reply fills one list. Each turn moves an index through
 * that list, sets the image, makes its link the cell's resource and starts a single-shot timer for
 * the next turn. Leaving the screen stops the timer and stores the time that was left, which the
 * next appearance uses up.
 */
#include "OFFeaturedGameCell.h"

#include <algorithm>

#include "Foundation/NSClock.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "OFGameDiscoveryImageHyperlink.h"
#include "OFGameDiscoveryService.h"
#include "OFImageLoader.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIColor.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFeaturedGameCell, OFGameDiscoveryImageHyperlinkCell,
    cls.method("onFeaturedGamesDownloaded:", &OFFeaturedGameCell::onFeaturedGamesDownloaded);
    cls.method("_fadeToNextFeaturedGame", &OFFeaturedGameCell::_fadeToNextFeaturedGame);
    cls.method("_changeBannerToOnline", &OFFeaturedGameCell::_changeBannerToOnline);
    cls.method("_changeBannerToOffline", &OFFeaturedGameCell::_changeBannerToOffline);
)

namespace {
constexpr unsigned kFlexibleSides =
    UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin;

// The images of a reply, flat or in sections.
void collect(OFPaginatedSeries* series, NSMutableArray* into) {
    // Also ends the recursion for a section that has no page.
    if (!series) return;
    // Order is kept and sections are flattened in place: a link, a section of two links and
    // another link give four entries. Objects of other types are skipped.
    for (NSObject* object : *series) {
        if (auto* link = dynamic_cast<OFGameDiscoveryImageHyperlink*>(object)) into->addObject(link);
        else if (auto* section = dynamic_cast<OFTableSectionDescription*>(object)) collect(section->page(), into);
    }
}
}  // namespace

// Only 0 and below are replaced: 0 and -2 give 1, while 0.5 stays 0.5.
float OFFeaturedGameCell::displaySeconds(float secondsToDisplay) {
    // A time of none would spin the timer: each image stays a second at least.
    return secondsToDisplay > 0 ? secondsToDisplay : kShortestDisplaySeconds;
}

bool OFFeaturedGameCell::initOFTableCellHelper(const std::string& reuseIdentifier) {
    // When the base fails, nothing has been registered yet and mObserving stays false, so the
    // destructor has no observer to remove.
    if (!OFGameDiscoveryImageHyperlinkCell::initOFTableCellHelper(reuseIdentifier)) return false;
    _commonInit();
    return true;
}

void OFFeaturedGameCell::_commonInit() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("_changeBannerToOnline"), OFNSNotificationUserOnline, nullptr);
    center->addObserver(this, sel("_changeBannerToOffline"), OFNSNotificationUserOffline, nullptr);
    mObserving = true;

    const float height = VuzoVedev::isLargeScreen() ? 62 : 42;
    const CGRect frame = CGRectMake(0, 0, 320, height);
    setFrame(frame);
    mBgImageView = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(frame); });
    mBgImageView->setUserInteractionEnabled(false);
    mBgImageView->setAutoresizingMask(kFlexibleSides);
    mBgImageView->setContentMode(UIViewContentModeCenter);
    mBgImageView->setBackgroundColor(UIColor::clearColor());
    // The banner has to be chosen before the image view is built below, because that view takes
    // the strip's picture as its default image.
    if (VuzoVedev::isOnline()) _changeBannerToOnline();
    else _changeBannerToOffline();
    addSubview(mBgImageView);
    contentView()->setContentMode(UIViewContentModeScaleToFill);
    contentView()->setAutoresizesSubviews(true);

    // The featured image lies over the strip, the strip showing until one is downloaded.
    if (OFImageView* old = imageView()) old->removeFromSuperview();
    auto* image = NSMakeAutoreleased<OFImageView>([&](OFImageView* v) { return v->initWithFrame(frame); });
    image->setUnframed(true);
    image->setUseSharpCorners(true);
    image->setUserInteractionEnabled(false);
    image->setContentMode(UIViewContentModeScaleToFill);
    image->setAutoresizingMask(kFlexibleSides);
    image->setShouldShowLoadingIndicator(false);
    image->setShouldScaleImageToFillRect(false);
    image->setCrossFadeDuration(1.0f);
    image->setBackgroundColor(UIColor::clearColor());
    image->setDefaultImage(mBgImageView->image());
    setImageView(image);
    addSubview(image);

    // The reply arrives later in onFeaturedGamesDownloaded, which copes with the cell being on or
    // off screen at that moment.
    if (VuzoVedev::isOnline())
        OFGameDiscoveryService::getNowPlayingFeaturedPlacement(
            OFInvocation::invocationForTarget(this, sel("onFeaturedGamesDownloaded:")), nullptr);
}

OFFeaturedGameCell::~OFFeaturedGameCell() {
    if (mObserving) NSNotificationCenter::defaultCenter()->removeObserver(this);
    // A pending timer still has this cell as its target, so it must not outlive the cell.
    if (mCyclingTimer) mCyclingTimer->invalidate();
}

void OFFeaturedGameCell::layoutSubviews() {
    // The strip and the image keep the frames set up here; the base would fill the cell.
    OFBannerCell::layoutSubviews();
}

std::string OFFeaturedGameCell::_bannerSuffix() {
    // Screen size is tested before orientation, so a large screen gets "IPad" in landscape too.
    // The suffix stands before "Offline" in the name, as in "OFNowPlayingBannerIPadOffline.png".
    if (VuzoVedev::isLargeScreen()) return "IPad";
    if (VuzoVedev::isInLandscapeMode()) return "Landscape";
    return "";
}

void OFFeaturedGameCell::setBanner(const std::string& name) {
    // The name is recorded even when there is no strip view to show it.
    mBannerImageName = name;
    if (mBgImageView) mBgImageView->setImage(OFImageLoader::loadImage(name));
}

void OFFeaturedGameCell::_changeBannerToOnline() { setBanner(NSFormat("OFNowPlayingBanner%s.png", _bannerSuffix().c_str())); }

void OFFeaturedGameCell::_changeBannerToOffline() {
    setBanner(NSFormat("OFNowPlayingBanner%sOffline.png", _bannerSuffix().c_str()));
}

void OFFeaturedGameCell::onFeaturedGamesDownloaded(NSObject* object) {
    NSMutableArray* links = NSMutableArray::array();
    // A reply that is not a paginated series casts to null and leaves the list empty; it still
    // replaces the previous list.
    collect(dynamic_cast<OFPaginatedSeries*>(object), links);
    mImageHyperlinks = links;
    // The next turn starts at the first image.
    mCurrentHyperlinkIndex = links->count();
    // With three links the index is now 3; the turn raises it to 4, which is past the end and
    // wraps to 0. Off screen no turn is taken here, and viewDidAppear starts the cycle instead.
    if (mViewIsAppeared) _fadeToNextFeaturedGame();
    mHasDownloadedLinks = true;
}

OFGameDiscoveryImageHyperlink* OFFeaturedGameCell::_getCurrentImageHyperlink() const {
    // Between a download and the first turn the index equals the count, so there is no current
    // link yet.
    if (!mImageHyperlinks || mCurrentHyperlinkIndex >= mImageHyperlinks->count()) return nullptr;
    return dynamic_cast<OFGameDiscoveryImageHyperlink*>(mImageHyperlinks->objectAtIndex(mCurrentHyperlinkIndex));
}

void OFFeaturedGameCell::_fadeToNextFeaturedGame() {
    // Returning without a new timer ends the cycle, since the timer does not repeat.
    if (!mImageHyperlinks || mImageHyperlinks->count() == 0) return;
    ++mCurrentHyperlinkIndex;
    if (mCurrentHyperlinkIndex >= mImageHyperlinks->count()) mCurrentHyperlinkIndex = 0;
    OFGameDiscoveryImageHyperlink* link = _getCurrentImageHyperlink();
    if (!link) return;
    if (OFImageView* image = imageView()) image->setImageUrl(link->imageUrl(), true);
    // Every image has its own display time, so the next turn is timed afresh from the link just
    // shown.
    _scheduleNextHyperlinkTransitionIn(displaySeconds(link->secondsToDisplay()));
    // Held while it is the cell's resource, so that a tap follows it.
    Ref<OFGameDiscoveryImageHyperlink> keep(link);
    changeResource(link);
}

void OFFeaturedGameCell::_scheduleNextHyperlinkTransitionIn(float seconds) {
    // Replacing the pending timer keeps a single chain of turns. Without this, a download that
    // arrives during a turn would leave two timers advancing the index.
    if (mCyclingTimer) mCyclingTimer->invalidate();
    mCyclingTimer = NSTimer::scheduledTimerWithTimeInterval(std::max(0.0f, seconds), this, sel("_fadeToNextFeaturedGame"),
                                                            nullptr, false);
}

void OFFeaturedGameCell::_stopCyclingHyperlinks() {
    if (!mCyclingTimer) return;
    // The time left must be read before the timer is invalidated. An image due for 5 seconds and
    // hidden after 3 leaves 2; an overdue timer leaves 0.
    if (mCyclingTimer->isValid())
        mInProgressTransitionRemainingSeconds =
            std::max(0.0f, static_cast<float>(mCyclingTimer->fireDate() - NSClock::monotonic()));
    mCyclingTimer->invalidate();
    mCyclingTimer = nullptr;
}

void OFFeaturedGameCell::viewDidAppear() {
    mViewIsAppeared = true;
    // If the links came while the cell was off screen and no turn was interrupted, the remainder
    // is 0 and the first image follows at once.
    if (mHasDownloadedLinks) {
        _scheduleNextHyperlinkTransitionIn(mInProgressTransitionRemainingSeconds);
        // The remainder counts for one appearance only.
        mInProgressTransitionRemainingSeconds = 0;
    }
}

void OFFeaturedGameCell::viewDidDisappear() {
    _stopCyclingHyperlinks();
    mViewIsAppeared = false;
}
