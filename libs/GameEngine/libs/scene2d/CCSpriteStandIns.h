#pragma once
// What the fade, tint, flip and animate actions need of the colour protocol,
// sprites, sprite frames and animations. The real classes are declared in
// their own headers; until those exist in the tree, small stand-ins with the
// same names and the members these actions use are declared here, so the
// actions build and run. Once the real headers are present this file only
// includes them, and the stand-ins (and their definitions) drop out.
#include "CCNode.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

#if __has_include("CCProtocols.h")
#include "CCProtocols.h"
#define CC_HAVE_RGBA_PROTOCOL 1
#else
#define CC_HAVE_RGBA_PROTOCOL 0

// Colour and opacity of a node that has them (sprites, coloured layers,
// labels).
class CCRGBAProtocol {
public:
    virtual ~CCRGBAProtocol() = default;
    virtual void setColor(ccColor3B color) = 0;
    virtual ccColor3B color() const = 0;
    virtual GLubyte opacity() const = 0;
    virtual void setOpacity(GLubyte opacity) = 0;
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool doesOpacityModifyRGB() const { return false; }
};
#endif

#if __has_include("CCSprite.h") && __has_include("CCSpriteFrame.h") && __has_include("CCAnimation.h")
#include "CCAnimation.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#define CC_HAVE_SPRITE_CLASSES 1
#else
#define CC_HAVE_SPRITE_CLASSES 0

// One image rectangle (points). Copies keep the rectangle.
class CCSpriteFrame : public NSObject {
    NS_CLASS(CCSpriteFrame, NSObject)

    static CCSpriteFrame* frameWithRect(CGRect rect);
    bool initWithRect(CGRect rect);

    CGRect rect() const { return rect_; }
    NSObject* copyWithZone(void* zone) const override;

private:
    CGRect rect_;
};

// A list of frames with one delay between them.
class CCAnimation : public NSObject {
    NS_CLASS(CCAnimation, NSObject)

    // A new mutable list holding the frames (empty for nullptr).
    static CCAnimation* animationWithFrames(const NSArray* frames, float delay);
    bool initWithFrames(const NSArray* frames, float delay);

    NSMutableArray* frames() const { return frames_.get(); }
    float delay() const { return delay_; }
    void setDelay(float delay) { delay_ = delay; }

private:
    float delay_ = 0;
    Ref<NSMutableArray> frames_;
};

// A node that shows one frame and has colour, opacity and flip flags.
class CCSprite : public CCNode, public CCRGBAProtocol {
    NS_CLASS(CCSprite, CCNode)

    static CCSprite* node();

    void setColor(ccColor3B color) override { color_ = color; }
    ccColor3B color() const override { return color_; }
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override { opacity_ = opacity; }

    bool flipX() const { return flipX_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool flip) { flipY_ = flip; }

    // The frame shown (nil before the first).
    CCSpriteFrame* displayedFrame() const { return frame_.get(); }
    // Whether the frame's rectangle is the one shown.
    bool isFrameDisplayed(CCSpriteFrame* frame) const;
    void setDisplayFrame(CCSpriteFrame* frame);
    // How often setDisplayFrame was called.
    int displayFrameCalls() const { return displayFrameCalls_; }

private:
    ccColor3B color_{255, 255, 255};
    GLubyte opacity_ = 255;
    bool flipX_ = false;
    bool flipY_ = false;
    Ref<CCSpriteFrame> frame_;
    int displayFrameCalls_ = 0;
};
#endif
