/*
 * Holds a view's geometry, subviews and drawn contents, and passes them on to the layer made in
 * initWithFrame. The setters for position, bounds, transform and opacity call willChange before
 * they store, so the innermost open animation block can note the old value; commitAnimations turns
 * those notes into layer animations. Adding and removing views goes through insertAt and
 * detachFromSuperview, with movedToWindow carrying a change of window down the tree. Layout and
 * drawing wait behind flags until layoutIfNeeded and displayLayerIfNeeded run. The open blocks and
 * the set of classes that draw nothing are shared by all views, on the main thread.
 */
#include "UIKit/UIView.h"

#include "UIKit/UIGraphics.h"

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

#include "Foundation/NSLog.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UILayerTreeRenderer.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIViewAnimationBlock.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIView, UIResponder,
    cls.method("setContentScaleFactor:", &UIView::setContentScaleFactor);
    cls.method("contentScaleFactor", &UIView::contentScaleFactor);
    cls.method("layoutSubviews", &UIView::layoutSubviews);
    cls.method("setNeedsLayout", &UIView::setNeedsLayout);
    cls.method("layoutIfNeeded", &UIView::layoutIfNeeded);
    cls.method("removeFromSuperview", &UIView::removeFromSuperview);
    cls.method("sizeToFit", &UIView::sizeToFit);
)

namespace {

// An open animation block: its settings and the values changed in it, each
// with the value it started from.
struct OpenBlock {
    std::string name;
    Ref<NSObject> context;
    Ref<NSObject> delegate;
    SEL willStart = nullptr;
    SEL didStop = nullptr;
    double duration = 0.2;
    double delay = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    bool fromCurrentState = false;
    struct Change {
        // Retained until the commit, so a view its owner releases inside the block still has a
        // layer to animate.
        Ref<UIView> view;
        std::string keyPath;
        CAAnimationValue from;
    };
    // Holds at most one entry for a view and key path; willChange sees to that.
    std::vector<Change> changes;
};

std::vector<OpenBlock>& openBlocks() {
    static auto* blocks = new std::vector<OpenBlock>();  // main thread only; lives with the process
    return *blocks;
}
// Read when a value changes, not at commit. A change made while this is false leaves no note and
// takes effect at once, even if it is true again by the time the block is committed.
bool g_animationsEnabled = true;

const char* curveName(UIViewAnimationCurve curve) {
    switch (curve) {
    case UIViewAnimationCurveEaseIn: return kCAMediaTimingFunctionEaseIn;
    case UIViewAnimationCurveEaseOut: return kCAMediaTimingFunctionEaseOut;
    case UIViewAnimationCurveLinear: return kCAMediaTimingFunctionLinear;
    // Leaves the switch for the shared return below, which also serves a number outside the
    // enumeration.
    case UIViewAnimationCurveEaseInOut: break;
    }
    return kCAMediaTimingFunctionEaseInEaseOut;
}

bool finiteTransform(CGAffineTransform t) {
    // The determinant a * d - b * c must not be zero, or there is no inverse. A width scaled to
    // nothing, a = 0 and d = 1 with b = c = 0, gives 0 and is turned down although all six numbers
    // are finite.
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty) && t.a * t.d - t.b * t.c != 0;
}

}  // namespace

bool UIView::initWithFrame(CGRect frame) {
    NSObject* made = layerClass()->alloc();
    // Takes over the reference that alloc gave. When the object is not a CALayer the cast yields
    // null and nothing is adopted, so it has to be released by hand below.
    layer_ = Ref<CALayer>::adopt(NSCast<CALayer>(made));
    if (!layer_) {
        NSRelease(made);
        return false;
    }
    if (!layer_->init()) return false;
    // The layers' tree is the views': this view draws its layer's.
    layer_->setTreeRenderer([this](CGContext* context) { UILayerTreeRenderer::render(this, context); });
    contentScaleFactor_ = UIScreen::mainScreen()->scale();
    layer_->setContentsScale(contentScaleFactor_);
    // Stored directly rather than through setFrame, so a view made inside an open animation block
    // leaves no notes in it. A frame of (10, 20, 100, 50) becomes bounds (0, 0, 100, 50) and
    // center (60, 45).
    bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
    center_ = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    layer_->setBounds(bounds_);
    layer_->setPosition(center_);
    layer_->setOpaque(opaque_);
    return true;
}

UIView::~UIView() {
    // Subviews retained elsewhere outlive this view and must not keep a pointer to it. The same
    // goes for a retained layer, whose renderer has captured this.
    for (auto& v : subviews_) v->superview_ = nullptr;
    if (layer_) layer_->setTreeRenderer(nullptr);
}

