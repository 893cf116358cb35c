#pragma once
// What a layer asks of the object it backs (a view): the layers here form
// their tree through their views, so drawing a layer's tree goes through it.
class CALayer;
class CGContext;

class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Draws the layer and the layers below it into the context, in the
    // layer's own coordinates (its bounds), the context flipped (y down).
    virtual void renderLayerInContext(CALayer* layer, CGContext* context) = 0;
};
