#pragma once
// Moves each child by a fixed fraction of the node's own movement, so that
// layers of a background slide at different speeds: a child's absolute
// position is the node's absolute position times its ratio plus its offset
// (ratio 1 moves with the node, 0 stays put on screen, 0.5 at half speed).
// The children are placed at drawing time, and only after the node's
// absolute position (its position plus its ancestors', without their scale
// or rotation) has changed.
#include "CCNode.h"
#include "CGPointObject.h"
#include "Support/ccCArray.h"

class CCParallaxNode : public CCNode {
    NS_CLASS(CCParallaxNode, CCNode)

    static CCParallaxNode* node();
    bool init() override;
    ~CCParallaxNode() override;

    // The only way to add a child. Asserts "Argument must be non-nil".
    void addChild(CCNode* child, int z, CGPoint ratio, CGPoint offset);
    // Refused: asserts "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead".
    using CCNode::addChild;
    void addChild(CCNode* child, int z, int tag) override;
    // Keep the entries in step with the children.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The node's position plus those of all its ancestors.
    CGPoint absolutePosition() const;
    void visit() override;

    // One CGPointObject per child, in the order of adding.
    ccArray* parallaxArray() const { return parallaxArray_; }

private:
    ccArray* parallaxArray_ = nullptr;
    CGPoint lastPosition_;
};
