#pragma once
// The backing layer of a view: bounds in points, contents scale, opacity, and
// the contents bitmap its view renders (premultiplied RGBA, top row first).
//
// Every change of the contents raises `contentsVersion`, so that whoever
// keeps a copy of them (the compositor's texture) knows when to copy again.
// Each layer has a serial number of its own, never reused in the process.
#include <cstdint>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CALayer : public NSObject {
    NS_CLASS(CALayer, NSObject)

    CALayer();

    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    float contentsScale() const { return contentsScale_; }
    void setContentsScale(float scale) { contentsScale_ = scale; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    // 0 to 1; values outside are clamped.
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    // Draws the layer's tree into a context flipped like a view's (y down),
    // in the layer's own coordinates. The view a layer backs knows the
    // layers below it (its subviews'), so it sets how its tree is drawn;
    // without that, the contents alone. (Defined in CALayerRendering.cpp.)
    void setTreeRenderer(std::function<void(class CGContext*)> renderer) { treeRenderer_ = std::move(renderer); }
    void renderInContext(class CGContext* context);
    // The contents bitmap, upright, over the bounds from their origin at the
    // contents scale, with the context's alpha.
    void drawContentsInContext(class CGContext* context) const;

    // The rendered contents: width x height pixels, 4 bytes each.
    const std::vector<uint8_t>& contents() const { return contents_; }
    int contentsWidth() const { return contentsWidth_; }
    int contentsHeight() const { return contentsHeight_; }
    uint64_t contentsVersion() const { return contentsVersion_; }
    // Takes the pixels (width x height x 4 bytes, else the contents become empty).
    void setContents(std::vector<uint8_t> pixels, int width, int height);
    void clearContents() { setContents({}, 0, 0); }

    uint64_t serial() const { return serial_; }

private:
    CGRect bounds_ = CGRectZero;
    float contentsScale_ = 1.0f;
    float opacity_ = 1.0f;
    bool opaque_ = false;
    std::function<void(class CGContext*)> treeRenderer_;
    std::vector<uint8_t> contents_;
    int contentsWidth_ = 0;
    int contentsHeight_ = 0;
    uint64_t contentsVersion_ = 0;
    uint64_t serial_;
};
