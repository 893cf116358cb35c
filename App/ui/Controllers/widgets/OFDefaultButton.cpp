/*
 * Builds the styled button from a few shared pieces: stretchable backgrounds, title colours and
 * room for an icon. Buttons made in code get their look from initWithFrame; those from a layout
 * file get it from applyClassStyle, which subclasses override. The icon is not a subview of the
 * button, so hiding and layout have to be carried over to it by hand, and the content inset is
 * recomputed whenever the icon, title or frame is set.
 */
#include "OFDefaultButton.h"

#include <cmath>

#include "OFGreenBorderedButton.h"
#include "OFImageLoader.h"
#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDefaultButton, UIButton, cls.field("iconImageView", &OFDefaultButton::iconImageView_);)

namespace {
// The tolerance is half of one 8-bit step, about 0.002, so 50/255 matches itself but not 51/255.
// The colour must also be practically opaque; a null colour never matches.
bool sameColor(UIColor* c, float r, float g, float b) {
    constexpr float eps = 0.5f / 255;
    return c && std::fabs(c->red() - r) < eps && std::fabs(c->green() - g) < eps && std::fabs(c->blue() - b) < eps &&
           c->alpha() > 1 - eps;
}

constexpr unsigned kAllStates[] = {UIControlStateNormal, UIControlStateHighlighted, UIControlStateDisabled,
                                   UIControlStateSelected};

template <class Init>
OFDefaultButton* make(Init&& init) {
    return NSMakeAutoreleased<OFDefaultButton>(std::forward<Init>(init));
}
}  // namespace

// The height in the given frame is only provisional when a normal image loads, since the
// background step replaces it with the image's height.
bool OFDefaultButton::initWithFrame(CGRect frame, const std::string& normalImage, const std::string& hitImage) {
    if (!UIButton::initWithFrame(frame)) return false;
    _setupBackgroundImage(normalImage, hitImage);
    _setupStandardButtonAttributes();
    return true;
}

// The style comes after the base has decoded the button, because it looks at the title colour to
// decide whether to replace it. The call is virtual, so a subclass gets its own look here.
bool OFDefaultButton::initWithCoder(NSCoder* coder) {
    if (!UIButton::initWithCoder(coder)) return false;
    applyClassStyle();
    return true;
}

OFDefaultButton* OFDefaultButton::textButton(CGRect frame) {
    return make([&](OFDefaultButton* b) { return b->initWithFrame(frame, "", ""); });
}

OFDefaultButton* OFDefaultButton::greenButton(CGRect frame) {
    return make([&](OFDefaultButton* b) {
        return b->initWithFrame(frame, "OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png");
    });
}

OFDefaultButton* OFDefaultButton::greenBoderedButton(CGRect frame) {
    return make([&](OFDefaultButton* b) { return b->initWithFrame(frame, buttonImageName("Green"), "OFButtonGreenHit.png"); });
}

OFDefaultButton* OFDefaultButton::redBorderedButton(CGRect frame) {
    return make([&](OFDefaultButton* b) { return b->initWithFrame(frame, "OFButtonRed.png", "OFButtonRedHit.png"); });
}

std::string OFDefaultButton::buttonImageName(const std::string& name) {
    return "OFButton" + name + (VuzoVedev::isLargeScreen() ? "IPad" : "") + ".png";
}

void OFDefaultButton::setupButton(OFDefaultButton* button) {
    OFGreenBorderedButton::setupButton(button);
}

