/*
 * Shows a rectangle of a texture, either drawn by itself as a triangle strip or stored as one quad
 * in a batch node's atlas. Setters for rectangle, flips and colour end in quad_, whose corner
 * positions are current only while the sprite draws itself. In batch mode a transform change marks
 * the sprite and its subtree dirty, and updateTransform later computes the corners through the
 * chain of parent sprites and writes them to the atlas slot. Initialisation runs in self-render
 * mode, because setTexture refuses batch mode; the switch to a batch comes last.
 */
#include "CCSprite.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "CCAnimationCache.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"
#include "Support/CGPointExtension.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCSprite, CCNode)

namespace {

// A missing texture counts as name 0, so two sprites or frames without a texture compare as having
// the same one.
GLuint spriteTextureName(const CCTexture2D* texture) { return texture ? texture->name() : 0; }

const ccColor4B kOpaqueWhite{255, 255, 255, 255};

}  // namespace

// --- creation -------------------------------------------------------------------------

CCSprite* CCSprite::node() { return NSCreate<CCSprite>(); }

// Like the factories below, this pairs creation with the matching init and returns an autoreleased
// sprite, so a caller that wants to keep it has to retain it or add it to a parent.
CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithTexture(texture); });
}

CCSprite* CCSprite::spriteWithTexture(CCTexture2D* texture, CGRect rect) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithTexture(texture, rect); });
}

CCSprite* CCSprite::spriteWithFile(const std::string& filename) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithFile(filename); });
}

CCSprite* CCSprite::spriteWithFile(const std::string& filename, CGRect rect) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithFile(filename, rect); });
}

CCSprite* CCSprite::spriteWithSpriteFrame(CCSpriteFrame* frame) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithSpriteFrame(frame); });
}

CCSprite* CCSprite::spriteWithSpriteFrameName(const std::string& name) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithSpriteFrameName(name); });
}

CCSprite* CCSprite::spriteWithCGImage(CGImageRef image, const std::string& key) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithCGImage(image, key); });
}

CCSprite* CCSprite::spriteWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect) {
    return NSMakeAutoreleased<CCSprite>([&](CCSprite* s) { return s->initWithBatchNode(batchNode, rect); });
}

bool CCSprite::init() {
    if (!CCNode::init()) return false;
    // The order matters: useSelfRender has to run before setTexture, which asserts that the sprite
    // is not in batch mode.
    dirty_ = recursiveDirty_ = false;
    useSelfRender();
    opacityModifyRGB_ = true;
    opacity_ = 255;
    color_ = colorUnmodified_ = ccWHITE;
    blendFunc_ = ccBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
    // With no texture: (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), colour not premultiplied.
    setTexture(nullptr);
    quad_ = ccV3F_C4B_T2F_Quad{};
    flipX_ = flipY_ = false;
    animations_ = nullptr;
    anchorPoint_ = ccp(0.5f, 0.5f);
    offsetPositionInPixels_ = CGPointZero;
    honorParentTransform_ = CC_HONOR_PARENT_TRANSFORM_ALL;
    hasChildren_ = false;
    // setTexture has already coloured the corners through updateColor, but quad_ was zeroed after
    // that, so without this line the quad would stay fully transparent.
    quad_.tl.colors = quad_.bl.colors = quad_.tr.colors = quad_.br.colors = kOpaqueWhite;
    setTextureRectInPixels(CGRectZero, false, CGSizeZero);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture, CGRect rect) {
    NSAssert(texture != nullptr, "Invalid texture for sprite");
    // The qualified call runs this class's init even when a subclass overrides init.
    if (!CCSprite::init()) return false;
    // The texture goes first: updateTextureCoords returns early without one, so a rectangle set
    // before it would leave the texture coordinates at zero.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool CCSprite::initWithTexture(CCTexture2D* texture) {
    NSAssert(texture != nullptr, "Invalid texture for sprite");
    const CGSize size = texture->contentSize();
    return initWithTexture(texture, CGRectMake(0, 0, size.width, size.height));
}

bool CCSprite::initWithFile(const std::string& filename) {
    NSAssert(!filename.empty(), "Invalid filename for sprite");
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    // An image that cannot be loaded makes the init fail before any of the sprite's state is set
    // up.
    if (!texture) return false;
    return initWithTexture(texture);
}