// --- geometry ----------------------------------------------------------------------

void UIView::willChange(const char* keyPath) {
    // Has to run before the new value reaches the layer, because the old one is read from there.
    auto& blocks = openBlocks();
    if (blocks.empty() || !g_animationsEnabled || !layer_) return;
    OpenBlock& block = blocks.back();
    // The first change of a key path is the one that counts. Alpha going from 1 to 0.5 to 0 in one
    // block notes 1 once; the commit then finds 0 in the layer and animates from 1 to 0.
    for (const auto& c : block.changes)
        if (c.view.get() == this && c.keyPath == keyPath) return;
    // stateAt gives the values as running animations show them now, so an interrupted movement
    // continues from where it is seen. The model state already holds that movement's end value,
    // and starting there would make the view jump.
    const CALayerState state = block.fromCurrentState ? layer_->stateAt(CACurrentMediaTime()) : layer_->modelState();
    block.changes.push_back({Ref<UIView>(this), keyPath, CAPropertyAnimation::valueForKeyPath(state, keyPath)});
}

void UIView::setCenter(CGPoint center) {
    willChange("position");
    center_ = center;
    if (layer_) layer_->setPosition(center);
}

void UIView::setTransform(CGAffineTransform transform) {
    willChange("transform");
    transform_ = transform;
    if (layer_) layer_->setAffineTransform(transform);
}

void UIView::setHidden(bool hidden) {
    // No willChange here: hiding is not animated, even inside a block.
    hidden_ = hidden;
    if (layer_) layer_->setHidden(hidden);
}

void UIView::setOpaque(bool opaque) {
    opaque_ = opaque;
    if (layer_) layer_->setOpaque(opaque);
}

void UIView::setClipsToBounds(bool clips) {
    if (layer_) layer_->setMasksToBounds(clips);
}

CGAffineTransform UIView::placement(CGPoint center, CGRect bounds, CGAffineTransform transform) {
    // p -> center + transform(p - middle of the bounds)
    const CGAffineTransform toMiddle = CGAffineTransformMakeTranslation(-(bounds.origin.x + bounds.size.width / 2),
                                                                        -(bounds.origin.y + bounds.size.height / 2));
    // Concat applies its first argument first. With bounds (0, 0, 100, 50), center (200, 100) and
    // no transform, the corner (0, 0) goes to (-50, -25) and from there to (150, 75).
    return CGAffineTransformConcat(CGAffineTransformConcat(toMiddle, transform),
                                   CGAffineTransformMakeTranslation(center.x, center.y));
}

CGSize UIView::sizeThatFits(CGSize) const { return bounds_.size; }

void UIView::sizeToFit() {
    const CGSize size = sizeThatFits(bounds_.size);
    CGRect b = bounds_;
    b.size = size;
    // The center stays, so the view grows about its middle: 20 wide around x = 50 it starts at 40,
    // and at 40 wide it starts at 30.
    setBounds(b);
}

CGRect UIView::contentRect(UIViewContentMode mode, CGRect b, CGSize c) {
    const float bw = b.size.width, bh = b.size.height;
    float w = c.width, h = c.height;
    // Written as negations so that NaN is caught along with zero and negative sizes. The divisions
    // below rely on both sides being above zero.
    if (!(c.width > 0) || !(c.height > 0)) return b;
    switch (mode) {
    case UIViewContentModeScaleToFill:
    case UIViewContentModeRedraw: return b;
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
        const float sx = bw / c.width, sy = bh / c.height;
        // In bounds of 100 by 50, content of 20 by 20 gives sx = 5 and sy = 2.5. Fit takes 2.5 and
        // yields 50 by 50, set in by 25 at the left. Fill takes 5 and yields 100 by 100, starting
        // 25 above the bounds.
        const float s = mode == UIViewContentModeScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        w = c.width * s, h = c.height * s;
        return CGRectMake(b.origin.x + (bw - w) / 2, b.origin.y + (bh - h) / 2, w, h);
    }
    default: break;
    }
    // The remaining modes keep the content's own size. It begins centred on both axes and a
    // matching test moves one axis to an edge, so a corner mode matches two tests and
    // UIViewContentModeCenter none.
    float x = b.origin.x + (bw - w) / 2, y = b.origin.y + (bh - h) / 2;
    if (mode == UIViewContentModeTop || mode == UIViewContentModeTopLeft || mode == UIViewContentModeTopRight)
        y = b.origin.y;
    if (mode == UIViewContentModeBottom || mode == UIViewContentModeBottomLeft || mode == UIViewContentModeBottomRight)
        y = b.origin.y + bh - h;
    if (mode == UIViewContentModeLeft || mode == UIViewContentModeTopLeft || mode == UIViewContentModeBottomLeft)
        x = b.origin.x;
    if (mode == UIViewContentModeRight || mode == UIViewContentModeTopRight || mode == UIViewContentModeBottomRight)
        x = b.origin.x + bw - w;
    return CGRectMake(x, y, w, h);
}

