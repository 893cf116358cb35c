/*
 * Shows the top of a stack of navigation items as a title and buttons, and turns taps on them into
 * pops or item actions. Pushes, pops, style and tint changes, and changes to the top two items end
 * in rebuild(), which drops the old subviews, makes new ones and lays them out at once.
 * backButtonTapped() goes through the delegate, while the two quiet methods skip it. Items and
 * views are held by reference, but leftItem_, rightItem_ and the delegate are plain pointers, so
 * the order in which links are undone matters.
 */
#include "UIKit/UINavigationBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSLog.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

NS_IMPLEMENT_CLASS(UINavigationBar, UIView,
    cls.method("barButtonPressed:", &UINavigationBar::barButtonPressed);
    cls.method("backButtonTapped", &UINavigationBar::backButtonTapped);
)

namespace {
constexpr float kNavBarMargin = 5;
constexpr float kNavBarButtonHeight = 30;
constexpr float kNavBarBackButtonMaxWidth = 120;
constexpr float kButtonPadding = 10;
constexpr float kTitleGap = 8;

// The bar's colour: the tint, else the style's.
void barColour(UIBarStyle style, UIColor* tint, float rgb[3]) {
    if (tint) {
        rgb[0] = tint->red(), rgb[1] = tint->green(), rgb[2] = tint->blue();
    } else if (style != UIBarStyleDefault) {
        rgb[0] = rgb[1] = rgb[2] = 0.08f;
    } else {
        rgb[0] = 0.43f, rgb[1] = 0.52f, rgb[2] = 0.64f;
    }
}

// The buttons' art recoloured for a tinted bar: the art's light and shade laid
// over the tint in place of the platform's blue, its outline and alpha kept.
UIImage* tintedArt(UIImage* art, const float rgb[3]) {
    CGImageRef source = art ? art->CGImage() : nullptr;
    // Art in another colour model goes back untouched, since the loop below reads red, green, blue
    // and alpha bytes.
    if (!source || !source->colorSpace() || source->colorSpace()->model() != kCGColorSpaceModelRGB) return art;
    const size_t count = source->width() * source->height();
    std::vector<uint8_t> pixels(source->pixels(), source->pixels() + count * 4);
    const bool premultiplied = source->alphaInfo() == kCGImageAlphaPremultipliedLast;
    // The art's middle shade becomes the tint itself.
    constexpr float kArtMiddle = 0.48f;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &pixels[i * 4];
        const float alpha = p[3] / 255.0f;
        // A clear pixel has no colour to shade, and unit would divide by zero for premultiplied
        // art.
        if (alpha <= 0) continue;
        // Brings a byte to 0..1 and, for premultiplied art, takes the alpha out again: 64 at alpha
        // 0.5 is a shade of about 0.5, not 0.25.
        const float unit = premultiplied ? 1.0f / (255.0f * alpha) : 1.0f / 255.0f;
        const float lum = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * unit;
        for (int c = 0; c < 3; ++c) {
            // Shade 0.48 gives the tint itself, 0.24 half of it, and 0.96 twice it, capped at 1 so
            // that the byte can't overflow. A tint channel of 0.6 thus becomes 0.3 at shade 0.24
            // and 1 at 0.96.
            float v = std::min(1.0f, rgb[c] * lum / kArtMiddle);
            if (premultiplied) v *= alpha;
            p[c] = static_cast<uint8_t>(std::lround(v * 255.0f));
        }
    }
    CGImageRef made = CGImageCreateWithRGBA(source->width(), source->height(), pixels.data(), source->alphaInfo(),
                                            CGColorSpace::deviceRGB());
    if (!made) return art;
    UIImage* result = UIImage::imageWithCGImage(made, art->scale());
    CGImageRelease(made);
    return result;
}
}  // namespace

bool UINavigationBar::initWithFrame(CGRect frame) {
    if (frame.size.height <= 0) frame.size.height = kHeight;
    if (!UIView::initWithFrame(frame)) return false;
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return true;
}