bool CCSprite::initWithFile(const std::string& filename, CGRect rect) {
    NSAssert(!filename.empty(), "Invalid filename for sprite");
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* frame) {
    NSAssert(frame != nullptr, "Invalid spriteFrame for sprite");
    if (!initWithTexture(frame->texture(), frame->rect())) return false;
    // The first init used the plain rectangle. This step replaces it with the frame's pixel
    // rectangle and adds what a trimmed or rotated frame needs: offset, rotation flag and original
    // size.
    setDisplayFrame(frame);
    return true;
}

bool CCSprite::initWithSpriteFrameName(const std::string& name) {
    NSAssert(!name.empty(), "Invalid spriteFrameName for sprite");
    // A null result for the name is stopped by the assertion in initWithSpriteFrame.
    return initWithSpriteFrame(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

bool CCSprite::initWithCGImage(CGImageRef image, const std::string& key) {
    NSAssert(image != nullptr, "Invalid CGImageRef for sprite");
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addCGImage(image, key);
    if (!texture) return false;
    return initWithTexture(texture);
}

bool CCSprite::initWithCGImage(CGImageRef image) {
    NSAssert(image != nullptr, "Invalid CGImageRef for sprite");
    // The whole address: two images must never share a key.
    return initWithCGImage(image, NSFormat("%08lX", reinterpret_cast<uintptr_t>(image)));
}

bool CCSprite::initWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect) {
    if (!initWithTexture(NSSend(batchNode, &CCSpriteBatchNode::texture), rect)) return false;
    // Comes after the texture is set, since setTexture asserts outside self-render mode. The
    // sprite has no atlas slot yet; atlasIndex_ still says not initialized.
    useBatchNode(batchNode);
    return true;
}

bool CCSprite::initWithBatchNodeRectInPixels(CCSpriteBatchNode* batchNode, CGRect rectInPixels) {
    if (!initWithTexture(NSSend(batchNode, &CCSpriteBatchNode::texture))) return false;
    // First the whole texture was shown, now the rectangle is narrowed. It is taken as pixels
    // directly, without the conversion from points that setTextureRect makes.
    setTextureRectInPixels(rectInPixels, false, rectInPixels.size);
    useBatchNode(batchNode);
    return true;
}

CCSprite::~CCSprite() = default;

std::string CCSprite::description() const {
    return NSFormat("<%s = %08X | Rect = (%.2f,%.2f,%.2f,%.2f) | tag = %i | atlasIndex = %i>", className(),
                    reinterpret_cast<uintptr_t>(this), rect_.origin.x, rect_.origin.y, rect_.size.width,
                    rect_.size.height, tag_, atlasIndex_);
}

// --- modes ----------------------------------------------------------------------------

void CCSprite::useSelfRender() {
    // Clearing the index and the atlas makes placedInAtlas false, so later colour and texture
    // coordinate changes go to quad_ alone and no longer touch a slot.
    atlasIndex_ = CCSpriteIndexNotInitialized;
    usesBatchNode_ = false;
    textureAtlas_ = nullptr;
    batchNode_ = nullptr;
    dirty_ = recursiveDirty_ = false;
    // While in a batch the corners were written to the atlas slot and not to quad_, so they are
    // rebuilt here before the sprite draws itself.
    updateSelfRenderPositions();
}

void CCSprite::useBatchNode(CCSpriteBatchNode* batchNode) {
    // Only the mode and the pointers change here. Until the sprite also receives an atlas index,
    // placedInAtlas stays false and no slot is written.
    usesBatchNode_ = true;
    textureAtlas_ = batchNode ? batchNode->textureAtlas() : nullptr;
    batchNode_ = batchNode;
}

void CCSprite::updateSelfRenderPositions() {
    // Corners are relative to the node's own origin and hold no position, rotation or scale. With
    // offset (2,3) and a 10 x 20 rectangle, bottom left is (2,3) and top right is (12,23).
    const float x1 = offsetPositionInPixels_.x;
    const float y1 = offsetPositionInPixels_.y;
    const float x2 = x1 + rectInPixels_.size.width;
    const float y2 = y1 + rectInPixels_.size.height;
    quad_.bl.vertices = ccVertex3F{x1, y1, 0};
    quad_.br.vertices = ccVertex3F{x2, y1, 0};
    quad_.tl.vertices = ccVertex3F{x1, y2, 0};
    quad_.tr.vertices = ccVertex3F{x2, y2, 0};
}

// --- texture rectangle -------------------------------------------------------------

void CCSprite::setTextureRect(CGRect rect) {
    const CGRect rectInPixels = CC_RECT_POINTS_TO_PIXELS(rect);
    // The rectangle's own size is passed as the untrimmed size, so the content size equals the
    // rectangle and the centring margin is zero.
    setTextureRectInPixels(rectInPixels, false, rectInPixels.size);
}

void CCSprite::setTextureRectInPixels(CGRect rect, bool rotated, CGSize untrimmedSize) {
    rectInPixels_ = rect;
    rect_ = CC_RECT_PIXELS_TO_POINTS(rect);
    rectRotated_ = rotated;

    // Must precede the offset computation below, which reads the new contentSizeInPixels_.
    setContentSizeInPixels(untrimmedSize);
    updateTextureCoords(rectInPixels_);

    // The rectangle is centred in the untrimmed size and then shifted by the frame's offset. For
    // an untrimmed size of 100 x 80, a 60 x 40 rectangle and offset (5,-10), the result is (5+20,
    // -10+20) = (25,10). With flipX the shift is mirrored and x becomes -5+20 = 15.
    CGPoint relativeOffset = unflippedOffsetPositionFromCenter_;
    if (flipX_) relativeOffset.x = -relativeOffset.x;
    if (flipY_) relativeOffset.y = -relativeOffset.y;
    offsetPositionInPixels_.x = relativeOffset.x + (contentSizeInPixels_.width - rectInPixels_.size.width) / 2;
    offsetPositionInPixels_.y = relativeOffset.y + (contentSizeInPixels_.height - rectInPixels_.size.height) / 2;

    // In a batch the corners also depend on the parent sprites, so they are left to
    // updateTransform; otherwise they can be rebuilt at once.
    if (usesBatchNode_) dirty_ = true;
    else updateSelfRenderPositions();
}

void CCSprite::updateTextureCoords(CGRect rect) {
    // In batch mode the atlas decides the texture. With no texture there is no size to divide by,
    // and the old coordinates stay as they are.
    CCTexture2D* texture = usesBatchNode_ ? (textureAtlas_ ? textureAtlas_->texture() : nullptr) : texture_.get();
    if (!texture) return;

    const float atlasWidth = static_cast<float>(texture->pixelsWide());
    const float atlasHeight = static_cast<float>(texture->pixelsHigh());

    // A rotated frame lies on its side in the texture while rect.size keeps the upright size, so
    // width runs along the texture's height. Rectangle (10,20,30,40) in a 100 x 200 texture gives
    // left 0.1, right 0.1+40/100 = 0.5, top 0.1 and bottom 0.1+30/200 = 0.25. For the same reason
    // a horizontal flip swaps top and bottom here.
    if (rectRotated_) {
        float left = rect.origin.x / atlasWidth;
        float right = left + rect.size.height / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = top + rect.size.width / atlasHeight;
        if (flipX_) std::swap(top, bottom);
        if (flipY_) std::swap(left, right);
        quad_.bl.texCoords = ccTex2F{left, top};
        quad_.br.texCoords = ccTex2F{left, bottom};
        quad_.tl.texCoords = ccTex2F{right, top};
        quad_.tr.texCoords = ccTex2F{right, bottom};
    } else {
        // The same rectangle unrotated gives left 0.1, right 0.4, top 0.1 and bottom 0.3. Texture
        // rows count downwards from the top while vertices count upwards, so the lower corners
        // take the larger value.
        float left = rect.origin.x / atlasWidth;
        float right = left + rect.size.width / atlasWidth;
        float top = rect.origin.y / atlasHeight;
        float bottom = top + rect.size.height / atlasHeight;
        if (flipX_) std::swap(left, right);
        if (flipY_) std::swap(top, bottom);
        quad_.bl.texCoords = ccTex2F{left, bottom};
        quad_.br.texCoords = ccTex2F{right, bottom};
        quad_.tl.texCoords = ccTex2F{left, top};
        quad_.tr.texCoords = ccTex2F{right, top};
    }
    // Copied field by field: assigning the whole quad would overwrite the slot's corner positions
    // with the outdated ones in quad_.
    if (placedInAtlas()) {
        ccV3F_C4B_T2F_Quad& slot = textureAtlas_->quadForUpdate(atlasIndex_);
        slot.bl.texCoords = quad_.bl.texCoords;
        slot.br.texCoords = quad_.br.texCoords;
        slot.tl.texCoords = quad_.tl.texCoords;
        slot.tr.texCoords = quad_.tr.texCoords;
    }
}

// --- batch mode ------------------------------------------------------------------------

void CCSprite::getTransformValues(ccTransformValues* tv) const {
    tv->pos = positionInPixels_;
    tv->scale = ccp(scaleX_, scaleY_);
    tv->rotation = rotation_;
    tv->ap = anchorPointInPixels_;
    tv->visible = visible_;
}

// Guards direct access to the slot. A sprite can be in batch mode without a slot, between
// useBatchNode and its insertion in the atlas.
bool CCSprite::placedInAtlas() const { return usesBatchNode_ && textureAtlas_ && atlasIndex_ != CCSpriteIndexNotInitialized; }

ccV3F_C4B_T2F_Quad CCSprite::quad() const {
    // In a batch the corner positions live only in the atlas.
    return placedInAtlas() ? textureAtlas_->quads()[atlasIndex_] : quad_;
}

void CCSprite::updateTransform() {
    NSAssert(usesBatchNode_, "updateTransform is only valid when CCSprite is being renderd using an CCSpriteBatchNode");
    // Nothing is recomputed for a sprite whose slot is current. A dirty sprite must already have
    // an atlas and a valid index, as both are used unchecked below.
    if (!dirty_) return;

    // Written in place: colours and texture coordinates are kept current in
    // the slot by updateColor and updateTextureCoords; only the corners change here.
    ccV3F_C4B_T2F_Quad& slot = textureAtlas_->quadForUpdate(atlasIndex_);
    // Puts all four corners on one point. The sprite keeps its slot, so the other indices do not
    // shift, but a quad without area draws nothing. The flags are cleared because setVisible marks
    // the sprite again when it is shown.
    auto collapse = [this, &slot] {
        slot.br.vertices = slot.tl.vertices = slot.tr.vertices = slot.bl.vertices = ccVertex3F{0, 0, 0};
        dirty_ = recursiveDirty_ = false;
    };
    if (!visible_) {
        collapse();
        return;
    }

    const float x1 = offsetPositionInPixels_.x;
    const float y1 = offsetPositionInPixels_.y;
    const float x2 = x1 + rectInPixels_.size.width;
    const float y2 = y1 + rectInPixels_.size.height;

    // Without a sprite above it, the sprite's own transform is the whole transform, and no walk up
    // the parents is needed.
    if (!parent_ || parent_ == static_cast<CCNode*>(batchNode_)) {
        if (rotation_ == 0) {
            // No rotation: a scale and a translation, no sines, the same
            // arithmetic the full matrix does with its zero terms left out.
            const float sx = scaleX_, sy = scaleY_;
            // Moves the scaled anchor point onto the position. With position x 100, anchor x 10
            // and scale 2, tx is 100-20 = 80, so local x from 0 to 20 becomes 80 to 120.
            const float tx = positionInPixels_.x - anchorPointInPixels_.x * sx;
            const float ty = positionInPixels_.y - anchorPointInPixels_.y * sy;
            const float left = sx * x1 + tx, right = sx * x2 + tx;
            const float bottom = sy * y1 + ty, top = sy * y2 + ty;
            slot.bl.vertices = ccVertex3F{left, bottom, vertexZ_};
            slot.br.vertices = ccVertex3F{right, bottom, vertexZ_};
            slot.tr.vertices = ccVertex3F{right, top, vertexZ_};
            slot.tl.vertices = ccVertex3F{left, top, vertexZ_};
            dirty_ = recursiveDirty_ = false;
            return;
        }
    }

    CGAffineTransform matrix;
    if (!parent_ || parent_ == static_cast<CCNode*>(batchNode_)) {
        // rotation_ is in degrees and turns clockwise, while a positive matrix angle turns
        // counterclockwise with y pointing up, hence the minus. At 90 degrees and scale 1 the
        // point (1,0) goes to (0,-1).
        const float radians = -CC_DEGREES_TO_RADIANS(rotation_);
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        matrix = CGAffineTransformMake(c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, positionInPixels_.x,
                                       positionInPixels_.y);
        // This translation acts on a point before the matrix built above, so scaling and rotation
        // happen around the anchor.
        matrix = CGAffineTransformTranslate(matrix, -anchorPointInPixels_.x, -anchorPointInPixels_.y);
    } else {
        // Each level up applies as much of its transform as the level below allows.
        matrix = CGAffineTransformIdentity;
        // The sprite applies its own transform in full; restrictions start with its first parent.
        unsigned honor = CC_HONOR_PARENT_TRANSFORM_ALL;
        // The walk stops below the batch node, so the corners come out in the batch node's
        // coordinates without its own transform.
        for (CCNode* p = this; p && p != static_cast<CCNode*>(batchNode_); p = p->parent()) {
            // Each ancestor up to the batch node has to be a sprite; another kind of node in
            // between fails the assertion.
            auto* sprite = dynamic_cast<CCSprite*>(p);
            NSAssert(sprite != nullptr,
                     "CCSprite should be a CCSprite subclass. Probably you initialized an sprite with a batchnode, "
                     "but you didn't add it to the batch node.");
            ccTransformValues tv;
            sprite->getTransformValues(&tv);
            // A hidden ancestor hides this sprite too, although its own visible_ is true.
            if (!tv.visible) {
                collapse();
                return;
            }
            // Later calls act on a point earlier: anchor shift, then scale, then rotation, then
            // translation. The anchor shift applies whatever the honor bits say.
            CGAffineTransform level = CGAffineTransformIdentity;
            if (honor & CC_HONOR_PARENT_TRANSFORM_TRANSLATE) level = CGAffineTransformTranslate(level, tv.pos.x, tv.pos.y);
            if (honor & CC_HONOR_PARENT_TRANSFORM_ROTATE)
                level = CGAffineTransformRotate(level, -CC_DEGREES_TO_RADIANS(tv.rotation));
            if (honor & CC_HONOR_PARENT_TRANSFORM_SCALE) level = CGAffineTransformScale(level, tv.scale.x, tv.scale.y);
            level = CGAffineTransformTranslate(level, -tv.ap.x, -tv.ap.y);
            // The order of arguments counts: a point passes through the lower levels first and
            // then through this one.
            matrix = CGAffineTransformConcat(matrix, level);
            // The flags of the sprite just handled decide how much of its parent's transform the
            // next round applies. A sprite that honors translation alone follows its parent's
            // position but not its rotation or scale.
            honor = sprite->honorParentTransform_;
        }
    }

    // The depth is this sprite's own vertexZ_; the ancestors' depths do not enter into it.
    auto apply = [&](float x, float y) {
        return ccVertex3F{matrix.a * x + matrix.c * y + matrix.tx, matrix.b * x + matrix.d * y + matrix.ty, vertexZ_};
    };
    slot.bl.vertices = apply(x1, y1);
    slot.br.vertices = apply(x2, y1);
    slot.tr.vertices = apply(x2, y2);
    slot.tl.vertices = apply(x1, y2);
    // Cleared only after the slot is written. Clearing recursiveDirty_ also lets the next
    // transform change spread to the children again.
    dirty_ = recursiveDirty_ = false;
}

void CCSprite::setDirtyRecursively(bool dirty) {
    // Children's corners are computed through this sprite, so a change here outdates the whole
    // subtree. The recursion does not test the children's flags, so one that is already dirty does
    // not stop it from reaching its own children.
    dirty_ = recursiveDirty_ = dirty;
    if (hasChildren_ && children_) {
        for (NSObject* child : *children_) {
            if (auto* sprite = dynamic_cast<CCSprite*>(child)) sprite->setDirtyRecursively(true);
        }
    }
}

void CCSprite::markDirtyForTransform() {
    // recursiveDirty_ means the subtree has been marked already, so several setters in a row walk
    // it once. dirty_ alone is not enough for that test: a new texture rectangle sets it without
    // marking the children. Outside a batch nothing is marked, as quad_ does not contain the
    // transform.
    if (usesBatchNode_ && !recursiveDirty_) {
        dirty_ = recursiveDirty_ = true;
        if (hasChildren_) setDirtyRecursively(true);
    }
}

// --- flips ----------------------------------------------------------------------------

void CCSprite::setFlipX(bool flipX) {
    if (flipX_ == flipX) return;
    flipX_ = flipX;
    // Running the current values through again mirrors both the texture coordinates and the trim
    // offset. The offset is stored unflipped, so flipping twice restores the first state.
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels_);
}

