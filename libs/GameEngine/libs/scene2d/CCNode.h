#pragma once
// The base of everything that is drawn: a 2D transform, children sorted by z
// order, a parent link, a tag, visibility, an optional grid effect and an
// optional camera. It turns its transform into the GL model-view matrix during
// the frame's walk (visit), carries the enter/exit life cycle down the tree,
// and is the handle through which actions and scheduled selectors attach to
// game objects.
//
// Geometry is kept in points (what game code uses) and in pixels (what
// drawing uses); the factor is effectiveContentScaleFactor(), read anew at
// every conversion.
//
// Ownership: a parent retains its children; a child does not retain its
// parent. The scheduler and the action manager retain a node until its
// cleanup() unschedules it and stops its actions.
#include "CCAction.h"
#include "CCCamera.h"
#include "CCGridBase.h"
#include "CCScheduler.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSSelector.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class UITouch;

// The tag of a node that has none; lookups by this tag assert "Invalid tag".
constexpr int kCCNodeTagInvalid = -1;

class CCNode : public NSObject, public CCUpdateProtocol {
    NS_CLASS(CCNode, NSObject)

    // A new autoreleased node. Subclasses give their own `node()`.
    static CCNode* node();

    CCNode();
    ~CCNode() override;
    bool init() override;
    // "<Class = ADDRESS | Tag = tag>".
    std::string description() const override;

    // --- geometry (setters marked "dirty" invalidate the cached transforms) ---
    float rotation() const { return rotation_; }
    virtual void setRotation(float degrees);  // clockwise on screen; dirty
    float scaleX() const { return scaleX_; }
    virtual void setScaleX(float scaleX);  // dirty
    float scaleY() const { return scaleY_; }
    virtual void setScaleY(float scaleY);  // dirty
    // Asserts "CCNode#scale. ScaleX != ScaleY. Don't know which one to return".
    float scale() const;
    virtual void setScale(float scale);  // both scales; dirty

    CGPoint position() const { return position_; }
    virtual void setPosition(CGPoint position);  // dirty
    CGPoint positionInPixels() const { return positionInPixels_; }
    virtual void setPositionInPixels(CGPoint position);  // dirty

    CGPoint anchorPoint() const { return anchorPoint_; }
    // Normalised (0..1 of the content size). An unchanged value changes nothing.
    virtual void setAnchorPoint(CGPoint point);
    CGPoint anchorPointInPixels() const { return anchorPointInPixels_; }

    CGSize contentSize() const { return contentSize_; }
    // An unchanged value changes nothing; else dirty.
    virtual void setContentSize(CGSize size);
    CGSize contentSizeInPixels() const { return contentSizeInPixels_; }
    virtual void setContentSizeInPixels(CGSize size);

    // YES: the position is where the anchor lies; NO: where the origin lies.
    bool isRelativeAnchorPoint() const { return isRelativeAnchorPoint_; }
    virtual void setIsRelativeAnchorPoint(bool relative);  // dirty

    // GL z of the node: stored in pixels (the value given times the scale) and
    // answered as stored.
    float vertexZ() const { return vertexZ_; }
    virtual void setVertexZ(float vertexZ);

    bool visible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    CCNode* parent() const { return parent_; }
    void setParent(CCNode* parent) { parent_ = parent; }
    void* userData() const { return userData_; }
    void setUserData(void* userData) { userData_ = userData; }
    CCGridBase* grid() const;
    void setGrid(CCGridBase* grid);  // retains
    int zOrder() const { return zOrder_; }
    // nullptr until the first child is added.
    CCArray* children() const;
    bool isRunning() const { return isRunning_; }
    // Created on first use.
    CCCamera* camera();