// --- autoresizing ------------------------------------------------------------------

namespace {
// Shares `delta` among up to three lengths, those flexible taking part in
// proportion to their lengths (equally when those are all zero). Answers
// the new lengths.
void share(float delta, const float length[3], const bool flexible[3], float out[3]) {
    // Lengths 10, 20 and 30 with the first two flexible and a delta of 30: the total is 30, the
    // parts are one third and two thirds, and the result is 20, 40 and 30.
    float total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = length[i];
        if (flexible[i]) {
            // A margin is negative where the view sticks out of its superview. Counting it as zero
            // here and below keeps the parts from going negative and lets them add up to 1, so the
            // whole delta is handed out.
            total += std::max(length[i], 0.0f);
            ++count;
        }
    }
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flexible[i]) continue;
        const float part = total > 0 ? std::max(length[i], 0.0f) / total : 1.0f / static_cast<float>(count);
        out[i] = length[i] + delta * part;
    }
}
}  // namespace

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    // Walks a copy that retains the views, so a change to the list during resizing cannot upset
    // the loop.
    for (auto& v : std::vector<Ref<UIView>>(subviews_)) v->autoresize(oldSize, bounds_.size);
}

void UIView::autoresize(CGSize oldSuper, CGSize newSuper) {
    const unsigned m = autoresizingMask_;
    if (m == UIViewAutoresizingNone) return;
    const CGRect f = frame();
    const float dw = newSuper.width - oldSuper.width, dh = newSuper.height - oldSuper.height;
    float x[3], y[3];
    // Left margin, width and right margin add up to the old superview's width, so sharing dw among
    // them makes them add up to the new one. If none of the three is flexible they come back
    // unchanged, and the view stays at its distance from the left edge.
    const float lx[3] = {f.origin.x, f.size.width, oldSuper.width - f.origin.x - f.size.width};
    const bool fx[3] = {(m & UIViewAutoresizingFlexibleLeftMargin) != 0, (m & UIViewAutoresizingFlexibleWidth) != 0,
                        (m & UIViewAutoresizingFlexibleRightMargin) != 0};
    const float ly[3] = {f.origin.y, f.size.height, oldSuper.height - f.origin.y - f.size.height};
    const bool fy[3] = {(m & UIViewAutoresizingFlexibleTopMargin) != 0, (m & UIViewAutoresizingFlexibleHeight) != 0,
                        (m & UIViewAutoresizingFlexibleBottomMargin) != 0};
    share(dw, lx, fx, x);
    share(dh, ly, fy, y);
    const CGRect n = CGRectMake(x[0], y[0], x[1], y[1]);
    if (n.origin.x == f.origin.x && n.origin.y == f.origin.y && n.size.width == f.size.width &&
        n.size.height == f.size.height)
        return;
    if (CGAffineTransformIsIdentity(transform_)) {
        setFrame(n);
        return;
    }
    // A turned view: the frame's sides are the bounds' sides the other way round.
    const bool turned = std::fabs(transform_.b) > std::fabs(transform_.a);
    // Ratios, not lengths, because the transform may scale as well as turn. Bounds of 100 by 50
    // under a quarter turn have a frame of 50 by 100; widening that to 60 gives sx = 1.2, which
    // goes to the bounds' height and makes it 60. A side of zero keeps the ratio 1 to avoid
    // dividing by it.
    const float sx = f.size.width != 0 ? n.size.width / f.size.width : 1;
    const float sy = f.size.height != 0 ? n.size.height / f.size.height : 1;
    CGRect b = bounds_;
    b.size.width *= turned ? sy : sx;
    b.size.height *= turned ? sx : sy;
    setCenter(CGPointMake(n.origin.x + n.size.width / 2, n.origin.y + n.size.height / 2));
    setBounds(b);
}

NSClass* UIView::layerClass() const { return CALayer::staticClass(); }

// Worked out from center, bounds and transform on each call, not stored. Under a transform the
// answer is the upright box around the transformed bounds: 100 by 50 centred on (200, 100) and
// turned by a quarter reports (175, 50, 50, 100).
CGRect UIView::frame() const {
    const CGRect untransformed = CGRectMake(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2,
                                            bounds_.size.width, bounds_.size.height);
    if (CGAffineTransformIsIdentity(transform_)) return untransformed;
    return CGRectApplyAffineTransform(bounds_, transformToSuperview());
}