UINavigationBar::~UINavigationBar() {
    for (auto& item : items_) detach(item.get());
    for (UIBarButtonItem* b : {leftItem_.get(), rightItem_.get()})
        if (b && b->navigationBar() == this) b->setNavigationBar(nullptr);
}

void UINavigationBar::detach(UINavigationItem* item) {
    // An item that has since gone to another bar keeps its link to that one; the same test guards
    // its two buttons below.
    if (!item || item->navigationBar() != this) return;
    item->setNavigationBar(nullptr);
    for (UIBarButtonItem* b : {item->leftBarButtonItem(), item->rightBarButtonItem()})
        if (b && b->navigationBar() == this) b->setNavigationBar(nullptr);
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    // The buttons take their colours when they are made, so a new style needs new buttons as well
    // as a redraw.
    rebuild();
    setNeedsDisplay();
}

void UINavigationBar::setTintColor(UIColor* color) {
    tintColor_ = color;
    rebuild();
    setNeedsDisplay();
}

std::vector<UINavigationItem*> UINavigationBar::items() const {
    std::vector<UINavigationItem*> all;
    for (const auto& i : items_) all.push_back(i.get());
    return all;
}

void UINavigationBar::setItems(const std::vector<UINavigationItem*>& items, bool) {
    // Detached before the list is cleared; an item that is also in the new list gets its link back
    // in rebuild() if it is one of the top two.
    for (auto& item : items_) detach(item.get());
    items_.clear();
    for (UINavigationItem* i : items)
        if (i) items_.emplace_back(i);
    rebuild();
}

UINavigationItem* UINavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back().get(); }

UINavigationItem* UINavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get();
}

void UINavigationBar::pushNavigationItem(UINavigationItem* item, bool) {
    if (!item) return;
    if (item->navigationBar()) {
        NSLog("UINavigationBar: the item \"%s\" is already on a bar", item->title());
        return;
    }
    if (delegate_ && !delegate_->navigationBarShouldPushItem(this, item)) return;
    pushItemQuietly(item);
    if (delegate_) delegate_->navigationBarDidPushItem(this, item);
}

UINavigationItem* UINavigationBar::popNavigationItemAnimated(bool) {
    UINavigationItem* top = topItem();
    if (!top) return nullptr;
    // The item must survive its own pop, as the delegate is handed it afterwards.
    Ref<UINavigationItem> keep(top);
    // UINavigationController answers false here after popping the item itself, so a back tap then
    // ends without a did-pop call.
    if (delegate_ && !delegate_->navigationBarShouldPopItem(this, top)) return nullptr;
    // The delegate may have popped it itself (a navigation controller does).
    if (topItem() == top) popItemQuietly();
    if (delegate_) delegate_->navigationBarDidPopItem(this, top);
    return NSAutorelease(NSRetain(top));
}

void UINavigationBar::pushItemQuietly(UINavigationItem* item) {
    if (!item) return;
    items_.emplace_back(item);
    rebuild();
}

void UINavigationBar::popItemQuietly() {
    if (items_.empty()) return;
    // Keeps the item alive past pop_back(), since rebuild() still follows leftItem_ and
    // rightItem_, plain pointers taken from it.
    Ref<UINavigationItem> top = items_.back();
    detach(top.get());
    items_.pop_back();
    rebuild();
}

void UINavigationBar::backButtonTapped() {
    Ref<UINavigationBar> keep(this);
    popNavigationItemAnimated(true);
}

void UINavigationBar::barButtonPressed(NSObject* sender) {
    // The action may pop items or release the bar, so both the bar and the item are held until it
    // returns.
    Ref<UINavigationBar> keep(this);
    Ref<UIBarButtonItem> item;
    // The sender is matched by identity with the buttons on show; a button from an earlier rebuild
    // matches neither and is ignored.
    if (sender == leftButton_.get()) item = leftItem_;
    if (sender == rightButton_.get()) item = rightItem_;
    if (item) item->sendAction();
}

UIView* UINavigationBar::viewForBarButtonItem(const UIBarButtonItem* item) const {
    if (!item) return nullptr;
    if (item == leftItem_.get()) return leftCustom_ ? leftCustom_.get() : leftButton_.get();
    if (item == rightItem_.get()) return rightCustom_ ? rightCustom_.get() : rightButton_.get();
    return nullptr;
}

