#pragma once
// Draws any number of sprites sharing one texture with a single draw call.
// It owns one texture atlas; every sprite below it, at any depth, keeps its
// quad there at its atlasIndex. The atlas order is the drawing order: a
// depth-first walk by z order (a sprite's children with negative z, the
// sprite, then its other children). Only sprites may be added, and only ones
// on the atlas's texture.
//
// Invariant: descendants()[i] has atlasIndex i and its quad is quad i of the
// atlas; the atlas holds as many quads as there are descendants. The atlas
// grows by a third ((capacity + 1) × 4 / 3) when full.
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "Foundation/Ref.h"
#include "Support/CCArray.h"

class CCSprite;

constexpr unsigned kCCSpriteBatchNodeDefaultCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
    NS_CLASS(CCSpriteBatchNode, CCNode)

    // Autoreleased, or nullptr. Capacity 29 unless given.
    static CCSpriteBatchNode* batchNodeWithTexture(CCTexture2D* texture);
    static CCSpriteBatchNode* batchNodeWithTexture(CCTexture2D* texture, unsigned capacity);
    // The texture from the shared texture cache (a file it cannot load leaves
    // a batch node on no texture).
    static CCSpriteBatchNode* batchNodeWithFile(const std::string& file);
    static CCSpriteBatchNode* batchNodeWithFile(const std::string& file, unsigned capacity);
    // Older names of the four above.
    static CCSpriteBatchNode* spriteSheetWithTexture(CCTexture2D* texture);
    static CCSpriteBatchNode* spriteSheetWithTexture(CCTexture2D* texture, unsigned capacity);
    static CCSpriteBatchNode* spriteSheetWithFile(const std::string& file);
    static CCSpriteBatchNode* spriteSheetWithFile(const std::string& file, unsigned capacity);

    bool initWithTexture(CCTexture2D* texture, unsigned capacity);
    bool initWithFile(const std::string& file, unsigned capacity);
    // Sprites still in the batch return to self-render mode.
    ~CCSpriteBatchNode() override;

    // --- CCTextureProtocol ---
    CCTexture2D* texture() const override { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) when the texture's alpha is not
    // premultiplied; otherwise the blend function is left alone.
    void updateBlendFunc();

    CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
    CCArray* descendants() const { return descendants_.get(); }

    // A sprite on the atlas texture in batch mode, not added as a child.
    void initSprite(CCSprite* sprite, CGRect rect);
    CCSprite* createSpriteWithRect(CGRect rect);

    // --- children ---
    // Asserts "Argument must be non-nil", "CCSpriteBatchNode only supports
    // CCSprites as children" and "CCSprite is not using the same texture id".
    using CCNode::addChild;
    void addChild(CCNode* child, int z, int tag) override;
    // nil does nothing; asserts "CCSpriteBatchNode doesn't contain the
    // sprite. Can't remove it" for a node that is not a child.
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildAtIndex(unsigned index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // Asserts "Child must be non-nil" and "Child doesn't belong to Sprite".
    void reorderChild(CCNode* child, int z) override;

    // The node and its transform; its children are drawn by draw(), not visited.
    void visit() override;
    // Brings every dirty sprite's quad up to date, then one draw of all quads.
    void draw() override;

    // --- index bookkeeping (also used by sprites inside the batch) ---
    // Where the quad of `sprite` (already among its parent's children) belongs:
    // its place in a depth-first walk by z order. Constant time for a child
    // added last among its siblings.
    unsigned atlasIndexForChild(CCSprite* sprite, int z);
    // Puts the sprite (and, recursively, its children) into the atlas at
    // `index`, moving the later ones up.
    void insertChildInAtlas(CCSprite* sprite, unsigned index);
    // Takes the sprite and its children out of the atlas; they return to
    // self-render mode.
    void removeSpriteFromAtlas(CCSprite* sprite);
    void increaseAtlasCapacity();
    unsigned highestAtlasIndexInChild(CCSprite* sprite);
    unsigned lowestAtlasIndexInChild(CCSprite* sprite);
    // Renumbers the subtree of `node` in drawing order from `index`; answers the
    // next free index. Moves no quads.
    unsigned rebuildIndexInOrder(CCNode* node, unsigned index);

    // --- tile maps: quads without sprites ---
    // The tile map layer keeps most of its quads with no sprite behind them,
    // so its atlas holds more quads than descendants; these two break the
    // one-sprite-per-quad invariant on purpose and only the layer uses them.
    // Both assert "Argument must be non-nil" and "CCSpriteSheet only supports
    // CCSprites as children".
    // Puts the sprite's quad into the atlas at `index` (growing the atlas as
    // needed) and writes its transform there; the sprite does not become a
    // child.
    void addQuadFromSprite(CCSprite* sprite, unsigned index);
    // Makes the sprite a child at z order `z` for a quad already in the
    // atlas at index z: it joins the descendants in atlas order, and no quad
    // is added.
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* sprite, unsigned z, int tag);

private:
    // Whether the sprite's quad is already in this batch's atlas.
    bool isInAtlas(const CCSprite* sprite) const;

    Ref<CCTextureAtlas> textureAtlas_;
    ccBlendFunc blendFunc_;
    Ref<CCArray> descendants_;
};