void UIView::setFrame(CGRect frame) {
    // The rectangle is read as if there were no transform, which is why autoresize comes here for
    // the identity alone. Going through both setters notes position and bounds separately in an
    // open block; the bounds' origin is kept.
    setCenter(CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2));
    CGRect bounds = bounds_;
    bounds.size = frame.size;
    setBounds(bounds);
}

void UIView::setBounds(CGRect bounds) {
    const bool resized = bounds.size.width != bounds_.size.width || bounds.size.height != bounds_.size.height;
    const bool moved = resized || bounds.origin.x != bounds_.origin.x || bounds.origin.y != bounds_.origin.y;
    if (moved) willChange("bounds");
    // Saved before the store. resizeSubviewsWithOldSize takes the old size as its argument but
    // reads the new one from bounds_, so it must run after bounds_ is set.
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    if (layer_) layer_->setBounds(bounds_);
    if (resized) {
        setNeedsLayout();
        setNeedsDisplay();
        if (autoresizesSubviews_) resizeSubviewsWithOldSize(oldSize);
    }
}

CGAffineTransform UIView::transformToSuperview() const { return placement(center_, bounds_, transform_); }

CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    // The topmost view's own placement is left out, so the result is in that view's coordinates:
    // the window's, when the tree hangs in one. Views of a tree without a window can still be
    // converted among each other.
    for (const UIView* v = this; v && v->superview_; v = v->superview_)
        t = CGAffineTransformConcat(t, v->transformToSuperview());
    return t;
}

void UIView::setAlpha(float alpha) {
    willChange("opacity");
    if (layer_) layer_->setOpacity(alpha);
}

void UIView::setBackgroundColor(UIColor* color) {
    if (color == backgroundColor_.get()) return;
    backgroundColor_ = color;
    setNeedsDisplay();
}

void UIView::setContentScaleFactor(float scale) {
    // The negated test drops NaN along with zero and negative scales. An unchanged scale causes no
    // new layout or drawing.
    if (!(scale > 0) || scale == contentScaleFactor_) return;
    contentScaleFactor_ = scale;
    if (layer_) layer_->setContentsScale(scale);
    setNeedsLayout();
    setNeedsDisplay();
}

std::vector<UIView*> UIView::subviews() const {
    std::vector<UIView*> all;
    for (const auto& v : subviews_) all.push_back(v.get());
    return all;
}

UIWindow* UIView::window() const { return superview_ ? superview_->window() : nullptr; }

// The index lies past the end, and insertAt cuts it back to the list's size. A view that is
// already a subview here moves to the front.
void UIView::addSubview(UIView* view) { insertSubviewAtIndex(view, static_cast<long>(subviews_.size()) + 1); }

void UIView::detachFromSuperview() {
    UIView* parent = superview_;
    if (!parent) return;
    // The superview's list may hold the last reference; without this one the erase below could
    // destroy the view before superview_ is cleared.
    Ref<UIView> keep(this);
    parent->willRemoveSubview(this);
    std::erase_if(parent->subviews_, [this](const Ref<UIView>& v) { return v.get() == this; });
    superview_ = nullptr;
}

void UIView::insertAt(UIView* view, size_t index) {
    if (!view) return;
    // Such an insertion would close a ring. Walks up superview_, as in transformToWindow, would
    // not end, and views retaining each other in a circle would not be freed.
    if (view == this || isDescendantOfView(view)) {
        NSLog("UIView: refused to add %s to itself or to one of its own subviews", view->className());
        return;
    }
    Ref<UIView> keep(view);
    // Taken before the move because window() follows superview_; movedToWindow compares it with
    // the window found afterwards.
    UIWindow* old = view->window();
    const bool sameParent = view->superview_ == this;
    if (!sameParent) view->willMoveToSuperview(this);
    // Within the same superview this is a change of order: the hooks and the window notice are
    // skipped, here and after the insertion.
    if (sameParent) {
        std::erase_if(subviews_, [view](const Ref<UIView>& v) { return v.get() == view; });
    } else {
        view->detachFromSuperview();
        if (view->superview_) return;  // a hook put it elsewhere
    }
    // Clamped this late because taking the view out, or a hook that ran meanwhile, may have
    // shortened the list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
    view->superview_ = this;
    if (sameParent) return;
    // By now the list and superview_ agree, so the hooks called from here on find the view in its
    // new place.
    view->movedToWindow(old);
    view->didMoveToSuperview();
    didAddSubview(view);
}

void UIView::insertSubviewAtIndex(UIView* view, long index) {
    insertAt(view, index < 0 ? 0 : static_cast<size_t>(index));
}