void UINavigationBar::itemDidChange(UINavigationItem* item) {
    if (item && item == topItem()) rebuild();
    if (item && item == backItem()) rebuild();
}

UIButton* UINavigationBar::makeButton(UIBarButtonItem* item) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    std::string title = item->title();
    UIImage* image = item->image();
    // An item's own image or title comes first; the system item's image is looked up when it has
    // neither, and its name serves as the title if the image isn't found.
    if (!image && title.empty()) {
        const std::string name = UIBarButtonItem::systemItemImageName(item->systemItem());
        if (!name.empty()) image = UIImage::imageNamed(name);
        if (!image && !name.empty()) title = name.substr(5, name.size() - 9);  // "UIBarAdd.png": "Add"
    }
    if (!title.empty()) {
        b->setTitle(title, UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    }
    if (image) b->setImage(image, UIControlStateNormal);
    b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    b->setTitleColor(UIColor::colorWithWhite(1, 0.5f), UIControlStateDisabled);
    const bool done = item->style() == UIBarButtonItemStyleDone;
    const char* art = done ? "UIBarButtonDone.png" : "UIBarButton.png";
    // A plain item is drawn bare, without a background, unless it is a system item.
    if (item->style() != UIBarButtonItemStylePlain || item->systemItem() >= 0) {
        if (UIImage* bg = UIImage::imageNamed(art)) {
            // A plain button follows the bar's tint; "Done" keeps its own colour.
            if (tintColor_ && !done) {
                float rgb[3];
                barColour(barStyle_, tintColor_.get(), rgb);
                bg = tintedArt(bg, rgb);
            }
            // The left 6 points keep their shape while the image stretches sideways, so it serves
            // buttons of different widths.
            b->setBackgroundImage(bg->stretchableImageWithLeftCapWidth(6, 0), UIControlStateNormal);
        } else {
            float rgb[3];
            barColour(barStyle_, tintColor_.get(), rgb);
            if (item->style() == UIBarButtonItemStyleDone) rgb[0] = 0.13f, rgb[1] = 0.35f, rgb[2] = 0.85f;
            // Without the art, a flat fill at 0.8 times the bar's colour sets the button off: the
            // default red of 0.43 becomes 0.344.
            b->setBackgroundColor(UIColor::colorWithRed(rgb[0] * 0.8f, rgb[1] * 0.8f, rgb[2] * 0.8f, 1));
        }
    }
    CGSize size = b->sizeThatFits(CGSizeMake(200, kNavBarButtonHeight));
    // A width set on the item wins. Otherwise the contents get 10 points on either side and the
    // button at least 34 in all: 30 wide makes 50, 8 wide makes 34.
    float w = item->width() > 0 ? item->width() : std::max(size.width + 2 * kButtonPadding, 34.0f);
    b->setFrame(CGRectMake(0, 0, w, kNavBarButtonHeight));
    b->setEnabled(item->isEnabled());
    b->addTarget(this, sel("barButtonPressed:"), UIControlEventTouchUpInside);
    return b;
}

