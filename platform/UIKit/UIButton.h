#pragma once
// A push button: per state a title, title colour, title shadow colour, image
// and background image. A state without its own value shows the normal
// state's. The title shows in `titleLabel` and the image in `imageView`,
// side by side (image first) inside the bounds less `contentEdgeInsets`,
// placed by the content alignments; the background image fills the bounds.
//
// Types: custom (nothing drawn but what is set), rounded rectangle (a white
// rounded panel with a grey edge, blue titles), and the detail-disclosure and
// info buttons (a fixed-size round mark drawn here).
#include <map>
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIImage.h"

class UIColor;
class UIImageView;
class UILabel;

enum UIButtonType {
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect = 1,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
};

class UIButton : public UIControl {
    NS_CLASS(UIButton, UIControl)

    // Autoreleased; the disclosure, info and add buttons take their mark's size.
    static UIButton* buttonWithType(UIButtonType type);
    bool initWithFrame(CGRect frame) override;
    // Also buttonType ("custom", "roundedRect", ...), font, and per state
    // (suffix "", ".highlighted", ".disabled", ".selected"): title,
    // titleColor, titleShadowColor, image, backgroundImage.
    bool initWithCoder(NSCoder* coder) override;
    UIButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, unsigned state);
    void setTitleColor(UIColor* color, unsigned state);
    void setTitleShadowColor(UIColor* color, unsigned state);
    void setImage(UIImage* image, unsigned state);
    void setBackgroundImage(UIImage* image, unsigned state);
    // The value set for exactly that state ("" or nullptr when none).
    std::string titleForState(unsigned state) const;
    UIColor* titleColorForState(unsigned state) const;
    UIColor* titleShadowColorForState(unsigned state) const;
    UIImage* imageForState(unsigned state) const;
    UIImage* backgroundImageForState(unsigned state) const;

    // What shows in the present state (falling back on the normal state's).
    std::string currentTitle() const;
    UIColor* currentTitleColor() const;
    UIColor* currentTitleShadowColor() const;
    UIImage* currentImage() const;
    UIImage* currentBackgroundImage() const;

    UILabel* titleLabel() const { return titleLabel_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }

    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    // A glow over the button while highlighted; a dimmed image while highlighted.
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouch_ = shows; }
    bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImage_ = adjusts; }
    // A disabled button showing its normal pictures shows them faded, so that
    // it reads as out of use; a picture of its own for the disabled state is
    // shown as it is.
    bool adjustsImageWhenDisabled() const { return adjustsImageDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts);
    static constexpr float kDisabledImageAlpha = 0.4f;

    // Where the parts go inside the given bounds.
    CGRect contentRectForBounds(CGRect bounds) const;
    CGRect titleRectForContentRect(CGRect contentRect) const;
    CGRect imageRectForContentRect(CGRect contentRect) const;

    // The content's size plus the insets (the mark's size for the mark types).
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

protected:
    void stateDidChange() override;

private:
    struct StateValues {
        std::string title;
        bool hasTitle = false;
        Ref<UIColor> titleColor;
        Ref<UIColor> titleShadowColor;
        Ref<UIImage> image;
        Ref<UIImage> backgroundImage;
    };
    const StateValues* valuesFor(unsigned state) const;
    // Pushes the present state's title, colours and image into the subviews.
    void updateContent();
    // The look that comes with a type.
    void applyType(UIButtonType type);
    CGSize titleSize() const;
    CGSize imageSize() const;

    UIButtonType type_ = UIButtonTypeCustom;
    std::map<unsigned, StateValues> states_;
    Ref<UILabel> titleLabel_;
    Ref<UIImageView> imageView_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    bool showsTouch_ = false;
    bool adjustsImage_ = true;
    bool adjustsImageDisabled_ = true;
};
