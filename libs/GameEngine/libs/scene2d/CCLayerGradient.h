#pragma once
// A layer filled with a linear gradient from its start colour (the layer's
// colour) to an end colour along a direction.
#include "CCLayerColor.h"

class CCLayerGradient : public CCLayerColor {
    NS_CLASS(CCLayerGradient, CCLayerColor)

    static CCLayerGradient* layerWithColor(ccColor4B start, ccColor4B end);
    static CCLayerGradient* layerWithColor(ccColor4B start, ccColor4B end, CGPoint vector);

    bool init() override { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }
    // Vector (0, -1): the start colour at the top, the end colour at the bottom.
    virtual bool initWithColor(ccColor4B start, ccColor4B end);
    virtual bool initWithColor(ccColor4B start, ccColor4B end, CGPoint vector);
    using CCLayerColor::initWithColor;

    ccColor3B startColor() const { return color_; }
    void setStartColor(ccColor3B c) { setColor(c); }
    ccColor3B endColor() const { return endColor_; }
    void setEndColor(ccColor3B c);
    GLubyte startOpacity() const { return startOpacity_; }
    void setStartOpacity(GLubyte o);
    GLubyte endOpacity() const { return endOpacity_; }
    void setEndOpacity(GLubyte o);
    CGPoint vector() const { return vector_; }
    void setVector(CGPoint v);
    bool compressedInterpolation() const { return compressedInterpolation_; }
    void setCompressedInterpolation(bool v);

protected:
    void updateColor() override;

private:
    ccColor3B endColor_{};
    GLubyte startOpacity_ = 0;
    GLubyte endOpacity_ = 0;
    CGPoint vector_{};
    bool compressedInterpolation_ = true;
};
