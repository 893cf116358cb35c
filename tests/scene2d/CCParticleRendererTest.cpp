// The point and quad renderers: the corners and colours they write per
// particle, their texture coordinates, their limits, and what they draw
// (read back from a headless framebuffer).
#include <gtest/gtest.h>

#include <stdlib.h>

#include "CCParticleSystemPoint.h"
#include "CCParticleSystemQuad.h"
#include "CCSpriteFrame.h"
#include "Foundation/NSLog.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"

namespace {

class ParticleRendererTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        srandom(3);
        writePNG("white.png", 8, 8, makePixels(8, 8, [](int, int) { return Color4{255, 255, 255, 255}; }));
        white_ = CCTextureCache::sharedTextureCache()->addImage("white.png");
        ASSERT_NE(white_, nullptr);
    }

    // A system whose particles stand still where they are born, in one colour.
    template <class T>
    T* still(unsigned n) {
        T* s = NSMakeAutoreleased<T>([&](T* t) { return t->initWithTotalParticles(n); });
        s->setTexture(white_);
        s->setLife(100);
        s->setDuration(kCCParticleDurationInfinity);
        s->setStartColor({1, 0, 0, 1});
        s->setEndColor({1, 0, 0, 1});
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        return s;
    }

    // An unpremultiplied texture of solid white.
    static CCTexture2D* plainTexture(unsigned side) {
        const std::vector<uint8_t> px = makePixels(side, side, [](int, int) { return Color4{255, 255, 255, 255}; });
        return NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
            return t->initWithData(px.data(), kCCTexturePixelFormat_RGBA8888, side, side, CGSizeMake(side, side));
        });
    }

    CCTexture2D* white_ = nullptr;
};

const Color4 kParticleBlack{0, 0, 0, 255};
const Color4 kParticleRed{255, 0, 0, 255};

TEST_F(ParticleRendererTest, QuadCornersFollowSizeAndRotation) {
    CCParticleSystemQuad* s = still<CCParticleSystemQuad>(1);
    sCCParticle p{};
    p.size = 10;
    p.color = {1, 0.5f, 0.25f, 1};
    struct Case {
        float rotation;
        ccVertex2F bl, br, tl, tr;
    };
    // Positive degrees turn clockwise: at 90 the bottom-left corner is up and left.
    for (const Case& c : {Case{0, {15, 25}, {25, 25}, {15, 35}, {25, 35}},
                          Case{90, {15, 35}, {15, 25}, {25, 35}, {25, 25}},
                          Case{180, {25, 35}, {15, 35}, {25, 25}, {15, 25}}}) {
        SCOPED_TRACE(c.rotation);
        p.rotation = c.rotation;
        s->updateQuadWithParticle(&p, ccp(20, 30));
        const ccV2F_C4B_T2F_Quad& q = s->quads()[0];
        EXPECT_NEAR(q.bl.vertices.x, c.bl.x, 1e-4);
        EXPECT_NEAR(q.bl.vertices.y, c.bl.y, 1e-4);
        EXPECT_NEAR(q.br.vertices.x, c.br.x, 1e-4);
        EXPECT_NEAR(q.br.vertices.y, c.br.y, 1e-4);
        EXPECT_NEAR(q.tl.vertices.x, c.tl.x, 1e-4);
        EXPECT_NEAR(q.tl.vertices.y, c.tl.y, 1e-4);
        EXPECT_NEAR(q.tr.vertices.x, c.tr.x, 1e-4);
        EXPECT_NEAR(q.tr.vertices.y, c.tr.y, 1e-4);
        EXPECT_EQ(q.tr.colors, (ccColor4B{255, 127, 63, 255}));
    }
    // Colours that drifted past the ends are held there.
    p.color = {1.02f, -0.01f, NAN, 2};
    s->updateQuadWithParticle(&p, ccp(0, 0));
    EXPECT_EQ(s->quads()[0].bl.colors, (ccColor4B{255, 0, 0, 255}));
    // Indices: two triangles per slot.
    const GLushort expected[] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->indices()[i], expected[i]);
}

TEST_F(ParticleRendererTest, QuadTextureCoordinatesAndBlending) {
    CCParticleSystemQuad* s = NSMakeAutoreleased<CCParticleSystemQuad>(
        [](CCParticleSystemQuad* q) { return q->initWithTotalParticles(3); });
    CCTexture2D* plain = plainTexture(16);
    s->setTexture(plain);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // The same texture again keeps the blending chosen since, but recomputes
    // the coordinates for the new rect (v runs downwards).
    s->setBlendFunc({GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    s->setTexture(plain, CGRectMake(4, 8, 8, 4));
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(s->quads()[i].bl.texCoords, (ccTex2F{0.25f, 0.75f}));
        EXPECT_EQ(s->quads()[i].tr.texCoords, (ccTex2F{0.75f, 0.5f}));
    }
    s->setBlendAdditive(true);
    EXPECT_TRUE(s->blendAdditive());
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE}));
    s->setBlendAdditive(false);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    s->setTexture(white_);  // premultiplied: a chosen blend stays
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    s->setBlendAdditive(false);
    EXPECT_EQ(s->blendFunc(), (ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));

    // At scale 2 a 128 × 128 pixel texture is 64 × 64 points: coordinates 0 to 1.
    ccContentScaleFactor = 2;
    s->setTexture(plainTexture(128));
    EXPECT_EQ(s->quads()[2].tl.texCoords, (ccTex2F{0, 0}));
    EXPECT_EQ(s->quads()[2].br.texCoords, (ccTex2F{1, 1}));
    ccContentScaleFactor = 1;

    // Sprite frames: the whole texture of a frame without offset.
    CCSpriteFrame* frame = CCSpriteFrame::frameWithTexture(white_, CGRectMake(0, 0, 4, 4));
    s->setDisplayFrame(frame);
    EXPECT_EQ(s->texture(), white_);
    EXPECT_EQ(s->quads()[0].tr.texCoords, (ccTex2F{1, 0}));
    frame->setOffsetInPixels(ccp(1, 0));
    EXPECT_EQ(assertionReason([&] { s->setDisplayFrame(frame); }), "QuadParticle only supports SpriteFrames with no offsets");
}

