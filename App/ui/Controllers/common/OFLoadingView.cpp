/*
 * Slides a panel up from the bottom edge and down again while the layer behind it dims and clears,
 * and keeps two edge pieces fitted to the centre piece. Flags order the slides: a hide during the
 * upward slide is only noted, and that slide's stop callback starts it. The stop callback of the
 * downward slide runs the caller's invocation and takes the view off its parent.
 */
#include "OFLoadingView.h"

#include <cmath>

NS_IMPLEMENT_CLASS(OFLoadingView, UIView,
    cls.method("_appearTransitionDidStop:finished:context:", &OFLoadingView::_appearTransitionDidStop);
    cls.method("_disappearTransitionDidStop:finished:context:", &OFLoadingView::_disappearTransitionDidStop);
    cls.field("contentContainer", &OFLoadingView::mContentContainer);
    cls.field("backgroundView", &OFLoadingView::mBackgroundView);
    cls.field("centerImage", &OFLoadingView::mCenterImage);
)

OFLoadingView::~OFLoadingView() = default;

void OFLoadingView::placePanel(bool shown) {
    if (!mContentContainer) return;
    CGRect panel = mContentContainer->frame();
    float height = bounds().size.height;
    // In a view 480 high a panel of 60 sits at y = 420 when shown and at y = 480, just out of
    // sight, when hidden.
    panel.origin.y = shown ? height - panel.size.height : height;
    mContentContainer->setFrame(panel);
}

void OFLoadingView::playAppearTransition(bool animated) {
    if (mAppearing) return;
    if (mContentContainer) {
        CGRect panel = mContentContainer->frame();
        panel.origin.x = bounds().size.width / 2 - panel.size.width / 2;
        mContentContainer->setFrame(panel);
    }
    if (animated) {
        // Set before beginAnimations, so the starting place and alpha apply at once and only the
        // changes up to commitAnimations are animated. Without animation mAppearing stays false,
        // as no stop callback would come to clear it and a later hide would wait forever.
        placePanel(false);
        if (mBackgroundView) mBackgroundView->setAlpha(0);
        mAppearing = true;
        UIView::beginAnimations("", nullptr);
        UIView::setAnimationDuration(kAppearDuration);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector(sel("_appearTransitionDidStop:finished:context:"));
    }
    placePanel(true);
    if (mBackgroundView) mBackgroundView->setAlpha(kDimmedAlpha);
    if (animated) UIView::commitAnimations();
}

void OFLoadingView::_appearTransitionDidStop(std::string, bool, NSObject*) {
    mAppearing = false;
    if (mDisappearQueued) {
        // Cleared before the call, since playDisappearTransition returns at once while a hide is
        // queued.
        mDisappearQueued = false;
        Ref<OFInvocation> invocation = mDisappearInvocation;
        playDisappearTransition(invocation);
    }
}

void OFLoadingView::playDisappearTransition(OFInvocation* invocation) {
    // The invocation of a hide ignored here is dropped and does not run; the first one's is kept.
    if (mDisappearing || mDisappearQueued) return;
    mDisappearInvocation = invocation;
    if (mAppearing) {
        mDisappearQueued = true;
        return;
    }
    if (mBackgroundView) mBackgroundView->setAlpha(kDimmedAlpha);
    placePanel(true);
    mDisappearing = true;
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kDisappearDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("_disappearTransitionDidStop:finished:context:"));
    placePanel(false);
    if (mBackgroundView) mBackgroundView->setAlpha(0);
    UIView::commitAnimations();
}

void OFLoadingView::_disappearTransitionDidStop(std::string, bool, NSObject*) {
    // The invocation or the removal from the parent may release the last other reference, so this
    // one keeps the view alive to the end.
    Ref<OFLoadingView> keep(this);
    mDisappearing = false;
    if (mDisappearInvocation) mDisappearInvocation->invoke();
    mDisappearInvocation = nullptr;
    removeFromSuperview();
}

void OFLoadingView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!mCenterImage || !mLeftView || !mRightView) return;
    float w = mEdgeTileSize.width, h = mEdgeTileSize.height;
    if (w <= 0) return;
    CGRect centre = mCenterImage->frame();
    float centreRight = centre.origin.x + centre.size.width;
    // Whole tiles are laid outward from the centre piece, so any cut falls at the outer edge. With
    // the centre at 100 to 220, a width of 320 and tiles of 12, 100 / 12 rounds up to 9 tiles: the
    // left piece runs from -8 to 100, the right from 220 to 328.
    float leftTiles = std::ceil(centre.origin.x / w);
    float rightTiles = std::ceil((bounds().size.width - centreRight) / w);
    if (leftTiles < 0) leftTiles = 0;
    if (rightTiles < 0) rightTiles = 0;
    mLeftView->setFrame(CGRectMake(centre.origin.x - leftTiles * w, 0, leftTiles * w, h));
    mRightView->setFrame(CGRectMake(centreRight, 0, rightTiles * w, h));
}