// An empty name or an image that fails to load clears the background for that state. The hit image
// never affects the frame.
void OFDefaultButton::_setupBackgroundImage(const std::string& normalImage, const std::string& hitImage) {
    UIImage* normal = nullptr;
    UIImage* hit = nullptr;
    if (!normalImage.empty())
        if (UIImage* image = OFImageLoader::loadImage(normalImage)) {
            // The left cap is half the width, rounded down, so the rounded ends keep their shape:
            // an image 29 wide has a cap of 14, one stretched column and 14 left for the right
            // end. The top cap of 0 means no vertical stretching, which is why the frame takes the
            // image's height.
            normal = image->stretchableImageWithLeftCapWidth(static_cast<int>(std::floor(image->size().width / 2)), 0);
            CGRect f = frame();
            f.size.height = image->size().height;
            setFrame(f);
        }
    if (!hitImage.empty())
        if (UIImage* image = OFImageLoader::loadImage(hitImage))
            hit = image->stretchableImageWithLeftCapWidth(static_cast<int>(std::floor(image->size().width / 2)), 0);
    setBackgroundImage(normal, UIControlStateNormal);
    setBackgroundImage(hit, UIControlStateHighlighted);
}

void OFDefaultButton::_setStretchedBackground(const std::string& name, int leftCap, int topCap, unsigned state) {
    UIImage* image = OFImageLoader::loadImage(name);
    setBackgroundImage(image ? image->stretchableImageWithLeftCapWidth(leftCap, topCap) : nullptr, state);
}

// Sets the shadow offset in every case, but the colours only while the title still has a platform
// default. Once the title is white it no longer counts as a default, so a second call with another
// shadow colour leaves the colours as they are.
void OFDefaultButton::setupTitleAttributes(UIColor* shadowColor) {
    titleLabel()->setShadowOffset(CGSizeMake(0, -1));
    UIColor* current = titleColorForState(UIControlStateNormal);
    if (!current) current = currentTitleColor();
    const bool platformDefault = sameColor(current, 0, 0, 0) || sameColor(current, 50 / 255.f, 79 / 255.f, 133 / 255.f);
    if (!platformDefault) return;
    for (unsigned state : kAllStates) {
        setTitleColor(UIColor::whiteColor(), state);
        setTitleShadowColor(shadowColor, state);
    }
}

void OFDefaultButton::_setupStandardButtonAttributes() { setupTitleAttributes(UIColor::darkGrayColor()); }

void OFDefaultButton::_setupBevelButtonAttributes() { setupTitleAttributes(UIColor::colorWithWhite(0, 0.5f)); }

void OFDefaultButton::setIconImageView(UIImageView* icon) {
    iconImageView_ = icon;
    updateIconInsets();
    setNeedsLayout();
}

// Replaces the left inset only and keeps the other three; an icon 20 wide gives 24. Without an
// icon nothing changes, so setFrame may call this before one is set.
void OFDefaultButton::updateIconInsets() {
    if (!iconImageView_) return;
    setContentHorizontalAlignment(UIControlContentHorizontalAlignmentCenter);
    UIEdgeInsets insets = contentEdgeInsets();
    insets.left = iconImageView_->frame().size.width + 4;
    setContentEdgeInsets(insets);
}

void OFDefaultButton::setTitleForAllStates(const std::string& title) {
    for (unsigned state : kAllStates) setTitle(title, state);
    updateIconInsets();
}

// The icon sits beside the button in the superview, so it would stay on screen if only the button
// were hidden.
void OFDefaultButton::setHidden(bool hidden) {
    UIButton::setHidden(hidden);
    if (iconImageView_) iconImageView_->setHidden(hidden);
}

void OFDefaultButton::setFrame(CGRect f) {
    UIButton::setFrame(f);
    updateIconInsets();
}

void OFDefaultButton::layoutSubviews() {
    UIButton::layoutSubviews();
    if (!iconImageView_) return;
    const CGRect f = frame();
    // The centre is in the superview's coordinates, hence the button's origin is added. For a
    // button at (100, 50), 41 high, with an icon 20 wide, the centre is (120, 70), which puts the
    // icon's left edge 10 inside the button.
    iconImageView_->setCenter(CGPointMake(f.origin.x + std::floor(iconImageView_->frame().size.width / 2) + 10,
                                          f.origin.y + std::floor(f.size.height / 2)));
}

// The layout file's connections are in place by now, so an icon connected without setIconImageView
// still gets its room and position.
void OFDefaultButton::awakeFromNib() {
    UIButton::awakeFromNib();
    updateIconInsets();
    setNeedsLayout();
}
