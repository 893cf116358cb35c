/*
 * Builds a chain of points joined by sticks between two ends and moves it one step per tick.
 * createRope takes the segment length from the sprite frame's width, places the points, then makes
 * the sticks and one sprite for each. A tick reads the ends, from the bodies or the stored points,
 * and passes them to updateWithPoints, which shortens, pins, integrates, relaxes and redraws in
 * that order. Points, sticks and sprites share indices: stick i joins points i and i + 1 and is
 * drawn by sprite i. Code that drops one of them must keep the three lists in step.
 */
#include "GameEngineVerletRope.h"

#include <box2d/b2_body.h>

#include <algorithm>
#include <cmath>

#include "CCDrawingPrimitives.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "Foundation/NSLog.h"
#include "GL/GLES.h"
#include "GameEngineBase.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineVerletPoint.h"
#include "GameEngineVerletStick.h"
#include "Support/CGPointExtension.h"

NS_IMPLEMENT_CLASS(GameEngineVerletRope, NSObject)

namespace {
// Radians to degrees with the sign flipped, because a CCSprite turns clockwise for positive
// degrees.
constexpr float kRopeDegreesPerRadian = -57.29578f;
constexpr float kRopePointsPerMetre = 8.0f;

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. Zero is ruled out first.
bool powerOfTwo(unsigned v) { return v && !(v & (v - 1)); }
}  // namespace

GameEngineVerletRope* GameEngineVerletRope::ropeWithPoints(CGPoint a, CGPoint b, const std::string& frame) {
    return NSMakeAutoreleased<GameEngineVerletRope>(
        [&](GameEngineVerletRope* r) { return r->initWithPoints(a, b, frame); });
}

GameEngineVerletRope* GameEngineVerletRope::ropeWithBody(b2Body* body1, b2Body* body2, const std::string& frame) {
    return NSMakeAutoreleased<GameEngineVerletRope>(
        [&](GameEngineVerletRope* r) { return r->init(body1, body2, frame); });
}

GameEngineVerletRope::~GameEngineVerletRope() { removeSprites(); }

bool GameEngineVerletRope::initWithPoints(CGPoint a, CGPoint b, const std::string& frame) {
    if (!NSObject::init()) return false;
    pointA_ = a;
    pointB_ = b;
    createRope(a, b, frame);
    // createRope returns nothing; it reports failure by leaving numPoints_ at 0, so this test is
    // the error check.
    return numPoints_ >= 2;
}

bool GameEngineVerletRope::init(b2Body* body1, b2Body* body2, const std::string& frame) {
    if (!NSObject::init()) return false;
    if (!body1 || !body2) {
        NSLog("GameEngineVerletRope: a rope between bodies needs two bodies");
        return false;
    }
    // Both pointers stay set for the rope's life, which is what makes tick and reset read the
    // bodies instead of pointA_ and pointB_.
    bodyA_ = body1;
    bodyB_ = body2;
    createRope(bodyPoint(body1), bodyPoint(body2), frame);
    return numPoints_ >= 2;
}

CGPoint GameEngineVerletRope::bodyPoint(const b2Body* body) const {
    const b2Vec2& p = body->GetPosition();
    // A body at x = 2.5 metres gives 20 points.
    return ccp(p.x * kRopePointsPerMetre, p.y * kRopePointsPerMetre);
}

