#pragma once
// The dashboard's styled push button: stretchable background images chosen
// by name, a white title with a dark shadow, and an optional icon at its left.
// Each style is a subclass with a class method `setupButton`; a button made
// from a layout file gets its own class's style, a plain OFDefaultButton the
// green bordered one. A title colour chosen in the layout file is kept; the
// platform's defaults (black, or the rounded button's blue) become white.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIImageView.h"

class OFDefaultButton : public UIButton {
    NS_CLASS(OFDefaultButton, UIButton)

    // Background images by name ("" for none) and the standard title look.
    bool initWithFrame(CGRect frame, const std::string& normalImage, const std::string& hitImage);
    using UIButton::initWithFrame;
    // After the base, the button's own class applies its style.
    bool initWithCoder(NSCoder* coder) override;

    // Autoreleased, with the given frame.
    static OFDefaultButton* textButton(CGRect frame);
    static OFDefaultButton* greenButton(CGRect frame);
    static OFDefaultButton* greenBoderedButton(CGRect frame);
    static OFDefaultButton* redBorderedButton(CGRect frame);

    // "OFButton<name>.png", or "OFButton<name>IPad.png" on a large screen.
    static std::string buttonImageName(const std::string& name);
    // The plain button's style: the green bordered one.
    static void setupButton(OFDefaultButton* button);

    // Shown at the button's left, in the button's superview (from a layout file).
    UIImageView* iconImageView() const { return iconImageView_.get(); }
    void setIconImageView(UIImageView* icon);

    void setTitleForAllStates(const std::string& title);
    void setHidden(bool hidden) override;
    void setFrame(CGRect frame) override;
    void layoutSubviews() override;
    void awakeFromNib() override;

    // The pieces the styles are made of.
    // Loads the images, stretchable about their middle; the frame takes the normal image's height.
    void _setupBackgroundImage(const std::string& normalImage, const std::string& hitImage);
    // Loads the image stretchable with the caps and sets it for the state.
    void _setStretchedBackground(const std::string& image, int leftCap, int topCap, unsigned state);
    void _setupStandardButtonAttributes();
    void _setupBevelButtonAttributes();

protected:
    // Applies the style of the button's own class.
    virtual void applyClassStyle() { setupButton(this); }

private:
    // Dark grey or half-black title shadow for the default title colours.
    void setupTitleAttributes(UIColor* shadowColor);
    // Makes room for the icon left of the title.
    void updateIconInsets();

    Ref<UIImageView> iconImageView_;
};
