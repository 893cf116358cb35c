/*
 * Keeps a row of segments in a vector and works out their rectangles afresh whenever they are
 * needed, so that drawing and touch handling agree on where each one lies. A touch is mapped to a
 * segment, which becomes pressed and selected at once, and value changed is sent from the touch
 * down; the end or cancelling of the touch only clears the press. Edits to the row keep the
 * selected index on the same segment, or drop it when that segment goes. Drawing uses stretched
 * pictures when there is no tint and both are found, and otherwise fills rounded rectangles
 * itself.
 */
#include "UIKit/UISegmentedControl.h"

#include <algorithm>

#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(UISegmentedControl, UIControl)

namespace {
// Added on both sides of a segment's content when the control measures itself.
constexpr float kSegmentPadding = 12;
UIFont* segmentFont(UISegmentedControlStyle style) {
    return UIFont::boldSystemFontOfSize(style == UISegmentedControlStyleBar ? 12 : 14);
}
}  // namespace

bool UISegmentedControl::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    // The rounded corners leave parts of the bounds unpainted, so what lies behind must show
    // through.
    setOpaque(false);
    return true;
}

bool UISegmentedControl::initWithItems(const std::vector<std::string>& titles) {
    if (!initWithFrame(CGRectZero)) return false;
    // Width 0 marks a segment as flexible. The segments must be in place before sizeToFit, which
    // measures them.
    for (const auto& t : titles) segments_.push_back({t, nullptr, true, 0});
    sizeToFit();
    return true;
}

float UISegmentedControl::height() const { return style_ == UISegmentedControlStyleBar ? 30 : 44; }

void UISegmentedControl::setSegmentedControlStyle(UISegmentedControlStyle style) {
    // Only a redraw is asked for: the frame keeps its size, and the style's height counts the next
    // time the control is sized to fit.
    style_ = style;
    setNeedsDisplay();
}

void UISegmentedControl::setTintColor(UIColor* color) {
    tint_ = color;
    setNeedsDisplay();
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : UISegmentedControlNoSegment;
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, long index, bool) {
    // An index past the end appends and a negative one inserts at the front.
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{title, nullptr, true, 0});
    // Keeps the selection on the same segment: with 1 selected, inserting at 0 or 1 makes it 2,
    // and inserting at 2 leaves it. No selection is -1, which is below every clamped index and so
    // never shifts.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithImage(UIImage* image, long index, bool) {
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{"", image, true, 0});
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeSegmentAtIndex(long index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment leaves nothing selected; removing one before it moves the
    // index down, so with 2 selected, removing 0 gives 1. No action is sent.
    if (selected_ == index) selected_ = UISegmentedControlNoSegment;
    else if (selected_ > index) --selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[static_cast<size_t>(index)].title : std::string();
}

void UISegmentedControl::setTitle(const std::string& title, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].title = title;
    // A segment shows either a title or an image. Drawing and measuring look at the image first,
    // so one left here would hide the new title.
    segments_[static_cast<size_t>(index)].image = nullptr;
    setNeedsDisplay();
}

UIImage* UISegmentedControl::imageForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[static_cast<size_t>(index)].image.get() : nullptr;
}

void UISegmentedControl::setImage(UIImage* image, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].image = image;
    segments_[static_cast<size_t>(index)].title.clear();
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(long index) const {
    // Reads the segment's own flag only; the state of the whole control is combined with it when
    // the content is drawn.
    return index >= 0 && index < numberOfSegments() && segments_[static_cast<size_t>(index)].enabled;
}

void UISegmentedControl::setEnabled(bool enabled, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].enabled = enabled;
    setNeedsDisplay();
}

float UISegmentedControl::widthForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[static_cast<size_t>(index)].width : 0;
}

void UISegmentedControl::setWidth(float width, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    // A negative width turns into 0, which makes the segment flexible again.
    segments_[static_cast<size_t>(index)].width = std::max(0.0f, width);
    setNeedsDisplay();
}

