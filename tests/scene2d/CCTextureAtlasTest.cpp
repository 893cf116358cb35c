/*
 * Checks an array of textured quads, first as plain slots and then as drawn pixels, and after that
 * the animations and their cache. For the slot tests each quad carries a number in one vertex, so
 * the order after an insert, move, removal or resize can be read back as a list. The drawing tests
 * place white squares at known spots and probe them: changes made to the quads have to reach the
 * GL buffers at a later draw, and a large atlas has to be drawn in several runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCTextureAtlas.h"
#include "TextureTestSupport.h"

namespace {

// A quad marked by the x of its top-left corner.
ccV3F_C4B_T2F_Quad marked(float mark) {
    ccV3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = mark;
    return q;
}

std::vector<float> marks(const CCTextureAtlas* atlas) {
    std::vector<float> out;
    for (unsigned i = 0; i < atlas->totalQuads(); ++i) out.push_back(atlas->quads()[i].tl.vertices.x);
    return out;
}

CCTextureAtlas* atlasWith(unsigned capacity, CCTexture2D* texture = nullptr) {
    return CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
}

// A white opaque square quad from (x, y) with side s, texture coordinates over
// the whole texture.
ccV3F_C4B_T2F_Quad square(float x, float y, float s) {
    // Texture t runs downwards, 0 at the top vertices and 1 at the bottom ones, because the first
    // image row uploaded lies at t = 0.
    ccV3F_C4B_T2F_Quad q{};
    q.bl = {{x, y, 0}, {255, 255, 255, 255}, {0, 1}};
    q.br = {{x + s, y, 0}, {255, 255, 255, 255}, {1, 1}};
    q.tl = {{x, y + s, 0}, {255, 255, 255, 255}, {0, 0}};
    q.tr = {{x + s, y + s, 0}, {255, 255, 255, 255}, {1, 0}};
    return q;
}

}  // namespace

TEST_F(TextureTest, AtlasSlotsUpdateInsertMoveAndRemove) {
    CCTextureAtlas* atlas = atlasWith(10);
    ASSERT_NE(atlas, nullptr);
    const ccV3F_C4B_T2F_Quad five = marked(5);
    // Writing slot 5 of an empty atlas raises the count to 6; slots 0 to 4 count as used and hold
    // zeros.
    atlas->updateQuad(&five, 5);
    EXPECT_EQ(atlas->totalQuads(), 6u);
    EXPECT_EQ(atlas->quads()[0].tl.vertices.x, 0.0f);  // created zeroed

    atlas->removeAllQuads();
    for (int i = 0; i < 5; ++i) {
        const ccV3F_C4B_T2F_Quad q = marked(float(i));
        atlas->insertQuad(&q, unsigned(i));  // at the end: appends
    }
    // The arguments are from and to. Moving 4 to 1 shifts the quads 1, 2 and 3 one slot up, and
    // the opposite move below shifts them back.
    atlas->insertQuadFromIndex(4, 1);
    EXPECT_EQ(marks(atlas), (std::vector<float>{0, 4, 1, 2, 3}));
    atlas->insertQuadFromIndex(1, 4);
    EXPECT_EQ(marks(atlas), (std::vector<float>{0, 1, 2, 3, 4}));
    atlas->insertQuadFromIndex(2, 2);
    EXPECT_EQ(marks(atlas), (std::vector<float>{0, 1, 2, 3, 4}));
    const ccV3F_C4B_T2F_Quad nine = marked(9);
    atlas->insertQuad(&nine, 0);
    // After the insert the order is 9, 0, 1, 2, 3, 4, so index 2 holds the quad marked 1.
    atlas->removeQuadAtIndex(2);
    EXPECT_EQ(marks(atlas), (std::vector<float>{9, 0, 2, 3, 4}));

    // Update is bounded by the capacity, so 10 is the first bad index. Insert is bounded by the
    // quads in use: 7 is below the capacity of 10 but past the five there are. Move and remove
    // need an existing quad, and 5 is one past the last.
    EXPECT_EQ(assertionReason([&] { atlas->updateQuad(&nine, 10); }), "updateQuadWithTexture: Invalid index");
    EXPECT_EQ(assertionReason([&] { atlas->insertQuad(&nine, 7); }), "insertQuadWithTexture: Invalid index");
    EXPECT_EQ(assertionReason([&] { atlas->insertQuadFromIndex(5, 0); }), "insertQuadFromIndex:atIndex: Invalid index");
    EXPECT_EQ(assertionReason([&] { atlas->removeQuadAtIndex(5); }), "removeQuadAtIndex: Invalid index");
    EXPECT_EQ(marks(atlas), (std::vector<float>{9, 0, 2, 3, 4}));  // refusals change nothing

    CCTextureAtlas* full = atlasWith(2);
    full->insertQuad(&nine, 0);
    full->insertQuad(&nine, 1);
    // Index 1 is valid, so it is the lack of room that raises, and the count must stay at 2.
    EXPECT_EQ(assertionReason([&] { full->insertQuad(&nine, 1); }), "invalid totalQuads");
    EXPECT_EQ(full->totalQuads(), 2u);
    EXPECT_NE(full->description().find(" | totalQuads =  2>"), std::string::npos) << full->description();
}

TEST_F(TextureTest, AtlasResizesKeepingTheQuadsThatFit) {
    CCTextureAtlas* atlas = atlasWith(10);
    for (int i = 0; i < 10; ++i) {
        const ccV3F_C4B_T2F_Quad q = marked(float(i));
        atlas->updateQuad(&q, unsigned(i));
    }
    // Asking for the present capacity must leave the storage where it is, so the pointer is
    // compared.
    ccV3F_C4B_T2F_Quad* before = atlas->quads();
    EXPECT_TRUE(atlas->resizeCapacity(10));
    EXPECT_EQ(atlas->quads(), before);
    EXPECT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->capacity(), 4u);
    EXPECT_EQ(marks(atlas), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_TRUE(atlas->resizeCapacity(40));
    EXPECT_EQ(marks(atlas), (std::vector<float>{0, 1, 2, 3}));
    const ccV3F_C4B_T2F_Quad last = marked(39);
    // Index 39 is valid only if the capacity really grew; the slots between 4 and 39 count as used
    // from then on.
    atlas->updateQuad(&last, 39);
    EXPECT_EQ(atlas->totalQuads(), 40u);

    // Down to nothing and back: never a realloc of size 0.
    EXPECT_TRUE(atlas->resizeCapacity(0));
    EXPECT_EQ(atlas->capacity(), 0u);
    EXPECT_EQ(atlas->totalQuads(), 0u);
    EXPECT_EQ(atlas->quads(), nullptr);
    atlas->drawQuads();
    EXPECT_TRUE(atlas->resizeCapacity(3));
    EXPECT_EQ(atlas->capacity(), 3u);
}

TEST_F(TextureTest, AtlasOfCapacityZeroIsValidAndDrawsNothing) {
    CCTextureAtlas* atlas = atlasWith(0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->capacity(), 0u);
    atlas->drawQuads();
    atlas->drawNumberOfQuads(5, 2);  // clipped to the capacity
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The index is checked before the quad is read, so the null pointer is not followed.
    EXPECT_EQ(assertionReason([&] { atlas->updateQuad(nullptr, 0); }), "updateQuadWithTexture: Invalid index");
    EXPECT_EQ(probe(10, 10), (Color4{0, 0, 0, 255}));
}

TEST_F(TextureTest, AtlasDrawsRunsOfQuadsFromItsBuffers) {
    writePNG("white.png", 2, 2, makePixels(2, 2, [](int, int) { return Color4{255, 255, 255, 255}; }));
    CCTextureAtlas* atlas = CCTextureAtlas::textureAtlasWithFile("white.png", 4);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(CCTextureAtlas::textureAtlasWithFile("missing.png", 4), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Squares 8 wide begin at x = 4, 24 and 44, and the probes at 8, 28 and 48 hit their
        // middles.
        const ccV3F_C4B_T2F_Quad q = square(float(4 + 20 * i), 4, 8);
        atlas->updateQuad(&q, unsigned(i));
    }
    atlas->drawNumberOfQuads(2, 1);  // the second and third only
    EXPECT_EQ(probe(8, 8), (Color4{0, 0, 0, 255}));
    EXPECT_EQ(probe(28, 8), (Color4{255, 255, 255, 255}));
    EXPECT_EQ(probe(48, 8), (Color4{255, 255, 255, 255}));

    // A change reaches the GPU at the next draw that covers it.
    clear();
    const ccV3F_C4B_T2F_Quad moved = square(4, 40, 8);
    atlas->updateQuad(&moved, 0);
    atlas->drawQuads();
    EXPECT_EQ(probe(8, 44), (Color4{255, 255, 255, 255}));
    EXPECT_EQ(probe(8, 8), (Color4{0, 0, 0, 255}));

    clear();
    atlas->removeAllQuads();
    atlas->drawQuads();
    EXPECT_EQ(probe(28, 8), (Color4{0, 0, 0, 255}));
}

TEST_F(TextureTest, AtlasDrawOfPartOrNothingStillUploadsEveryChange) {
    writePNG("white.png", 2, 2, makePixels(2, 2, [](int, int) { return Color4{255, 255, 255, 255}; }));
    struct Case {
        const char* name;
        unsigned n, start;
    };
    // An atlas that uploaded only the quads it drew and then took its buffers for current would
    // lose the moves made before. The cases leave out all quads, both outer ones, or all but the
    // first.
    for (const Case& c : {Case{"nothing", 0, 0}, Case{"the middle quad", 1, 1}, Case{"the first quad", 1, 0}}) {
        SCOPED_TRACE(c.name);
        CCTextureAtlas* atlas = CCTextureAtlas::textureAtlasWithFile("white.png", 3);
        ASSERT_NE(atlas, nullptr);
        for (int i = 0; i < 3; ++i) {
            const ccV3F_C4B_T2F_Quad q = square(float(4 + 20 * i), 4, 8);
            atlas->updateQuad(&q, unsigned(i));
        }
        atlas->drawQuads();
        // The outer two move up; a draw that leaves them out comes first.
        for (int i : {0, 2}) {
            const ccV3F_C4B_T2F_Quad q = square(float(4 + 20 * i), 40, 8);
            atlas->updateQuad(&q, unsigned(i));
        }
        atlas->drawNumberOfQuads(c.n, c.start);
        // Cleared after the partial draw, so the probes see only the full draw.
        clear();
        atlas->drawQuads();
        EXPECT_EQ(probe(8, 44), (Color4{255, 255, 255, 255}));
        EXPECT_EQ(probe(48, 44), (Color4{255, 255, 255, 255}));
        EXPECT_EQ(probe(8, 8), (Color4{0, 0, 0, 255}));
        EXPECT_EQ(probe(48, 8), (Color4{0, 0, 0, 255}));
        EXPECT_EQ(probe(28, 8), (Color4{255, 255, 255, 255}));
    }
}

TEST_F(TextureTest, AtlasBeyondWhatSixteenBitIndicesAddressDrawsEveryQuad) {
    writePNG("white.png", 2, 2, makePixels(2, 2, [](int, int) { return Color4{255, 255, 255, 255}; }));
    // At 16,384 quads of four vertices, one draw uses all 65,536 values of a 16-bit index. Twice
    // that and ten more forces a third, short draw.
    const unsigned capacity = 2 * kCCTextureAtlasQuadsPerDraw + 10;
    CCTextureAtlas* atlas = CCTextureAtlas::textureAtlasWithFile("white.png", capacity);
    ASSERT_NE(atlas, nullptr);
    // All but three quads are empty (zero area); the three lie past 16,384
    // and 32,768 quads, where 16-bit indices would wrap to the first ones.
    const unsigned far[] = {kCCTextureAtlasQuadsPerDraw, kCCTextureAtlasQuadsPerDraw + 3, capacity - 1};
    for (int i = 0; i < 3; ++i) {
        const ccV3F_C4B_T2F_Quad q = square(float(4 + 20 * i), 20, 8);
        // Setting slot far[i] also counts the zeroed slots before it, so after the last one the
        // count is the whole capacity.
        atlas->updateQuad(&q, far[i]);
    }
    EXPECT_EQ(atlas->totalQuads(), capacity);
    atlas->drawQuads();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe(8 + 20 * i, 24), (Color4{255, 255, 255, 255})) << i;

    clear();
    // This start is three quads into the second run, so a start that is not a multiple of the run
    // length is covered.
    atlas->drawNumberOfQuads(1, kCCTextureAtlasQuadsPerDraw + 3);
    EXPECT_EQ(probe(8, 24), (Color4{0, 0, 0, 255}));
    EXPECT_EQ(probe(28, 24), (Color4{255, 255, 255, 255}));

    // Growing across the limit keeps them.
    EXPECT_TRUE(atlas->resizeCapacity(kCCTextureAtlasQuadsPerDraw - 1));
    EXPECT_TRUE(atlas->resizeCapacity(capacity));
    for (int i = 0; i < 3; ++i) {
        const ccV3F_C4B_T2F_Quad q = square(float(4 + 20 * i), 40, 8);
        // The shrink to one below 16,384 cut off all three quads, so they are written again,
        // higher up.
        atlas->updateQuad(&q, far[i]);
    }
    clear();
    atlas->drawQuads();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(probe(8 + 20 * i, 44), (Color4{255, 255, 255, 255})) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, AnimationsCopyTheirFramesAndTheCacheKeepsTheLatestByName) {
    CCAnimation* empty = CCAnimation::animationWithFrames(nullptr, 0.5f);
    ASSERT_NE(empty->frames(), nullptr);
    EXPECT_EQ(empty->frames()->count(), 0u);
    EXPECT_EQ(empty->delay(), 0.5f);

    writePNG("strip.png", 64, 32, makePixels(64, 32, [](int, int) { return Color4{1, 2, 3, 255}; }));
    empty->addFrameWithFilename("strip.png");
    ASSERT_EQ(empty->frames()->count(), 1u);
    auto* frame = static_cast<CCSpriteFrame*>(empty->frames()->objectAtIndex(0));
    EXPECT_EQ(frame->rect(), CGRectMake(0, 0, 64, 32));
    empty->addFrameWithFilename("missing.png");
    EXPECT_EQ(empty->frames()->count(), 1u);

    NSMutableArray* given = NSMutableArray::arrayWithObject(frame);
    CCAnimation* named = CCAnimation::animationWithName("walk", 0.1f, given);
    // The caller's array changes after the animation is made; a count of 1 shows that the
    // animation holds its own list.
    given->addObject(frame);
    EXPECT_EQ(named->frames()->count(), 1u);
    EXPECT_EQ(named->name(), "walk");
    EXPECT_NE(named->description().find("| frames=1, delay:0.100000>"), std::string::npos) << named->description();

    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    cache->addAnimation(empty, "walk");
    // The key is the one passed in, not the animation's name, and a second add under it replaces
    // the first.
    cache->addAnimation(named, "walk");
    EXPECT_EQ(cache->animationByName("walk"), named);
    cache->removeAnimationByName("walk");
    EXPECT_EQ(cache->animationByName("walk"), nullptr);
    // The shared cache already exists at this point, so constructing another raises.
    EXPECT_EQ(assertionReason([] { new CCAnimationCache(); }),
              "Attempted to allocate a second instance of a singleton.");
}
