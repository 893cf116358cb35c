#pragma once
// The feed's small branding tab, just above the bar at its left end
// (alignment 0) or its right end (any other alignment): a leaf icon and a
// short text over a stretched branding image. It sets its own frame.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class UIImage;

class OFGameFeedTabView : public UIView {
    NS_CLASS(OFGameFeedTabView, UIView)

    bool initWithFrame(CGRect frame) override;

    UIImage* brandingTabImage() const { return mBrandingTabImage; }
    // nullptr brings back the default image for the current alignment.
    void setBrandingTabImage(UIImage* image);
    const std::string& text() const { return mText; }
    void setText(const std::string& text);
    UIImage* icon() const { return mIcon; }
    // nullptr brings back the leaf icon.
    void setIcon(UIImage* icon);
    int alignment() const { return mAlignment; }
    // Moves the tab; the branding image stays as it is.
    void setAlignment(int alignment);

    void layoutTabView();
    void loadDefaultBrandingTab();
    void drawRect(CGRect rect) override;

    CGRect iconRect() const { return mIconRect; }
    CGRect textRect() const { return mTextRect; }

private:
    int mAlignment = 0;
    Ref<UIImage> mIcon;
    std::string mText;
    CGRect mIconRect{};
    CGRect mTextRect{};
    Ref<UIImage> mBrandingTabImage;
};