void CCSprite::setFlipY(bool flipY) {
    if (flipY_ == flipY) return;
    flipY_ = flipY;
    setTextureRectInPixels(rectInPixels_, rectRotated_, contentSizeInPixels_);
}

// --- colour ---------------------------------------------------------------------------

ccColor3B CCSprite::color() const { return opacityModifyRGB_ ? colorUnmodified_ : color_; }

void CCSprite::setColor(ccColor3B color) {
    // colorUnmodified_ keeps the caller's colour and color_ the one sent to the vertices. With
    // opacity 128 and multiplication on, (200,100,50) becomes (100,50,25), as integer division
    // drops the fraction.
    color_ = colorUnmodified_ = color;
    if (opacityModifyRGB_) {
        color_.r = static_cast<GLubyte>(color.r * opacity_ / 255);
        color_.g = static_cast<GLubyte>(color.g * opacity_ / 255);
        color_.b = static_cast<GLubyte>(color.b * opacity_ / 255);
    }
    updateColor();
}

void CCSprite::setOpacity(GLubyte opacity) {
    // Stored before setColor, which multiplies by it. Starting again from colorUnmodified_ avoids
    // adding up rounding losses and lets a colour return after the opacity was 0.
    opacity_ = opacity;
    // The colour is multiplied by the opacity anew.
    if (opacityModifyRGB_) setColor(colorUnmodified_);
    // Needed when the colour is not multiplied: then setColor is skipped, yet the alpha in the
    // vertices has to change.
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, since color() chooses by that flag. Turning the flag off first
    // would return the multiplied colour, and setColor would then store it as the unmodified one.
    const ccColor3B oldColor = color();
    opacityModifyRGB_ = modify;
    setColor(oldColor);
}

