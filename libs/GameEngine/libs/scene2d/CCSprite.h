#pragma once
// The node that shows one textured rectangle: a whole texture, a rectangle of
// it, or a sprite frame from a sprite sheet. It lives in one of two modes:
//  - self-render: it keeps its own quad in its own pixel space and draws it
//    in draw() with one triangle strip;
//  - batch: it belongs to a CCSpriteBatchNode; its quad lives at atlasIndex
//    in the batch node's atlas, in the batch node's space, and is recomputed
//    by updateTransform() only while the sprite is dirty. Its own draw() must
//    not run then.
//
// Geometry inside the sprite is in pixels; textureRect is in points (through
// the effective content scale, read anew at each conversion).
//
// Colour: with a texture whose alpha is premultiplied the blend function is
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and the colour written into the quad is
// multiplied by the opacity; otherwise (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
#include <string>

#include "CCAnimation.h"
#include "CCNode.h"
#include "CCProtocols.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

class CCSpriteBatchNode;
class CCTextureAtlas;

// The atlas index of a sprite whose quad is in no atlas.
constexpr unsigned CCSpriteIndexNotInitialized = 0xFFFFFFFF;

// Which parts of a sprite's own transform its children take over in batch mode.
enum : unsigned {
    CC_HONOR_PARENT_TRANSFORM_TRANSLATE = 1 << 0,
    CC_HONOR_PARENT_TRANSFORM_ROTATE = 1 << 1,
    CC_HONOR_PARENT_TRANSFORM_SCALE = 1 << 2,
    CC_HONOR_PARENT_TRANSFORM_ALL = 7,
};

// What getTransformValues fills for the batch-mode transform walk (pixels).
struct ccTransformValues {
    CGPoint pos;
    CGPoint scale;
    float rotation = 0;
    CGPoint ap;
    bool visible = false;
};

class CCSprite : public CCNode, public CCRGBAProtocol, public CCTextureProtocol {
    NS_CLASS(CCSprite, CCNode)

