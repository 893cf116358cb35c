/*
 * Keeps the rectangle's geometry and colours as ready-to-draw arrays beside the plain values they
 * come from. Code that changes color_ or opacity_ directly must call updateColor, or the drawn
 * colour stays stale; the blend function is read at draw time and needs no such step.
 */
#pragma once
// A layer filled with one colour and opacity.
#include "CCLayer.h"
#include "CCProtocols.h"

class CCLayerColor : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
    NS_CLASS(CCLayerColor, CCLayer)

    static CCLayerColor* layerWithColor(ccColor4B color);
    static CCLayerColor* layerWithColor(ccColor4B color, float width, float height);
    static CCLayerColor* node() { return NSCreate<CCLayerColor>(); }

    // Fully transparent black over the whole window.
    bool init() override { return initWithColor(ccc4(0, 0, 0, 0)); }
    virtual bool initWithColor(ccColor4B color, float width, float height);
    // The director's winSize.
    virtual bool initWithColor(ccColor4B color);

    // Vertices in pixels follow the size.
    void setContentSize(CGSize size) override;
    void changeWidth(float w);
    void changeHeight(float h);
    void changeWidthAndHeight(float w, float h);

    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    void draw() override;

    const ccVertex2F* squareVertices() const { return squareVertices_; }
    const ccColor4B* squareColors() const { return squareColors_; }

protected:
    // Copies the colour and opacity to the four corners; a subclass can override it to colour
    // corners differently.
    virtual void updateColor();

    GLubyte opacity_ = 0;
    ccColor3B color_{};
    // Strip order: origin, right, top, then the far corner. squareColors_ uses the same order.
    ccVertex2F squareVertices_[4]{};
    ccColor4B squareColors_[4]{};
    ccBlendFunc blendFunc_{};
};

// The same class under its other name.
class CCColorLayer : public CCLayerColor {
    NS_CLASS(CCColorLayer, CCLayerColor)
};
