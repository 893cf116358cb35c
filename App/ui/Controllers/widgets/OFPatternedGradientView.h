#pragma once
// A dashboard background: a linear grey gradient at an angle under a tiled
// pattern image. With a visible content frame view (the intro flow's) the
// drawing keeps 8 points clear round the edge.
#include <string>

#include "CoreGraphics/CGGradient.h"
#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class OFPatternedGradientView : public UIView {
    NS_CLASS(OFPatternedGradientView, UIView)

    // The gradient is retained (nullptr: pattern alone); the pattern is loaded by name unless "".
    bool initWithFrame(CGRect frame, CGGradientRef gradient, const std::string& patternImage);
    using UIView::initWithFrame;
    ~OFPatternedGradientView() override;

    // Autoreleased: the intro's background over the dashboard's bounds (the
    // light gradient at a slant under the intro pattern).
    static OFPatternedGradientView* introView();
    // Autoreleased: the default gradient under the intro pattern, top to bottom.
    static OFPatternedGradientView* defaultView(CGRect frame);
    // Owned (+1): grey 230 to 155, and grey 128 to 87 (of 255).
    static CGGradientRef createLightGradient();
    static CGGradientRef createDefaultGradient();

    // Radians; the gradient runs along (cos a, sin a).
    void setGradientAngle(float angle);
    CGPoint direction() const { return mDirection; }
    CGGradientRef gradient() const { return mGradient; }
    UIImage* patternImage() const { return mPattern.get(); }
    UIView* contentFrameView() const { return contentFrameView_.get(); }
    void setContentFrameView(UIView* view) { contentFrameView_ = view; }

    void drawRect(CGRect rect) override;

protected:
    // For the layout-file subclasses.
    void setGradient(CGGradientRef gradient);
    void setPatternImageNamed(const std::string& name);

private:
    CGGradientRef mGradient = nullptr;
    Ref<UIImage> mPattern;
    CGPoint mDirection = CGPointMake(0, 1);
    Ref<UIView> contentFrameView_;
};
