/*
 * Shows a button as an image view and a title label over a background it paints itself. Titles,
 * colours and images are stored per control state in states_, and the current... getters take the
 * entry for the present state or fall back to the normal one. A new title, image, type or control
 * state ends in updateContent(), which copies the chosen values into the two subviews and places
 * them. drawRect() paints what lies beneath them: background image, rounded panel, built-in mark
 * and touch highlight. The subviews are made in initWithFrame(), and until then updating and
 * layout do nothing.
 */
#include "UIKit/UIButton.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(UIButton, UIControl)

namespace {
// The fixed size of the types drawn as a mark. Zero stands for "not a mark", which isMark() relies
// on, so giving a type a size here also changes how it is measured, highlighted and drawn.
CGSize markSize(UIButtonType type) {
    switch (type) {
        case UIButtonTypeDetailDisclosure: return CGSizeMake(29, 31);
        case UIButtonTypeInfoLight:
        case UIButtonTypeInfoDark: return CGSizeMake(18, 19);
        case UIButtonTypeContactAdd: return CGSizeMake(29, 29);
        default: return CGSizeZero;
    }
}

bool isMark(UIButtonType type) { return markSize(type).width > 0; }

// The path starts just past the top left corner and each arc brings its own straight edge with it,
// so the fourth arc ends where the path began. The caller keeps radius within half the shorter
// side. The size check matters for the inner panel, which has no area left on a very small button.
void fillRounded(CGContextRef c, UIColor* color, CGRect r, float radius) {
    if (r.size.width <= 0 || r.size.height <= 0) return;
    const float x0 = CGRectGetMinX(r), x1 = CGRectGetMaxX(r), y0 = CGRectGetMinY(r), y1 = CGRectGetMaxY(r);
    CGContextSetRGBFillColor(c, color->red(), color->green(), color->blue(), color->alpha());
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, x0 + radius, y0);
    CGContextAddArcToPoint(c, x1, y0, x1, y1, radius);
    CGContextAddArcToPoint(c, x1, y1, x0, y1, radius);
    CGContextAddArcToPoint(c, x0, y1, x0, y0, radius);
    CGContextAddArcToPoint(c, x0, y0, x1, y0, radius);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

// A disc as rows of spans: the drawing context fills rectangles only.
void fillDisc(CGContextRef c, CGPoint centre, float radius) {
    for (float y = -radius; y < radius; y += 0.5f) {
        // The width of a row is taken at its middle: with radius 5 the first row has mid -4.75 and
        // half about 1.56, so it is about 3.1 wide. When the radius is no multiple of a half, the
        // last mid can lie outside the circle, and the max keeps the square root from a negative
        // number.
        const float mid = y + 0.25f;
        const float half = std::sqrt(std::max(0.0f, radius * radius - mid * mid));
        CGContextFillRect(c, CGRectMake(centre.x - half, centre.y + y, 2 * half, 0.5f));
    }
}
}  // namespace

UIButton* UIButton::buttonWithType(UIButtonType type) {
    // Types that are not marks start with an empty frame, so the caller has to size them. The type
    // comes after the initialiser because it changes the font and flags set there.
    const CGSize size = markSize(type);
    UIButton* b = NSMakeAutoreleased<UIButton>(
        [&](UIButton* b) { return b->initWithFrame(CGRectMake(0, 0, size.width, size.height)); });
    b->applyType(type);
    return b;
}

// Needs the subviews in place, as the rounded type changes the label's font. That font replaces
// one set earlier, so a font of the caller's own must be set after this.
void UIButton::applyType(UIButtonType type) {
    type_ = type;
    if (type == UIButtonTypeRoundedRect) {
        setOpaque(false);
        titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    }
    if (isMark(type)) setShowsTouchWhenHighlighted(true);
    updateContent();
}

bool UIButton::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    setOpaque(false);
    titleLabel_ = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
    titleLabel_->setOpaque(false);
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextAlignment(UITextAlignmentCenter);
    // With interaction off the label is passed over in hit testing, and touches on the title reach
    // the button.
    titleLabel_->setUserInteractionEnabled(false);
    imageView_ = NSMakeAutoreleased<UIImageView>([](UIImageView* v) { return v->initWithFrame(CGRectZero); });
    // Added before the label, so the title is drawn on top where insets make the two overlap.
    addSubview(imageView_.get());
    addSubview(titleLabel_.get());
    updateContent();
    return true;
}

