#pragma once
// The featured-games banner ("FeaturedGame"): over a now-playing strip that
// says whether the player is online, the server's featured images follow one
// another with a cross-fade, each for its own display time. Off screen the
// turn pauses and resumes with what was left of it. A tap follows the shown
// image's link.
#include <string>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFGameDiscoveryImageHyperlinkCell.h"
#include "UIKit/UIImageView.h"

class OFGameDiscoveryImageHyperlink;

class OFFeaturedGameCell : public OFGameDiscoveryImageHyperlinkCell {
    NS_CLASS(OFFeaturedGameCell, OFGameDiscoveryImageHyperlinkCell)

    // What a display time of 0 or less (or none) becomes.
    static constexpr float kShortestDisplaySeconds = 1.0f;

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFFeaturedGameCell() override;

    void viewDidAppear() override;
    void viewDidDisappear() override;
    void onResourceChanged(NSObject* resource) override { (void)resource; }
    void layoutSubviews() override;

    void onFeaturedGamesDownloaded(NSObject* series);
    void _fadeToNextFeaturedGame();
    void _scheduleNextHyperlinkTransitionIn(float seconds);
    void _stopCyclingHyperlinks();
    OFGameDiscoveryImageHyperlink* _getCurrentImageHyperlink() const;
    static std::string _bannerSuffix();
    void _changeBannerToOnline();
    void _changeBannerToOffline();

    // A server's display time as shown.
    static float displaySeconds(float secondsToDisplay);

    UIImageView* bgImageView() const { return mBgImageView; }
    NSMutableArray* imageHyperlinks() const { return mImageHyperlinks; }
    unsigned currentHyperlinkIndex() const { return mCurrentHyperlinkIndex; }
    NSTimer* cyclingTimer() const { return mCyclingTimer; }
    bool hasDownloadedLinks() const { return mHasDownloadedLinks; }
    bool viewIsAppeared() const { return mViewIsAppeared; }
    // The banner's image name now shown.
    const std::string& bannerImageName() const { return mBannerImageName; }

private:
    void _commonInit();
    void setBanner(const std::string& name);

    Ref<UIImageView> mBgImageView;
    Ref<NSMutableArray> mImageHyperlinks;
    unsigned mCurrentHyperlinkIndex = 0;
    Ref<NSTimer> mCyclingTimer;
    float mInProgressTransitionRemainingSeconds = 0;
    bool mViewIsAppeared = false;
    bool mHasDownloadedLinks = false;
    bool mObserving = false;
    std::string mBannerImageName;
};