    // --- children ---
    // The convenience forms go through the full form, so overriding it serves
    // all (a subclass that overrides it adds `using CCNode::addChild;`).
    void addChild(CCNode* child);
    void addChild(CCNode* child, int z);
    // Asserts "Argument must be non-nil" and "child already added. It can't be
    // added again". A running parent sends the child onEnter and
    // onEnterTransitionDidFinish.
    virtual void addChild(CCNode* child, int z, int tag);
    void removeFromParentAndCleanup(bool cleanup);
    // nil and nodes that are not children are ignored.
    virtual void removeChild(CCNode* child, bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Moves the child after all siblings with the new z. Asserts "Child must be
    // non-nil", and "Child is not a child of this node" for a node that is not
    // one of the receiver's children.
    virtual void reorderChild(CCNode* child, int z);
    // The first child in array order with the tag, or nullptr.
    CCNode* getChildByTag(int tag) const;
    // Stores the z order without moving the node among its siblings.
    void _setZOrder(int z) { zOrder_ = z; }

    // --- life cycle ---
    // Children first, then this node's actions and selectors resume, then running.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // This node pauses and stops running, then its children exit.
    virtual void onExit();
    // Final: stops all actions and unschedules all selectors of the subtree.
    virtual void cleanup();

    // --- actions (through the shared action manager) ---
    // Asserts "Argument must be non-nil"; answers the action.
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag) const;
    unsigned numberOfRunningActions() const;

    // --- scheduling (through the shared scheduler) ---
    // update(dt) every tick, at priority 0 or the given one.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // A registered selector taking one float, every tick or every interval seconds.
    // Asserts "Argument must be non-nil" and "Arguemnt must be positive".
    void schedule(SEL selector);
    void schedule(SEL selector, float interval);
    void unschedule(SEL selector);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();
    // Called every tick after scheduleUpdate; nothing by default.
    void update(float dt) override;

    // --- transforms, in pixels ---
    CGAffineTransform nodeToParentTransform();
    CGAffineTransform parentToNodeTransform();
    CGAffineTransform nodeToWorldTransform();
    CGAffineTransform worldToNodeTransform();

    // --- conversions, in points ---
    CGPoint convertToNodeSpace(CGPoint worldPoint);
    CGPoint convertToWorldSpace(CGPoint nodePoint);
    // Relative to the anchor point instead of the origin.
    CGPoint convertToNodeSpaceAR(CGPoint worldPoint);
    CGPoint convertToWorldSpaceAR(CGPoint nodePoint);
    // World point to the view's UIKit coordinates (through the director).
    CGPoint convertToWindowSpace(CGPoint nodePoint);
    // A touch's location in its view, turned into GL coordinates by the
    // director, then into this node's space.
    CGPoint convertTouchToNodeSpace(UITouch* touch);
    CGPoint convertTouchToNodeSpaceAR(UITouch* touch);

    // The content rectangle mapped into the parent (smallest enclosing rectangle).
    CGRect boundingBox();
    CGRect boundingBoxInPixels();

    // --- drawing ---
    // Draws the node in its own pixel space; nothing in CCNode.
    virtual void draw();
    // Children with z < 0, the node, then the other children, all under the
    // node's transform (and through its grid when that is active).
    virtual void visit();
    // Multiplies the node's transform into the current GL model-view matrix.
    void transform();
    // The transforms of all ancestors, from the root down.
    void transformAncestors();

protected:
    // Puts the child into the children array by z (after equal z orders).
    virtual void insertChild(CCNode* child, int z);
    // Exit (when running), cleanup (when asked), unparent, release.
    void detachChild(CCNode* child, bool cleanup);
    void childrenAlloc();
    void markTransformDirty() {
        isTransformDirty_ = true;
        isInverseDirty_ = true;
        isTransformGLDirty_ = true;
    }

    float rotation_ = 0;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    CGPoint position_;
    CGPoint positionInPixels_;
    bool visible_ = true;
    CGPoint anchorPointInPixels_;
    CGPoint anchorPoint_;
    bool isRelativeAnchorPoint_ = true;
    CGSize contentSize_;
    CGSize contentSizeInPixels_;
    CGAffineTransform transform_;
    CGAffineTransform inverse_;
    float transformGL_[16] = {};
    float vertexZ_ = 0;
    Ref<CCCamera> camera_;
    Ref<CCGridBase> grid_;
    int zOrder_ = 0;
    Ref<CCArray> children_;
    CCNode* parent_ = nullptr;  // not retained
    int tag_ = kCCNodeTagInvalid;
    void* userData_ = nullptr;  // not owned
    bool isRunning_ = false;
    bool isTransformDirty_ : 1 = true;
    bool isInverseDirty_ : 1 = true;
    bool isTransformGLDirty_ : 1 = true;
};
