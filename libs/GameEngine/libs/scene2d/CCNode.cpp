/*
 * Keeps a tree of nodes sorted by z order and walks it to draw, to enter and exit, and to convert
 * coordinates. Geometry setters store values in points and pixels and mark cached matrices dirty;
 * the transform methods rebuild these when next read, and visit multiplies them onto the GL stack,
 * parent before child. A child added to a running node enters at once, otherwise it enters
 * together with its parent; what a node schedules or runs before that starts paused. Walks that
 * call into children must expect the array to change, so they hold the child and look at its
 * parent again.
 */
#include "CCNode.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CCActionManager.h"
#include "CCNodeServices.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CGPointExtension.h"
#include "Support/TransformUtils.h"
#include "ccContentScale.h"
#include "ccMacros.h"

// The float setters are reachable by name, for the tween action ("set%@:").
NS_IMPLEMENT_CLASS(CCNode, NSObject,
    cls.method("setRotation:", &CCNode::setRotation);
    cls.method("setScale:", &CCNode::setScale);
    cls.method("setScaleX:", &CCNode::setScaleX);
    cls.method("setScaleY:", &CCNode::setScaleY);
    cls.method("setVertexZ:", &CCNode::setVertexZ);
)

namespace {

// The index is not checked and the child is not held: a caller that runs callbacks needs its own
// reference.
inline CCNode* childAt(const ccArray* arr, unsigned i) { return static_cast<CCNode*>(arr->elements[i]); }

// The children as they stand, each held: a callback made during a walk may
// remove or add siblings, which must neither make the walk skip the next
// child nor free one under it.
std::vector<Ref<CCNode>> snapshotOf(const CCArray* children) {
    std::vector<Ref<CCNode>> nodes;
    if (!children) return nodes;
    const ccArray* arr = children->data;
    nodes.reserve(arr->count);
    for (unsigned i = 0; i < arr->count; ++i) nodes.emplace_back(childAt(arr, i));
    return nodes;
}

// Where a walk over the live array goes on after visiting the child that was
// at index i: the visit may have removed it, or moved it by adding or removing
// siblings before it.
unsigned indexAfter(const CCArray* children, unsigned i, const CCNode* child, const CCNode* parent) {
    const ccArray* arr = children->data;
    // With A, B, C and B just visited at 1: if B stays, the walk goes on at 2. If B removed
    // itself, C is now at 1 and comes next. If B removed A, B is found at 0 and the walk goes on
    // at 1, again C.
    if (i < arr->count && childAt(arr, i) == child) return i + 1;
    if (child->parent() != parent) return i;  // gone: its successor slid into i
    const unsigned at = children->indexOfObject(child);
    return at == NSNotFound ? i : at + 1;
}

}  // namespace

CCNode* CCNode::node() { return NSCreate<CCNode>(); }

CCNode::CCNode() = default;

CCNode::~CCNode() {
    // Children outlive their parent only through other owners; they must not
    // keep pointing at it.
    if (children_) {
        ccArray* arr = children_->data;
        for (unsigned i = 0; i < arr->count; ++i) childAt(arr, i)->setParent(nullptr);
    }
}

bool CCNode::init() { return true; }

std::string CCNode::description() const {
    return NSFormat("<%s = %08X | Tag = %i>", className(), reinterpret_cast<uintptr_t>(this), tag_);
}

// --- geometry -----------------------------------------------------------------------

void CCNode::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void CCNode::setScaleX(float scaleX) {
    scaleX_ = scaleX;
    markTransformDirty();
}

void CCNode::setScaleY(float scaleY) {
    scaleY_ = scaleY;
    markTransformDirty();
}

float CCNode::scale() const {
    // Equal after setScale; once setScaleX and setScaleY have been given different values, there
    // is no single scale to return and x and y must be read separately.
    NSAssert(scaleX_ == scaleY_, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return scaleX_;
}

void CCNode::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    markTransformDirty();
}

void CCNode::setPosition(CGPoint position) {
    position_ = position;
    // Both units are kept, because the matrices are built from pixels while callers work in
    // points: at a factor of 2, (10, 20) is stored as (20, 40) pixels. The factor is read at the
    // time of the call.
    const float s = CC_CONTENT_SCALE_FACTOR();
    positionInPixels_ = s == 1.0f ? position : ccpMult(position, s);
    markTransformDirty();
}

