/*
 * Turns a string into one textured quad per character and draws them all in a single call. The
 * factories lead to initWithString, which builds the atlas from the map image and then calls
 * setString. setString makes room, stores the text and has updateAtlasValues write the quads; draw
 * only submits them. The atlas must therefore exist, and the start character be set, before the
 * first setString.
 */
#include "CCLabelAtlas.h"

#include "CCTexture2D.h"
#include "Foundation/NSStringUtilities.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCLabelAtlas, CCAtlasNode,
    cls.method("setString:", &CCLabelAtlas::setString);
)

CCLabelAtlas* CCLabelAtlas::labelWithString(const std::string& string, const std::string& charMapFile,
                                            unsigned itemWidth, unsigned itemHeight, unsigned char startCharMap) {
    return NSMakeAutoreleased<CCLabelAtlas>([&](CCLabelAtlas* l) {
        return l->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

CCLabelAtlas* CCLabelAtlas::labelAtlasWithString(const std::string& string, const std::string& charMapFile,
                                                 unsigned itemWidth, unsigned itemHeight,
                                                 unsigned char startCharMap) {
    return labelWithString(string, charMapFile, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const std::string& string, const std::string& charMapFile, unsigned itemWidth,
                                  unsigned itemHeight, unsigned char startCharMap) {
    const unsigned length = static_cast<unsigned>(NSStr::length16(string));
    if (!initWithTileFile(charMapFile, itemWidth, itemHeight, length)) return false;
    // Must be set before setString, because updateAtlasValues subtracts it from each byte to find
    // the cell.
    mapStartChar_ = startCharMap;
    setString(string);
    return true;
}

CCLabelAtlas* CCLabelAtlas::labelForFPS() {
    // 16-bit texels are plenty for the counter's digits.
    const CCTexturePixelFormat saved = CCTexture2D::defaultAlphaPixelFormat();
    // The default format is shared by the whole program, so both the normal exit and the catch put
    // it back; otherwise later textures would be made in RGBA4444 too.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA4444);
    CCLabelAtlas* label = nullptr;
    try {
        label = labelWithString("00.0", "fps_images.png", 16, 24, '.');
    } catch (...) {
        CCTexture2D::setDefaultAlphaPixelFormat(saved);
        throw;
    }
    CCTexture2D::setDefaultAlphaPixelFormat(saved);
    return label;
}

void CCLabelAtlas::setString(const std::string& string) {
    const unsigned length = static_cast<unsigned>(NSStr::length16(string));
    // Grow first: updateAtlasValues clamps to the capacity, so text beyond it would get no quads.
    // The atlas does not shrink here for a shorter string.
    if (length > textureAtlas_->capacity()) textureAtlas_->resizeCapacity(length);
    string_ = string;
    updateAtlasValues();
    // Four characters in 16 by 24 cells give 64 by 24 pixels.
    setContentSizeInPixels(CGSizeMake(static_cast<float>(itemWidth_ * length), static_cast<float>(itemHeight_)));
}

void CCLabelAtlas::updateAtlasValues() {
    // No whole cell across the map: no cell to show (and none to divide by).
    if (itemsPerRow_ == 0) return;
    CCTexture2D* tex = texture();
    const float W = tex ? static_cast<float>(tex->pixelsWide()) : 0.0f;
    const float H = tex ? static_cast<float>(tex->pixelsHigh()) : 0.0f;
    if (W <= 0 || H <= 0) return;

    // Each UTF-16 unit stands on at least one UTF-8 byte, so the bytes last.
    const unsigned n = std::min(static_cast<unsigned>(NSStr::length16(string_)), textureAtlas_->capacity());
    const auto* s = reinterpret_cast<const unsigned char*>(string_.data());
    const float w = static_cast<float>(itemWidth_);
    const float h = static_cast<float>(itemHeight_);
    for (unsigned i = 0; i < n; ++i) {
        // The cell number wraps as an unsigned byte. With '.' (46) as start, '0' (48) is cell 2,
        // while a space (32) wraps to 242; at 16 cells per row that is row 15, column 2.
        const unsigned a = static_cast<unsigned char>(s[i] - mapStartChar_);
        const unsigned row = a / itemsPerRow_;
        const unsigned col = a % itemsPerRow_;

        // Cell edges become fractions of the full texture size: column 2 of 16-pixel cells in a
        // 256-pixel-wide texture runs from 0.125 to 0.1875.
        const float left = static_cast<float>(col * itemWidth_) / W;
        const float right = left + w / W;
        const float top = static_cast<float>(row * itemHeight_) / H;
        const float bottom = top + h / H;

        // The colours stay zero, which is harmless only because draw turns the colour array off.
        ccV3F_C4B_T2F_Quad quad{};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        const float x0 = static_cast<float>(i * itemWidth_);
        const float x1 = static_cast<float>((i + 1) * itemWidth_);
        quad.bl.vertices = {x0, 0, 0};
        quad.br.vertices = {x1, 0, 0};
        quad.tl.vertices = {x0, h, 0};
        quad.tr.vertices = {x1, h, 0};
        textureAtlas_->updateQuad(&quad, i);
    }
}

void CCLabelAtlas::draw() {
    if (!textureAtlas_ || itemsPerRow_ == 0) return;
    // With the colour array off, one glColor4ub tints the whole label, so a colour or opacity
    // change needs no quad rebuild. The array is enabled again at the end for the drawing that
    // follows.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(color_.r, color_.g, color_.b, opacity_);

    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawNumberOfQuads(static_cast<unsigned>(NSStr::length16(string_)), 0);
    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);

    glEnableClientState(GL_COLOR_ARRAY);
}