void GameEngineVerletRope::createRope(CGPoint a, CGPoint b, const std::string& frameName) {
    const std::string frame = frameName.empty() ? "rope.png" : frameName;
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    // Everything from an earlier build goes first, so a second call replaces the rope. The early
    // return below then leaves an empty rope, which the update and reset methods skip.
    removeSprites();
    vPoints_.clear();
    vSticks_.clear();
    numPoints_ = 0;
    segmentLength_ = sheet ? sheet->getRectForFrame(frame).size.width : 0;
    if (!(segmentLength_ > 0)) {
        // The frame's width is the segment length: without it there is no rope.
        NSLog("GameEngineVerletRope: no frame %s on the default sheet", frame);
        return;
    }
    ropeLength_ = pointDistance(a, b);
    // With ends 105 apart and 20-wide segments, 5.25 rounds down to 5 segments, hence 6 points and
    // 5 sticks. The cap keeps the conversion to int in range.
    const float segments = std::floor(ropeLength_ / segmentLength_);
    // A rope always has both ends, even when shorter than one segment.
    numPoints_ = segments >= 1 ? static_cast<int>(std::fmin(segments, 1e6f)) + 1 : 2;
    // Must be set before layOut, which scales the spacing by it.
    antiSagHack_ = 0.1f;
    for (int i = 0; i < numPoints_; ++i) vPoints_.push_back(Ref<GameEngineVerletPoint>::adopt(NSMake<GameEngineVerletPoint>([](GameEngineVerletPoint* p) { return p->init(); })));
    // Has to come before the sticks are made, as each takes its rest length from where its points
    // lie now. For the 105 rope that is 105 / 5 * 0.9 = 18.9, not 21.
    layOut(a, b, ropeLength_);
    for (int i = 0; i + 1 < numPoints_; ++i)
        vSticks_.push_back(Ref<GameEngineVerletStick>::adopt(GameEngineVerletStick::make(vPoints_[i].get(), vPoints_[i + 1].get())));

    CCTexture2D* texture = sheet->spriteBatchNode() ? sheet->spriteBatchNode()->texture() : nullptr;
    if (texture) {
        ccTexParams params{GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT};
        // Repeating wraps need a power-of-two texture; others keep clamping.
        if (!powerOfTwo(texture->pixelsWide()) || !powerOfTwo(texture->pixelsHigh()))
            params.wrapS = params.wrapT = GL_CLAMP_TO_EDGE;
        texture->setTexParameters(&params);
    }
    // If the sheet stops giving sprites, the loop ends with fewer sprites than sticks. Those made
    // still match the first sticks, and the other methods allow for the shorter list.
    for (const auto& stick : vSticks_) {
        CCSprite* sprite = sheet->spriteWithFrame(frame, CGPointZero, 1);
        if (!sprite) break;
        const CGPoint A = ccp(stick->pointA()->x(), stick->pointA()->y());
        const CGPoint B = ccp(stick->pointB()->x(), stick->pointB()->y());
        sprite->setPosition(ccpMidpoint(A, B));
        sprite->setRotation(kRopeDegreesPerRadian * pointToAngle(ccpSub(A, B)));
        ropeSprites_.push_back(Ref<CCSprite>(sprite));
    }
}

void GameEngineVerletRope::layOut(CGPoint a, CGPoint b, float length) {
    // Laid out short of b so that the first steps do not start taut.
    const CGPoint u = length > 0 ? pointNormalize(ccpSub(b, a)) : CGPointZero;
    // Over a length of 100 the last point lands at 90, and the next updateWithPoints puts it on b.
    // With length 0 the direction is zero too, so all points land on a.
    const float step = numPoints_ > 1 ? length / static_cast<float>(numPoints_ - 1) : 0;
    for (int i = 0; i < numPoints_; ++i) {
        const float m = step * static_cast<float>(i) * (1 - antiSagHack_);
        vPoints_[i]->setPos(a.x + u.x * m, a.y + u.y * m);
    }
}

void GameEngineVerletRope::tick(float dt) {
    if (bodyA_ && bodyB_)
        updateWithPoints(bodyPoint(bodyA_), bodyPoint(bodyB_), dt);
    else
        updateWithPoints(pointA_, pointB_, dt);
}

void GameEngineVerletRope::reset() {
    if (bodyA_ && bodyB_)
        resetWithPoints(bodyPoint(bodyA_), bodyPoint(bodyB_));
    else
        resetWithPoints(pointA_, pointB_);
}