CGRect UISegmentedControl::rectForSegmentAtIndex(long index) const {
    const CGRect b = bounds();
    if (index < 0 || index >= numberOfSegments()) return CGRectNull;
    // Fixed widths are taken first and the rest is split equally among the flexible segments. In
    // bounds 300 wide with widths 80, 0 and 0, the share is 110, so segment 2 starts at 190 and is
    // 110 wide.
    float fixed = 0;
    long flexible = 0;
    for (const auto& s : segments_) {
        if (s.width > 0) fixed += s.width;
        else ++flexible;
    }
    // With no flexible segment there is nothing to divide by. When the fixed widths exceed the
    // bounds, the share is zero rather than negative.
    const float share = flexible ? std::max(0.0f, b.size.width - fixed) / static_cast<float>(flexible) : 0;
    float x = b.origin.x;
    for (long i = 0; i < index; ++i) x += segments_[static_cast<size_t>(i)].width > 0 ? segments_[static_cast<size_t>(i)].width : share;
    const float w = segments_[static_cast<size_t>(index)].width > 0 ? segments_[static_cast<size_t>(index)].width : share;
    return CGRectMake(x, b.origin.y, w, b.size.height);
}

long UISegmentedControl::segmentIndexAtPoint(CGPoint p) const {
    // Tests the same rectangles that are drawn, from the left, and takes the first that holds the
    // point.
    for (long i = 0; i < numberOfSegments(); ++i)
        if (CGRectContainsPoint(rectForSegmentAtIndex(i), p)) return i;
    return -1;
}

// The offered size is ignored. A fixed width counts as it is; other segments need their content
// plus padding, but at least 44 points: a title 50 wide gives 74, and one 10 wide gives 44 instead
// of 34.
CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    float w = 0;
    for (const auto& s : segments_) {
        if (s.width > 0) {
            w += s.width;
            continue;
        }
        const float content = s.image ? s.image->size().width : sizeWithFont(s.title, segmentFont(style_)).width;
        w += std::max(content + 2 * kSegmentPadding, 44.0f);
    }
    return CGSizeMake(w, height());
}

