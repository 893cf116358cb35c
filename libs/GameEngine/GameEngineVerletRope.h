#pragma once
// A rope hanging between two ends, simulated with Verlet integration: a chain
// of points joined by sticks, pulled down by gravity and relaxed by four
// constraint passes per step, drawn as one sprite of the default sheet per
// stick. The ends follow two points the owner moves or two Box2D bodies
// (at 8 points per metre). Not a node: the owner calls tick every frame.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class b2Body;
class CCSprite;
class GameEngineVerletPoint;
class GameEngineVerletStick;

class GameEngineVerletRope : public NSObject {
    NS_CLASS(GameEngineVerletRope, NSObject)

    // Autoreleased. An empty frame name stands for "rope.png"; nullptr (logged)
    // when the frame is not in the sprite-frame cache, since its width is the
    // segment length.
    static GameEngineVerletRope* ropeWithPoints(CGPoint a, CGPoint b, const std::string& frame = "");
    static GameEngineVerletRope* ropeWithBody(b2Body* body1, b2Body* body2, const std::string& frame = "");
    bool initWithPoints(CGPoint a, CGPoint b, const std::string& frame);
    using NSObject::init;
    // Both bodies are required; they are not owned and must outlive the rope.
    bool init(b2Body* body1, b2Body* body2, const std::string& frame);

    void tick(float dt);
    void reset();

    void createRope(CGPoint a, CGPoint b, const std::string& frame);
    // Shortens by whole segments when the ends came closer (never below two
    // points), pins the ends, integrates, relaxes, places the sprites.
    void updateWithPoints(CGPoint a, CGPoint b, float dt);
    // Lays the points out again at rest between a and b.
    void resetWithPoints(CGPoint a, CGPoint b);
    void updateSprites();
    void removeSprites();
    void debugDraw() const;

    int numPoints() const { return numPoints_; }
    const std::vector<Ref<GameEngineVerletPoint>>& points() const { return vPoints_; }
    const std::vector<Ref<GameEngineVerletStick>>& sticks() const { return vSticks_; }
    const std::vector<Ref<CCSprite>>& ropeSprites() const { return ropeSprites_; }
    float segmentLength() const { return segmentLength_; }
    float ropeLength() const { return ropeLength_; }
    float antiSagHack() const { return antiSagHack_; }
    CGPoint pointA() const { return pointA_; }
    CGPoint pointB() const { return pointB_; }
    void setPointA(CGPoint p) { pointA_ = p; }
    void setPointB(CGPoint p) { pointB_ = p; }

protected:
    ~GameEngineVerletRope() override;

private:
    void layOut(CGPoint a, CGPoint b, float length);
    CGPoint bodyPoint(const b2Body* body) const;

    int numPoints_ = 0;
    std::vector<Ref<GameEngineVerletPoint>> vPoints_;
    std::vector<Ref<GameEngineVerletStick>> vSticks_;
    std::vector<Ref<CCSprite>> ropeSprites_;
    float antiSagHack_ = 0.1f;
    b2Body* bodyA_ = nullptr;
    b2Body* bodyB_ = nullptr;
    float segmentLength_ = 0;
    float ropeLength_ = 0;
    CGPoint pointA_{0, 0};
    CGPoint pointB_{0, 0};
};