void CCNode::setPositionInPixels(CGPoint position) {
    positionInPixels_ = position;
    const float s = CC_CONTENT_SCALE_FACTOR();
    position_ = s == 1.0f ? position : ccpMult(position, 1.0f / s);
    markTransformDirty();
}

void CCNode::setAnchorPoint(CGPoint point) {
    // Leaving early is right because the size setters keep the pixel anchor current. The anchor is
    // a fraction of the size: (0.5, 0.5) on 200 by 100 pixels gives (100, 50).
    if (point == anchorPoint_) return;
    anchorPoint_ = point;
    anchorPointInPixels_ = ccp(contentSizeInPixels_.width * point.x, contentSizeInPixels_.height * point.y);
    markTransformDirty();
}

void CCNode::setContentSize(CGSize size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    const float s = CC_CONTENT_SCALE_FACTOR();
    contentSizeInPixels_ = s == 1.0f ? size : CGSizeMake(size.width * s, size.height * s);
    // The anchor fraction stays, so its pixel position has to follow the size: at 0.5, a width
    // growing from 100 to 200 pixels moves it from 50 to 100. Without this the node would turn and
    // scale about the old point.
    anchorPointInPixels_ =
        ccp(contentSizeInPixels_.width * anchorPoint_.x, contentSizeInPixels_.height * anchorPoint_.y);
    markTransformDirty();
}

void CCNode::setContentSizeInPixels(CGSize size) {
    if (size == contentSizeInPixels_) return;
    contentSizeInPixels_ = size;
    const float s = CC_CONTENT_SCALE_FACTOR();
    contentSize_ = s == 1.0f ? size : CGSizeMake(size.width / s, size.height / s);
    anchorPointInPixels_ =
        ccp(contentSizeInPixels_.width * anchorPoint_.x, contentSizeInPixels_.height * anchorPoint_.y);
    markTransformDirty();
}

void CCNode::setIsRelativeAnchorPoint(bool relative) {
    // When false, nodeToParentTransform adds the anchor offset back, so the position places the
    // node's origin instead of its anchor.
    isRelativeAnchorPoint_ = relative;
    markTransformDirty();
}

// Kept in pixels, since transform passes it straight to glTranslatef. It is not part of the cached
// matrices, so nothing is marked dirty.
void CCNode::setVertexZ(float vertexZ) { vertexZ_ = vertexZ * CC_CONTENT_SCALE_FACTOR(); }

CCGridBase* CCNode::grid() const { return grid_.get(); }

void CCNode::setGrid(CCGridBase* grid) { grid_ = grid; }

CCArray* CCNode::children() const { return children_.get(); }

CCCamera* CCNode::camera() {
    // Made on first request. From then on transform calls locate on it at each visit without an
    // active grid, so asking for the camera is not free.
    if (!camera_) camera_ = Ref<CCCamera>::adopt(NSMake<CCCamera>([](CCCamera* c) { return c->init(); }));
    return camera_.get();
}

// --- children -------------------------------------------------------------------------

void CCNode::childrenAlloc() {
    children_ = Ref<CCArray>::adopt(NSMake<CCArray>([](CCArray* a) { return a->initWithCapacity(4); }));
}

void CCNode::addChild(CCNode* child) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    // The shorter overloads fill in what is missing from the child itself, so a z order or tag set
    // beforehand survives the adding.
    addChild(child, child->zOrder_, child->tag_);
}

void CCNode::addChild(CCNode* child, int z) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    addChild(child, z, child->tag_);
}

void CCNode::addChild(CCNode* child, int z, int tag) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    // A node has one parent at most. Removal clears parent_, after which the child can be added
    // again, here or elsewhere.
    NSAssert(child->parent_ == nullptr, "child already added. It can't be added again");

    if (!children_) childrenAlloc();
    insertChild(child, z);
    child->setTag(tag);
    child->setParent(this);

    // Entering comes last, so the child's callbacks already find it in the array with its tag and
    // parent set. If this node is not running, its own onEnter reaches the child later.
    if (isRunning_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void CCNode::removeFromParentAndCleanup(bool cleanup) { NSSend(parent_, &CCNode::removeChild, this, cleanup); }

void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    // One whose parent is already cleared is being removed by
    // removeAllChildrenWithCleanup: it is not detached a second time.
    if (children_ && child->parent_ == this && children_->containsObject(child)) detachChild(child, cleanup);
}