// Matches the whole state value, not single bits: highlighted and selected together is a key of
// its own and does not find the entry for either. Falling back to the normal state is left to the
// current... getters.
const UIButton::StateValues* UIButton::valuesFor(unsigned state) const {
    auto it = states_.find(state);
    return it == states_.end() ? nullptr : &it->second;
}

void UIButton::setTitle(const std::string& title, unsigned state) {
    StateValues& v = states_[state];
    v.title = title;
    // Tells a title set to "" from an entry that exists only because a colour or image was set for
    // the state. The first hides the title in that state, the second lets the normal title show.
    v.hasTitle = true;
    updateContent();
}

void UIButton::setTitleColor(UIColor* color, unsigned state) {
    // A null colour takes the state's own colour away again, since the getters read null as not
    // set. Images work the same way.
    states_[state].titleColor = color;
    updateContent();
}

void UIButton::setTitleShadowColor(UIColor* color, unsigned state) {
    states_[state].titleShadowColor = color;
    updateContent();
}

void UIButton::setImage(UIImage* image, unsigned state) {
    states_[state].image = image;
    updateContent();
}

void UIButton::setBackgroundImage(UIImage* image, unsigned state) {
    states_[state].backgroundImage = image;
    // The background is painted by drawRect() and has no part in the layout, so a redraw is
    // enough.
    setNeedsDisplay();
}

// This and the four getters below answer for exactly the state asked, with "" or null when nothing
// was set and no fallback to normal.
std::string UIButton::titleForState(unsigned state) const {
    const StateValues* v = valuesFor(state);
    return v ? v->title : std::string();
}
UIColor* UIButton::titleColorForState(unsigned state) const {
    const StateValues* v = valuesFor(state);
    return v ? v->titleColor.get() : nullptr;
}
UIColor* UIButton::titleShadowColorForState(unsigned state) const {
    const StateValues* v = valuesFor(state);
    return v ? v->titleShadowColor.get() : nullptr;
}
UIImage* UIButton::imageForState(unsigned state) const {
    const StateValues* v = valuesFor(state);
    return v ? v->image.get() : nullptr;
}
UIImage* UIButton::backgroundImageForState(unsigned state) const {
    const StateValues* v = valuesFor(state);
    return v ? v->backgroundImage.get() : nullptr;
}

std::string UIButton::currentTitle() const {
    const StateValues* v = valuesFor(state());
    if (v && v->hasTitle) return v->title;
    v = valuesFor(UIControlStateNormal);
    return v ? v->title : std::string();
}

UIColor* UIButton::currentTitleColor() const {
    // A colour set for the normal state beats the type's own colours even while pressed: a rounded
    // button given only a red normal title stays red, and turns white on a press only if no colour
    // was set.
    if (UIColor* c = titleColorForState(state())) return c;
    if (UIColor* c = titleColorForState(UIControlStateNormal)) return c;
    // The type's own colours.
    if (type_ == UIButtonTypeRoundedRect)
        return isHighlighted() ? UIColor::whiteColor() : UIColor::colorWithRed(0.196f, 0.310f, 0.522f, 1);
    return UIColor::whiteColor();
}

UIColor* UIButton::currentTitleShadowColor() const {
    if (UIColor* c = titleShadowColorForState(state())) return c;
    return titleShadowColorForState(UIControlStateNormal);
}

UIImage* UIButton::currentImage() const {
    if (UIImage* i = imageForState(state())) return i;
    return imageForState(UIControlStateNormal);
}

UIImage* UIButton::currentBackgroundImage() const {
    if (UIImage* i = backgroundImageForState(state())) return i;
    return backgroundImageForState(UIControlStateNormal);
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    // Insets move the parts without changing their content, so the new frames can wait for the
    // next layout pass.
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}
void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}
void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::stateDidChange() {
    // The content is refreshed here because the getters behind it choose by state(), so a press or
    // a disabling can change title, colour and image at once.
    UIControl::stateDidChange();
    updateContent();
}

