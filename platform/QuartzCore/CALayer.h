#pragma once
// The backing layer of a view: bounds in points, contents scale, opacity.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CALayer : public NSObject {
    NS_CLASS(CALayer, NSObject)

    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    float contentsScale() const { return contentsScale_; }
    void setContentsScale(float scale) { contentsScale_ = scale; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

private:
    CGRect bounds_ = CGRectZero;
    float contentsScale_ = 1.0f;
    bool opaque_ = false;
};
