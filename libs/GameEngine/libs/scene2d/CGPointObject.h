#pragma once
// The parallax entry of one child: how fast it follows the parallax node
// (ratio) and where it sits at the node's origin (offset).
#include "CCNode.h"
#include "Foundation/NSObject.h"

class CGPointObject : public NSObject {
    NS_CLASS(CGPointObject, NSObject)

    // Autoreleased.
    static CGPointObject* pointWithCGPoint(CGPoint ratio, CGPoint offset);
    bool initWithCGPoint(CGPoint ratio, CGPoint offset);

    CGPoint ratio() const { return ratio_; }
    void setRatio(CGPoint ratio) { ratio_ = ratio; }
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset) { offset_ = offset; }
    // Not retained: the parallax node's children array holds the child.
    CCNode* child() const { return child_; }
    void setChild(CCNode* child) { child_ = child; }

private:
    CGPoint ratio_;
    CGPoint offset_;
    CCNode* child_ = nullptr;
};
