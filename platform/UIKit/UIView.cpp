#include "UIKit/UIView.h"

#include "UIKit/UIGraphics.h"

#include <algorithm>

#include "UIKit/UIEvent.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIView, NSObject,
    cls.method("setContentScaleFactor:", &UIView::setContentScaleFactor);
    cls.method("contentScaleFactor", &UIView::contentScaleFactor);
    cls.method("layoutSubviews", &UIView::layoutSubviews);
    cls.method("setNeedsLayout", &UIView::setNeedsLayout);
    cls.method("layoutIfNeeded", &UIView::layoutIfNeeded);
    cls.method("removeFromSuperview", &UIView::removeFromSuperview);
)

bool UIView::initWithFrame(CGRect frame) {
    NSObject* made = layerClass()->alloc();
    layer_ = Ref<CALayer>::adopt(NSCast<CALayer>(made));
    if (!layer_) {
        NSRelease(made);
        return false;
    }
    if (!layer_->init()) return false;
    contentScaleFactor_ = UIScreen::mainScreen()->scale();
    layer_->setContentsScale(contentScaleFactor_);
    frame_ = frame;
    bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
    layer_->setBounds(bounds_);
    return true;
}

UIView::~UIView() {
    for (auto& v : subviews_) v->superview_ = nullptr;
}

NSClass* UIView::layerClass() const { return CALayer::staticClass(); }

void UIView::setFrame(CGRect frame) {
    bool resized = frame.size.width != frame_.size.width || frame.size.height != frame_.size.height;
    frame_ = frame;
    if (resized) {
        bounds_.size = frame.size;
        if (layer_) layer_->setBounds(bounds_);
        setNeedsLayout();
    }
}

void UIView::setBounds(CGRect bounds) {
    bool resized = bounds.size.width != bounds_.size.width || bounds.size.height != bounds_.size.height;
    bounds_ = bounds;
    if (layer_) layer_->setBounds(bounds_);
    if (resized) {
        frame_.size = bounds.size;
        setNeedsLayout();
    }
}

void UIView::setContentScaleFactor(float scale) {
    if (scale <= 0 || scale == contentScaleFactor_) return;
    contentScaleFactor_ = scale;
    if (layer_) layer_->setContentsScale(scale);
    setNeedsLayout();
}

std::vector<UIView*> UIView::subviews() const {
    std::vector<UIView*> all;
    for (const auto& v : subviews_) all.push_back(v.get());
    return all;
}

UIWindow* UIView::window() const { return superview_ ? superview_->window() : nullptr; }

void UIView::addSubview(UIView* view) {
    if (!view || view == this || isDescendantOfView(view)) return;
    Ref<UIView> keep(view);
    UIWindow* old = view->window();
    if (view->superview_) {
        std::erase_if(view->superview_->subviews_, [view](const Ref<UIView>& v) { return v.get() == view; });
        view->superview_ = nullptr;
    }
    subviews_.push_back(keep);
    view->superview_ = this;
    view->movedToWindow(old);
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    Ref<UIView> keep(this);
    UIWindow* old = window();
    std::erase_if(superview_->subviews_, [this](const Ref<UIView>& v) { return v.get() == this; });
    superview_ = nullptr;
    movedToWindow(old);
}

void UIView::movedToWindow(UIWindow* old) {
    UIWindow* now = window();
    if (now == old) return;
    if (now) setNeedsLayout();
    didMoveToWindow();
    for (auto& v : subviews_) v->movedToWindow(old);
}

void UIView::bringSubviewToFront(UIView* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](const Ref<UIView>& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    Ref<UIView> keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void UIView::layoutIfNeeded() {
    Ref<UIView> keep(this);
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto& v : std::vector<Ref<UIView>>(subviews_)) v->layoutIfNeeded();
}

CGPoint UIView::convertPointToWindow(CGPoint p) const {
    for (const UIView* v = this; v && v->superview_; v = v->superview_) {
        p.x += v->frame_.origin.x - v->bounds_.origin.x;
        p.y += v->frame_.origin.y - v->bounds_.origin.y;
    }
    return p;
}

CGPoint UIView::convertPointFromWindow(CGPoint p) const {
    CGPoint origin = convertPointToWindow(CGPointZero);
    return CGPointMake(p.x - origin.x, p.y - origin.y);
}

bool UIView::pointInside(CGPoint p, UIEvent*) const {
    return p.x >= bounds_.origin.x && p.y >= bounds_.origin.y && p.x < bounds_.origin.x + bounds_.size.width &&
           p.y < bounds_.origin.y + bounds_.size.height;
}

UIView* UIView::hitTest(CGPoint p, UIEvent* event) {
    if (hidden_ || !userInteraction_ || !pointInside(p, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* v = it->get();
        CGPoint q = CGPointMake(p.x - v->frame_.origin.x + v->bounds_.origin.x,
                                p.y - v->frame_.origin.y + v->bounds_.origin.y);
        if (UIView* hit = v->hitTest(q, event)) return hit;
    }
    return this;
}

void UIView::touchesBegan(UITouchSet*, UIEvent*) {}
void UIView::touchesMoved(UITouchSet*, UIEvent*) {}
void UIView::touchesEnded(UITouchSet*, UIEvent*) {}
void UIView::touchesCancelled(UITouchSet*, UIEvent*) {}

void UIView::displayIfNeeded(CGContext* context) {
    if (!needsDisplay_ || !context) return;
    UIGraphicsPushContext(context);
    try {
        drawRect(bounds_);
    } catch (...) {
        UIGraphicsPopContext();
        throw;
    }
    UIGraphicsPopContext();
    needsDisplay_ = false;
}