void UIButton::updateContent() {
    // The image view is made straight after the label and before the first full update, so this
    // one check covers both.
    if (!titleLabel_) return;
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setEnabled(isEnabled());
    titleLabel_->setHidden(currentTitle().empty());
    imageView_->setImage(currentImage());
    imageView_->setHidden(currentImage() == nullptr);
    float imageAlpha = isHighlighted() && adjustsImage_ && currentImage() ? 0.6f : 1.0f;
    // Runs after the highlight case, so the disabled alpha wins when both apply. It fades only the
    // image of the normal state; a different one set for the disabled state is not faded by this.
    if (!isEnabled() && adjustsImageDisabled_ && currentImage() && currentImage() == imageForState(UIControlStateNormal))
        imageAlpha = kDisabledImageAlpha;
    imageView_->setAlpha(imageAlpha);
    setNeedsLayout();
    setNeedsDisplay();
    // The parts sit where the new content puts them before anything looks.
    layoutSubviews();
}

CGSize UIButton::titleSize() const {
    const std::string title = currentTitle();
    if (title.empty()) return CGSizeZero;
    // Measured with the label's present font, so a changed font moves the parts only at the next
    // layout.
    return sizeWithFont(title, titleLabel_->font());
}

CGSize UIButton::imageSize() const {
    UIImage* image = currentImage();
    return image ? image->size() : CGSizeZero;
}

CGRect UIButton::contentRectForBounds(CGRect b) const { return UIEdgeInsetsInsetRect(b, contentEdgeInsets_); }

namespace {
// Places an item of `size` in `area` by the content alignments.
CGRect align(CGRect area, CGSize size, UIControlContentHorizontalAlignment h, UIControlContentVerticalAlignment v) {
    // Cutting the item to the area keeps the offsets below from going negative. Centring rounds
    // down to a whole point: an item 41 wide in an area of 100 is moved by 29, not 29.5.
    CGRect r = CGRectMake(area.origin.x, area.origin.y, std::min(size.width, area.size.width),
                          std::min(size.height, area.size.height));
    switch (h) {
        case UIControlContentHorizontalAlignmentLeft: break;
        case UIControlContentHorizontalAlignmentRight: r.origin.x = CGRectGetMaxX(area) - r.size.width; break;
        case UIControlContentHorizontalAlignmentFill: r.size.width = area.size.width; break;
        default: r.origin.x += std::floor((area.size.width - r.size.width) / 2); break;
    }
    switch (v) {
        case UIControlContentVerticalAlignmentTop: break;
        case UIControlContentVerticalAlignmentBottom: r.origin.y = CGRectGetMaxY(area) - r.size.height; break;
        case UIControlContentVerticalAlignmentFill: r.size.height = area.size.height; break;
        default: r.origin.y += std::floor((area.size.height - r.size.height) / 2); break;
    }
    return r;
}
}  // namespace

// Image and title are placed as one row, then each takes its own part of it.
CGRect UIButton::imageRectForContentRect(CGRect content) const {
    // In a content rect of 100 by 40, centred, an image of 20 by 20 and a title of 50 by 18 make a
    // row 70 wide that starts at 15. The image takes x 15 to 35 and the title 35 to 85.
    const CGSize img = imageSize(), title = titleSize();
    const CGRect row = align(content, CGSizeMake(img.width + title.width, std::max(img.height, title.height)),
                             contentHorizontalAlignment(), contentVerticalAlignment());
    // The row decides only the horizontal place. Vertically each part is aligned in the full
    // content height, so in that example the image sits at y 10 and the title at 11, and a
    // vertical fill stretches both to 40.
    CGRect r = align(CGRectMake(row.origin.x, content.origin.y, img.width, content.size.height), img,
                     UIControlContentHorizontalAlignmentLeft, contentVerticalAlignment());
    // Applied last, so these insets shift or shrink the image alone and leave the title where it
    // was.
    return UIEdgeInsetsInsetRect(r, imageEdgeInsets_);
}

