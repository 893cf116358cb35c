/*
 * Keeps a list of entries (child, ratio, offset) beside the ordinary child list and repositions
 * the children from it just before they are drawn. Adding fills both lists, removing takes the
 * entry out before CCNode lets the child go, and visit compares the absolute position with the
 * last one so that an unmoved node skips the repositioning. The two lists must change together,
 * since visit reaches the children through the entries.
 */
#include "CCParallaxNode.h"

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCParallaxNode, CCNode)

CCParallaxNode* CCParallaxNode::node() { return NSCreate<CCParallaxNode>(); }

bool CCParallaxNode::init() {
    if (!CCNode::init()) return false;
    if (!parallaxArray_) parallaxArray_ = ccArrayNew(5);
    lastPosition_ = CGPointMake(-100, -100);
    return true;
}

CCParallaxNode::~CCParallaxNode() { ccArrayFree(parallaxArray_); }

void CCParallaxNode::addChild(CCNode*, int, int) {
    NSAssert(false, "ParallaxNode: use addChild:z:parallaxRatio:positionOffset instead");
}

void CCParallaxNode::addChild(CCNode* child, int z, CGPoint ratio, CGPoint offset) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    CGPointObject* entry = CGPointObject::pointWithCGPoint(ratio, offset);
    entry->setChild(child);
    ccArrayAppendObjectWithResize(parallaxArray_, entry);

    const CGPoint p = position_;
    child->setPosition(CGPointMake(p.x * ratio.x + offset.x, p.y * ratio.y + offset.y));
    // The qualified call goes past this class's own override of the same form, which asserts.
    CCNode::addChild(child, z, child->tag());
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup) {
    for (unsigned i = 0; i < parallaxArray_->count; ++i) {
        auto* entry = static_cast<CGPointObject*>(parallaxArray_->elements[i]);
        if (entry->child() && entry->child()->isEqual(child)) {
            ccArrayRemoveObjectAtIndex(parallaxArray_, i);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    ccArrayRemoveAllObjects(parallaxArray_);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

CGPoint CCParallaxNode::absolutePosition() const {
    CGPoint ret = position_;
    for (CCNode* n = parent_; n; n = n->parent()) {
        ret.x += n->position().x;
        ret.y += n->position().y;
    }
    return ret;
}

void CCParallaxNode::visit() {
    const CGPoint pos = absolutePosition();
    if (pos.x != lastPosition_.x || pos.y != lastPosition_.y) {
        for (unsigned i = 0; i < parallaxArray_->count; ++i) {
            auto* entry = static_cast<CGPointObject*>(parallaxArray_->elements[i]);
            const CGPoint r = entry->ratio(), o = entry->offset();
            // The child is drawn inside this node, so pos is subtracted to leave pos * ratio +
            // offset as its absolute place. With pos.x 100, ratio 0.5 and offset 20 the child gets
            // 50 - 100 + 20 = -30, and 100 - 30 = 70 is 100 * 0.5 + 20.
            entry->child()->setPosition(CGPointMake(pos.x * r.x - pos.x + o.x, pos.y * r.y - pos.y + o.y));
        }
        lastPosition_ = pos;
    }
    CCNode::visit();
}
