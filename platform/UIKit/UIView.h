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
// which pass them up the responder chain (the view's controller when it is
// a controller's view, then the superview).
//
// Autoresizing: when a view's bounds change size, each subview whose
// superview autoresizes its subviews (the default) takes the change on its
// flexible margins and size (autoresizingMask), shared in proportion to
// their present lengths (equally when those are all zero); a subview with
// no flexible part keeps its frame.
//
// Animations: between beginAnimations and commitAnimations the changes of
// frame, bounds, centre, alpha and transform set the model values at once
// and animate what shows (the layer's presentation values) from the old
// value to the new, with the block's duration, delay and curve; the block's
// delegate hears will-start (name, context) when the first of them starts
// and did-stop (name, finished, context) once, when the last has stopped.
//
// On screen a view is its layer's contents: the background colour, then
// drawRect, rendered into a bitmap at the content scale by displayLayerIfNeeded
// when the view was marked (setNeedsDisplay; a new size or background colour
// marks it too). The compositor (UIViewCompositor) draws the layers of the
// windows' views over the game's GL view in tree order, each with its alpha
// times its ancestors'.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIResponder.h"

class CGContext;
class NSCoder;

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewContentMode {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit,
    UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw,
    UIViewContentModeCenter,
    UIViewContentModeTop,
    UIViewContentModeBottom,
    UIViewContentModeLeft,
    UIViewContentModeRight,
    UIViewContentModeTopLeft,
    UIViewContentModeTopRight,
    UIViewContentModeBottomLeft,
    UIViewContentModeBottomRight,
};

enum UIViewAnimationCurve {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn,
    UIViewAnimationCurveEaseOut,
    UIViewAnimationCurveLinear,
};

class UIWindow;
class UIEvent;
class UITouchSet;

class UIView : public UIResponder {
    NS_CLASS(UIView, UIResponder)

    bool init() override { return initWithFrame(CGRectZero); }
    virtual bool initWithFrame(CGRect frame);
    // From a layout file's properties (a UINibCoder): frame (required), tag,
    // hidden, alpha, backgroundColor, contentMode, autoresizingMask,
    // clipsToBounds, userInteractionEnabled, opaque.
    virtual bool initWithCoder(NSCoder* coder);
    // Where a layout file's subviews of this view go: the view itself.
    virtual UIView* nibSubviewContainer() { return this; }
    ~UIView() override;

