#pragma once
// A view that shows an image placed by its content mode (scaled to fill by
// default), or its highlighted image while highlighted. It takes no touches
// unless told to, as on the platform.
#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class UIImageView : public UIView {
    NS_CLASS(UIImageView, UIView)

    bool initWithFrame(CGRect frame) override;
    // A frame at the origin with the image's size (zero for nullptr).
    bool initWithImage(UIImage* image);

    UIImage* image() const { return image_.get(); }
    // Keeps the frame; redraws.
    // Also image and highlightedImage, by name.
    bool initWithCoder(NSCoder* coder) override;
    void setImage(UIImage* image);
    UIImage* highlightedImage() const { return highlightedImage_.get(); }
    void setHighlightedImage(UIImage* image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image that shows now.
    UIImage* currentImage() const;

    // The image's size (the present size without one).
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

    // Draws an image scaled into a rectangle of the current context (y down), upright.
    static void drawImageInRect(UIImage* image, CGRect rect);

private:
    Ref<UIImage> image_;
    Ref<UIImage> highlightedImage_;
    bool highlighted_ = false;
};