void UIView::insertSubviewBelowSubview(UIView* view, UIView* sibling) {
    if (view == sibling) return;
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const Ref<UIView>& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    size_t index = static_cast<size_t>(it - subviews_.begin());
    // insertAt takes the view out first, which moves later siblings down by one. With A, B, C and
    // A going below C, the sibling's index 2 becomes 1, and inserting there gives B, A, C.
    if (view && view->superview_ == this) {
        auto own = std::find_if(subviews_.begin(), subviews_.end(), [view](const Ref<UIView>& v) { return v.get() == view; });
        if (own < it) --index;
    }
    insertAt(view, index);
}

void UIView::insertSubviewAboveSubview(UIView* view, UIView* sibling) {
    if (view == sibling) return;
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const Ref<UIView>& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    // One past the sibling, less one if the view itself stood before it. With A, B, C and A going
    // above B, 2 becomes 1 and the result is B, A, C.
    size_t index = static_cast<size_t>(it - subviews_.begin()) + 1;
    if (view && view->superview_ == this) {
        auto own = std::find_if(subviews_.begin(), subviews_.end(), [view](const Ref<UIView>& v) { return v.get() == view; });
        if (own < it) --index;
    }
    insertAt(view, index);
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    // Keeps the view alive for the window notice and the last hook, which run after the superview
    // has let go of it.
    Ref<UIView> keep(this);
    UIWindow* old = window();
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    movedToWindow(old);
    didMoveToSuperview();
}

void UIView::movedToWindow(UIWindow* old) {
    UIWindow* now = window();
    // Covers moves inside one window and between trees that have none; neither is reported further
    // down.
    if (now == old) return;
    if (now) setNeedsLayout();
    // A first responder leaving its window lets go.
    if (!now && isFirstResponder()) resignFirstResponder();
    didMoveToWindow();
    // The copy is taken after didMoveToWindow, which may have changed the subviews. They get the
    // same old window and compare it with their own present one.
    for (auto& v : std::vector<Ref<UIView>>(subviews_)) v->movedToWindow(old);
}

