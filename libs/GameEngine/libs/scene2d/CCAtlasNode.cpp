/*
 * Sets up a texture atlas cut into equal cells and draws its quads in a single colour.
 * initWithTileFile fixes the cell size in pixels, loads the atlas, then derives blending, the
 * opacity mode and the grid size from the texture. The colour is held twice, as set and as sent to
 * GL, and the setters keep the pair in step. Placing cells in the quads is left to
 * updateAtlasValues in subclasses.
 */
#include "CCAtlasNode.h"

#include "Foundation/NSException.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCAtlasNode, CCNode)

CCAtlasNode* CCAtlasNode::atlasWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                            unsigned itemsToRender) {
    return NSMakeAutoreleased<CCAtlasNode>(
        [&](CCAtlasNode* n) { return n->initWithTileFile(tile, tileWidth, tileHeight, itemsToRender); });
}

bool CCAtlasNode::initWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                   unsigned itemsToRender) {
    if (!CCNode::init()) return false;
    // Points become whole pixels and any fraction is cut off: 16 points at scale 2 give 32.
    itemWidth_ = static_cast<unsigned>(static_cast<float>(tileWidth) * CC_CONTENT_SCALE_FACTOR());
    itemHeight_ = static_cast<unsigned>(static_cast<float>(tileHeight) * CC_CONTENT_SCALE_FACTOR());
    opacity_ = 255;
    color_ = colorUnmodified_ = ccWHITE;
    opacityModifyRGB_ = true;
    // This default has to be in place before updateBlendFunc, which replaces it only when the
    // texture is absent or not premultiplied.
    blendFunc_ = ccBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};

    textureAtlas_ = Ref<CCTextureAtlas>::adopt(
        NSMake<CCTextureAtlas>([&](CCTextureAtlas* a) { return a->initWithFile(tile, itemsToRender); }));
    if (!textureAtlas_) return false;

    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    return true;
}

void CCAtlasNode::calculateMaxItems() {
    // The size is taken in pixels because itemWidth_ and itemHeight_ are pixels; without a texture
    // both counts become 0.
    const CGSize size = textureAtlas_ && textureAtlas_->texture() ? textureAtlas_->texture()->contentSizeInPixels()
                                                                   : CGSizeZero;
    // A cell size of 0 fits no cell (rather than dividing by zero).
    itemsPerColumn_ = itemHeight_ ? static_cast<unsigned>(size.height / static_cast<float>(itemHeight_)) : 0;
    // Only whole cells count: a width of 256 with cells of 30 gives 8.
    itemsPerRow_ = itemWidth_ ? static_cast<unsigned>(size.width / static_cast<float>(itemWidth_)) : 0;
}

void CCAtlasNode::updateAtlasValues() { NSException::raise("CCAtlasNode:Abstract", "updateAtlasValue not overriden"); }

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* t = texture();
    if (!(t && t->hasPremultipliedAlpha())) blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* t = texture();
    opacityModifyRGB_ = t && t->hasPremultipliedAlpha();
}

// --- colour -----------------------------------------------------------------------------------

ccColor3B CCAtlasNode::color() const { return opacityModifyRGB_ ? colorUnmodified_ : color_; }

void CCAtlasNode::setColor(ccColor3B color) {
    color_ = colorUnmodified_ = color;
    if (opacityModifyRGB_) {
        // The product is computed as int, so it cannot overflow a byte before the division. A
        // component of 200 at opacity 128 gives 25600 / 255, stored as 100.
        color_.r = static_cast<GLubyte>(color.r * opacity_ / 255);
        color_.g = static_cast<GLubyte>(color.g * opacity_ / 255);
        color_.b = static_cast<GLubyte>(color.b * opacity_ / 255);
    }
}

void CCAtlasNode::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    // Starts again from the unmodified colour, so that repeated opacity changes do not darken the
    // result step by step.
    if (opacityModifyRGB_) setColor(colorUnmodified_);
}

void CCAtlasNode::setOpacityModifyRGB(bool modify) {
    // Read before the flag changes, because color() uses the flag to choose which copy to return.
    const ccColor3B oldColor = color();
    opacityModifyRGB_ = modify;
    setColor(oldColor);
}

// --- texture ----------------------------------------------------------------------------------

CCTexture2D* CCAtlasNode::texture() const { return textureAtlas_ ? textureAtlas_->texture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (textureAtlas_) textureAtlas_->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

// --- drawing ----------------------------------------------------------------------------------

void CCAtlasNode::draw() {
    if (!textureAtlas_) return;
    // With the colour array off, GL takes the one colour set below for all vertices instead of
    // per-vertex colours.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(color_.r, color_.g, color_.b, opacity_);

    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
    // Puts the default blending back so that this node's own function does not carry over to
    // whatever is drawn next.
    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);

    glEnableClientState(GL_COLOR_ARRAY);
}
