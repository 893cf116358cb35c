#pragma once
// The loading overlay's view: a dimming layer and a panel that slides up
// from the bottom edge (0.25 s) and back down (0.5 s). A hide asked for
// while the panel still comes up waits for it; a second hide is ignored.
// The panel is a centre piece with tiled edge pieces left and right.
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"

class OFLoadingView : public UIView {
    NS_CLASS(OFLoadingView, UIView)

    static constexpr double kAppearDuration = 0.25;
    static constexpr double kDisappearDuration = 0.5;
    static constexpr float kDimmedAlpha = 0.75f;

    ~OFLoadingView() override;

    void playAppearTransition(bool animated);
    void playDisappearTransition(OFInvocation* invocation);
    void _appearTransitionDidStop(std::string name, bool finished, NSObject* context);
    void _disappearTransitionDidStop(std::string name, bool finished, NSObject* context);

    // The edge pieces follow the width.
    void layoutSubviews() override;

    UIView* contentContainer() const { return mContentContainer; }
    void setContentContainer(UIView* v) { mContentContainer = v; }
    UIView* backgroundView() const { return mBackgroundView; }
    void setBackgroundView(UIView* v) { mBackgroundView = v; }
    UIImageView* centerImage() const { return mCenterImage; }
    void setCenterImage(UIImageView* v) { mCenterImage = v; }
    UIView* leftView() const { return mLeftView; }
    void setLeftView(UIView* v) { mLeftView = v; }
    UIView* rightView() const { return mRightView; }
    void setRightView(UIView* v) { mRightView = v; }
    // The size of one tile of the edge pieces.
    CGSize edgeTileSize() const { return mEdgeTileSize; }
    void setEdgeTileSize(CGSize size) { mEdgeTileSize = size; }
    OFInvocation* disappearInvocation() const { return mDisappearInvocation; }

    bool appearingAnimationInProgress() const { return mAppearing; }
    bool disappearingAnimationInProgress() const { return mDisappearing; }
    bool disappearIsQueued() const { return mDisappearQueued; }

private:
    void placePanel(bool shown);

    Ref<UIView> mContentContainer;
    Ref<UIView> mBackgroundView;
    Ref<UIImageView> mCenterImage;
    Ref<UIView> mLeftView;
    Ref<UIView> mRightView;
    Ref<OFInvocation> mDisappearInvocation;
    CGSize mEdgeTileSize = CGSizeZero;
    bool mAppearing = false;
    bool mDisappearing = false;
    bool mDisappearQueued = false;
};