void UIView::bringSubviewToFront(UIView* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const Ref<UIView>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // The list may hold the last reference, so the view is retained across the erase. The end of
    // the list is the front, as hitTest assumes.
    Ref<UIView> keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void UIView::sendSubviewToBack(UIView* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const Ref<UIView>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    Ref<UIView> keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

UIView* UIView::viewWithTag(int tag) {
    // Searches depth first, beginning with this view. When several views share a tag, the first
    // one met is returned.
    if (tag_ == tag) return this;
    for (auto& v : subviews_)
        if (UIView* found = v->viewWithTag(tag)) return found;
    return nullptr;
}

UIResponder* UIView::nextResponder() const {
    // A view with a controller passes events to it, not straight to the superview.
    if (viewController_) return viewController_;
    return superview_;
}

bool UIView::becomeFirstResponder() {
    // The counterpart of movedToWindow, which makes a first responder resign once it has no
    // window.
    if (!window()) return false;
    return UIResponder::becomeFirstResponder();
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void UIView::layoutIfNeeded() {
    Ref<UIView> keep(this);
    if (needsLayout_) {
        // Cleared before the call, so a request for layout made inside layoutSubviews survives for
        // the next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Copied after layoutSubviews has run, so subviews it added are laid out in this same pass.
    for (auto& v : std::vector<Ref<UIView>>(subviews_)) v->layoutIfNeeded();
}

CGRect UIView::convertRectToView(CGRect r, const UIView* view) const {
    CGAffineTransform t = transformToWindow();
    // Goes up to the shared root and down again through the other view's inverse. A null view
    // leaves the result in root coordinates.
    if (view) t = CGAffineTransformConcat(t, CGAffineTransformInvert(view->transformToWindow()));
    return CGRectApplyAffineTransform(r, t);
}

CGRect UIView::convertRectFromView(CGRect r, const UIView* view) const {
    CGAffineTransform t = CGAffineTransformInvert(transformToWindow());
    // The other view's way up must be applied first, then the inverse of this view's, hence the
    // argument order.
    if (view) t = CGAffineTransformConcat(view->transformToWindow(), t);
    return CGRectApplyAffineTransform(r, t);
}

CGPoint UIView::convertPointToWindow(CGPoint p) const {
    return CGPointApplyAffineTransform(p, transformToWindow());
}

CGPoint UIView::convertPointFromWindow(CGPoint p) const {
    return CGPointApplyAffineTransform(p, CGAffineTransformInvert(transformToWindow()));
}

CGPoint UIView::convertPointToView(CGPoint p, const UIView* view) const {
    CGPoint w = convertPointToWindow(p);
    return view ? view->convertPointFromWindow(w) : w;
}

CGPoint UIView::convertPointFromView(CGPoint p, const UIView* view) const {
    return convertPointFromWindow(view ? view->convertPointToWindow(p) : p);
}

bool UIView::pointInside(CGPoint p, UIEvent*) const {
    // The left and top edges belong to the view, the right and bottom ones do not. Two views
    // meeting at x = 100 therefore do not both claim a point there.
    return p.x >= bounds_.origin.x && p.y >= bounds_.origin.y && p.x < bounds_.origin.x + bounds_.size.width &&
           p.y < bounds_.origin.y + bounds_.size.height;
}

UIView* UIView::hitTest(CGPoint p, UIEvent* event) {
    // The bounds are checked before the subviews are asked, so the part of a subview that reaches
    // outside this view takes no touches. A nearly transparent view counts as hidden.
    if (hidden_ || !userInteraction_ || alpha() < 0.01f || !pointInside(p, event)) return nullptr;
    // Runs backwards because later subviews lie in front; the first hit is the frontmost.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* v = it->get();
        // A view of no size or a flattened turn takes nothing.
        if (!finiteTransform(v->transform_)) continue;
        CGPoint q = CGPointApplyAffineTransform(p, CGAffineTransformInvert(v->transformToSuperview()));
        if (UIView* hit = v->hitTest(q, event)) return hit;
    }
    return this;
}

// --- animation blocks ----------------------------------------------------------------

void UIView::beginAnimations(const std::string& animationID, NSObject* context) {
    OpenBlock block;
    block.name = animationID;
    block.context = context;
    openBlocks().push_back(std::move(block));
}

void UIView::commitAnimations() {
    auto& blocks = openBlocks();
    if (blocks.empty()) return;
    // Taken off the stack before any animation is made, so an enclosing block is the innermost
    // again. The local block retains the changed views until this method returns, which the plain
    // pointers in onViews depend on.
    OpenBlock block = std::move(blocks.back());
    blocks.pop_back();
    Ref<UIViewAnimationBlock> record = Ref<UIViewAnimationBlock>::adopt(new UIViewAnimationBlock());
    record->name = block.name;
    record->context = block.context;
    record->delegate = block.delegate;
    record->willStartSelector = block.willStart;
    record->didStopSelector = block.didStop;
    // Infinite, NaN and negative times become 0. A duration of 0 produces no animations, and the
    // views simply keep the values already set.
    const double delay = std::isfinite(block.delay) && block.delay > 0 ? block.delay : 0;
    const double duration = std::isfinite(block.duration) && block.duration > 0 ? block.duration : 0;
    std::vector<Ref<CABasicAnimation>> made;
    std::vector<UIView*> onViews;
    for (const auto& c : block.changes) {
        CALayer* layer = c.view->layer();
        if (!layer || duration <= 0) continue;
        const CAAnimationValue to = CAPropertyAnimation::valueForKeyPath(layer->modelState(), c.keyPath);
        bool same = to.kind == c.from.kind;
        // A value that ended where it began, such as a center set to its old place, needs no
        // animation and is not counted.
        for (int i = 0; same && i < 6; ++i) same = to.v[i] == c.from.v[i];
        if (same) continue;
        CABasicAnimation* a = CABasicAnimation::animationWithKeyPath(c.keyPath);
        a->setFromValue(c.from);
        a->setToValue(to);
        a->setDuration(duration);
        if (delay > 0) a->setBeginTime(CACurrentMediaTime() + delay);
        // The layer's model already holds the end value. Without this mode the view would show it
        // during the delay and jump back when the animation starts.
        a->setFillMode(kCAFillModeBackwards);
        a->setTimingFunction(CAMediaTimingFunction::functionWithName(curveName(block.curve)));
        a->setDelegate(record.get());
        made.emplace_back(a);
        onViews.push_back(c.view.get());
    }
    // Counted before any is added: adding one may stop (replace) another of this block.
    record->setAnimationCount(static_cast<int>(made.size()));
    for (size_t i = 0; i < made.size(); ++i) onViews[i]->layer()->addAnimation(made[i].get(), made[i]->keyPath());
}

namespace {
// The pointer leads into the vector and is good until the next block is opened or committed, so
// callers use it at once. Null means no block is open, and the setters below then do nothing.
OpenBlock* innermost() { return openBlocks().empty() ? nullptr : &openBlocks().back(); }
}  // namespace

void UIView::setAnimationDuration(double seconds) {
    // Read at commit, so it covers changes made before this call as well.
    if (OpenBlock* b = innermost()) b->duration = seconds;
}
void UIView::setAnimationDelay(double seconds) {
    if (OpenBlock* b = innermost()) b->delay = seconds;
}
void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (OpenBlock* b = innermost()) b->curve = curve;
}
void UIView::setAnimationDelegate(NSObject* delegate) {
    if (OpenBlock* b = innermost()) b->delegate = delegate;
}
void UIView::setAnimationWillStartSelector(SEL selector) {
    if (OpenBlock* b = innermost()) b->willStart = selector;
}
void UIView::setAnimationDidStopSelector(SEL selector) {
    if (OpenBlock* b = innermost()) b->didStop = selector;
}
void UIView::setAnimationBeginsFromCurrentState(bool fromCurrent) {
    // Unlike duration, delay and curve, this is read as each change is noted. It has to be set
    // before the values are changed.
    if (OpenBlock* b = innermost()) b->fromCurrentState = fromCurrent;
}
void UIView::setAnimationsEnabled(bool enabled) { g_animationsEnabled = enabled; }
bool UIView::areAnimationsEnabled() { return g_animationsEnabled; }

void UIView::displayIfNeeded(CGContext* context) {
    if (!needsDisplay_ || !context) return;
    UIGraphicsPushContext(context);
    try {
        drawRect(bounds_);
    } catch (...) {
        // Popped on the way out too, or later drawing would go to this view's context.
        // needsDisplay_ stays set after an exception, so the drawing is tried again.
        UIGraphicsPopContext();
        throw;
    }
    UIGraphicsPopContext();
    needsDisplay_ = false;
}

namespace {
// The view classes whose drawRect is UIView's own, found as they are first
// rendered. Main thread only, as the views are.
std::unordered_set<std::type_index>& uiViewClassesDrawingNothing() {
    static std::unordered_set<std::type_index> classes;
    return classes;
}
}  // namespace

bool UIView::displayLayerIfNeeded(int maxPixels) {
    if (!needsDisplay_ || !layer_) return false;
    float scale = contentScaleFactor_;
    // Rounded up so that a part of a pixel at the edge gets a whole one: 10.1 at scale 2 is 20.2
    // and takes 21. The small subtraction keeps a float error such as 20.0001 from costing an
    // extra pixel.
    float fw = std::ceil(bounds_.size.width * scale - 1e-3f), fh = std::ceil(bounds_.size.height * scale - 1e-3f);
    // A side beyond what a texture can hold is drawn at a scale that fits.
    const float limit = static_cast<float>(std::clamp(maxPixels, 1, 8192));
    if (fw > limit || fh > limit) {
        // The longer side decides and both shrink alike. 5000 by 100 at scale 2 with a limit of
        // 4096 would be 10000 by 200; the scale becomes 0.8192 and the bitmap 4096 by 82.
        scale *= limit / std::max(bounds_.size.width * scale, bounds_.size.height * scale);
        fw = std::min(std::ceil(bounds_.size.width * scale - 1e-3f), limit);
        fh = std::min(std::ceil(bounds_.size.height * scale - 1e-3f), limit);
    }
    // The tests are negated so that NaN fails them and ends here with the empty sizes. An infinite
    // side also arrives as NaN, from infinity times the zero scale worked out above.
    if (!(fw >= 1 && fh >= 1) || !(fw <= limit && fh <= limit)) {
        layer_->clearContents();
        needsDisplay_ = false;
        return true;
    }
    const int w = static_cast<int>(fw), h = static_cast<int>(fh);
    const bool fills = backgroundColor_ && backgroundColor_->alpha() > 0;
    // A plain colour fills the bounds alike: no bitmap need hold it.
    const bool solidFill = fills && !backgroundColor_->patternImage();
    const auto setSolid = [&] {
        const float a = backgroundColor_->alpha();
        // Colour times alpha, the premultiplied form the bitmap below uses as well: red 0.8 at
        // alpha 0.5 is passed as 0.4.
        const float rgba[4] = {backgroundColor_->red() * a, backgroundColor_->green() * a, backgroundColor_->blue() * a, a};
        layer_->setSolidContents(rgba, w, h);
        renderedContentsVersion_ = layer_->contentsVersion();
    };
    // A container with nothing to draw has no contents but its background
    // colour: no bitmap of its whole bounds is cleared, drawn in and searched
    // for a drawn pixel.
    if ((!fills || solidFill) && uiViewClassesDrawingNothing().count(std::type_index(typeid(*this)))) {
        needsDisplay_ = false;
        if (fills) {
            setSolid();
            return true;
        }
        layer_->setContents({}, w, h);
        renderedContentsVersion_ = layer_->contentsVersion();
        return false;
    }
    // Zeroed, so whatever is not painted stays fully transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels.data(), w, h, 8, static_cast<size_t>(w) * 4, space,
                                                 kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    if (!context) {
        layer_->clearContents();
        needsDisplay_ = false;
        return true;
    }
    // The view's own coordinates, y down, at the content scale.
    CGContextTranslateCTM(context, 0, static_cast<float>(h));
    // The bitmap context has its origin at the bottom, so y is flipped after moving up by h. At
    // scale 2 the view's y = 10 lands at h - 20, which is 20 pixels below the top.
    CGContextScaleCTM(context, scale, -scale);
    CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
    if (fills) {
        CGContextSetRGBFillColor(context, backgroundColor_->red(), backgroundColor_->green(),
                                 backgroundColor_->blue(), backgroundColor_->alpha());
        CGContextFillRect(context, bounds_);
        // Gives drawRect opaque black to start with instead of the background colour just used.
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    }
    // Lowered before the drawing and read after it. If it is up by then, the class is remembered,
    // and its views skip the bitmap from the next rendering on.
    drewNothing_ = false;
    try {
        displayIfNeeded(context);
    } catch (...) {
        CGContextRelease(context);
        throw;
    }
    CGContextRelease(context);
    needsDisplay_ = false;
    if (drewNothing_) {
        uiViewClassesDrawingNothing().insert(std::type_index(typeid(*this)));
        if (solidFill) {
            // The bitmap just filled is dropped in favour of the plain colour, giving the same
            // contents as the shortcut above does later.
            setSolid();
            return true;
        }
    }
    // Nothing drawn (a plain container): no contents to composite.
    if (std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; })) pixels.clear();
    layer_->setContents(std::move(pixels), w, h);
    renderedContentsVersion_ = layer_->contentsVersion();
    return true;
}

