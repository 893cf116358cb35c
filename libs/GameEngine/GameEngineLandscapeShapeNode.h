#pragma once
// A scene node filling a landscape outline with a repeating pattern texture:
// the outline is cut into triangles and the pattern tiles every texture width
// in pixels, anchored at the reference point.
#include <vector>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

#include "CCTexture2D.h"
#include "GameEngineLandscapePhysicNode.h"

class GameEngineLandscapeShapeNode : public CCNode, public CCTextureProtocol {
    NS_CLASS(GameEngineLandscapeShapeNode, CCNode)

    // Autoreleased.
    static GameEngineLandscapeShapeNode* shapeNodeWithPoints(const CGPoint* points, int count, CGPoint relativeTo,
                                                             CCTexture2D* texture);
    bool initWithPoints(const CGPoint* points, int count, CGPoint relativeTo, CCTexture2D* texture);

    void setPoints(const CGPoint* points, int count, CGPoint relativeTo);
    // Holds the texture with nearest filtering and repeating wraps.
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override { return texture_.get(); }
    void updateBlendFunc();
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc f) override { blendFunc_ = f; }
    void calculateTextureCoordinates();
    // Without a texture there is nothing to fill with: draws nothing.
    void draw() override;

    int areaTrianglePointCount() const { return static_cast<int>(areaTrianglePoints_.size()); }
    const std::vector<CGPoint>& areaTrianglePoints() const { return areaTrianglePoints_; }
    const std::vector<CGPoint>& textureCoordinates() const { return textureCoordinates_; }
    GameEngineLandscapePhysicNode* physicNode() const { return physicNode_.get(); }
    void setPhysicNode(GameEngineLandscapePhysicNode* n);

private:
    Ref<CCTexture2D> texture_;
    ccBlendFunc blendFunc_;
    std::vector<CGPoint> areaTrianglePoints_;
    std::vector<CGPoint> textureCoordinates_;
    Ref<GameEngineLandscapePhysicNode> physicNode_;
};
