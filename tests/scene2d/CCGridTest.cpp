// Grids, grid actions and their effects on a 480 x 320 landscape window: the
// mesh layout, the effects' vertices at chosen times, reuse and stop, and
// what a grid draws, read back from the window.
#include <cmath>

#include "CCActionGrid.h"
#include "CCActionGrid3D.h"
#include "CCActionTiledGrid.h"
#include "CCGrabber.h"
#include "CCRenderTexture.h"
#include "CCGrid3D.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTiledGrid3D.h"
#include "EffectsTestSupport.h"
#include "Foundation/NSLog.h"
#include "GL/GLES.h"

namespace {

constexpr float kPi = static_cast<float>(M_PI);

// Starts the effect on the node and shows it at time t.
void showAt(CCActionInterval* action, CCNode* node, float t) {
    action->startWithTarget(node);
    action->update(t);
}

CCGrid3D* grid3D(CCNode* n) { return NSCast<CCGrid3D>(n->grid()); }
CCTiledGrid3D* tiled(CCNode* n) { return NSCast<CCTiledGrid3D>(n->grid()); }

// A 64 x 64 checkerboard of 8-pixel red and green cells with a blue corner
// cell at the top left of the image, so that a mirror image differs.
CCTexture2D* checkerTexture() {
    std::vector<uint8_t> rgba(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &rgba[(size_t(y) * 64 + x) * 4];
            const bool odd = ((x / 8) + (y / 8)) % 2;
            const bool corner = x < 8 && y < 8;
            p[0] = corner ? 0 : (odd ? 255 : 0);
            p[1] = corner ? 0 : (odd ? 0 : 255);
            p[2] = corner ? 255 : 0;
            p[3] = 255;
        }
    return NSMakeAutoreleased<CCTexture2D>([&](CCTexture2D* t) {
        return t->initWithData(rgba.data(), kCCTexturePixelFormat_RGBA8888, 64, 64, CGSizeMake(64, 64));
    });
}

}  // namespace