UIButton* UINavigationBar::makeBackButton(const std::string& title) {
    UIButton* b = UIButton::buttonWithType(UIButtonTypeCustom);
    b->setTitle(title, UIControlStateNormal);
    b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    b->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    if (UIImage* bg = UIImage::imageNamed("UIBarBackButton.png")) {
        // The back button follows the bar's tint.
        if (tintColor_) {
            float rgb[3];
            barColour(barStyle_, tintColor_.get(), rgb);
            bg = tintedArt(bg, rgb);
        }
        b->setBackgroundImage(bg->stretchableImageWithLeftCapWidth(14, 0), UIControlStateNormal);
    } else {
        float rgb[3];
        barColour(barStyle_, tintColor_.get(), rgb);
        b->setBackgroundColor(UIColor::colorWithRed(rgb[0] * 0.8f, rgb[1] * 0.8f, rgb[2] * 0.8f, 1));
    }
    CGSize size = b->sizeThatFits(CGSizeMake(200, kNavBarButtonHeight));
    // A title too long for the widest back button reads "Back", as on the phone,
    // rather than running past the button's edges.
    if (size.width + 2 * kButtonPadding + 4 > kNavBarBackButtonMaxWidth && title != "Back") {
        b->setTitle("Back", UIControlStateNormal);
        size = b->sizeThatFits(CGSizeMake(200, kNavBarButtonHeight));
    }
    // The text width plus 24, kept within 50 to 120: 20 makes 50 and 40 makes 64. A title over 96
    // wide has already been swapped for "Back" above.
    b->setFrame(CGRectMake(0, 0,
                           std::min(std::max(size.width + 2 * kButtonPadding + 4, 50.0f), kNavBarBackButtonMaxWidth),
                           kNavBarButtonHeight));
    b->addTarget(this, sel("backButtonTapped"), UIControlEventTouchUpInside);
    return b;
}

void UINavigationBar::rebuild() {
    // A custom view may have been moved into another view since, so a view is taken out only while
    // it is still the bar's subview.
    for (UIView* v : std::initializer_list<UIView*>{backButton_.get(), leftButton_.get(), rightButton_.get(),
                                                     titleLabel_.get(), titleView_.get(), leftCustom_.get(),
                                                     rightCustom_.get()})
        if (v && v->superview() == this) v->removeFromSuperview();
    if (backButton_) backButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
    if (leftButton_) leftButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
    if (rightButton_) rightButton_->removeTarget(this, nullptr, UIControlEventAllEvents);
    backButton_ = leftButton_ = rightButton_ = nullptr;
    titleLabel_ = nullptr;
    titleView_ = leftCustom_ = rightCustom_ = nullptr;
    // The old buttons' items are unlinked before new ones are chosen; an item that is shown again
    // gets its link back below.
    for (UIBarButtonItem* b : {leftItem_.get(), rightItem_.get()})
        if (b && b->navigationBar() == this) b->setNavigationBar(nullptr);
    leftItem_ = rightItem_ = nullptr;

    UINavigationItem* top = topItem();
    if (!top) {
        setNeedsLayout();
        return;
    }
    top->setNavigationBar(this);
    if (UINavigationItem* back = backItem()) back->setNavigationBar(this);
    // A left item takes the place of the back button, so no more than one of backButton_,
    // leftButton_ and leftCustom_ is set, which layoutSubviews() counts on.
    if (UIBarButtonItem* l = top->leftBarButtonItem()) {
        l->setNavigationBar(this);
        leftItem_ = l;
        if (l->customView()) leftCustom_ = l->customView();
        else leftButton_ = makeButton(l);
    } else if (UINavigationItem* back = backItem(); back && !top->hidesBackButton()) {
        // The title comes from the item below: from its back item if it has one, even when that
        // title is empty, otherwise its own. An empty result reads "Back".
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        if (title.empty()) title = "Back";
        backButton_ = makeBackButton(title);
    }
    if (UIBarButtonItem* r = top->rightBarButtonItem()) {
        r->setNavigationBar(this);
        rightItem_ = r;
        if (r->customView()) rightCustom_ = r->customView();
        else rightButton_ = makeButton(r);
    }
    if (top->titleView()) {
        titleView_ = top->titleView();
    } else {
        UILabel* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectZero); });
        label->setText(top->title());
        label->setFont(UIFont::boldSystemFontOfSize(20));
        label->setTextColor(UIColor::whiteColor());
        label->setShadowColor(UIColor::colorWithWhite(0, 0.5f));
        label->setBackgroundColor(UIColor::clearColor());
        label->setOpaque(false);
        label->setTextAlignment(UITextAlignmentCenter);
        label->setLineBreakMode(UILineBreakModeMiddleTruncation);
        titleLabel_ = label;
    }
    for (UIView* v : std::initializer_list<UIView*>{backButton_.get(), leftButton_.get(), leftCustom_.get(),
                                                     rightButton_.get(), rightCustom_.get(), titleLabel_.get(),
                                                     titleView_.get()})
        if (v) addSubview(v);
    setNeedsLayout();
    // Laid out now, so the new views' frames can be read as soon as rebuild() returns, without
    // waiting for the next layout pass.
    layoutIfNeeded();
}

