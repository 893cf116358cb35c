/*
 * Draws a tree of sprites that share one texture with a single atlas draw call. Adding a child
 * puts it in the node's child list, works out its drawing position from its siblings and parent,
 * and inserts its quad there in the atlas; descendants_ records the sprites of the whole tree in
 * the same order. Insertion and removal shift the atlas indices of the sprites behind the changed
 * slot, so index, quad and list position stay in step. At draw time dirty sprites rewrite their
 * quads before the atlas is drawn. Tile maps can instead place quads at indices they choose
 * themselves.
 */
#include "CCSpriteBatchNode.h"

#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Foundation/NSException.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCSpriteBatchNode, CCNode)

namespace {

// A missing texture counts as name 0, so a sprite without a texture matches a batch without one.
GLuint batchTextureName(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

// The caller takes over the reference returned here; both uses hand it to Ref::adopt.
CCArray* newArray(unsigned capacity) {
    return NSMake<CCArray>([&](CCArray* a) { return a->initWithCapacity(capacity); });
}

}  // namespace

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture) {
    return batchNodeWithTexture(texture, kCCSpriteBatchNodeDefaultCapacity);
}

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithTexture(CCTexture2D* texture, unsigned capacity) {
    return NSMakeAutoreleased<CCSpriteBatchNode>(
        [&](CCSpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithFile(const std::string& file) {
    return batchNodeWithFile(file, kCCSpriteBatchNodeDefaultCapacity);
}

CCSpriteBatchNode* CCSpriteBatchNode::batchNodeWithFile(const std::string& file, unsigned capacity) {
    return NSMakeAutoreleased<CCSpriteBatchNode>([&](CCSpriteBatchNode* b) { return b->initWithFile(file, capacity); });
}

CCSpriteBatchNode* CCSpriteBatchNode::spriteSheetWithTexture(CCTexture2D* texture) {
    return batchNodeWithTexture(texture);
}
CCSpriteBatchNode* CCSpriteBatchNode::spriteSheetWithTexture(CCTexture2D* texture, unsigned capacity) {
    return batchNodeWithTexture(texture, capacity);
}
CCSpriteBatchNode* CCSpriteBatchNode::spriteSheetWithFile(const std::string& file) { return batchNodeWithFile(file); }
CCSpriteBatchNode* CCSpriteBatchNode::spriteSheetWithFile(const std::string& file, unsigned capacity) {
    return batchNodeWithFile(file, capacity);
}

bool CCSpriteBatchNode::initWithTexture(CCTexture2D* texture, unsigned capacity) {
    if (!CCNode::init()) return false;
    // The default goes in before updateBlendFunc, which overwrites it just for a missing texture
    // or one whose alpha is not premultiplied.
    blendFunc_ = ccBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
    textureAtlas_ = Ref<CCTextureAtlas>::adopt(
        NSMake<CCTextureAtlas>([&](CCTextureAtlas* a) { return a->initWithTexture(texture, capacity); }));
    // Leaving here means descendants_ has not been created yet, which is why the destructor tests
    // it.
    if (!textureAtlas_) return false;
    updateBlendFunc();
    children_ = Ref<CCArray>::adopt(newArray(capacity));
    descendants_ = Ref<CCArray>::adopt(newArray(capacity));
    return true;
}

bool CCSpriteBatchNode::initWithFile(const std::string& file, unsigned capacity) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return initWithTexture(texture, capacity);
}

CCSpriteBatchNode::~CCSpriteBatchNode() {
    // Sprites that outlive the batch must not keep pointing at its atlas.
    if (descendants_) {
        for (NSObject* o : *descendants_) static_cast<CCSprite*>(o)->useSelfRender();
    }
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* tex = texture();
    if (!tex || !tex->hasPremultipliedAlpha()) blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Re-initialises an existing sprite with the batch's texture and switches it to batch mode. It
// gets no atlas slot and does not become a child here; that takes a later addChild or
// addQuadFromSprite.
void CCSpriteBatchNode::initSprite(CCSprite* sprite, CGRect rect) {
    if (!sprite) return;
    sprite->initWithTexture(texture(), rect);
    sprite->useBatchNode(this);
}

CCSprite* CCSpriteBatchNode::createSpriteWithRect(CGRect rect) {
    CCSprite* sprite = CCSprite::spriteWithTexture(texture(), rect);
    if (sprite) sprite->useBatchNode(this);
    return sprite;
}

// --- children ------------------------------------------------------------------------

void CCSpriteBatchNode::addChild(CCNode* child, int z, int tag) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    auto* sprite = dynamic_cast<CCSprite*>(child);
    NSAssert(sprite != nullptr, "CCSpriteBatchNode only supports CCSprites as children");
    // One draw call binds one texture, so the GL names must agree. Names are compared rather than
    // pointers, so two texture objects with the same name pass.
    NSAssert(batchTextureName(sprite->texture()) == batchTextureName(textureAtlas_->texture()),
             "CCSprite is not using the same texture id");
    // The child must be in the node's list first, because atlasIndexForChild looks up its position
    // there and reads the sibling before it.
    CCNode::addChild(child, z, tag);
    const unsigned index = atlasIndexForChild(sprite, z);
    insertChildInAtlas(sprite, index);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    NSAssert(children_ && children_->containsObject(child), "CCSpriteBatchNode doesn't contain the sprite. Can't remove it");
    // Kept alive while it leaves both the atlas and the children.
    child->retain();
    removeSpriteFromAtlas(static_cast<CCSprite*>(child));
    CCNode::removeChild(child, cleanup);
    child->release();
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned index, bool cleanup) {
    // The index counts direct children, not atlas slots; the two differ as soon as a child has
    // children of its own.
    NSAssert(children_ != nullptr, "CCSpriteBatchNode doesn't contain the sprite. Can't remove it");
    removeChild(static_cast<CCNode*>(children_->objectAtIndex(index)), cleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Every sprite of the batch, not only the children, stops using the atlas.
    for (NSObject* o : *descendants_) static_cast<CCSprite*>(o)->useSelfRender();
    CCNode::removeAllChildrenWithCleanup(cleanup);
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int z) {
    NSAssert(child != nullptr, "Child must be non-nil");
    NSAssert(children_ && children_->containsObject(child), "Child doesn't belong to Sprite");
    if (z == child->zOrder()) return;
    // Removal may drop the last reference to the child, so one is held until addChild has taken it
    // back. Going through remove and add moves the quads of the whole subtree to their new slots.
    child->retain();
    removeChild(child, false);
    addChild(child, z);
    child->release();
}

// --- drawing -----------------------------------------------------------------------------

void CCSpriteBatchNode::visit() {
    // Returns before the matrix push, so pushes and pops stay balanced. Children are not visited
    // one by one: their quads are in the atlas and draw() covers them.
    if (!visible_) return;
    glPushMatrix();
    const bool gridActive = grid_ && grid_->active();
    if (gridActive) {
        grid_->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive) grid_->afterDraw(this);
    glPopMatrix();
}

void CCSpriteBatchNode::draw() {
    if (textureAtlas_->totalQuads() == 0) return;

    // Only sprites that changed are worth a call.
    ccArray* arr = descendants_->data;
    for (unsigned i = 0; i < arr->count; ++i) {
        auto* sprite = static_cast<CCSprite*>(arr->elements[i]);
        if (sprite->dirty()) sprite->updateTransform();
    }

    // GL state is touched just when this batch differs from the default blending, and the default
    // is put back afterwards because other nodes count on finding it.
    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
}

// --- index bookkeeping --------------------------------------------------------------------

void CCSpriteBatchNode::increaseAtlasCapacity() {
    // Grows by about a third; adding 1 first makes the result larger even for tiny atlases.
    // Capacity 0 becomes 1, 1 becomes 2, and 29 becomes 30 * 4 / 3 = 40.
    const unsigned quantity = (textureAtlas_->capacity() + 1) * 4 / 3;
    const bool resized = textureAtlas_->resizeCapacity(quantity);
    NSAssert(resized, "XXX: SpriteSheet#increaseAtlasCapacity SHALL handle this assert");
}

// The last of the sprite's subtree in drawing order: its last child's subtree
// when that child has z 0 or more, else the sprite itself.
unsigned CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite) {
    // Looking at the last child is enough because children are kept in ascending z order.
    CCArray* children = sprite->children();
    if (!children || children->count() == 0) return sprite->atlasIndex();
    auto* last = static_cast<CCSprite*>(children->lastObject());
    if (last->zOrder() < 0) return sprite->atlasIndex();
    return highestAtlasIndexInChild(last);
}

// The first of the sprite's subtree in drawing order: its first child's
// subtree when that child has a negative z, else the sprite itself.
unsigned CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite) {
    CCArray* children = sprite->children();
    if (!children || children->count() == 0) return sprite->atlasIndex();
    auto* first = static_cast<CCSprite*>(children->objectAtIndex(0));
    if (first->zOrder() >= 0) return sprite->atlasIndex();
    return lowestAtlasIndexInChild(first);
}

// Numbers a subtree in drawing order and returns the next free index: children with negative z,
// then the node, then the rest. Starting at 0, a sprite with children at z -1 and z 1 gets index
// 1, the children get 0 and 2, and 3 is returned. The batch node itself takes no index. Quads and
// descendants_ are not moved.
unsigned CCSpriteBatchNode::rebuildIndexInOrder(CCNode* node, unsigned index) {
    CCArray* children = node->children();
    if (children) {
        for (NSObject* o : *children) {
            auto* child = static_cast<CCNode*>(o);
            if (child->zOrder() < 0) index = rebuildIndexInOrder(child, index);
        }
    }
    if (node != this) {
        static_cast<CCSprite*>(node)->setAtlasIndex(index);
        ++index;
    }
    if (children) {
        for (NSObject* o : *children) {
            auto* child = static_cast<CCNode*>(o);
            if (child->zOrder() >= 0) index = rebuildIndexInOrder(child, index);
        }
    }
    return index;
}

bool CCSpriteBatchNode::isInAtlas(const CCSprite* sprite) const {
    return sprite->batchNode() == this && sprite->atlasIndex() != CCSpriteIndexNotInitialized;
}

// Finds the slot a sprite should take, from its place among its siblings. The sprite must already
// be in its parent's child list, and a parent sprite must already have its own slot. Example: the
// previous sibling is at 6 with one child at 7, both siblings have z 0 or more, so the answer is 7
// + 1 = 8.
unsigned CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
    CCNode* parent = sprite->parent();
    CCArray* brothers = parent->children();
    ccArray* arr = brothers->data;
    // A new child with the highest z is the last one: no search.
    const unsigned childIndex =
        arr->count > 0 && arr->elements[arr->count - 1] == sprite ? arr->count - 1 : brothers->indexOfObject(sprite);
    CCSprite* previous = childIndex > 0 ? static_cast<CCSprite*>(arr->elements[childIndex - 1]) : nullptr;

    // The batch has no quad of its own, so the sign of z does not matter at this level.
    if (parent == this) {
        if (childIndex == 0) return 0;
        return highestAtlasIndexInChild(previous) + 1;
    }

    auto* parentSprite = static_cast<CCSprite*>(parent);
    if (childIndex == 0) {
        if (z >= 0) return parentSprite->atlasIndex() + 1;
        // First of the children below the parent: before the next such
        // sibling's subtree when that one is already placed, else right
        // before the parent.
        if (childIndex + 1 < arr->count) {
            // While a whole subtree is being inserted, the next sibling may not have a slot yet,
            // so its index cannot be used without the isInAtlas test.
            auto* next = static_cast<CCSprite*>(arr->elements[childIndex + 1]);
            if (next->zOrder() < 0 && isInAtlas(next)) return lowestAtlasIndexInChild(next);
        }
        // Taking the parent's own slot pushes the parent back by one: with the parent at 5, the
        // child lands at 5 and the parent moves to 6.
        return parentSprite->atlasIndex();
    }
    // Both siblings lie on the same side of the parent, so the new one follows the previous one's
    // whole subtree. Otherwise the previous one is below the parent and this is the first one
    // above it.
    if ((previous->zOrder() < 0 && z < 0) || (previous->zOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    return parentSprite->atlasIndex() + 1;
}

void CCSpriteBatchNode::insertChildInAtlas(CCSprite* sprite, unsigned index) {
    // The sprite's own quad, taken before it points at a slot of the atlas.
    sprite->useBatchNode(this);
    const ccV3F_C4B_T2F_Quad quad = sprite->quad();
    sprite->setAtlasIndex(index);
    // The inserted quad still has corners in the sprite's own space; being dirty makes the next
    // draw recompute them in the batch's space.
    sprite->setDirty(true);

    if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();

    textureAtlas_->insertQuad(&quad, index);
    // Uses the same index as the quad, which keeps descendant i at atlas index i.
    descendants_->insertObject(sprite, index);

    ccArray* arr = descendants_->data;
    // Starts behind the new sprite. Inserting at 2 among four sprites turns the old indices 2 and
    // 3 into 3 and 4.
    for (unsigned i = index + 1; i < arr->count; ++i) {
        auto* later = static_cast<CCSprite*>(arr->elements[i]);
        later->setAtlasIndex(later->atlasIndex() + 1);
    }

    // Children follow once their parent has a slot, since their positions derive from it. Each
    // index is computed just before its insertion because the previous insertions may have moved
    // the parent and siblings.
    if (CCArray* children = sprite->children()) {
        for (NSObject* o : *children) {
            auto* child = dynamic_cast<CCSprite*>(o);
            NSAssert(child != nullptr, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
            insertChildInAtlas(child, atlasIndexForChild(child, child->zOrder()));
        }
    }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    // Read before useSelfRender detaches the sprite from the atlas.
    const unsigned atlasIndex = sprite->atlasIndex();
    textureAtlas_->removeQuadAtIndex(atlasIndex);
    sprite->useSelfRender();

    // Descendant i has atlas index i, so the sprite is found without a search.
    ccArray* arr = descendants_->data;
    const unsigned index = atlasIndex < arr->count && arr->elements[atlasIndex] == sprite
                               ? atlasIndex
                               : descendants_->indexOfObject(sprite);
    if (index != NSNotFound) {
        descendants_->removeObjectAtIndex(index);
        for (unsigned i = index; i < arr->count; ++i) {
            auto* later = static_cast<CCSprite*>(arr->elements[i]);
            later->setAtlasIndex(later->atlasIndex() - 1);
        }
    }

    // The children's indices were already lowered above, so each recursive call reads a current
    // slot. With a parent at 3 and children at 4 and 5, the children become 3 and 4, and after the
    // first is removed the second is at 3.
    if (CCArray* children = sprite->children()) {
        for (NSObject* o : *children) {
            if (auto* child = dynamic_cast<CCSprite*>(o)) removeSpriteFromAtlas(child);
        }
    }
}

// --- tile maps ------------------------------------------------------------------------------

void CCSpriteBatchNode::addQuadFromSprite(CCSprite* sprite, unsigned index) {
    NSAssert(sprite != nullptr, "Argument must be non-nil");
    NSAssert(sprite->isKindOf<CCSprite>(), "CCSpriteSheet only supports CCSprites as children");
    // The wanted index may lie far past the end, so growth repeats. For index 10 and capacity 3 it
    // goes 5, 8, 12.
    while (index >= textureAtlas_->capacity() || textureAtlas_->capacity() == textureAtlas_->totalQuads())
        increaseAtlasCapacity();
    // The sprite's own quad (texture coordinates and colour), taken before it
    // points at a slot of the atlas; updateTransform then writes the corners.
    sprite->useBatchNode(this);
    const ccV3F_C4B_T2F_Quad quad = sprite->quad();
    textureAtlas_->insertQuad(&quad, index);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    // Done at once because this method does not add the sprite to descendants_, the list draw()
    // walks for dirty sprites.
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* sprite, unsigned z, int tag) {
    NSAssert(sprite != nullptr, "Argument must be non-nil");
    NSAssert(sprite->isKindOf<CCSprite>(), "CCSpriteSheet only supports CCSprites as children");
    // Here z doubles as the atlas index and the child's z order.
    sprite->setAtlasIndex(z);
    ccArray* arr = descendants_->data;
    unsigned i = 0;
    while (i < arr->count && static_cast<CCSprite*>(arr->elements[i])->atlasIndex() < z) ++i;
    // Goes in front of the first sprite whose index is not lower, keeping the list ascending: with
    // indices 2, 5 and 9, z 7 lands at position 2. List position and atlas index can therefore
    // differ, and removeSpriteFromAtlas falls back to a search.
    descendants_->insertObject(sprite, i);
    // The node's own insertion: the quad is already in the atlas.
    CCNode::addChild(sprite, static_cast<int>(z), tag);
    return this;
}