CGRect UIButton::titleRectForContentRect(CGRect content) const {
    const CGSize img = imageSize(), title = titleSize();
    const CGRect row = align(content, CGSizeMake(img.width + title.width, std::max(img.height, title.height)),
                             contentHorizontalAlignment(), contentVerticalAlignment());
    // When the row is too narrow the title gives way first: an image of 20 and a title of 50 in a
    // width of 50 leave the title 30. An image wider than the row leaves it nothing.
    const float x = row.origin.x + std::min(img.width, row.size.width);
    const float w = std::max(0.0f, CGRectGetMaxX(row) - x);
    CGRect r = align(CGRectMake(x, content.origin.y, contentHorizontalAlignment() == UIControlContentHorizontalAlignmentFill
                                                         ? CGRectGetMaxX(content) - x
                                                         : w,
                                content.size.height),
                     title, UIControlContentHorizontalAlignmentLeft, contentVerticalAlignment());
    // align() has just cut the width to that of the text, so the fill width has to be put back.
    if (contentHorizontalAlignment() == UIControlContentHorizontalAlignmentFill) r.size.width = CGRectGetMaxX(content) - x;
    return UIEdgeInsetsInsetRect(r, titleEdgeInsets_);
}

// The proposed size is ignored. Content insets are added because layout takes them off again,
// while the image and title insets are not counted. An image of 20 by 20 and a title of 50 by 18
// with insets of 10 at the sides and 5 above and below give 90 by 30.
CGSize UIButton::sizeThatFits(CGSize) const {
    if (isMark(type_)) return markSize(type_);
    const CGSize img = imageSize(), title = titleSize();
    return CGSizeMake(img.width + title.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
                      std::max(img.height, title.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom);
}

void UIButton::layoutSubviews() {
    if (!titleLabel_) return;
    const CGRect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void UIButton::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    // Disabled, the normal background (or the type's own panel) is drawn faded.
    UIImage* background = currentBackgroundImage();
    // A background set specially for the disabled state is drawn at full strength. Otherwise the
    // alpha set below applies to everything painted until the state is restored, marks included.
    const bool faded = !isEnabled() && adjustsImageDisabled_ &&
                       (!background || background == backgroundImageForState(UIControlStateNormal));
    CGContextSaveGState(c);
    if (faded) CGContextSetAlpha(c, kDisabledImageAlpha);
    if (background) UIImageView::drawImageInRect(background, b);
    if (type_ == UIButtonTypeRoundedRect && !background) {
        // A grey edge round a white panel, blue while pressed, both rounded
        // at the corners.
        UIColor* edge = UIColor::colorWithWhite(0.6f, 1);
        UIColor* panel = isHighlighted() ? UIColor::colorWithRed(0.0f, 0.45f, 0.95f, 1) : UIColor::whiteColor();
        // Half the shorter side is the largest radius that fits, so a button 8 high gets 4 instead
        // of 6. The panel is inset by 1 with a radius 1 smaller, which leaves an even edge one
        // point wide round the corners too.
        const float r = std::min(6.0f, std::min(b.size.width, b.size.height) / 2);
        fillRounded(c, edge, b, r);
        fillRounded(c, panel, CGRectInset(b, 1, 1), std::max(0.0f, r - 1));
    }
    if (isMark(type_)) {
        const CGPoint m = CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b));
        // One point is kept free round the disc. The 29 by 31 mark gets a radius of 13.5 and the
        // 18 by 19 one a radius of 8.
        const float radius = std::min(b.size.width, b.size.height) / 2 - 1;
        const bool dark = type_ == UIButtonTypeInfoDark;
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        fillDisc(c, m, radius);
        if (dark)
            CGContextSetRGBFillColor(c, 0.2f, 0.2f, 0.2f, 1);
        else
            CGContextSetRGBFillColor(c, 0.14f, 0.44f, 0.86f, isHighlighted() ? 0.7f : 1.0f);
        // Two points smaller than the white disc below it, which stays visible as a ring. While
        // pressed, the blue is partly transparent and that white makes it paler; the dark mark
        // looks the same pressed or not.
        fillDisc(c, m, radius - 2);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        // The symbols are measured in sixths of the radius, so they grow with the button: 2.25
        // points at radius 13.5.
        const float u = radius / 6;
        if (type_ == UIButtonTypeDetailDisclosure) {
            // A chevron pointing right, as steps.
            for (int i = -3; i <= 3; ++i) {
                // The rows lie u apart and are u high, so they join without gaps. The middle row
                // reaches furthest right, centred at m.x + 1.4u, and each step away from it moves
                // back 0.8u, to m.x - u at both ends.
                const float x = m.x - u + (3 - std::abs(i)) * u * 0.8f;
                CGContextFillRect(c, CGRectMake(x - u, m.y + i * u - u / 2, 2 * u, u));
            }
        } else if (type_ == UIButtonTypeContactAdd) {
            // Two bars of 6u by 1.5u cross to form the plus.
            CGContextFillRect(c, CGRectMake(m.x - 3 * u, m.y - u / 1.5f, 6 * u, 1.5f * u));
            CGContextFillRect(c, CGRectMake(m.x - u / 1.5f, m.y - 3 * u, 1.5f * u, 6 * u));
        } else {
            // The info mark: a dot over a bar.
            CGContextFillRect(c, CGRectMake(m.x - u / 1.5f, m.y - 3.5f * u, 1.5f * u, 1.5f * u));
            // The dot ends 2u above the centre and the bar starts u above it, which leaves a gap
            // of one u.
            CGContextFillRect(c, CGRectMake(m.x - u / 1.5f, m.y - u, 1.5f * u, 4 * u));
        }
    }
    // The wash covers the full rectangle, corners included, so the round marks are left out. It
    // lies under the image and title, which are subviews.
    if (showsTouch_ && isHighlighted() && !isMark(type_)) {
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.35f);
        CGContextFillRect(c, b);
    }
    // Also ends the fading, which would otherwise carry over to later drawing in this context.
    CGContextRestoreGState(c);
}