void UIView::releaseRenderedLayerPixels() {
    // Equal versions mean the layer still shows what this view rendered. Contents set by someone
    // else since then have another version and are kept, because this view could not draw them
    // again.
    if (layer_ && renderedContentsVersion_ != 0 && layer_->contentsVersion() == renderedContentsVersion_)
        layer_->releaseContentsPixels();
}

bool UIView::redisplayReleasedLayer(int maxPixels) {
    if (!layer_ || !layer_->contentsPixelsReleased()) return false;
    // Raised first, since displayLayerIfNeeded returns at once for a view that needs no display.
    needsDisplay_ = true;
    return displayLayerIfNeeded(maxPixels);
}

bool UIView::initWithCoder(NSCoder* coder) {
    auto* c = NSCast<UINibCoder>(coder);
    if (!c) return initWithFrame(CGRectZero);
    if (!c->containsValueForKey("frame")) c->fail("property \"frame\" is missing");
    // Comes before the other properties because it creates the layer. setAlpha and
    // setClipsToBounds store nothing in the view itself, so without a layer their values would be
    // lost.
    if (!initWithFrame(c->rect("frame"))) return false;
    setTag(c->integer("tag", 0));
    setHidden(c->flag("hidden", false));
    const float a = c->number("alpha", 1);
    if (a < 0 || a > 1) c->fail("property \"alpha\" is not within 0 and 1");
    else setAlpha(a);
    if (UIColor* bg = c->color("backgroundColor")) setBackgroundColor(bg);
    // The current mode is the fallback for a missing key, so a default chosen by a subclass
    // survives. The mask and the flags below work the same way.
    setContentMode(static_cast<UIViewContentMode>(c->enumeration(
        "contentMode",
        {{"scaleToFill", UIViewContentModeScaleToFill}, {"scaleAspectFit", UIViewContentModeScaleAspectFit},
         {"scaleAspectFill", UIViewContentModeScaleAspectFill}, {"redraw", UIViewContentModeRedraw},
         {"center", UIViewContentModeCenter}, {"top", UIViewContentModeTop}, {"bottom", UIViewContentModeBottom},
         {"left", UIViewContentModeLeft}, {"right", UIViewContentModeRight}, {"topLeft", UIViewContentModeTopLeft},
         {"topRight", UIViewContentModeTopRight}, {"bottomLeft", UIViewContentModeBottomLeft},
         {"bottomRight", UIViewContentModeBottomRight}},
        contentMode())));
    setAutoresizingMask(c->mask("autoresizingMask",
                                {{"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
                                 {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
                                 {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
                                 {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
                                 {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
                                 {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin}},
                                autoresizingMask()));
    setClipsToBounds(c->flag("clipsToBounds", clipsToBounds()));
    setUserInteractionEnabled(c->flag("userInteractionEnabled", isUserInteractionEnabled()));
    setOpaque(c->flag("opaque", isOpaque()));
    return true;
}