// Takes out only the first match in array order; further children with the same tag stay, and no
// match is not an error.
void CCNode::removeChildByTag(int tag, bool cleanup) {
    NSAssert(tag != kCCNodeTagInvalid, "Invalid tag");
    if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Until none is left: the callbacks may remove siblings or add children.
    while (children_ && children_->count() > 0) {
        // Each round exits, cleans up and unparents the children of one snapshot, then takes them
        // out of the array. Children added by those callbacks are left for the next round.
        const std::vector<Ref<CCNode>> batch = snapshotOf(children_);
        for (const Ref<CCNode>& child : batch) {
            if (child->parent_ != this) continue;  // removed meanwhile, exited by that removal
            // Exit and cleanup run while parent_ is still set, so the callbacks can reach the
            // parent. The cleared parent then marks the child as finished for the removal below.
            if (isRunning_) child->onExit();
            if (cleanup) child->cleanup();
            child->setParent(nullptr);
        }
        const ccArray* arr = children_->data;
        // An array that still equals the snapshot can be emptied in one call. If A's exit adds D
        // to A, B, C, the counts differ: A, B and C are removed singly, and D, whose parent is
        // this node, waits for the next round.
        bool unchanged = arr->count == batch.size();
        for (unsigned i = 0; unchanged && i < arr->count; ++i) unchanged = childAt(arr, i) == batch[i].get();
        if (unchanged) {
            children_->removeAllObjects();
        } else {
            for (const Ref<CCNode>& child : batch)
                if (child->parent_ != this) children_->removeObject(child);
        }
    }
}

void CCNode::detachChild(CCNode* child, bool doCleanup) {
    // The child must be in children_, which removeChild checks. Its exit depends on this node
    // running, as children enter and exit along with their parent.
    if (isRunning_) child->onExit();
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    // Last, because the array may hold the final reference and the child must not be touched
    // afterwards.
    children_->removeObject(child);
}

void CCNode::insertChild(CCNode* child, int z) {
    ccArray* arr = children_->data;
    // The array stays in ascending z, with equal values in order of insertion: into 0, 0, 5 a new
    // 0 goes to index 2 and a new 5 to the end. visit relies on this order. When this test fails
    // the last child has a greater z, so the loop is sure to find a place.
    if (arr->count == 0 || childAt(arr, arr->count - 1)->zOrder_ <= z) {
        children_->addObject(child);
    } else {
        for (unsigned i = 0; i < arr->count; ++i) {
            if (childAt(arr, i)->zOrder_ > z) {
                children_->insertObject(child, i);
                break;
            }
        }
    }
    child->_setZOrder(z);
}

void CCNode::reorderChild(CCNode* child, int z) {
    NSAssert(child != nullptr, "Child must be non-nil");
    // Re-inserting a stranger would put it into two children arrays at once.
    NSAssert(children_ && children_->containsObject(child), "Child is not a child of this node");

    // The array may own the only reference, so without this retain the removal could free the
    // child before it is inserted again. Parent and running state are untouched: no exit or enter
    // happens. Even an unchanged z moves the child behind its equals: A, B, C all at 0 become B,
    // C, A when A is reordered to 0.
    child->retain();
    children_->removeObject(child);
    insertChild(child, z);
    child->release();
}

