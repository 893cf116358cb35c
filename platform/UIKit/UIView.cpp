#include "UIKit/UIView.h"

#include "UIKit/UIGraphics.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIEvent.h"
#include "UIKit/UILayerTreeRenderer.h"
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
    // The layers' tree is the views': this view draws its layer's.
    layer_->setTreeRenderer([this](CGContext* context) { UILayerTreeRenderer::render(this, context); });
    contentScaleFactor_ = UIScreen::mainScreen()->scale();
    layer_->setContentsScale(contentScaleFactor_);
    bounds_ = CGRectMake(0, 0, frame.size.width, frame.size.height);
    center_ = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    layer_->setBounds(bounds_);
    return true;
}

UIView::~UIView() {
    for (auto& v : subviews_) v->superview_ = nullptr;
    if (layer_) layer_->setTreeRenderer(nullptr);
}

NSClass* UIView::layerClass() const { return CALayer::staticClass(); }

CGRect UIView::frame() const {
    const CGRect untransformed = CGRectMake(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2,
                                            bounds_.size.width, bounds_.size.height);
    if (CGAffineTransformIsIdentity(transform_)) return untransformed;
    return CGRectApplyAffineTransform(bounds_, transformToSuperview());
}

void UIView::setFrame(CGRect frame) {
    center_ = CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2);
    CGRect bounds = bounds_;
    bounds.size = frame.size;
    setBounds(bounds);
}

void UIView::setBounds(CGRect bounds) {
    bool resized = bounds.size.width != bounds_.size.width || bounds.size.height != bounds_.size.height;
    bounds_ = bounds;
    if (layer_) layer_->setBounds(bounds_);
    if (resized) {
        setNeedsLayout();
        setNeedsDisplay();
    }
}

CGAffineTransform UIView::transformToSuperview() const {
    // p -> center + transform(p - middle of the bounds)
    const CGAffineTransform toMiddle = CGAffineTransformMakeTranslation(-(bounds_.origin.x + bounds_.size.width / 2),
                                                                        -(bounds_.origin.y + bounds_.size.height / 2));
    return CGAffineTransformConcat(CGAffineTransformConcat(toMiddle, transform_),
                                   CGAffineTransformMakeTranslation(center_.x, center_.y));
}

CGAffineTransform UIView::transformToWindow() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    for (const UIView* v = this; v && v->superview_; v = v->superview_)
        t = CGAffineTransformConcat(t, v->transformToSuperview());
    return t;
}

void UIView::setAlpha(float alpha) {
    if (layer_) layer_->setOpacity(alpha);
}

void UIView::setBackgroundColor(UIColor* color) {
    if (color == backgroundColor_.get()) return;
    backgroundColor_ = color;
    setNeedsDisplay();
}

void UIView::setContentScaleFactor(float scale) {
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
    return p.x >= bounds_.origin.x && p.y >= bounds_.origin.y && p.x < bounds_.origin.x + bounds_.size.width &&
           p.y < bounds_.origin.y + bounds_.size.height;
}

UIView* UIView::hitTest(CGPoint p, UIEvent* event) {
    if (hidden_ || !userInteraction_ || alpha() < 0.01f || !pointInside(p, event)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        UIView* v = it->get();
        CGPoint q = CGPointApplyAffineTransform(p, CGAffineTransformInvert(v->transformToSuperview()));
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

bool UIView::displayLayerIfNeeded() {
    if (!needsDisplay_ || !layer_) return false;
    const float scale = contentScaleFactor_;
    const float fw = std::ceil(bounds_.size.width * scale - 1e-3f), fh = std::ceil(bounds_.size.height * scale - 1e-3f);
    // A side beyond what a texture can hold is not drawn (the bitmap context refuses it too).
    if (!(fw >= 1 && fh >= 1) || fw > 8192 || fh > 8192) {
        layer_->clearContents();
        needsDisplay_ = false;
        return true;
    }
    const int w = static_cast<int>(fw), h = static_cast<int>(fh);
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
    CGContextScaleCTM(context, scale, -scale);
    CGContextTranslateCTM(context, -bounds_.origin.x, -bounds_.origin.y);
    if (backgroundColor_ && backgroundColor_->alpha() > 0) {
        CGContextSetRGBFillColor(context, backgroundColor_->red(), backgroundColor_->green(),
                                 backgroundColor_->blue(), backgroundColor_->alpha());
        CGContextFillRect(context, bounds_);
        CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    }
    try {
        displayIfNeeded(context);
    } catch (...) {
        CGContextRelease(context);
        throw;
    }
    CGContextRelease(context);
    needsDisplay_ = false;
    // Nothing drawn (a plain container): no contents to composite.
    if (std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0; })) pixels.clear();
    layer_->setContents(std::move(pixels), w, h);
    return true;
}