void CCSprite::updateColor() {
    const ccColor4B color4{color_.r, color_.g, color_.b, opacity_};
    // quad_ is kept up to date in both modes; a slot, where there is one, receives the same colour
    // directly, without waiting for updateTransform.
    quad_.bl.colors = quad_.br.colors = quad_.tl.colors = quad_.tr.colors = color4;
    if (placedInAtlas()) {
        ccV3F_C4B_T2F_Quad& slot = textureAtlas_->quadForUpdate(atlasIndex_);
        slot.bl.colors = slot.br.colors = slot.tl.colors = slot.tr.colors = color4;
    } else if (usesBatchNode_) {
        dirty_ = true;
    }
}

// --- texture and blending -------------------------------------------------------------

void CCSprite::setTexture(CCTexture2D* texture) {
    NSAssert(!usesBatchNode_, "CCSprite: setTexture doesn't work when the sprite is rendered using a CCSpriteBatchNode");
    texture_ = texture;
    // The right blending depends on whether the new texture has premultiplied alpha. This
    // overwrites blendFunc_, so a custom blend function has to be set after the texture.
    updateBlendFunc();
}

void CCSprite::updateBlendFunc() {
    NSAssert(!usesBatchNode_,
             "CCSprite: updateBlendFunc doesn't work when the sprite is rendered using a CCSpriteBatchNode");
    // Premultiplied texels already contain their alpha, so the source factor is GL_ONE and the
    // vertex colour must be multiplied by the opacity as well; otherwise a fading sprite would not
    // darken its colour. In the other case GL_SRC_ALPHA does that multiplication during blending.
    if (texture_ && texture_->hasPremultipliedAlpha()) {
        blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

// --- frames and animations ------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* frame) {
    if (!frame) return;
    // Set before setTextureRectInPixels, which uses it to place the trimmed rectangle.
    unflippedOffsetPositionFromCenter_ = frame->offsetInPixels();
    CCTexture2D* newTexture = frame->texture();
    // Going through setTexture only for a different texture keeps a custom blend function between
    // frames of one sheet. It also lets a batched sprite change frames, as setTexture asserts in
    // batch mode.
    if (spriteTextureName(newTexture) != spriteTextureName(texture_.get())) setTexture(newTexture);
    rectRotated_ = frame->rotated();
    setTextureRectInPixels(frame->rectInPixels(), frame->rotated(), frame->originalSizeInPixels());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* frame) const {
    if (!frame) return false;
    // Compares the rectangle in points and the texture name, not the rotation, offset or original
    // size. Two frames that differ only in those count as the same.
    return CGRectEqualToRect(frame->rect(), rect_) &&
           spriteTextureName(frame->texture()) == spriteTextureName(texture_.get());
}

// The frame is built from the texture and the rectangle alone; the current rotation flag and trim
// offset are not passed on.
CCSpriteFrame* CCSprite::displayedFrame() const { return CCSpriteFrame::frameWithTexture(texture_.get(), rect_); }

void CCSprite::initAnimationDictionary() {
    animations_ = Ref<NSMutableDictionary>::adopt(
        NSMake<NSMutableDictionary>([](NSMutableDictionary* d) { return d->initWithCapacity(2); }));
}

void CCSprite::addAnimation(CCAnimation* animation) {
    if (!animation) return;
    if (!animations_) initAnimationDictionary();
    // The animation's name is the key, so adding a second animation with the same name replaces
    // the first.
    animations_->setObject(animation, animation->name());
}

CCAnimation* CCSprite::animationByName(const std::string& name) const {
    NSAssert(!name.empty(), "animationName parameter must be non nil");
    // Returns nullptr before the first animation is added, because the dictionary is created on
    // demand.
    return animations_ ? static_cast<CCAnimation*>(animations_->objectForKey(name)) : nullptr;
}

namespace {

// The frame at `index`, or nullptr when there is none (also past the end).
CCSpriteFrame* frameAt(CCAnimation* animation, unsigned index) {
    // The index is compared with the count before objectAtIndex is reached. With 4 frames, index 3
    // is the last one accepted and 4 gives nullptr, which the callers turn into an assertion.
    if (!animation || !animation->frames() || index >= animation->frames()->count()) return nullptr;
    return dynamic_cast<CCSpriteFrame*>(animation->frames()->objectAtIndex(index));
}

}  // namespace

void CCSprite::setDisplayFrame(const std::string& animationName, unsigned index) {
    if (!animations_) initAnimationDictionary();
    auto* animation = static_cast<CCAnimation*>(animations_->objectForKey(animationName));
    // An unknown animation name needs no check of its own: frameAt returns nullptr for a null
    // animation and the assertion below catches it.
    CCSpriteFrame* frame = frameAt(animation, index);
    NSAssert(frame != nullptr, "CCSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame);
}

void CCSprite::setDisplayFrameWithAnimationName(const std::string& animationName, unsigned index) {
    NSAssert(!animationName.empty(), "CCSprite#setDisplayFrameWithAnimationName. animationName must not be nil");
    // Looks in the shared animation cache; the overload above looks in the sprite's own
    // dictionary.
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    NSAssert(animation != nullptr, "CCSprite#setDisplayFrameWithAnimationName: Frame not found");
    CCSpriteFrame* frame = frameAt(animation, index);
    NSAssert(frame != nullptr, "CCSprite#setDisplayFrame. Invalid frame");
    setDisplayFrame(frame);
}

// --- children --------------------------------------------------------------------------

void CCSprite::addChild(CCNode* child, int z, int tag) {
    NSAssert(child != nullptr, "Argument must be non-nil");
    CCSprite* sprite = nullptr;
    if (usesBatchNode_) {
        // Checked before the child is taken, so a refusal changes nothing.
        sprite = dynamic_cast<CCSprite*>(child);
        NSAssert(sprite != nullptr, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
        NSAssert(spriteTextureName(sprite->texture()) ==
                     spriteTextureName(textureAtlas_ ? textureAtlas_->texture() : nullptr),
                 "CCSprite is not using the same texture id");
    }
    CCNode::addChild(child, z, tag);
    // sprite stays null outside batch mode, so this runs only for batched parents. The child joins
    // the node tree first, and then the batch node works out its index and gives it a slot.
    if (sprite) {
        const unsigned index = batchNode_->atlasIndexForChild(sprite, z);
        batchNode_->insertChildInAtlas(sprite, index);
    }
    hasChildren_ = true;
}

void CCSprite::removeChild(CCNode* child, bool cleanup) {
    // A null child or one that belongs elsewhere is ignored, so the batch node is not asked to
    // remove a sprite that is not a child of this one.
    if (!child || !children_ || !children_->containsObject(child)) return;
    if (usesBatchNode_) {
        // Done while children_ still holds the child; after the base class removes it, the child
        // may already be destroyed.
        if (auto* sprite = dynamic_cast<CCSprite*>(child)) batchNode_->removeSpriteFromAtlas(sprite);
    }
    CCNode::removeChild(child, cleanup);
    hasChildren_ = children_->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool cleanup) {
    // The slots are given up one by one before the base class empties the list that this loop
    // walks.
    if (usesBatchNode_ && children_) {
        for (NSObject* child : *children_) {
            if (auto* sprite = dynamic_cast<CCSprite*>(child)) batchNode_->removeSpriteFromAtlas(sprite);
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    hasChildren_ = false;
}

void CCSprite::reorderChild(CCNode* child, int z) {
    NSAssert(child != nullptr, "Child must be non-nil");
    NSAssert(children_ && children_->containsObject(child), "Child doesn't belong to Sprite");
    if (z == child->zOrder()) return;
    if (usesBatchNode_) {
        // A fresh place in the atlas for the child and its subtree.
        child->retain();
        // The retain above keeps the child alive between removal and adding, when the parent's
        // reference is gone. Passing false leaves its actions and timers running, as it is only
        // moving to another place.
        removeChild(child, false);
        addChild(child, z);
        child->release();
    } else {
        CCNode::reorderChild(child, z);
    }
}

// --- transform setters -----------------------------------------------------------------

void CCSprite::setIsRelativeAnchorPoint(bool relative) {
    // updateTransform subtracts the anchor point in every case, so a batched sprite could not
    // follow this setting.
    NSAssert(!usesBatchNode_, "relativeTransformAnchor is invalid in CCSprite");
    CCNode::setIsRelativeAnchorPoint(relative);
}

void CCSprite::setPosition(CGPoint position) {
    // As in the setters below, the base class stores the value first; then the slot is marked, and
    // updateTransform reads the stored value later.
    CCNode::setPosition(position);
    markDirtyForTransform();
}

void CCSprite::setPositionInPixels(CGPoint position) {
    CCNode::setPositionInPixels(position);
    markDirtyForTransform();
}

void CCSprite::setRotation(float rotation) {
    CCNode::setRotation(rotation);
    markDirtyForTransform();
}

void CCSprite::setScaleX(float scaleX) {
    CCNode::setScaleX(scaleX);
    markDirtyForTransform();
}

void CCSprite::setScaleY(float scaleY) {
    CCNode::setScaleY(scaleY);
    markDirtyForTransform();
}

void CCSprite::setScale(float scale) {
    CCNode::setScale(scale);
    markDirtyForTransform();
}

void CCSprite::setAnchorPoint(CGPoint anchorPoint) {
    CCNode::setAnchorPoint(anchorPoint);
    markDirtyForTransform();
}

void CCSprite::setVertexZ(float vertexZ) {
    CCNode::setVertexZ(vertexZ);
    // The depth is written into the slot's corners, so a change needs the same rewrite as a move.
    markDirtyForTransform();
}

void CCSprite::setVisible(bool visible) {
    CCNode::setVisible(visible);
    // Marks the children too, because a hidden ancestor collapses their quads and showing it again
    // has to restore them.
    markDirtyForTransform();
}

// --- drawing -------------------------------------------------------------------------------

void CCSprite::draw() {
    NSAssert(!usesBatchNode_, "If CCSprite is being rendered by CCSpriteBatchNode, CCSprite#draw SHOULD NOT be called");

    // Drawing relies on the default blend function being active on entry, and the last line
    // restores it for whatever is drawn next.
    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);

    glBindTexture(GL_TEXTURE_2D, spriteTextureName(texture_.get()));

    // The three pointers lead into quad_ itself with the size of one vertex as stride, so GL reads
    // the sprite's current corners during glDrawArrays. The vertex, colour and texture coordinate
    // arrays must already be enabled, as this method does not enable them.
    const auto* base = reinterpret_cast<const char*>(&quad_);
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, vertices));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ccV3F_C4B_T2F, colors));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ccV3F_C4B_T2F, texCoords));
    // The strip takes the four corners in the order in which the quad type declares them, so
    // reordering those fields would change the shape drawn.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
}
