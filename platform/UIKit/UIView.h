#pragma once
// A rectangle of the screen in a tree of views, backed by a layer.
//
// Geometry is in points: `frame` in the superview's coordinates, `bounds` in
// the view's own. Underneath, a view is its bounds placed with their middle at
// `center` (superview coordinates) through `transform` (about that middle);
// `frame` is the box round the result; setting it sets the centre and the
// bounds' size, as meant for an untransformed view. A view lays itself out (`layoutSubviews`) when the
// application loop runs the layout pass after `setNeedsLayout`, which adding
// it to a window, resizing it or changing its content scale call; or at once
// through `layoutIfNeeded`.
//
// Touches reach the view they began in through the four touches methods,
// which do nothing here.
//
// On screen a view is its layer's contents: the background colour, then
// drawRect, rendered into a bitmap at the content scale by displayLayerIfNeeded
// when the view was marked (setNeedsDisplay; a new size or background colour
// marks it too). The compositor (UIViewCompositor) draws the layers of the
// windows' views over the game's GL view in tree order, each with its alpha
// times its ancestors'.
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"

class CGContext;

class UIWindow;
class UIEvent;
class UITouchSet;

class UIView : public NSObject {
    NS_CLASS(UIView, NSObject)

    bool init() override { return initWithFrame(CGRectZero); }
    virtual bool initWithFrame(CGRect frame);
    ~UIView() override;

    // The class of the backing layer, made by initWithFrame.
    virtual NSClass* layerClass() const;
    CALayer* layer() const { return layer_; }

    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center) { center_ = center; }
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform) { transform_ = transform; }
    // From this view's coordinates to its superview's.
    CGAffineTransform transformToSuperview() const;
    // From this view's coordinates to its window's (the root's).
    CGAffineTransform transformToWindow() const;

    // Pixels per point of the view's backing; follows the screen unless set.
    float contentScaleFactor() const { return contentScaleFactor_; }
    virtual void setContentScaleFactor(float scale);

    UIView* superview() const { return superview_; }
    std::vector<UIView*> subviews() const;
    // The same, without a copy: for walks that leave the tree as it is.
    const std::vector<Ref<UIView>>& subviewList() const { return subviews_; }
    // The window the view is in, nullptr when it is in none.
    virtual UIWindow* window() const;
    void addSubview(UIView* view);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    bool isDescendantOfView(const UIView* view) const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // The layer's opacity, 0 to 1. A view below 0.01 takes no touches.
    float alpha() const { return layer_ ? layer_->opacity() : 1.0f; }
    void setAlpha(float alpha);
    // Fills the bounds before drawRect; nullptr (the default) fills nothing.
    UIColor* backgroundColor() const { return backgroundColor_.get(); }
    void setBackgroundColor(UIColor* color);
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouch_ = enabled; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Marks the view's content for redrawing (drawRect) before it is next
    // shown; the flag stays until the view is drawn (displayIfNeeded).
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    // Draws the content into the current context (UIGraphicsGetCurrentContext),
    // in the view's own coordinates with y down. Nothing by default.
    virtual void drawRect(CGRect rect) { (void)rect; }
    // drawRect of the bounds into the context when marked, then clears the mark.
    void displayIfNeeded(CGContext* context);
    // When marked: renders the background colour and drawRect into the
    // layer's contents at the content scale and clears the mark. Answers
    // whether it rendered.
    virtual bool displayLayerIfNeeded();

    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if marked, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Coordinates: between this view and its window.
    CGPoint convertPointToWindow(CGPoint p) const;
    CGPoint convertPointFromWindow(CGPoint p) const;
    // Between this view and another in the same tree (nullptr: the window).
    CGPoint convertPointToView(CGPoint p, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint p, const UIView* view) const;
    virtual bool pointInside(CGPoint p, UIEvent* event) const;
    // The deepest visible, interactive view under p (in this view's
    // coordinates), or nullptr; later subviews are above earlier ones.
    virtual UIView* hitTest(CGPoint p, UIEvent* event);

    virtual void touchesBegan(UITouchSet* touches, UIEvent* event);
    virtual void touchesMoved(UITouchSet* touches, UIEvent* event);
    virtual void touchesEnded(UITouchSet* touches, UIEvent* event);
    virtual void touchesCancelled(UITouchSet* touches, UIEvent* event);

protected:
    virtual void didMoveToWindow() {}

private:
    void movedToWindow(UIWindow* old);

    Ref<CALayer> layer_;
    CGPoint center_ = CGPointZero;
    CGRect bounds_ = CGRectZero;
    CGAffineTransform transform_;
    Ref<UIColor> backgroundColor_;
    float contentScaleFactor_ = 1;
    UIView* superview_ = nullptr;
    std::vector<Ref<UIView>> subviews_;
    bool hidden_ = false;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    int tag_ = 0;
};