TEST_F(EffectsGLTest, GridLayoutOfAWindowSizedTexture) {
    CCGrid3D* g = CCGrid3D::gridWithSize(ccg(1, 1));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->texture()->pixelsWide(), 512u);
    EXPECT_EQ(g->texture()->pixelsHigh(), 512u);
    EXPECT_EQ(g->texture()->contentSizeInPixels(), CGSizeMake(480, 320));
    EXPECT_EQ(g->step(), CGPointMake(480, 320));
    EXPECT_FALSE(g->active());
    EXPECT_TRUE(g->grabber()->usable());

    // Vertex (i, j) is element i * 2 + j.
    const std::vector<ccVertex3F> expected = {{0, 0, 0}, {0, 320, 0}, {480, 0, 0}, {480, 320, 0}};
    EXPECT_EQ(g->vertices(), expected);
    EXPECT_EQ(g->originalVertices(), expected);
    EXPECT_EQ(g->indices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(g->texCoordinates()[3], (ccTex2F{480.0f / 512, 320.0f / 512}));
    EXPECT_EQ(g->texCoordinates()[0], (ccTex2F{0, 0}));
    // Flipping rebuilds the mesh: rows counted from the top, deformation gone.
    g->setVertex(ccg(1, 1), ccVertex3F{1, 2, 3});
    g->setIsTextureFlipped(true);
    EXPECT_EQ(g->texCoordinates()[3], (ccTex2F{480.0f / 512, 0}));
    EXPECT_EQ(g->texCoordinates()[0], (ccTex2F{0, 320.0f / 512}));
    EXPECT_EQ(g->vertex(ccg(1, 1)), (ccVertex3F{480, 320, 0}));

    CCTiledGrid3D* t = CCTiledGrid3D::gridWithSize(ccg(1, 1));
    ASSERT_EQ(t->tiles().size(), 1u);
    const ccQuad3 q = t->tile(ccg(0, 0));
    EXPECT_EQ(q.bl, (ccVertex3F{0, 0, 0}));
    EXPECT_EQ(q.br, (ccVertex3F{480, 0, 0}));
    EXPECT_EQ(q.tl, (ccVertex3F{0, 320, 0}));
    EXPECT_EQ(q.tr, (ccVertex3F{480, 320, 0}));
    EXPECT_EQ(t->indices(), (std::vector<GLushort>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(t->texCoordinates()[3], (ccTex2F{480.0f / 512, 320.0f / 512}));

    // Tile (x, y) is element x * gy + y; 4 x 4 cells of 120 x 80.
    CCTiledGrid3D* t4 = CCTiledGrid3D::gridWithSize(ccg(4, 4));
    EXPECT_EQ(t4->tiles()[1 * 4 + 2].bl, (ccVertex3F{120, 160, 0}));
    EXPECT_EQ(g->description().substr(0, 11), "<CCGrid3D =");
    EXPECT_NE(g->description().find("| Dimensions = 1x1>"), std::string::npos);
    EXPECT_EQ(assertionReason([] { CCGridBase* base = NSCreate<CCGridBase>(); base->blit(); }),
              "Abstract class needs implementation");
}

TEST_F(EffectsGLTest, EffectsOnAFourByFourGrid) {
    CCNode* n = CCNode::node();
    const float amp = 10;
    auto v = [&](int i, int j) { return grid3D(n)->vertex(ccg(i, j)); };

    // Waves in depth are not flat at t = 0.
    showAt(CCWaves3D::actionWithWaves(2, amp, ccg(4, 4), 1), n, 0);
    EXPECT_FLOAT_EQ(v(1, 1).z, sinf(200 * .01f) * amp);
    EXPECT_FLOAT_EQ(v(0, 0).z, 0);

    // Both directions: the horizontal term uses the x the vertical one moved.
    showAt(CCWaves::actionWithWaves(1, amp, true, true, ccg(4, 4), 1), n, 0.25f);
    {
        const float x = 120 + sinf(kPi * 0.25f * 2 + 80 * .01f) * amp;
        EXPECT_FLOAT_EQ(v(1, 1).x, x);
        EXPECT_FLOAT_EQ(v(1, 1).y, 80 + sinf(kPi * 0.25f * 2 + x * .01f) * amp);
    }

    // Liquid: inner vertices only.
    showAt(CCLiquid::actionWithWaves(1, amp, ccg(4, 4), 1), n, 0.5f);
    EXPECT_FLOAT_EQ(v(2, 1).x, 240 + sinf(kPi * 0.5f * 2 + 240 * .01f) * amp);
    EXPECT_EQ(v(0, 2), (ccVertex3F{0, 160, 0}));
    EXPECT_EQ(v(4, 4), (ccVertex3F{480, 320, 0}));

    // Lens at the centre (240, 160), radius 150: the centre vertex is not
    // raised, vertices at or beyond the radius are untouched, one inside is.
    CCLens3D* lens = CCLens3D::actionWithPosition(CGPointMake(240, 160), 150, ccg(4, 4), 1);
    showAt(lens, n, 0.3f);
    EXPECT_FLOAT_EQ(v(2, 2).z, 0);
    EXPECT_FLOAT_EQ(v(0, 0).z, 0);
    {
        const float r = sqrtf(120 * 120 + 80 * 80);  // vertex (1, 1)
        const float newR = expf(logf((150 - r) / 150) * 0.7f) * 150;
        EXPECT_FLOAT_EQ(v(1, 1).z, newR * 0.7f);
    }
    // Computed once: a later update without a move changes nothing.
    grid3D(n)->setVertex(ccg(1, 1), ccVertex3F{0, 0, 0});
    lens->update(0.9f);
    EXPECT_EQ(v(1, 1), (ccVertex3F{0, 0, 0}));
    lens->setPosition(CGPointMake(240, 160));  // same place: still clean
    lens->update(0.9f);
    EXPECT_EQ(v(1, 1), (ccVertex3F{0, 0, 0}));

    // Ripple: within the radius only, weighted by the distance.
    showAt(CCRipple3D::actionWithPosition(CGPointMake(240, 160), 100, 2, amp, ccg(4, 4), 1), n, 0.1f);
    EXPECT_FLOAT_EQ(v(2, 2).z, sinf(kPi * 0.1f * 2 * 2 + 100 * 0.1f) * amp);
    EXPECT_FLOAT_EQ(v(1, 1).z, 0);  // 144 away

    // Twirl about the centre: the centre vertex stays.
    showAt(CCTwirl::actionWithPosition(CGPointMake(240, 160), 1, 3, ccg(4, 4), 1), n, 0.2f);
    EXPECT_FLOAT_EQ(v(2, 2).x, 240);
    EXPECT_FLOAT_EQ(v(2, 2).y, 160);
    EXPECT_NE(v(0, 0).x, 0);

    // Page turn at t = 0: flat, lifted to z 0.5.
    showAt(CCPageTurn3D::actionWithSize(ccg(4, 4), 1), n, 0);
    EXPECT_NEAR(v(3, 2).x, 360, 1e-3);
    EXPECT_NEAR(v(3, 2).y, 160, 1e-3);
    EXPECT_FLOAT_EQ(v(3, 2).z, 0.5f);

    // Flip at t = 1 mirrors the 1 x 1 grid: left edge to x, right edge to 0.
    CCNode* f = CCNode::node();
    showAt(CCFlipX3D::actionWithDuration(1), f, 1);
    EXPECT_NEAR(grid3D(f)->vertex(ccg(0, 0)).x, 480, 1e-3);
    EXPECT_NEAR(grid3D(f)->vertex(ccg(1, 1)).x, 0, 1e-3);
    showAt(CCFlipY3D::actionWithDuration(1), f, 1);
    EXPECT_NEAR(grid3D(f)->vertex(ccg(0, 0)).y, 320, 1e-3);
    EXPECT_NEAR(grid3D(f)->vertex(ccg(1, 1)).y, 0, 1e-3);
    EXPECT_EQ(assertionReason([] {
                  NSMakeAutoreleased<CCFlipX3D>([](CCFlipX3D* a) { return a->initWithSize(ccg(2, 1), 1); });
              }),
              "Grid size must be (1,1)");
}

TEST_F(EffectsGLTest, TileEffectsOnAFourByFourGrid) {
    CCNode* n = CCNode::node();
    auto tile = [&](int i, int j) { return tiled(n)->tile(ccg(i, j)); };
    auto isOff = [](const ccQuad3& q) { return q.bl == ccVertex3F{} && q.tr == ccVertex3F{}; };
    auto isWhole = [](const ccQuad3& q, int i, int j) {
        return q.bl == ccVertex3F{i * 120.0f, j * 80.0f, 0} && q.tr == ccVertex3F{(i + 1) * 120.0f, (j + 1) * 80.0f, 0};
    };

    // Turn-off: all on at 0, all off at 1, half at 0.5.
    CCTurnOffTiles* off = CCTurnOffTiles::actionWithSize(ccg(4, 4), 1);
    showAt(off, n, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(isWhole(tile(i, j), i, j));
    off->update(1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(isOff(tile(i, j)));
    off->update(0.5f);
    int offCount = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) offCount += isOff(tile(i, j));
    EXPECT_EQ(offCount, 8);
    // Seeded with 0 every start: the same order again.
    const std::vector<int> order = off->tilesOrder();
    off->startWithTarget(n);
    EXPECT_EQ(off->tilesOrder(), order);

    // Fades: TR keeps all at 0 and switches (0, 0) off at any later time.
    CCFadeOutTRTiles* tr = CCFadeOutTRTiles::actionWithSize(ccg(4, 4), 1);
    showAt(tr, n, 0);
    EXPECT_TRUE(isWhole(tile(3, 3), 3, 3));
    EXPECT_TRUE(isWhole(tile(0, 0), 0, 0));
    tr->update(0.25f);
    EXPECT_TRUE(isOff(tile(0, 0)));
    EXPECT_TRUE(isWhole(tile(3, 3), 3, 3));  // (6 / 2)^6 >= 1
    {
        // Tile (1, 1): d = (2 / 2)^6 = 1, whole; tile (1, 0): (1 / 2)^6, shrunk to the centre.
        const float d = powf(0.5f, 6);
        const ccQuad3 q = tile(1, 0);
        EXPECT_FLOAT_EQ(q.bl.x, 120 + 60 * (1 - d));
        EXPECT_FLOAT_EQ(q.tr.y, 80 - 40 * (1 - d));
    }
    CCFadeOutBLTiles* bl = CCFadeOutBLTiles::actionWithSize(ccg(4, 4), 1);
    EXPECT_EQ(bl->testFunc(ccg(0, 0), 0), 1.0f);
    EXPECT_GE(bl->testFunc(ccg(3, 3), 0), 1.0f);
    CCFadeOutUpTiles* up = CCFadeOutUpTiles::actionWithSize(ccg(4, 4), 1);
    showAt(up, n, 0.5f);
    EXPECT_TRUE(isOff(tile(2, 0)));  // (0 / 2)^6 = 0
    {
        const float d = powf(1 / 2.0f, 6);  // row 1
        EXPECT_FLOAT_EQ(tile(2, 1).bl.y, 80 + 40 * (1 - d));
        EXPECT_FLOAT_EQ(tile(2, 1).bl.x, 240);  // vertical only
    }
    CCFadeOutDownTiles* down = CCFadeOutDownTiles::actionWithSize(ccg(4, 4), 1);
    EXPECT_EQ(down->testFunc(ccg(1, 0), 0.9f), 1.0f);

    // Shuffle: nothing moves at 0; at 1 every tile sits on whole cells, and
    // the tiles cover every cell once.
    CCShuffleTiles* shuffle = CCShuffleTiles::actionWithSeed(7, ccg(4, 4), 1);
    showAt(shuffle, n, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(isWhole(tile(i, j), i, j));
    shuffle->update(1);
    std::vector<int> covered(16, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const ccQuad3 q = tile(i, j);
            const int ci = static_cast<int>(q.bl.x / 120), cj = static_cast<int>(q.bl.y / 80);
            ASSERT_TRUE(isWhole(q, ci, cj));
            ++covered[size_t(ci * 4 + cj)];
        }
    EXPECT_EQ(covered, std::vector<int>(16, 1));

    // Split rows: 0 and 2 go left, 1 right, by the window width at t = 1.
    CCNode* rows = CCNode::node();
    showAt(CCSplitRows::actionWithRows(3, 1), rows, 1);
    EXPECT_FLOAT_EQ(tiled(rows)->tile(ccg(0, 0)).bl.x, -480);
    EXPECT_FLOAT_EQ(tiled(rows)->tile(ccg(0, 1)).bl.x, 480);
    EXPECT_FLOAT_EQ(tiled(rows)->tile(ccg(0, 2)).bl.x, -480);
    CCNode* cols = CCNode::node();
    showAt(CCSplitCols::actionWithCols(3, 1), cols, 0.5f);
    EXPECT_FLOAT_EQ(tiled(cols)->tile(ccg(1, 0)).bl.y, 160);

    // Waves and jumps in depth; shatter once.
    showAt(CCWavesTiles3D::actionWithWaves(1, 10, ccg(4, 4), 1), n, 0);
    EXPECT_FLOAT_EQ(tile(1, 1).tr.z, sinf((80 + 120) * .01f) * 10);
    showAt(CCJumpTiles3D::actionWithJumps(1, 10, ccg(4, 4), 1), n, 0.25f);
    EXPECT_NEAR(tile(0, 0).bl.z, 10, 1e-4);
    EXPECT_NEAR(tile(0, 1).bl.z, -10, 1e-4);
    CCShatteredTiles3D* shatter = CCShatteredTiles3D::actionWithRange(5, false, ccg(4, 4), 1);
    showAt(shatter, n, 0.1f);
    const ccQuad3 shattered = tile(2, 2);
    EXPECT_LE(std::fabs(shattered.bl.x - 240), 5);
    shatter->update(0.9f);
    EXPECT_EQ(tile(2, 2).bl, shattered.bl);

    // One entry: stays, still draws one number.
    int one[1] = {0};
    srand(3);
    const int next = (srand(3), rand(), rand());
    srand(3);
    CCShuffleTiles::shuffle(one, 1);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(rand(), next);
}

TEST_F(EffectsGLTest, AmplitudeRatesReuseAndStop) {
    struct Case {
        float t, accelDeccel, accel, deccel;
    };
    const Case cases[] = {{0, 0, 0, 1}, {0.25f, 0.5f, 0.25f, 0.75f}, {0.5f, 1, 0.5f, 0.5f}, {0.75f, 0.5f, 0.75f, 0.25f}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        CCNode* n = CCNode::node();
        CCWaves3D* w = CCWaves3D::actionWithWaves(1, 5, ccg(2, 2), 1);
        CCAccelDeccelAmplitude* ad = CCAccelDeccelAmplitude::actionWithAction(w, 1);
        showAt(ad, n, c.t);
        EXPECT_FLOAT_EQ(w->amplitudeRate(), c.accelDeccel);
        showAt(CCAccelAmplitude::actionWithAction(w, 1), n, c.t);
        EXPECT_FLOAT_EQ(w->amplitudeRate(), c.accel);
        showAt(CCDeccelAmplitude::actionWithAction(w, 1), n, c.t);
        EXPECT_FLOAT_EQ(w->amplitudeRate(), c.deccel);
    }
    // The reverse of an effect runs it backwards; that of a wrapper wraps the reverse.
    CCWaves3D* w = CCWaves3D::actionWithWaves(1, 5, ccg(2, 2), 1);
    EXPECT_NE(NSCast<CCReverseTime>(w->reverse()), nullptr);
    CCActionInterval* rw = CCAccelAmplitude::actionWithAction(w, 2)->reverse();
    ASSERT_NE(NSCast<CCAccelAmplitude>(rw), nullptr);
    EXPECT_NE(NSCast<CCReverseTime>(NSCast<CCAccelAmplitude>(rw)->innerAction()), nullptr);
    EXPECT_EQ(assertionReason([] { CCFlipX3D::actionWithDuration(1)->setAmplitudeRate(1); }),
              "Abstract class needs implementation");

    // Stop and reuse on a node without a grid do nothing.
    CCNode* bare = CCNode::node();
    CCStopGrid::action()->startWithTarget(bare);
    CCReuseGrid::actionWithTimes(1)->startWithTarget(bare);
    EXPECT_EQ(bare->grid(), nullptr);

    // Reuse: the next effect takes the grid over with its deformation.
    CCNode* n = CCNode::node();
    showAt(CCWaves3D::actionWithWaves(1, 10, ccg(4, 4), 1), n, 0);
    CCGridBase* first = n->grid();
    const float z = grid3D(n)->vertex(ccg(1, 1)).z;
    CCReuseGrid::actionWithTimes(1)->startWithTarget(n);
    EXPECT_EQ(first->reuseGrid(), 1);
    showAt(CCRipple3D::actionWithPosition(CGPointMake(0, 0), 1, 1, 1, ccg(4, 4), 1), n, 0);
    EXPECT_EQ(n->grid(), first);
    EXPECT_EQ(first->reuseGrid(), 0);
    EXPECT_FLOAT_EQ(grid3D(n)->originalVertex(ccg(1, 1)).z, z);
    // Another kind while a reuse is granted: refused, grid unchanged.
    CCReuseGrid::actionWithTimes(1)->startWithTarget(n);
    EXPECT_EQ(assertionReason([&] { showAt(CCTurnOffTiles::actionWithSize(ccg(4, 4), 1), n, 0); }),
              "Cannot reuse grid");
    EXPECT_EQ(n->grid(), first);
    // Without a reuse: replaced silently.
    first->setReuseGrid(0);
    showAt(CCTurnOffTiles::actionWithSize(ccg(4, 4), 1), n, 0);
    EXPECT_NE(tiled(n), nullptr);
    EXPECT_FALSE(first->active());

    // Turning the grid off gives the director's projection back.
    director_->setProjection(kCCProjection2D);
    std::array<float, 16> before{};
    glGetFloatv(GL_PROJECTION_MATRIX, before.data());
    n->grid()->set3DProjection();
    CCStopGrid::action()->startWithTarget(n);
    EXPECT_FALSE(n->grid()->active());
    std::array<float, 16> after{};
    glGetFloatv(GL_PROJECTION_MATRIX, after.data());
    EXPECT_EQ(after, before);
}

TEST_F(EffectsGLTest, GridDrawsTheNodeAndItsEffects) {
    director_->setProjection(kCCProjection2D);
    CCScene* scene = CCScene::node();
    CCSprite* sprite = CCSprite::spriteWithTexture(checkerTexture());
    sprite->setPosition(CGPointMake(100, 160));
    scene->addChild(sprite);
    director_->runWithScene(scene);
    frame(1.0 / 60);
    const std::vector<uint8_t> plain = frame_;
    EXPECT_EQ(at(100 - 28, 160 + 28), (RGBA{0, 0, 255, 255}));  // the marked corner, top left

    // No deformation: the same picture through the off-screen texture.
    CCWaves3D* still = CCWaves3D::actionWithWaves(1, 0, ccg(8, 8), 1);
    showAt(still, sprite, 0.5f);
    ASSERT_TRUE(sprite->grid()->active());
    frame(1.0 / 60);
    EXPECT_TRUE(frame_ == plain) << "a grid without deformation changes the picture";

    // A flip at t = 1 mirrors the window about its middle.
    showAt(CCFlipX3D::actionWithDuration(1), sprite, 1);
    frame(1.0 / 60);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) writeFramebufferPNG(std::string(keep) + ".flip.png");
    const int probes[][2] = {{100 - 28, 160 + 28}, {100 + 4, 160 + 4}, {100 + 20, 160 - 12}, {100 - 12, 160 - 28}};
    for (const auto& p : probes) {
        const RGBA original = pixelAt(plain, w_, p[0], h_ - 1 - p[1]);
        EXPECT_EQ(at(480 - 1 - p[0], p[1]), original) << p[0] << "," << p[1];
    }
    EXPECT_EQ(at(100, 160).a, 255);
    EXPECT_EQ(at(100 - 28, 160 + 28), (RGBA{0, 0, 0, 255}));  // nothing left where the sprite was

    // Stopped: drawn plainly again.
    CCStopGrid::action()->startWithTarget(sprite);
    frame(1.0 / 60);
    EXPECT_TRUE(frame_ == plain) << "a stopped grid still changes the picture";
}

TEST_F(EffectsGLTest, GridWithoutAFramebufferLogsAndDrawsItsNodePlainly) {
    director_->setProjection(kCCProjection2D);
    CCScene* scene = CCScene::node();
    CCSprite* sprite = CCSprite::spriteWithTexture(checkerTexture());
    sprite->setPosition(CGPointMake(100, 160));
    scene->addChild(sprite);
    director_->runWithScene(scene);
    frame(1.0 / 60);
    const std::vector<uint8_t> plain = frame_;

    // A driver without framebuffer objects.
    const auto saved = birdGlGenFramebuffersOES;
    birdGlGenFramebuffersOES = nullptr;
    NSLogCapture log;
    showAt(CCWaves3D::actionWithWaves(2, 30, ccg(8, 8), 1), sprite, 0.3f);
    birdGlGenFramebuffersOES = saved;
    ASSERT_NE(sprite->grid(), nullptr);
    EXPECT_FALSE(sprite->grid()->active());
    EXPECT_FALSE(log.lines().empty());
    // The engine's own prefix, as on every other engine log line.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("scene2d: ", 0), 0u) << line;
    frame(1.0 / 60);
    EXPECT_TRUE(frame_ == plain);
}

// Drawing straight into the landscape window: the grid's mesh, a render
// texture and a transition's snapshot come out the same way up.
TEST_F(EffectsDirectGLTest, GridRenderTextureAndSnapshotInTheWindow) {
    director_->setProjection(kCCProjection2D);
    CCScene* scene = CCScene::node();
    CCSprite* sprite = CCSprite::spriteWithTexture(checkerTexture());
    sprite->setPosition(CGPointMake(100, 160));
    scene->addChild(sprite);
    director_->runWithScene(scene);
    frame(1.0 / 60);
    const std::vector<uint8_t> plain = frame_;
    EXPECT_EQ(at(100 - 28, 160 + 28), (RGBA{0, 0, 255, 255}));

    showAt(CCWaves3D::actionWithWaves(1, 0, ccg(8, 8), 1), sprite, 0.5f);
    frame(1.0 / 60);
    // The window's turn rounds edges its own way: compared at the cells' middles.
    for (int x = 100 - 28; x < 132; x += 8)
        for (int y = 160 - 28; y < 192; y += 8) EXPECT_EQ(at(x, y), pixelAt(plain, w_, x, h_ - 1 - y)) << x << "," << y;
    showAt(CCFlipX3D::actionWithDuration(1), sprite, 1);
    frame(1.0 / 60);
    EXPECT_EQ(at(480 - 1 - (100 - 28), 160 + 28), (RGBA{0, 0, 255, 255}));
    CCStopGrid::action()->startWithTarget(sprite);

    // A snapshot of the scene in a render texture, shown beside it.
    CCRenderTexture* rt = CCRenderTexture::renderTextureWithWidth(480, 320);
    rt->begin();
    scene->visit();
    rt->end();
    rt->setPosition(CGPointMake(240 + 200, 160));
    scene->addChild(rt);
    frame(1.0 / 60);
    EXPECT_EQ(at(100 - 28, 160 + 28), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(at(300 - 28, 160 + 28), (RGBA{0, 0, 255, 255}));  // the snapshot, upright
}