void GameEngineVerletRope::updateWithPoints(CGPoint a, CGPoint b, float dt) {
    if (numPoints_ < 2) return;
    // Negative when the ends are closer than the current length. Only that case changes the number
    // of points; when the ends move apart the sticks just stretch.
    const float d = pointDistance(a, b) - ropeLength_;
    if (d < 0) {
        // Ends 60 apart on a rope of 105 with 20-wide segments give n = 45: two segments go, n
        // drops to 5 and ropeLength_ to 65.
        float n = std::fabs(std::trunc(d));
        GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
        // Shortens by whole segments, keeping both ends.
        while (n >= segmentLength_ && numPoints_ > 2) {
            // A stick holds plain pointers to its points, so the last stick has to go together
            // with the last point.
            vPoints_.pop_back();
            vSticks_.pop_back();
            // True only when the removed stick had a sprite, since there may be fewer sprites than
            // sticks.
            if (ropeSprites_.size() > vSticks_.size()) {
                if (sheet) sheet->removeSprite(ropeSprites_.back().get());
                ropeSprites_.pop_back();
            }
            --numPoints_;
            n -= segmentLength_;
            ropeLength_ -= segmentLength_;
        }
    }
    // Pinned after the shortening, because back() may now be a different point.
    vPoints_.front()->setPos(a.x, a.y);
    vPoints_.back()->setPos(b.x, b.y);
    // The two ends are left out: they go where the caller puts them and do not fall.
    for (int i = 1; i < numPoints_ - 1; ++i) {
        // Gravity comes before update so that its shift counts as part of the displacement update
        // carries on.
        vPoints_[i]->applyGravity(dt);
        vPoints_[i]->update();
    }
    // Correcting one stick disturbs its neighbours, so repeated passes bring the whole chain
    // nearer to its rest lengths.
    for (int pass = 0; pass < 4; ++pass)
        for (const auto& stick : vSticks_) stick->contract();
    updateSprites();
}

void GameEngineVerletRope::resetWithPoints(CGPoint a, CGPoint b) {
    if (numPoints_ < 2) return;
    // Only the points move: their number, the sticks' rest lengths and ropeLength_ stay, and the
    // sprites follow at the next updateSprites.
    layOut(a, b, pointDistance(a, b));
}

void GameEngineVerletRope::updateSprites() {
    // A stick of 18.9 drawn with a 20-wide frame gets the scale 1.1 / 20 * 18.9, about 1.04.
    const size_t n = std::min(ropeSprites_.size(), vSticks_.size());
    for (size_t i = 0; i < n; ++i) {
        const GameEngineVerletStick* stick = vSticks_[i].get();
        const CGPoint A = ccp(stick->pointA()->x(), stick->pointA()->y());
        const CGPoint B = ccp(stick->pointB()->x(), stick->pointB()->y());
        CCSprite* sprite = ropeSprites_[i].get();
        sprite->setPosition(ccpMidpoint(A, B));
        sprite->setRotation(kRopeDegreesPerRadian * pointToAngle(ccpSub(A, B)));
        // Ten per cent longer than the stick, so neighbours overlap.
        sprite->setScaleX(1.1f / segmentLength_ * pointDistance(A, B));
    }
}

void GameEngineVerletRope::removeSprites() {
    if (ropeSprites_.empty()) return;
    // Without a sheet there is nothing to detach from, but the rope's own references are still
    // dropped.
    if (GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet())
        for (const auto& sprite : ropeSprites_) sheet->removeSprite(sprite.get());
    ropeSprites_.clear();
}

void GameEngineVerletRope::debugDraw() const {
    glColor4f(0, 0, 1, 1);
    glLineWidth(5);
    for (const auto& stick : vSticks_) {
        ccDrawSinglePoint(ccp(stick->pointA()->x(), stick->pointA()->y()));
        ccDrawSinglePoint(ccp(stick->pointB()->x(), stick->pointB()->y()));
    }
    // Puts back white and width 1, so that later drawing does not inherit the blue, thick setting.
    glColor4f(1, 1, 1, 1);
    glLineWidth(1);
}
