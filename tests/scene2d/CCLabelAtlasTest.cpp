// The atlas node and the label atlas: cell sizes through the content scale,
// the cell a character picks, opacity and blending by the texture's alpha
// kind, and the label drawn into a headless framebuffer.
#include <gtest/gtest.h>

#include "CCAtlasNode.h"
#include "CCLabelAtlas.h"
#include "TextureTestSupport.h"

namespace {

// The colour of cell k (all opaque, all different).
Color4 cellColor(int k) { return {10 + 12 * k, 250 - 12 * k, (k % 2) * 255, 255}; }

// Writes the maps as PNG files, so that the labels load them by name. Cells are 16 × 24 pixels,
// counted from the top left along each row.
class LabelAtlasTest : public TextureTest {
protected:
    // A character map of `cols` × `rows` solid cells of 16 × 24 pixels.
    void writeCellMap(const std::string& name, int cols, int rows) {
        // The colour index steps by 10 per row whatever `cols` is, so it matches the label's own
        // cell numbers only for maps ten cells wide. Pixel (40, 30) lies in row 1, column 2, and
        // gets the colour of cell 12.
        writePNG(name, cols * 16, rows * 24,
                 makePixels(cols * 16, rows * 24, [](int x, int y) { return cellColor(y / 24 * 10 + x / 16); }));
    }
    void writeWhiteMap(const std::string& name) {
        writePNG(name, 160, 48, makePixels(160, 48, [](int, int) { return Color4{255, 255, 255, 255}; }));
    }
};

TEST_F(LabelAtlasTest, CellsAndContentSizeFollowTheScale) {
    writeCellMap("digits.png", 10, 2);  // 160 × 48 in a 256 × 64 texture
    struct Case {
        float scale;
        unsigned item[2], perRow, perColumn;
        CGSize pixels, points;
    };
    // The cell size is given in points and the map is measured in pixels. At scale 2 a cell is 32
    // × 48 pixels, so the 160 × 48 map holds 160 / 32 = 5 by 48 / 48 = 1 cells. "123" is then 3 ×
    // 32 = 96 pixels wide, which is again 48 points.
    for (const Case& c : {Case{1, {16, 24}, 10, 2, {48, 24}, {48, 24}},
                          Case{2, {32, 48}, 5, 1, {96, 48}, {48, 24}}}) {
        SCOPED_TRACE(c.scale);
        ccContentScaleFactor = c.scale;
        CCLabelAtlas* label = CCLabelAtlas::labelWithString("123", "digits.png", 16, 24, '0');
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->itemWidth(), c.item[0]);
        EXPECT_EQ(label->itemHeight(), c.item[1]);
        EXPECT_EQ(label->itemsPerRow(), c.perRow);
        EXPECT_EQ(label->itemsPerColumn(), c.perColumn);
        EXPECT_EQ(label->contentSizeInPixels(), c.pixels);
        EXPECT_EQ(label->contentSize(), c.points);
        EXPECT_EQ(label->string(), "123");
    }
    ccContentScaleFactor = 1;
    EXPECT_EQ(CCLabelAtlas::labelWithString("1", "missing.png", 16, 24, '0'), nullptr);
}

