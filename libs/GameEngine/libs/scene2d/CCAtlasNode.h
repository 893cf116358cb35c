#pragma once
// A node that draws cells of a grid-cut image (a tile sheet of equal cells)
// through its own texture atlas, with one colour and opacity for the whole
// node. Subclasses decide which cell goes where (updateAtlasValues); the
// label atlas and the frame-rate counter are built on it.
//
// Cell sizes are given in points and kept in pixels (times the effective
// content scale at init).
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTextureAtlas.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

class CCAtlasNode : public CCNode, public CCRGBAProtocol, public CCTextureProtocol {
    NS_CLASS(CCAtlasNode, CCNode)

    // Autoreleased, or nullptr when the image cannot be loaded.
    static CCAtlasNode* atlasWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight,
                                          unsigned itemsToRender);
    // Room for `itemsToRender` quads; white, opaque, premultiplied blending
    // unless the texture says otherwise. False when the image cannot be loaded.
    bool initWithTileFile(const std::string& tile, unsigned tileWidth, unsigned tileHeight, unsigned itemsToRender);

    // Cells across and down the texture's content (0 when it is smaller than one cell).
    void calculateMaxItems();
    // Fills the atlas quads. Raises "CCAtlasNode:Abstract" ("updateAtlasValue
    // not overriden") here; subclasses override it.
    virtual void updateAtlasValues();
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) for a texture without premultiplied alpha.
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    // --- CCRGBAProtocol ---
    // The colour as set.
    ccColor3B color() const override;
    // With opacityModifyRGB the colour sent to GL is multiplied by the opacity.
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;
    bool doesOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setOpacityModifyRGB(bool modify) override;

    // --- CCTextureProtocol ---
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    CCTexture2D* texture() const override;
    // The atlas's texture; then the blend function and opacityModifyRGB follow it.
    void setTexture(CCTexture2D* texture) override;

    CCTextureAtlas* textureAtlas() const { return textureAtlas_.get(); }
    void setTextureAtlas(CCTextureAtlas* atlas) { textureAtlas_ = atlas; }
    unsigned itemsPerRow() const { return itemsPerRow_; }
    unsigned itemsPerColumn() const { return itemsPerColumn_; }
    unsigned itemWidth() const { return itemWidth_; }
    unsigned itemHeight() const { return itemHeight_; }
    // The colour sent to GL (premultiplied when opacityModifyRGB).
    ccColor3B colorForDrawing() const { return color_; }

    // All quads of the atlas in one colour (the colour array is off).
    void draw() override;

protected:
    Ref<CCTextureAtlas> textureAtlas_;
    unsigned itemsPerRow_ = 0;
    unsigned itemsPerColumn_ = 0;
    unsigned itemWidth_ = 0;
    unsigned itemHeight_ = 0;
    ccBlendFunc blendFunc_;
    GLubyte opacity_ = 255;
    ccColor3B color_ = ccWHITE;
    ccColor3B colorUnmodified_ = ccWHITE;
    bool opacityModifyRGB_ = true;
};