// Looks at direct children only, not at deeper levels; with duplicate tags the one drawn first
// wins.
CCNode* CCNode::getChildByTag(int tag) const {
    NSAssert(tag != kCCNodeTagInvalid, "Invalid tag");
    if (!children_) return nullptr;
    const ccArray* arr = children_->data;
    for (unsigned i = 0; i < arr->count; ++i) {
        CCNode* child = childAt(arr, i);
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

// --- life cycle ------------------------------------------------------------------------

void CCNode::onEnter() {
    // On a snapshot: a child removed meanwhile is skipped, one added by a
    // callback (addChild did not enter it, this node does not run yet) is
    // appended and enters too.
    std::vector<Ref<CCNode>> seen = snapshotOf(children_);
    // An index, not an iterator, because seen grows inside the loop and may reallocate. The nodes
    // themselves stay put, held by the references in it.
    for (size_t k = 0; k < seen.size(); ++k) {
        CCNode* child = seen[k].get();
        if (child->parent_ == this) child->onEnter();
        // Newcomers are looked for only after the last known child. Any found extend the loop, so
        // the scan runs again after them and also catches children that they add.
        if (k + 1 < seen.size()) continue;
        const ccArray* arr = children_->data;
        for (unsigned i = 0; i < arr->count; ++i) {
            CCNode* c = childAt(arr, i);
            auto isC = [c](const Ref<CCNode>& n) { return n.get() == c; };
            // The search through seen keeps a child from entering twice, even if its onEnter left
            // isRunning_ false; without it such a child could keep the loop going for ever.
            if (!c->isRunning_ && std::none_of(seen.begin(), seen.end(), isC)) seen.emplace_back(c);
        }
    }
    // Children have entered before their parent resumes. The flag turns true last: until then
    // addChild does not enter new children itself but leaves them to the scan above.
    resumeSchedulerAndActions();
    isRunning_ = true;
}

void CCNode::onEnterTransitionDidFinish() {
    for (const Ref<CCNode>& child : snapshotOf(children_))
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void CCNode::onExit() {
    // The node stops before its children do, and with the flag already false a child added by an
    // exit callback is not entered.
    pauseSchedulerAndActions();
    isRunning_ = false;
    // A sibling removed by a callback meanwhile was detached without its exit
    // (this node no longer runs): it still gets it here.
    for (const Ref<CCNode>& child : snapshotOf(children_))
        if (child->parent_ == this || (child->parent_ == nullptr && child->isRunning_)) child->onExit();
}

void CCNode::cleanup() {
    // Drops the actions and scheduled selectors of the whole subtree. A node removed without
    // cleanup keeps them paused since onExit and resumes them when it enters again; after cleanup
    // they have to be set up anew.
    stopAllActions();
    unscheduleAllSelectors();
    for (const Ref<CCNode>& child : snapshotOf(children_))
        if (child->parent_ == this) child->cleanup();
}

// --- actions ----------------------------------------------------------------------------

CCAction* CCNode::runAction(CCAction* action) {
    NSAssert(action != nullptr, "Argument must be non-nil");
    // The last argument starts the action paused while the node is not running; onEnter resumes
    // it. The action is returned so that the caller can keep it for stopAction.
    CCActionManager::sharedManager()->addAction(action, this, !isRunning_);
    return action;
}

void CCNode::stopAllActions() { CCActionManager::sharedManager()->removeAllActionsFromTarget(this); }

void CCNode::stopAction(CCAction* action) { CCActionManager::sharedManager()->removeAction(action); }

void CCNode::stopActionByTag(int tag) {
    NSAssert(tag != kCCActionTagInvalid, "Invalid tag");
    CCActionManager::sharedManager()->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int tag) const {
    NSAssert(tag != kCCActionTagInvalid, "Invalid tag");
    return CCActionManager::sharedManager()->getActionByTag(tag, const_cast<CCNode*>(this));
}

unsigned CCNode::numberOfRunningActions() const {
    return CCActionManager::sharedManager()->numberOfRunningActionsInTarget(const_cast<CCNode*>(this));
}

// --- scheduling -------------------------------------------------------------------------

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int priority) {
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(this, priority, !isRunning_);
}

void CCNode::unscheduleUpdate() { CCScheduler::sharedScheduler()->unscheduleUpdateForTarget(this); }

void CCNode::schedule(SEL selector) { schedule(selector, 0); }

void CCNode::schedule(SEL selector, float interval) {
    NSAssert(selector != nullptr, "Argument must be non-nil");
    // Zero is allowed and means every frame, which is what the overload without an interval
    // passes.
    NSAssert(interval >= 0, "Arguemnt must be positive");
    CCScheduler::sharedScheduler()->scheduleSelector(selector, this, interval, !isRunning_);
}

void CCNode::unschedule(SEL selector) {
    if (!selector) return;
    CCScheduler::sharedScheduler()->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() { CCScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(this); }

void CCNode::pauseSchedulerAndActions() {
    CCScheduler::sharedScheduler()->pauseTarget(this);
    CCActionManager::sharedManager()->pauseTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    CCScheduler::sharedScheduler()->resumeTarget(this);
    CCActionManager::sharedManager()->resumeTarget(this);
}

void CCNode::update(float) {}

// --- transforms ---------------------------------------------------------------------------

CGAffineTransform CCNode::nodeToParentTransform() {
    if (isTransformDirty_) {
        // Each step acts on a point before the steps already in t, so a point is shifted by minus
        // the anchor, scaled, rotated and then moved to the position. With anchor (50, 50), scale
        // 2 and position (100, 100), the origin goes to (-50, -50), (-100, -100) and (0, 0), while
        // the anchor lands exactly on (100, 100).
        CGAffineTransform t = CGAffineTransformIdentity;
        const bool hasAnchor = !(anchorPointInPixels_ == CGPointZero);

        if (!isRelativeAnchorPoint_ && hasAnchor)
            t = CGAffineTransformTranslate(t, anchorPointInPixels_.x, anchorPointInPixels_.y);
        if (!(positionInPixels_ == CGPointZero))
            t = CGAffineTransformTranslate(t, positionInPixels_.x, positionInPixels_.y);
        // rotation_ is in degrees and clockwise, the matrix wants radians and turns
        // counter-clockwise with y pointing up, hence the minus sign.
        if (rotation_ != 0) t = CGAffineTransformRotate(t, -CC_DEGREES_TO_RADIANS(rotation_));
        if (!(scaleX_ == 1.0f && scaleY_ == 1.0f)) t = CGAffineTransformScale(t, scaleX_, scaleY_);
        if (hasAnchor) t = CGAffineTransformTranslate(t, -anchorPointInPixels_.x, -anchorPointInPixels_.y);

        transform_ = t;
        isTransformDirty_ = false;
    }
    return transform_;
}

CGAffineTransform CCNode::parentToNodeTransform() {
    // The inverse has a flag of its own: reading the forward matrix clears isTransformDirty_,
    // which must not hide that inverse_ is still stale. The GL matrix has its own flag for the
    // same reason.
    if (isInverseDirty_) {
        inverse_ = CGAffineTransformInvert(nodeToParentTransform());
        isInverseDirty_ = false;
    }
    return inverse_;
}

CGAffineTransform CCNode::nodeToWorldTransform() {
    CGAffineTransform t = nodeToParentTransform();
    // From the node outwards, each parent's matrix is applied after those below it: an origin at
    // (10, 0) in a parent at (100, 0) ends at (110, 0). The result is in pixels and is not cached,
    // so the cost grows with depth.
    for (CCNode* p = parent_; p; p = p->parent_) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CGAffineTransform CCNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

// --- conversions ----------------------------------------------------------------------------

CGPoint CCNode::convertToNodeSpace(CGPoint worldPoint) {
    // The matrices work in pixels, so the point is scaled up before and down after. At a factor of
    // 2, with the node at (10, 0) points in the world, (15, 0) becomes 30 pixels, then 10 in the
    // node, which is (5, 0) points.
    const float s = CC_CONTENT_SCALE_FACTOR();
    if (s == 1.0f) return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
    const CGPoint inPixels = CGPointApplyAffineTransform(ccpMult(worldPoint, s), worldToNodeTransform());
    return ccpMult(inPixels, 1.0f / s);
}

CGPoint CCNode::convertToWorldSpace(CGPoint nodePoint) {
    const float s = CC_CONTENT_SCALE_FACTOR();
    if (s == 1.0f) return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
    const CGPoint inPixels = CGPointApplyAffineTransform(ccpMult(nodePoint, s), nodeToWorldTransform());
    return ccpMult(inPixels, 1.0f / s);
}

namespace {

CGPoint anchorInPoints(CGPoint anchorInPixels) {
    const float s = CC_CONTENT_SCALE_FACTOR();
    return s == 1.0f ? anchorInPixels : ccpMult(anchorInPixels, 1.0f / s);
}

}  // namespace

CGPoint CCNode::convertToNodeSpaceAR(CGPoint worldPoint) {
    const CGPoint nodePoint = convertToNodeSpace(worldPoint);
    // Measured from the anchor instead of the origin: in a node 100 wide with anchor 0.5, x 70
    // becomes 20.
    return ccpSub(nodePoint, anchorInPoints(anchorPointInPixels_));
}

CGPoint CCNode::convertToWorldSpaceAR(CGPoint nodePoint) {
    // The anchor is added before the conversion, as it is an offset in node space and must be
    // rotated and scaled with the node.
    return convertToWorldSpace(ccpAdd(nodePoint, anchorInPoints(anchorPointInPixels_)));
}

CGPoint CCNode::convertToWindowSpace(CGPoint nodePoint) {
    return ccDirectorConvertToUI(convertToWorldSpace(nodePoint));
}

CGPoint CCNode::convertTouchToNodeSpace(UITouch* touch) {
    // A touch arrives in view coordinates and has to be brought into GL coordinates before the
    // node's matrices apply.
    const CGPoint glPoint = ccDirectorConvertToGL(ccTouchLocationInView(touch));
    return convertToNodeSpace(glPoint);
}

CGPoint CCNode::convertTouchToNodeSpaceAR(UITouch* touch) {
    const CGPoint glPoint = ccDirectorConvertToGL(ccTouchLocationInView(touch));
    return convertToNodeSpaceAR(glPoint);
}

CGRect CCNode::boundingBoxInPixels() {
    // Covers the node's own content size, not its children, in the parent's coordinates. A rotated
    // node gives the upright box around it: 100 by 100 turned by 45 degrees is about 141 wide.
    const CGRect rect = CGRectMake(0, 0, contentSizeInPixels_.width, contentSizeInPixels_.height);
    return CGRectApplyAffineTransform(rect, nodeToParentTransform());
}

CGRect CCNode::boundingBox() {
    const CGRect r = boundingBoxInPixels();
    const float s = CC_CONTENT_SCALE_FACTOR();
    return CGRectMake(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}

// --- drawing ------------------------------------------------------------------------------------

void CCNode::draw() {}

void CCNode::visit() {
    // Hides the whole subtree, and returns before the push so that the matrix stack stays
    // balanced.
    if (!visible_) return;

    glPushMatrix();

    // Whatever the node and its children draw from here on falls between beforeDraw and afterDraw.
    // The ancestors are multiplied in first, so that the node's own transform still comes
    // innermost.
    if (grid_ && grid_->active()) {
        grid_->beforeDraw();
        transformAncestors();
    }

    transform();

    if (children_) {
        // The count is read again at each step; children with negative z draw
        // behind the node, the others in front. Each child is held while it
        // draws: one that removes itself must not be freed under its own visit.
        const ccArray* arr = children_->data;
        // Both loops share this index: the second goes on where the first stopped, at the first
        // child with z 0 or more. With z values -1, 0 and 3 the order is -1, the node itself, 0,
        // 3.
        unsigned i = 0;
        while (i < arr->count) {
            Ref<CCNode> child = childAt(arr, i);
            if (child->zOrder_ >= 0) break;
            child->visit();
            i = indexAfter(children_, i, child, this);
        }
        draw();
        while (i < arr->count) {
            Ref<CCNode> child = childAt(arr, i);
            child->visit();
            i = indexAfter(children_, i, child, this);
        }
    } else {
        draw();
    }

    if (grid_ && grid_->active()) grid_->afterDraw(this);

    // Takes the node's transforms off again, so the next sibling starts from the parent's matrix.
    glPopMatrix();
}

void CCNode::transform() {
    if (isTransformGLDirty_) {
        affineToGLMatrix(nodeToParentTransform(), transformGL_);
        isTransformGLDirty_ = false;
    }
    glMultMatrixf(transformGL_);

    if (vertexZ_ != 0) glTranslatef(0, 0, vertexZ_);

    // With an active grid the camera is applied by the grid's afterDraw.
    if (camera_ && !(grid_ && grid_->active())) {
        // The camera is applied around the anchor: the origin moves there, locate acts, and the
        // second translation moves it back. With an anchor of zero both moves would do nothing and
        // are left out.
        const bool translate = !(anchorPointInPixels_ == CGPointZero);
        if (translate) glTranslatef(anchorPointInPixels_.x, anchorPointInPixels_.y, 0);
        camera_->locate();
        if (translate) glTranslatef(-anchorPointInPixels_.x, -anchorPointInPixels_.y, 0);
    }
}

void CCNode::transformAncestors() {
    // Recursion comes before the parent's own transform, so the outermost matrix is multiplied
    // first: for a node inside A inside a root, the root's, then A's. The node itself is not
    // included; visit applies it next.
    if (parent_) {
        parent_->transformAncestors();
        parent_->transform();
    }
}