bool UISegmentedControl::beginTrackingWithTouch(UITouch* touch, UIEvent*) {
    const long i = segmentIndexAtPoint(touch->locationInView(this));
    // Refusing here leaves the press and the selection untouched when the point misses the
    // segments or the segment is disabled.
    if (i < 0 || !isEnabledForSegmentAtIndex(i)) return false;
    // Set before the action goes out, so a handler can already ask for the highlighted segment.
    pressed_ = i;
    setNeedsDisplay();
    // A momentary control reports each accepted press, even of the segment already selected;
    // otherwise a press on the current selection sends nothing. In both cases the index is stored
    // before the send, so handlers read the new value.
    if (momentary_) {
        selected_ = i;
        sendActionsForControlEvents(UIControlEventValueChanged);
    } else if (selected_ != i) {
        selected_ = i;
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
    return true;  // followed to the lift, which ends the press
}

// A lift needs the same clean-up as a cancelled touch, and no action, since that went out on the
// touch down.
void UISegmentedControl::endTrackingWithTouch(UITouch*, UIEvent*) { cancelTrackingWithEvent(nullptr); }

void UISegmentedControl::cancelTrackingWithEvent(UIEvent*) {
    pressed_ = -1;
    // A momentary selection lasts only as long as the press; an ordinary one survives even a
    // cancelled touch.
    if (momentary_) selected_ = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

bool UISegmentedControl::drawSegmentsFromArt(bool bar) {
    UIImage* plain = UIImage::imageNamed(bar ? "UISegmentBar.png" : "UISegment.png");
    UIImage* chosen = UIImage::imageNamed(bar ? "UISegmentBarSelected.png" : "UISegmentSelected.png");
    // Both pictures are needed before anything is drawn, so a false result leaves the context
    // untouched for drawRect to paint in its own way.
    if (!plain || !chosen) return false;
    // The caps, 10 points from the left and 14 from the top, keep their size, so the corners
    // aren't distorted when the picture is stretched to the segment.
    plain = plain->stretchableImageWithLeftCapWidth(10, 14);
    chosen = chosen->stretchableImageWithLeftCapWidth(10, 14);
    for (long i = 0; i < numberOfSegments(); ++i) {
        const auto& s = segments_[static_cast<size_t>(i)];
        const CGRect r = rectForSegmentAtIndex(i);
        // The pressed segment looks chosen as well, whether or not it is the selected one.
        const bool on = i == selected_ || i == pressed_;
        (on ? chosen : plain)->drawInRect(r);
        drawSegmentContent(s, CGRectInset(r, 1, 1), on, bar);
    }
    return true;
}

void UISegmentedControl::drawSegmentContent(const Segment& s, CGRect r, bool on, bool bar) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    // Content is dimmed when either the segment or the whole control is disabled.
    const float alpha = s.enabled && isEnabled() ? 1.0f : 0.4f;
    if (s.image) {
        // Centred at its own size rather than scaled. An image ends the method here, so a title is
        // drawn only without one.
        s.image->drawInRect(UIView::contentRect(UIViewContentModeCenter, r, s.image->size()), kCGBlendModeNormal, alpha);
        return;
    }
    // White reads well on the chosen and bar backgrounds; the light, unchosen segments of the
    // other styles need dark text.
    if (on || bar) CGContextSetRGBFillColor(c, 1, 1, 1, alpha);
    else CGContextSetRGBFillColor(c, 0.3f, 0.3f, 0.33f, alpha);
    UIFont* font = segmentFont(style_);
    const CGSize size = sizeWithFont(s.title, font);
    // Half the spare room goes on each side: a title 50 wide in a rectangle 80 wide starts 15
    // points in.
    drawAtPoint(s.title, CGPointMake(r.origin.x + (r.size.width - size.width) / 2, r.origin.y + (r.size.height - size.height) / 2),
                r.size.width, font, UILineBreakModeTailTruncation);
}

void UISegmentedControl::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    // This colour shows in the bar style. In the others a tint reaches only the chosen segment,
    // and the outline stays grey.
    float base[3] = {0.43f, 0.52f, 0.64f};
    if (tint_) base[0] = tint_->red(), base[1] = tint_->green(), base[2] = tint_->blue();
    const bool bar = style_ == UISegmentedControlStyleBar;
    // Untinted, each segment is the bundle's art; a tint is a colour chosen at run
    // time, so tinted controls (and any without the art) are drawn here.
    if (!tint_ && drawSegmentsFromArt(bar)) return;
    // The outline, then each segment inside it.
    CGContextSetRGBFillColor(c, bar ? base[0] * 0.6f : 0.55f, bar ? base[1] * 0.6f : 0.55f, bar ? base[2] * 0.6f : 0.58f, 1);
    // Fills the whole bounds, and the segments then cover all but the edges. As each is inset by
    // one point, a one point border stays visible outside and a two point line between neighbours.
    UIFillRoundedRect(c, b, bar ? 5 : 8);
    for (long i = 0; i < numberOfSegments(); ++i) {
        const auto& s = segments_[static_cast<size_t>(i)];
        const CGRect r = CGRectInset(rectForSegmentAtIndex(i), 1, 1);
        const bool on = i == selected_ || i == pressed_;
        if (on) {
            // The chosen segment is the base colour darkened to 75%, or a fixed blue when there is
            // neither a bar style nor a tint.
            if (bar || tint_) CGContextSetRGBFillColor(c, base[0] * 0.75f, base[1] * 0.75f, base[2] * 0.75f, 1);
            else CGContextSetRGBFillColor(c, 0.16f, 0.45f, 0.86f, 1);
        } else if (bar) {
            CGContextSetRGBFillColor(c, base[0], base[1], base[2], 1);
        } else {
            CGContextSetRGBFillColor(c, 0.97f, 0.97f, 0.97f, 1);
        }
        // The radius is one less than the outline's, matching the one point inset so that the
        // border stays even round the corners.
        UIFillRoundedRect(c, r, bar ? 4 : 7);
        if (!on && !bar) {
            CGContextSetRGBFillColor(c, 0.88f, 0.88f, 0.9f, 1);
            // Shades the lower half of a light segment. In a rectangle 42 high the band starts at
            // 21 and is 17 high; the 4 points left at the sides and bottom keep its square corners
            // away from the rounded ones.
            CGContextFillRect(c, CGRectMake(r.origin.x + 4, r.origin.y + r.size.height / 2, r.size.width - 8, r.size.height / 2 - 4));
        }
        // Drawn last, since the fills above would cover it.
        drawSegmentContent(s, r, on, bar);
    }
}
