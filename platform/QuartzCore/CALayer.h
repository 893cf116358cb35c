#pragma once
// The backing layer of a view: its model values (position of its middle in
// the superview, bounds in points, turn, opacity, hidden), contents scale,
// and the contents bitmap its view renders (premultiplied RGBA, top row
// first). Animations added to it change what shows (the presentation
// values) over time while the model values stay as set; the compositor
// draws the presentation values at the animation clock's step.
//
// Every change of the contents raises `contentsVersion`, so that whoever
// keeps a copy of them (the compositor's texture) knows when to copy again.
// Each layer has a serial number of its own, never reused in the process.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CALayerState.h"

class CAAnimation;

class CALayer : public NSObject {
    NS_CLASS(CALayer, NSObject)

    CALayer();
    ~CALayer() override;

    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds) { bounds_ = bounds; }
    CGPoint position() const { return position_; }
    void setPosition(CGPoint p) { position_ = p; }
    CGAffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(CGAffineTransform t) { transform_ = t; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    // The box round the bounds placed at the position through the turn.
    CGRect frame() const;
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
    // Every pixel of the contents fully opaque (false when empty).
    bool contentsAreOpaque() const { return contentsOpaque_; }
    // Takes the pixels (width x height x 4 bytes, else the contents become empty).
    void setContents(std::vector<uint8_t> pixels, int width, int height);
    // The same for a producer that fills a buffer every frame: the pixels
    // are taken and the previous contents handed back in `pixels` to be
    // filled next, so that no frame allocates; `opaque` says whether every
    // alpha is 255, as the producer learned while filling them.
    void exchangeContents(std::vector<uint8_t>& pixels, int width, int height, bool opaque);
    void clearContents() { setContents({}, 0, 0); }
    // Contents of one colour throughout (premultiplied RGBA, each 0 to 1),
    // width x height pixels in size, kept as the colour alone: a view that
    // only fills its bounds costs no bitmap, and the compositor no texture.
    // contents() stays empty; setting pixels ends it.
    void setSolidContents(const float rgba[4], int width, int height);
    bool hasSolidContents() const { return solid_; }
    const float* solidColor() const { return solidColor_; }
    // Lets go of the pixels once a copy of them is kept elsewhere (the
    // compositor's texture): the size, version and opacity stay, contents()
    // is empty until the contents are set again.
    void releaseContentsPixels();
    bool contentsPixelsReleased() const { return pixelsReleased_; }
    // Expires when the layer goes: whoever keeps something made from it (the
    // compositor's texture) learns whether the layer may still need it.
    std::weak_ptr<const void> lifetime();

    uint64_t serial() const { return serial_; }

    // --- animations ---------------------------------------------------------
    // Adds a copy of the animation under the key, replacing (stopping,
    // unfinished) one already there; an empty key keeps it unnamed.
    // Transitions always go under "transition".
    void addAnimation(CAAnimation* animation, const std::string& key);
    // The animation under the key (the layer's copy), nullptr when none.
    CAAnimation* animationForKey(const std::string& key) const;
    // Its delegate hears it stopped, unfinished, at the next step (when it had
    // not stopped already).
    void removeAnimationForKey(const std::string& key);
    // Moves the begin (and so the end) of the animation under the key
    // `seconds` later, as if it had been added that much later: time the
    // caller knows the player did not see it run (nothing if none is there
    // or it has stopped).
    void delayAnimationForKey(const std::string& key, double seconds);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }

    CALayerState modelState() const;
    // What shows at a time on the animation clock, and at its last step.
    CALayerState stateAt(double time) const;
    CALayerState presentationState() const;
    // A layer (autoreleased) holding the presentation values as its model.
    CALayer* presentationLayer() const;

    // The clock's step: announces starts and ends due by `time`, removes
    // finished animations that go on completion. Answers whether any
    // animation is still to be announced.
    bool advanceAnimations(double time, uint64_t step);

private:
    struct Attached {
        std::string key;
        Ref<CAAnimation> animation;
        double begin = 0;
        uint64_t addedAtStep = 0;
        bool started = false;
        bool stopped = false;
    };
    void detach(const std::shared_ptr<Attached>& a);

    CGRect bounds_ = CGRectZero;
    CGPoint position_ = CGPointZero;
    CGAffineTransform transform_;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    float contentsScale_ = 1.0f;
    float opacity_ = 1.0f;
    bool opaque_ = false;
    std::function<void(class CGContext*)> treeRenderer_;
    std::vector<uint8_t> contents_;
    int contentsWidth_ = 0;
    int contentsHeight_ = 0;
    uint64_t contentsVersion_ = 0;
    bool contentsOpaque_ = false;
    bool pixelsReleased_ = false;
    bool solid_ = false;
    float solidColor_[4] = {0, 0, 0, 0};
    std::shared_ptr<const void> lifetime_;  // made when first asked for
    uint64_t serial_;
    std::vector<std::shared_ptr<Attached>> animations_;
};
