#pragma once
// The engine's immediate GL drawing and touch conversions, reached through
// Instance(). Its scale follows the device's draw ratio; 8 points make one
// physics metre.
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "ccTypes.h"

class UITouch;
class UITouchSet;

class GameEngineGL : public NSObject {
    NS_CLASS(GameEngineGL, NSObject)

    static GameEngineGL* Instance();

    // scaleFactor = the device's draw ratio; drawRatio = 8 x that.
    bool init() override;

    // The touch's location in its view, in logical points.
    CGPoint getGLPointFromTouch(UITouch* touch) const;
    // The same for any one touch of the set ((0, 0) for an empty set).
    CGPoint getGLPointFromTouches(UITouchSet* touches) const;

    // A filled axis-aligned rectangle between two corners (in points, scaled
    // by scaleFactor) in one colour. Texturing is off while it draws.
    void glDrawRectFrom(CGPoint p1, CGPoint p2, ccColor4B color) const;
    // Four filled rectangles w wide along the inside of the corners' box.
    void glDrawBorderFrom(CGPoint p1, CGPoint p2, ccColor4B color, float w) const;
    // n vertices of 24 bytes (position xyz at 0, texture coordinates at 12) as
    // one triangle strip. Flag bit 0 keeps the texture-coordinate array on,
    // bit 1 the colour array; a cleared array is enabled again afterwards.
    void glDrawBatchVertices(const void* vertices, int n, int flags) const;

    float drawRatio() const { return drawRatio_; }
    void setDrawRatio(float r) { drawRatio_ = r; }
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float s) { scaleFactor_ = s; }

private:
    float drawRatio_ = 8;
    float scaleFactor_ = 1;
};