void UIButton::setAdjustsImageWhenDisabled(bool adjusts) {
    if (adjustsImageDisabled_ == adjusts) return;
    adjustsImageDisabled_ = adjusts;
    // The flag is read both for the image's alpha and for the background in drawRect(), and this
    // refreshes both.
    updateContent();
}

bool UIButton::initWithCoder(NSCoder* coder) {
    if (!UIControl::initWithCoder(coder)) return false;
    auto* c = NSCast<UINibCoder>(coder);
    // Any other kind of coder still counts as a success, with only what the base class read.
    if (!c) return true;
    // The type goes first: the rounded type puts its bold font on the label, and a font from the
    // nib must replace it, not the other way round.
    applyType(static_cast<UIButtonType>(c->enumeration(
        "buttonType",
        {{"custom", UIButtonTypeCustom}, {"roundedRect", UIButtonTypeRoundedRect},
         {"detailDisclosure", UIButtonTypeDetailDisclosure}, {"infoLight", UIButtonTypeInfoLight},
         {"infoDark", UIButtonTypeInfoDark}, {"contactAdd", UIButtonTypeContactAdd}},
        UIButtonTypeCustom)));
    if (UIFont* f = c->font("font")) titleLabel_->setFont(f);
    static const std::pair<const char*, unsigned> states[] = {{"", UIControlStateNormal},
                                                              {".highlighted", UIControlStateHighlighted},
                                                              {".disabled", UIControlStateDisabled},
                                                              {".selected", UIControlStateSelected}};
    for (const auto& [suffix, state] : states) {
        const std::string s = suffix;
        // Titles are tested by key, so an empty title stored for a state still counts as set and
        // hides the normal one there. Colours and images need no such test, as null already means
        // not set.
        if (c->containsValueForKey("title" + s)) setTitle(c->string("title" + s), state);
        if (UIColor* color = c->color("titleColor" + s)) setTitleColor(color, state);
        if (UIColor* color = c->color("titleShadowColor" + s)) setTitleShadowColor(color, state);
        if (UIImage* image = c->image("image" + s)) setImage(image, state);
        if (UIImage* image = c->image("backgroundImage" + s)) setBackgroundImage(image, state);
    }
    // Places the parts with the font just read even when the nib holds no title, colour or image
    // whose setter would have done so.
    updateContent();
    return true;
}
