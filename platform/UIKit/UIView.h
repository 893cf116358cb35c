#pragma once
// A rectangle of the screen in a tree of views, backed by a layer.
//
// Geometry is in points: `frame` in the superview's coordinates, `bounds` in
// the view's own. A view lays itself out (`layoutSubviews`) when the
// application loop runs the layout pass after `setNeedsLayout`, which adding
// it to a window, resizing it or changing its content scale call; or at once
// through `layoutIfNeeded`.
//
// Touches reach the view they began in through the four touches methods,
// which do nothing here.
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CALayer.h"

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

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);

    // Pixels per point of the view's backing; follows the screen unless set.
    float contentScaleFactor() const { return contentScaleFactor_; }
    virtual void setContentScaleFactor(float scale);

    UIView* superview() const { return superview_; }
    std::vector<UIView*> subviews() const;
    // The window the view is in, nullptr when it is in none.
    virtual UIWindow* window() const;
    void addSubview(UIView* view);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    bool isDescendantOfView(const UIView* view) const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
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

    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if marked, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Coordinates: between this view and its window.
    CGPoint convertPointToWindow(CGPoint p) const;
    CGPoint convertPointFromWindow(CGPoint p) const;
    bool pointInside(CGPoint p, UIEvent* event) const;
    // The deepest visible, interactive view under p (in this view's
    // coordinates), or nullptr.
    UIView* hitTest(CGPoint p, UIEvent* event);

    virtual void touchesBegan(UITouchSet* touches, UIEvent* event);
    virtual void touchesMoved(UITouchSet* touches, UIEvent* event);
    virtual void touchesEnded(UITouchSet* touches, UIEvent* event);
    virtual void touchesCancelled(UITouchSet* touches, UIEvent* event);

protected:
    virtual void didMoveToWindow() {}

private:
    void movedToWindow(UIWindow* old);

    Ref<CALayer> layer_;
    CGRect frame_ = CGRectZero;
    CGRect bounds_ = CGRectZero;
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