void UINavigationBar::layoutSubviews() {
    const CGRect b = bounds();
    const float midY = b.size.height / 2;
    float leftEdge = kNavBarMargin, rightEdge = b.size.width - kNavBarMargin;
    // A view keeps its size and is centred on the bar's height: a 30-point button in a 44-point
    // bar sits at y = 7.
    for (UIView* v : {static_cast<UIView*>(backButton_.get()), static_cast<UIView*>(leftButton_.get()), leftCustom_.get()}) {
        if (!v) continue;
        const CGRect f = v->frame();
        v->setFrame(CGRectMake(kNavBarMargin, midY - f.size.height / 2, f.size.width, f.size.height));
        leftEdge = kNavBarMargin + f.size.width;
    }
    for (UIView* v : {static_cast<UIView*>(rightButton_.get()), rightCustom_.get()}) {
        if (!v) continue;
        const CGRect f = v->frame();
        v->setFrame(CGRectMake(b.size.width - kNavBarMargin - f.size.width, midY - f.size.height / 2, f.size.width,
                               f.size.height));
        rightEdge = b.size.width - kNavBarMargin - f.size.width;
    }
    // The title keeps to the middle of the bar, narrowed evenly by the wider side.
    const float side = std::max(leftEdge, b.size.width - rightEdge) + kTitleGap;
    // On a 320-point bar with a 64-point back button and nothing on the right, leftEdge is 69,
    // side is 77 and the width 166, so the title spans 77 to 243 around the middle at 160. A bar
    // too narrow for a title gives width 0, not a negative one.
    const float width = std::max(0.0f, b.size.width - 2 * side);
    if (titleLabel_) titleLabel_->setFrame(CGRectMake(side, midY - 14, width, 28));
    if (titleView_) {
        const CGRect f = titleView_->frame();
        const float w = std::min(f.size.width, width);
        titleView_->setFrame(CGRectMake((b.size.width - w) / 2, midY - f.size.height / 2, w, f.size.height));
    }
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const { return CGSizeMake(size.width, kHeight); }

void UINavigationBar::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    // Art is drawn as it stands on an untinted bar; a tint, or missing art, falls through to the
    // drawn shade below.
    if (UIImage* art = UIImage::imageNamed(barStyle_ == UIBarStyleDefault && !tintColor_ ? "UINavigationBar.png"
                                                                                         : "UINavigationBarBlack.png");
        art && !tintColor_) {
        art->drawInRect(b);
        return;
    }
    float rgb[3];
    barColour(barStyle_, tintColor_.get(), rgb);
    // A soft vertical shade: lighter above, the colour below, a dark line at the foot.
    const int bands = 8;
    for (int i = 0; i < bands; ++i) {
        // k runs from 1.25 in the top band to 0.95 in the last, so the default red of 0.43 goes
        // from about 0.58 to 0.45.
        const float k = 1.25f - 0.3f * static_cast<float>(i) / (bands - 1);
        CGContextSetRGBFillColor(c, std::min(1.0f, rgb[0] * k + 0.04f), std::min(1.0f, rgb[1] * k + 0.04f),
                                 std::min(1.0f, rgb[2] * k + 0.04f), 1);
        const float y0 = b.size.height * i / bands, y1 = b.size.height * (i + 1) / bands;
        // Bands of a 44-point bar are 5.5 points high; the half point of overlap covers the seams,
        // and the next band paints over it.
        CGContextFillRect(c, CGRectMake(0, y0, b.size.width, y1 - y0 + 0.5f));
    }
    CGContextSetRGBFillColor(c, rgb[0] * 0.5f, rgb[1] * 0.5f, rgb[2] * 0.5f, 1);
    CGContextFillRect(c, CGRectMake(0, b.size.height - 1, b.size.width, 1));
}