    // The class of the backing layer, made by initWithFrame.
    virtual NSClass* layerClass() const;
    CALayer* layer() const { return layer_; }

    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint center() const { return center_; }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform);
    // From this view's coordinates to its superview's.
    CGAffineTransform transformToSuperview() const;
    // The same for a placement: bounds with their middle at `center` through `transform`.
    static CGAffineTransform placement(CGPoint center, CGRect bounds, CGAffineTransform transform);

    // Autoresizing (see above).
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool v) { autoresizesSubviews_ = v; }
    // The subviews take a change of this view's size from `oldSize` (called
    // by setBounds when the view autoresizes its subviews).
    void resizeSubviewsWithOldSize(CGSize oldSize);

    // The size that suits the view within `size`: its present size here.
    virtual CGSize sizeThatFits(CGSize size) const;
    // Resizes the bounds to sizeThatFits of the present size.
    virtual void sizeToFit();

    // Subviews and the layer's contents do not show outside the bounds.
    bool clipsToBounds() const { return layer_ && layer_->masksToBounds(); }
    void setClipsToBounds(bool clips);
    // A clipping view may fade what its subviews show over this many points
    // before its right edge, so that a cut reads as soft (0: a hard cut).
    float rightEdgeFade() const { return rightEdgeFade_; }
    void setRightEdgeFade(float points) { rightEdgeFade_ = points > 0 ? points : 0; }
    // How the contents sit in the bounds when their sizes differ.
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    // Where contents of `contentSize` go in `bounds` for a content mode.
    static CGRect contentRect(UIViewContentMode mode, CGRect bounds, CGSize contentSize);
    // The view promises to fill its bounds with opaque colour (the platform's
    // default); the compositor skips what such a view hides.
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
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
    // Adding a view to itself or to one of its descendants is refused (logged).
    void addSubview(UIView* view);
    // Index past the end: at the end.
    void insertSubviewAtIndex(UIView* view, long index);
    // A sibling that is not a subview here: at the end.
    void insertSubviewBelowSubview(UIView* view, UIView* sibling);
    void insertSubviewAboveSubview(UIView* view, UIView* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    bool isDescendantOfView(const UIView* view) const;
    // This view when its tag matches, else the first match depth-first.
    UIView* viewWithTag(int tag);

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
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
    // in the view's own coordinates with y down. Nothing by default: a class
    // found keeping this one renders no layer at all without a background
    // colour (a screen's containers would each cost a cleared bitmap of their
    // whole bounds), so a view that draws overrides it without calling it.
    virtual void drawRect(CGRect rect) {
        (void)rect;
        drewNothing_ = true;
    }
    // drawRect of the bounds into the context when marked, then clears the mark.
    void displayIfNeeded(CGContext* context);
    // When marked: renders the background colour and drawRect into the
    // layer's contents at the content scale and clears the mark. Answers
    // whether it rendered. A side beyond `maxPixels` renders at the smaller
    // scale that fits it.
    virtual bool displayLayerIfNeeded(int maxPixels = 8192);
    // Once the compositor has its own copy of the contents this view
    // rendered, the layer's pixels are only a second copy: lets go of them
    // (contents set by anyone else stay).
    void releaseRenderedLayerPixels();
    // Renders the contents again when they were let go, for whoever needs
    // the pixels themselves (a lost texture, a picture of the tree).
    // Answers whether it rendered.
    bool redisplayReleasedLayer(int maxPixels = 8192);

    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view if marked, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // The box round a rectangle of this view in another view's coordinates
    // (nullptr: the window), and back.
    CGRect convertRectToView(CGRect r, const UIView* view) const;
    CGRect convertRectFromView(CGRect r, const UIView* view) const;
    // Coordinates: between this view and its window.
    CGPoint convertPointToWindow(CGPoint p) const;
    CGPoint convertPointFromWindow(CGPoint p) const;
    // Between this view and another in the same tree (nullptr: the window).
    CGPoint convertPointToView(CGPoint p, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint p, const UIView* view) const;
    virtual bool pointInside(CGPoint p, UIEvent* event) const;
    // A turn of the mouse wheel over this view, in notches along its own
    // axes (positive: right, down), at a point of its coordinates; answers
    // whether it took the turn (else its superview is asked).
    virtual bool wheelTurned(float dxNotches, float dyNotches, CGPoint at) {
        (void)dxNotches, (void)dyNotches, (void)at;
        return false;
    }
    // The deepest visible, interactive view under p (in this view's
    // coordinates), or nullptr; later subviews are above earlier ones.
    virtual UIView* hitTest(CGPoint p, UIEvent* event);

    // The controller when this is a controller's view, else the superview.
    UIResponder* nextResponder() const override;
    // A view becomes first responder only while it is in a window.
    bool becomeFirstResponder() override;
    // The controller whose view this is (not retained; the controller sets it).
    UIResponder* viewController() const { return viewController_; }
    void setViewController(UIResponder* controller) { viewController_ = controller; }

    // --- animation blocks (see above) ----------------------------------------
    // `context` is retained until the block's did-stop.
    static void beginAnimations(const std::string& animationID, NSObject* context);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    // The delegate (retained until did-stop) and its selectors: will-start
    // takes (name, context), did-stop (name, finished, context); fewer
    // arguments are fine.
    static void setAnimationDelegate(NSObject* delegate);
    static void setAnimationWillStartSelector(SEL selector);
    static void setAnimationDidStopSelector(SEL selector);
    // Start from what shows now instead of the old model value.
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    // Off: changes inside blocks are not animated.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

protected:
    virtual void didMoveToWindow() {}
    virtual void willMoveToSuperview(UIView* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void didAddSubview(UIView* subview) { (void)subview; }
    virtual void willRemoveSubview(UIView* subview) { (void)subview; }

private:
    void movedToWindow(UIWindow* old);
    // Takes the view out of its superview's list (telling both), if any.
    void detachFromSuperview();
    void insertAt(UIView* view, size_t index);
    void autoresize(CGSize oldSuperSize, CGSize newSuperSize);
    // Notes a change of an animatable value inside an open animation block.
    void willChange(const char* keyPath);

    Ref<CALayer> layer_;
    CGPoint center_ = CGPointZero;
    CGRect bounds_ = CGRectZero;
    CGAffineTransform transform_;
    Ref<UIColor> backgroundColor_;
    float contentScaleFactor_ = 1;
    UIView* superview_ = nullptr;
    UIResponder* viewController_ = nullptr;
    std::vector<Ref<UIView>> subviews_;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    bool opaque_ = true;
    float rightEdgeFade_ = 0;
    bool hidden_ = false;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    int tag_ = 0;
    uint64_t renderedContentsVersion_ = 0;  // the layer's contents as this view last rendered them
    bool drewNothing_ = false;              // the last drawRect was this class's own, which draws nothing
};
