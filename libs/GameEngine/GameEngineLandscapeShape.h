#pragma once
// A ground outline of a landscape as an open chain of vertices, with the
// physical values of its collision edges and the pattern that fills it.
#include <string>
#include <vector>

#include "GameEngineLandscapeNode.h"

class CCTexture2D;
class GameEngineLandscapePhysicNode;
class GameEngineLandscapeShapeNode;
class GameEnginePhysicObject;

class GameEngineLandscapeShape : public GameEngineLandscapeNode {
    NS_CLASS(GameEngineLandscapeShape, GameEngineLandscapeNode)

    // Reads the physical keys and "image"; no vertices yet.
    bool initWithDict(NSDictionary* dict, int type);

    // Integer box of the vertices; the reference point is half its size.
    void computeBoundingBox() override;
    void makeCenterRelative() override;

    // Autoreleased: one edge per pair of neighbouring vertices on the body,
    // each fixture's user data the fixture tag; nullptr without physics.
    GameEngineLandscapePhysicNode* createPhysicNodeWithBody(GameEnginePhysicObject* body) const;
    // Autoreleased node filling the outline with the pattern texture (the
    // shape's "image" when texture is nullptr), placed at the reference point.
    GameEngineLandscapeShapeNode* createShapeNodeWithTexture(CCTexture2D* texture, bool makeCenterRelative) const;

    const std::vector<CGPoint>& vertices() const { return vertices_; }
    void setVertices(std::vector<CGPoint> v) { vertices_ = std::move(v); }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    float friction() const { return friction_; }
    float restitution() const { return restitution_; }
    float density() const { return density_; }
    int fixtureTag() const { return fixtureTag_; }
    bool isSensor() const { return isSensor_; }
    bool enablePhysics() const { return enablePhysics_; }
    const std::string& patternImagePath() const { return patternImagePath_; }

protected:
    std::vector<CGPoint> vertices_;
    float friction_ = 0, restitution_ = 0, density_ = 0;
    int fixtureTag_ = 0;
    bool isSensor_ = false, enablePhysics_ = false;
    std::string patternImagePath_;
};
