#pragma once
// A textured band through a series of points: each point widens into a left
// and a right vertex across the direction of travel, and older points fade
// out over the fade time. Points live in fixed segments of 50; a full segment
// hands its last point on to the next so the band stays joined, and segments
// whose points have all faded are kept for reuse, so a long-running trail
// allocates only while no faded segment is waiting.
//
// Texture coordinates run from 0 to 1 across the band and from 0 upwards
// along it (one repeat per textureLength pixels), so the texture wraps with
// GL_REPEAT and must have power-of-two sizes.
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTexture2D.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

constexpr unsigned kCCRibbonSegmentPoints = 50;

class CCRibbonSegment : public NSObject {
    NS_CLASS(CCRibbonSegment, NSObject)

    bool init() override;
    // begin = end = 0, not finished.
    void reset();
    // Draws the points from begin to end as one triangle strip, each point's
    // alpha falling from 255 to 0 over fadeTime seconds of age; points older
    // than that leave the front. With a clock of 0 the whole segment takes
    // the plain colour.
    void draw(float curTime, float fadeTime, ccColor4B color);
    // "<CCRibbonSegment = ADDRESS | end = e, begin = b>".
    std::string description() const override;

    float verts[kCCRibbonSegmentPoints * 6] = {};    // per point left then right (x, y, z)
    float coords[kCCRibbonSegmentPoints * 4] = {};   // per point left then right (u, v)
    GLubyte colors[kCCRibbonSegmentPoints * 8] = {};  // per point left then right RGBA
    float creationTime[kCCRibbonSegmentPoints] = {};
    bool finished = false;
    unsigned end = 0;
    unsigned begin = 0;
};

class CCRibbon : public CCNode, public CCTextureProtocol {
    NS_CLASS(CCRibbon, CCNode)

    // Autoreleased. The image comes from the shared texture cache; a file it
    // cannot load leaves the ribbon without texture (drawn untextured).
    static CCRibbon* ribbonWithWidth(float width, const std::string& image, float length, ccColor4B color, float fade);
    bool initWithWidth(float width, const std::string& image, float length, ccColor4B color, float fade);

    // A point in points; the first one only records where the band starts.
    void addPointAt(CGPoint location, float width);
    // Advances the clock that ages the points.
    void update(float delta) override;
    void draw() override;

    // (x cos r - y sin r, x sin r + y cos r).
    static CGPoint rotatePoint(CGPoint point, float rotation);
    // The sign tells on which side of the line l1-l2 the point lies.
    static float sideOfLine(CGPoint p, CGPoint l1, CGPoint l2);

    // --- CCTextureProtocol ---
    CCTexture2D* texture() const override { return texture_.get(); }
    // The node's content size in pixels follows the texture.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    float textureLength() const { return textureLength_; }
    void setTextureLength(float length) { textureLength_ = length; }
    ccColor4B color() const { return color_; }
    void setColor(ccColor4B color) { color_ = color; }

    // Live segments, oldest first, and finished ones kept for reuse.
    NSMutableArray* segments() const { return segments_.get(); }
    NSMutableArray* deletedSegments() const { return deletedSegments_.get(); }
    float currentTime() const { return curTime_; }
    float textureV() const { return texVPos_; }

private:
    Ref<NSMutableArray> segments_;
    Ref<NSMutableArray> deletedSegments_;
    CGPoint lastPoint1_;
    CGPoint lastPoint2_;
    CGPoint lastLocation_;
    float texVPos_ = 0;
    float curTime_ = 0;
    float fadeTime_ = 0;
    float delta_ = 0;
    float lastWidth_ = 0;
    bool pastFirstPoint_ = false;
    Ref<CCTexture2D> texture_;
    float textureLength_ = 0;
    ccColor4B color_{};
    ccBlendFunc blendFunc_{};
};