    // --- creation (autoreleased, or nullptr) ---
    static CCSprite* node();
    // The whole texture. Asserts "Invalid texture for sprite" for nullptr.
    static CCSprite* spriteWithTexture(CCTexture2D* texture);
    // A rect of the texture, in points.
    static CCSprite* spriteWithTexture(CCTexture2D* texture, CGRect rect);
    // Through the shared texture cache; nil when it cannot load the file.
    // Asserts "Invalid filename for sprite" for "".
    static CCSprite* spriteWithFile(const std::string& filename);
    static CCSprite* spriteWithFile(const std::string& filename, CGRect rect);
    // Asserts "Invalid spriteFrame for sprite" for nullptr.
    static CCSprite* spriteWithSpriteFrame(CCSpriteFrame* frame);
    // A frame of the shared frame cache. Asserts "Invalid spriteFrameName for
    // sprite" for ""; an unknown name fails as a nullptr frame does.
    static CCSprite* spriteWithSpriteFrameName(const std::string& name);
    // A texture made (or found) by the texture cache under `key`. Asserts
    // "Invalid CGImageRef for sprite" for nullptr.
    static CCSprite* spriteWithCGImage(CGImageRef image, const std::string& key);
    // The batch node's texture, in batch mode (not yet a child).
    static CCSprite* spriteWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect);

    bool init() override;
    bool initWithTexture(CCTexture2D* texture);
    bool initWithTexture(CCTexture2D* texture, CGRect rect);
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, CGRect rect);
    bool initWithSpriteFrame(CCSpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithCGImage(CGImageRef image, const std::string& key);
    // Keyed by the image's address (all of its digits).
    bool initWithCGImage(CGImageRef image);
    bool initWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect);
    bool initWithBatchNodeRectInPixels(CCSpriteBatchNode* batchNode, CGRect rectInPixels);

    ~CCSprite() override;
    // "<CCSprite = ADDRESS | Rect = (x,y,w,h) | tag = t | atlasIndex = i>".
    std::string description() const override;

    // --- modes ---
    void useSelfRender();
    void useBatchNode(CCSpriteBatchNode* batchNode);

    // --- texture rectangle ---
    void setTextureRect(CGRect rect);  // points
    void setTextureRectInPixels(CGRect rect, bool rotated, CGSize untrimmedSize);
    CGRect textureRect() const { return rect_; }
    bool textureRectRotated() const { return rectRotated_; }
    CGPoint offsetPositionInPixels() const { return offsetPositionInPixels_; }
    // In batch mode, once placed, the quad as it stands in the atlas.
    ccV3F_C4B_T2F_Quad quad() const;

    // --- batch bookkeeping ---
    unsigned atlasIndex() const { return atlasIndex_; }
    void setAtlasIndex(unsigned index) { atlasIndex_ = index; }
    CCTextureAtlas* textureAtlas() const { return textureAtlas_; }
    void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
    CCSpriteBatchNode* batchNode() const { return batchNode_; }
    void setBatchNode(CCSpriteBatchNode* batchNode) { batchNode_ = batchNode; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    bool usesBatchNode() const { return usesBatchNode_; }
    void setUsesBatchNode(bool uses) { usesBatchNode_ = uses; }
    unsigned honorParentTransform() const { return honorParentTransform_; }
    void setHonorParentTransform(unsigned honor) { honorParentTransform_ = honor; }
    void setDirtyRecursively(bool dirty);
    // Recomputes the quad in the batch node's space when dirty and writes it
    // into the atlas. Asserts "updateTransform is only valid when CCSprite is
    // being renderd using an CCSpriteBatchNode" in self-render mode.
    virtual void updateTransform();
    void getTransformValues(ccTransformValues* tv) const;

    // --- flips ---
    bool flipX() const { return flipX_; }
    void setFlipX(bool flipX);
    bool flipY() const { return flipY_; }
    void setFlipY(bool flipY);

    // --- colour (CCRGBAProtocol) ---
    // The colour as set.
    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void updateColor();

    // --- texture and blending (CCTextureProtocol) ---
    CCTexture2D* texture() const override { return texture_.get(); }
    // Asserts "CCSprite: setTexture doesn't work when the sprite is rendered
    // using a CCSpriteBatchNode" in batch mode.
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    void updateBlendFunc();

    // --- frames and animations ---
    void setDisplayFrame(CCSpriteFrame* frame);
    bool isFrameDisplayed(CCSpriteFrame* frame) const;
    // A new frame of the texture and textureRect (autoreleased).
    CCSpriteFrame* displayedFrame() const;
    void addAnimation(CCAnimation* animation);
    CCAnimation* animationByName(const std::string& name) const;
    // The frame at `index` of the animation of that name stored on the sprite.
    void setDisplayFrame(const std::string& animationName, unsigned index);
    // The same from the shared animation cache.
    void setDisplayFrameWithAnimationName(const std::string& animationName, unsigned index);
    void initAnimationDictionary();

    // --- node overrides ---
    using CCNode::addChild;
    void addChild(CCNode* child, int z, int tag) override;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int z) override;
    void setIsRelativeAnchorPoint(bool relative) override;
    void setPosition(CGPoint position) override;
    void setPositionInPixels(CGPoint position) override;
    void setRotation(float rotation) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setAnchorPoint(CGPoint anchorPoint) override;
    void setVertexZ(float vertexZ) override;
    void setVisible(bool visible) override;
    // Self-render mode only (asserts "If CCSprite is being rendered by
    // CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called").
    void draw() override;

protected:
    void updateTextureCoords(CGRect rectInPixels);
    // The quad's corner positions from the offset and the pixel rect.
    void updateSelfRenderPositions();
    // What every transform setter does after the node's own setter.
    void markDirtyForTransform();
    // In batch mode with a slot of the atlas.
    bool placedInAtlas() const;

    CCTextureAtlas* textureAtlas_ = nullptr;  // not retained
    unsigned atlasIndex_ = 0;
    CCSpriteBatchNode* batchNode_ = nullptr;  // not retained
    unsigned honorParentTransform_ = 0;
    bool dirty_ = false;
    bool recursiveDirty_ = false;
    bool hasChildren_ = false;
    ccBlendFunc blendFunc_;
    Ref<CCTexture2D> texture_;
    bool usesBatchNode_ = false;
    CGRect rect_;
    CGRect rectInPixels_;
    bool rectRotated_ = false;
    CGPoint offsetPositionInPixels_;
    CGPoint unflippedOffsetPositionFromCenter_;
    ccV3F_C4B_T2F_Quad quad_{};
    GLubyte opacity_ = 0;
    ccColor3B color_;
    ccColor3B colorUnmodified_;
    bool opacityModifyRGB_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
    Ref<NSMutableDictionary> animations_;
};
