#pragma once
// Draws a view's layer tree into a context (CALayer renderInContext): the
// view's contents (drawn first when marked for display), then its visible
// subviews through their own transforms, in tree order, each with its alpha
// times its ancestors', cut at the bounds of every clipping ancestor. The
// model values are drawn, as they stand, not what an animation shows.
class CGContext;
class UIView;

class UILayerTreeRenderer {
public:
    // In the view's own coordinates; the context is taken to be flipped (y down).
    static void render(UIView* view, CGContext* context);
};
