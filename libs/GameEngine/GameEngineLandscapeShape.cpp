/*
 * Turns a chain of vertices into a bounding box, collision edges on a body and a textured scene
 * node. The description supplies the physical values, and the vertices come from elsewhere through
 * vertices_. computeBoundingBox() has to run first, because makeCenterRelative() and the scene
 * node both use the reference point it sets. Neither create method changes the shape.
 */
#include "GameEngineLandscapeShape.h"

#include <box2d/b2_fixture.h>

#include <cmath>

#include "CCTextureCache.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEnginePhysicObject.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeShape, GameEngineLandscapeNode)

namespace {
// Truncated toward zero, kept in the integer's range.
int truncated(float v) { return static_cast<int>(std::fmax(std::fmin(v, 1e9f), -1e9f)); }
}  // namespace

bool GameEngineLandscapeShape::initWithDict(NSDictionary* dict, int type) {
    if (!GameEngineLandscapeNode::initWithDict(dict, type)) return false;
    friction_ = floatOf(dict, "friction");
    restitution_ = floatOf(dict, "restitution");
    density_ = floatOf(dict, "density");
    fixtureTag_ = intOf(dict, "fixtureTag");
    isSensor_ = boolOf(dict, "isSensor");
    enablePhysics_ = boolOf(dict, "enablePhysics");
    if (const std::string* image = stringOf(dict, "image")) patternImagePath_ = *image;
    return true;
}

void GameEngineLandscapeShape::computeBoundingBox() {
    int minX = 10000000, minY = 10000000, maxX = -10000000, maxY = -10000000;
    // Each bound has its own test, not an else, because the first vertex must replace both the
    // minimum and the maximum start value.
    for (const CGPoint& v : vertices_) {
        if (v.x < static_cast<float>(minX)) minX = truncated(v.x);
        if (v.y < static_cast<float>(minY)) minY = truncated(v.y);
        if (v.x > static_cast<float>(maxX)) maxX = truncated(v.x);
        if (v.y > static_cast<float>(maxY)) maxY = truncated(v.y);
    }
    boundingBox_ = CGRectMake(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX),
                              static_cast<float>(maxY - minY));
    // Integer halving drops the odd unit: x values from 3.7 to 20.9 give bounds 3 and 20, width 17
    // and a reference x of 8.
    localCenterPoint_ = CGPointMake(static_cast<float>((maxX - minX) / 2), static_cast<float>((maxY - minY) / 2));
}

void GameEngineLandscapeShape::makeCenterRelative() {
    // Each call shifts the vertices again, so run it once per computed reference point.
    for (CGPoint& v : vertices_) {
        v.x -= localCenterPoint_.x;
        v.y -= localCenterPoint_.y;
    }
}

GameEngineLandscapePhysicNode* GameEngineLandscapeShape::createPhysicNodeWithBody(GameEnginePhysicObject* body) const {
    if (!enablePhysics_ || !body) return nullptr;
    GameEngineLandscapePhysicNode* node = GameEngineLandscapePhysicNode::physicNode();
    node->setBody(body);
    // Writing i + 1 < size() keeps an empty chain from wrapping the unsigned size. Four vertices
    // give three edges, and the last is not joined to the first.
    for (size_t i = 0; i + 1 < vertices_.size(); ++i) {
        body->addEdgeFrom(vertices_[i], vertices_[i + 1], false, density_, friction_, restitution_, isSensor_);
        b2Fixture* f = body->getLastAddedFixture();
        if (!f) continue;
        // Going through intptr_t keeps the sign, so a tag of -1 still reads as -1 when cast back
        // to int.
        f->GetUserData().pointer = static_cast<uintptr_t>(static_cast<intptr_t>(fixtureTag_));
        node->addFixture(f);
    }
    return node;
}

GameEngineLandscapeShapeNode* GameEngineLandscapeShape::createShapeNodeWithTexture(CCTexture2D* texture,
                                                                                   bool makeCenterRelative) const {
    // A texture passed in wins over the shape's own image. With neither, the node is still made
    // but draws nothing.
    if (!texture && !patternImagePath_.empty())
        texture = CCTextureCache::sharedTextureCache()->addImage(patternImagePath_);
    // Pass true while the vertices are still in their original coordinates. After
    // makeCenterRelative() has shifted them, subtracting the reference point here would shift the
    // outline twice.
    const CGPoint ref = makeCenterRelative ? localCenterPoint_ : CGPointZero;
    GameEngineLandscapeShapeNode* node = GameEngineLandscapeShapeNode::shapeNodeWithPoints(
        vertices_.data(), vertexCount(), ref, texture);
    if (node) node->setPosition(localCenterPoint_);
    return node;
}