TEST_F(LabelAtlasTest, EachCharacterPicksItsCell) {
    writeCellMap("digits.png", 10, 2);
    CCLabelAtlas* label = CCLabelAtlas::labelWithString("7/", "digits.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    // This pointer is read only before the setString below, since a longer string may make the
    // atlas move its quads.
    const ccV3F_C4B_T2F_Quad* quads = label->textureAtlas()->quads();
    // "7" is cell 7: column 7 of row 0 in the 256 × 64 texture.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 112.0f / 256);
    EXPECT_FLOAT_EQ(quads[0].br.texCoords.u, 128.0f / 256);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0);
    EXPECT_FLOAT_EQ(quads[0].br.texCoords.v, 24.0f / 64);
    EXPECT_EQ(quads[0].bl.vertices, (ccVertex3F{0, 0, 0}));
    EXPECT_EQ(quads[0].tr.vertices, (ccVertex3F{16, 24, 0}));
    // "/" is one below the first character: cell 255 (column 5, row 25).
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 80.0f / 256);
    // "/" minus "0" is -1, which wraps to 255 in one byte. Row 25 puts v at 600 / 64 = 9.375, far
    // outside the texture, and the label is expected to pass it on unclamped.
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 25 * 24.0f / 64);
    // The place in the string sets the position, whatever cell was picked: the second quad starts
    // at x = 16.
    EXPECT_EQ(quads[1].bl.vertices, (ccVertex3F{16, 0, 0}));

    // Drawn: cell 7, then cell 0, then cell 13 (row 1), each 16 × 24 from the origin.
    label->setString("70=");
    label->draw();
    // Probes hit the middle of each cell, at x = 8, 24 and 40. "=" is 13 above "0", hence row 1,
    // column 3. The probe at y = 30 is beyond the 24-pixel height and finds the background.
    EXPECT_EQ(probe(8, 12), cellColor(7));
    EXPECT_EQ(probe(24, 12), cellColor(0));
    EXPECT_EQ(probe(40, 12), cellColor(13));
    EXPECT_EQ(probe(8, 30), (Color4{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LabelAtlasTest, LongerStringGrowsTheAtlasShorterDrawsLess) {
    writeCellMap("digits.png", 10, 2);
    CCLabelAtlas* label = CCLabelAtlas::labelWithString("12", "digits.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textureAtlas()->capacity(), 2u);
    label->setString("1234");
    // Only a lower bound is checked, so the atlas may grow by more than the string needs.
    EXPECT_GE(label->textureAtlas()->capacity(), 4u);
    label->draw();
    EXPECT_EQ(probe(56, 12), cellColor(4));

    // Without this the four cells of the first draw would still be in the framebuffer, and the
    // black probes below would fail.
    clear();
    label->setString("1");
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(16, 24));
    label->draw();
    EXPECT_EQ(probe(8, 12), cellColor(1));
    EXPECT_EQ(probe(24, 12), (Color4{0, 0, 0, 255}));  // quad 1 is still in the atlas, not drawn
    EXPECT_EQ(probe(56, 12), (Color4{0, 0, 0, 255}));
}

TEST_F(LabelAtlasTest, OpacityWithPremultipliedAlphaScalesTheColour) {
    writeWhiteMap("white.png");
    CCLabelAtlas* label = CCLabelAtlas::labelWithString("0", "white.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->texture()->hasPremultipliedAlpha());
    EXPECT_TRUE(label->doesOpacityModifyRGB());
    EXPECT_EQ(label->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    label->setOpacity(128);
    // With premultiplied alpha the vertex colour carries the opacity: 255 × 128 / 255 = 128.
    // color() still returns the colour as it was set, so repeated opacity changes do not darken
    // it.
    EXPECT_EQ(label->colorForDrawing(), (ccColor3B{128, 128, 128}));
    EXPECT_EQ(label->color(), ccWHITE);
    label->draw();
    expectColorNear(probe(8, 12), {128, 128, 128, 255});

    label->setColor(ccc3(200, 100, 0));
    // 200 × 128 / 255 = 100.4 and 100 × 128 / 255 = 50.2, both cut to whole numbers.
    EXPECT_EQ(label->colorForDrawing(), (ccColor3B{100, 50, 0}));
    EXPECT_EQ(label->color(), (ccColor3B{200, 100, 0}));
    // The opacity is still 128 here; turning the flag off must bring back the full colour from the
    // one that was set, not from the scaled one.
    label->setOpacityModifyRGB(false);
    EXPECT_EQ(label->colorForDrawing(), (ccColor3B{200, 100, 0}));
    EXPECT_EQ(label->color(), (ccColor3B{200, 100, 0}));
}

TEST_F(LabelAtlasTest, TextureWithoutPremultipliedAlphaBlendsBySourceAlpha) {
    writeWhiteMap("white.png");
    CCLabelAtlas* label = CCLabelAtlas::labelWithString("0", "white.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    const std::vector<uint8_t> white = makePixels(32, 32, [](int, int) { return Color4{255, 255, 255, 255}; });
    CCTexture2D* plain = NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(white.data(), kCCTexturePixelFormat_RGBA8888, 32, 32, CGSizeMake(32, 32));
    });
    ASSERT_FALSE(plain->hasPremultipliedAlpha());
    // Replacing the texture picks the blend function and the opacity flag anew from its alpha
    // kind; the label began with a premultiplied one.
    label->setTexture(plain);
    EXPECT_EQ(label->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(label->blendFunc().src, 770u);
    EXPECT_EQ(label->blendFunc().dst, 771u);
    EXPECT_FALSE(label->doesOpacityModifyRGB());

    label->setOpacity(128);
    EXPECT_EQ(label->colorForDrawing(), ccWHITE);  // the blend applies the alpha
    label->draw();
    // The same grey as in the premultiplied case, reached the other way: the white source is
    // multiplied by 128 / 255 in the blend, over black.
    expectColorNear(probe(8, 12), {128, 128, 128, 255});
    // The default blend function is back after the draw.
    GLint src = 0, dst = 0;
    // Blend state belongs to the GL context, so a function left behind by this label would change
    // how later nodes are drawn.
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(LabelAtlasTest, MapNarrowerThanOneCellDrawsNothing) {
    writePNG("narrow.png", 8, 24, makePixels(8, 24, [](int, int) { return Color4{255, 255, 255, 255}; }));
    CCLabelAtlas* label = CCLabelAtlas::labelWithString("00", "narrow.png", 16, 24, '0');
    ASSERT_NE(label, nullptr);
    // 8 / 16 is 0 in whole numbers. A cell's column and row come from dividing by this count, so a
    // label without cells must not get that far.
    EXPECT_EQ(label->itemsPerRow(), 0u);
    // The content size follows the string alone, 2 × 16 = 32, even though no cell can be shown.
    EXPECT_EQ(label->contentSizeInPixels(), CGSizeMake(32, 24));
    // Three characters where the label was made with two, so the growing path is also taken with
    // no cells to pick from.
    label->setString("000");
    label->draw();
    EXPECT_EQ(probe(4, 12), (Color4{0, 0, 0, 255}));

    // A cell width of 0 fits no cell either.
    CCLabelAtlas* zero = CCLabelAtlas::labelWithString("0", "narrow.png", 0, 24, '0');
    ASSERT_NE(zero, nullptr);
    // Here the cell width itself would be the divisor, so the count has to be 0 without dividing.
    EXPECT_EQ(zero->itemsPerRow(), 0u);
    zero->draw();
    EXPECT_EQ(probe(4, 12), (Color4{0, 0, 0, 255}));
}

TEST_F(LabelAtlasTest, AtlasNodeLeavesTheQuadsToSubclasses) {
    writeWhiteMap("white.png");
    CCAtlasNode* node = CCAtlasNode::atlasWithTileFile("white.png", 16, 24, 4);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->textureAtlas()->capacity(), 4u);
    // The base node loads the texture and reserves room for quads but cannot fill them; calling
    // this on it directly has to throw.
    try {
        node->updateAtlasValues();
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), "CCAtlasNode:Abstract");
        EXPECT_EQ(e.reason(), "updateAtlasValue not overriden");
    }
    EXPECT_EQ(CCAtlasNode::atlasWithTileFile("missing.png", 16, 24, 4), nullptr);
}

}  // namespace