TEST_F(ParticleRendererTest, QuadSystemDrawsItsParticles) {
    CCParticleSystemQuad* s = still<CCParticleSystemQuad>(4);
    s->setStartSize(10);
    s->setSourcePosition(ccp(20, 20));
    s->addParticle();
    s->setSourcePosition(ccp(44, 40));
    s->setStartSize(6);
    s->setStartSpin(45);
    s->setEndSpin(45);
    s->addParticle();
    s->update(0);
    s->draw();
    EXPECT_EQ(probe(20, 20), kParticleRed);
    EXPECT_EQ(probe(16, 24), kParticleRed);
    EXPECT_EQ(probe(26, 20), kParticleBlack);  // 10 wide: 15 to 25
    EXPECT_EQ(probe(44, 40), kParticleRed);
    EXPECT_EQ(probe(44, 43), kParticleRed);    // a diamond at 45 degrees reaches 4.2 up
    EXPECT_EQ(probe(47, 43), kParticleBlack);  // but not into the old corner
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint buffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(buffer, 0);

    // Additive blending adds to what is there, and the default comes back.
    clear();
    s->setBlendAdditive(true);
    s->setStartColor({0, 0, 1, 1});
    s->setEndColor({0, 0, 1, 1});
    s->setSourcePosition(ccp(20, 20));
    s->setStartSpin(0);
    s->setEndSpin(0);
    s->addParticle();
    s->update(0);
    s->draw();
    EXPECT_EQ(probe(20, 20), (Color4{255, 0, 255, 255}));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_ONE);

    // A burst between the update and the draw: the draw shows what the
    // update wrote, and the new particle appears after the next update.
    s->setSourcePosition(ccp(52, 10));
    s->addParticle();
    clear();
    s->draw();
    EXPECT_EQ(probe(20, 20), (Color4{255, 0, 255, 255}));
    EXPECT_EQ(probe(52, 10), kParticleBlack);
    s->update(0);
    clear();
    s->draw();
    EXPECT_EQ(probe(52, 10), (Color4{0, 0, 255, 255}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleRendererTest, PointSystemDrawsSizedPoints) {
    CCParticleSystemPoint* s = still<CCParticleSystemPoint>(4);
    // Nothing drawn with no live particles.
    s->draw();
    EXPECT_EQ(probe(20, 20), kParticleBlack);

    s->setStartSize(12);
    s->setSourcePosition(ccp(20, 20));
    s->addParticle();
    s->setStartSize(4);
    s->setSourcePosition(ccp(44, 44));
    s->addParticle();
    s->update(0);
    EXPECT_EQ(s->vertices()[0].size, 12);
    EXPECT_EQ(s->vertices()[0].pos, (ccVertex2F{20, 20}));
    EXPECT_EQ(s->vertices()[1].color, (ccColor4B{255, 0, 0, 255}));
    s->draw();
    EXPECT_EQ(probe(20, 20), kParticleRed);
    EXPECT_EQ(probe(15, 25), kParticleRed);   // 12 pixels across
    EXPECT_EQ(probe(44, 44), kParticleRed);
    EXPECT_EQ(probe(48, 44), kParticleBlack);  // 4 pixels across
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SPRITE_OES));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_POINT_SIZE_ARRAY_OES));
}

TEST_F(ParticleRendererTest, PointSystemLimits) {
    CCParticleSystemPoint* s = still<CCParticleSystemPoint>(1);
    const char* size = "PointParticleSystem only supports 0 <= size <= 64";
    const char* spin = "PointParticleSystem doesn't support spinning";
    EXPECT_EQ(assertionReason([&] { s->setStartSize(64); }), "");
    EXPECT_EQ(assertionReason([&] { s->setStartSize(64.5f); }), size);
    EXPECT_EQ(assertionReason([&] { s->setStartSize(-1); }), size);
    EXPECT_EQ(assertionReason([&] { s->setEndSize(-1); }), "");
    EXPECT_EQ(assertionReason([&] { s->setEndSize(0); }), "");
    EXPECT_EQ(assertionReason([&] { s->setEndSize(65); }), size);
    EXPECT_EQ(assertionReason([&] { s->setStartSpin(0); }), "");
    EXPECT_EQ(assertionReason([&] { s->setStartSpin(1); }), spin);
    EXPECT_EQ(assertionReason([&] { s->setStartSpinVar(1); }), spin);
    EXPECT_EQ(assertionReason([&] { s->setEndSpin(-1); }), spin);
    EXPECT_EQ(assertionReason([&] { s->setEndSpinVar(2); }), spin);
}

TEST_F(ParticleRendererTest, QuadPoolBeyondSixteenBitIndicesIsRefused) {
    NSLogCapture log;
    EXPECT_NE(still<CCParticleSystemQuad>(kCCParticleSystemQuadMaxParticles), nullptr);
    auto* big = NSMake<CCParticleSystemQuad>(
        [](CCParticleSystemQuad* q) { return q->initWithTotalParticles(kCCParticleSystemQuadMaxParticles + 1); });
    EXPECT_EQ(big, nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"scene2d: Particle system: not enough memory"});
    CCScheduler::sharedScheduler()->tick(0.1f);  // the refused one was taken off the scheduler
}

}  // namespace
