// Landscapes: reading, streaming past the camera, Bezier flattening, the
// integer bounds, ear clipping, collision edges and the pattern-filled node.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "ExtrasFixtures.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeDelegate.h"
#include "GameEngineLandscapePhysicNode.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEngineLandscapeShapeTriangulator.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineVerletPoint.h"
#include "GameEngineVerletRope.h"
#include "GL/GLES.h"
#include "LandscapeFixtures.h"

namespace {

// Writes creations and removals into one list, "+" for in and "-" for out, so the order between
// shapes and images can be checked. It stores names, not pointers, and thus stays valid when nodes
// go away.
struct LandscapeRecorder : GameEngineLandscapeDelegate {
    std::vector<std::string> events;
    void landscapeCreateShapeBezier(GameEngineLandscapeShapeBezier* s) override { events.push_back("+" + s->name()); }
    void landscapeCreateSprite(GameEngineLandscapeSprite* s) override { events.push_back("+" + s->name()); }
    void landscapeRemoveShapeBezier(GameEngineLandscapeShapeBezier* s) override { events.push_back("-" + s->name()); }
    void landscapeRemoveSprite(GameEngineLandscapeSprite* s) override { events.push_back("-" + s->name()); }
};

class LandscapeTest : public ExtrasTest {
protected:
    void SetUp() override {
        ExtrasTest::SetUp();
        // The base SetUp must run first because it provides the bundle folder. If the file cannot
        // be written, the fatal assertion makes the framework skip the test body.
        ASSERT_TRUE(landscapefixtures::writeHills(bundle.path() + "/hills.landscape"));
    }
    void TearDown() override {
        // The camera is shared by all tests, and its offset decides which nodes a landscape shows.
        // Without the reset the next test would start where this one stopped.
        GameEngineCamera::Instance()->reset();
        ExtrasTest::TearDown();
    }
};

// The shoelace sum with its sign: positive for a counter-clockwise outline, negative for a
// clockwise one. The ten by ten square gives 100 or -100 depending on its direction.
double polygonArea(const std::vector<CGPoint>& p) {
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return a / 2;
}

// Even-odd rule: a ray runs from q to the right, and each edge it crosses flips the answer. The
// test on y counts a corner shared by two edges once, and it also guards the division, since edges
// with equal y values never get that far.
bool insidePolygon(const std::vector<CGPoint>& p, CGPoint q) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    return in;
}

Ref<GameEnginePhysicObject> makeObject() {
    return Ref<GameEnginePhysicObject>::adopt(
        NSMake<GameEnginePhysicObject>([](GameEnginePhysicObject* o) { return o->init(); }));
}

// Both directions use the same four corners and start at (0, 0). The ear clipping test names its
// expected triangles by these indices, so the order here must stay.
std::vector<CGPoint> square(bool clockwise) {
    if (clockwise) return {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    return {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
}

TEST_F(LandscapeTest, ReadsShapesAndImagesAndSkipsWhatMakesNoNode) {
    LandscapeRecorder recorder;
    NSLogCapture log;
    GameEngineLandscape* land = GameEngineLandscape::landscapeFromFile("hills", &recorder);
    ASSERT_NE(land, nullptr);
    // count() covers the entries of the file, while nodes() holds only what could be made. The two
    // numberings part after the first skipped entry.
    EXPECT_EQ(land->count(), 5);
    ASSERT_EQ(land->nodes().size(), 3u);  // the unknown type and the image without one are left out
    for (const auto& node : land->nodes()) EXPECT_NE(node, nullptr);
    for (const char* line : {"node 2 makes no shape or image", "node 3 makes no shape or image"})
        EXPECT_TRUE(log.contains(line)) << line;
    // Exactly two lines: nothing else in the file may cause a message.
    EXPECT_EQ(log.lines().size(), 2u);
    auto* hill = dynamic_cast<GameEngineLandscapeShapeBezier*>(land->nodes()[0].get());
    ASSERT_NE(hill, nullptr);
    EXPECT_EQ(hill->name(), "hill");
    EXPECT_EQ(hill->vertexCount(), 21);
    EXPECT_TRUE(hill->enablePhysics());
    EXPECT_EQ(hill->fixtureTag(), 7);
    EXPECT_FLOAT_EQ(hill->friction(), 0.5f);
    auto* tree = dynamic_cast<GameEngineLandscapeSprite*>(land->nodes()[1].get());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->path(), "tree1.png");  // folder and "-hd" dropped
    EXPECT_EQ(tree->localCenterPoint(), CGPointMake(50, 20));
    EXPECT_EQ(tree->size().width, 30);
    EXPECT_EQ(tree->size().height, 10);
    // The origin is the centre less half the size: 50 - 15 = 35 and 20 - 5 = 15.
    EXPECT_EQ(tree->boundingBox().origin, CGPointMake(35, 15));
    ASSERT_NE(tree->createSprite(), nullptr);
    // The argument is an index into the file's entries, not into nodes(). Indices outside 0 to 4
    // give null, and so does entry 2, which is in range but has an unknown type.
    EXPECT_EQ(land->createNodeWithIndex(-1), nullptr);
    EXPECT_EQ(land->createNodeWithIndex(5), nullptr);
    EXPECT_EQ(land->createNodeWithIndex(2), nullptr);
    GameEngineLandscapeNode* fresh = land->createNodeWithIndex(1);
    ASSERT_NE(fresh, nullptr);
    // Each call builds a new node; it does not hand out the one the landscape already keeps.
    EXPECT_NE(fresh, tree);
    EXPECT_EQ(GameEngineLandscape::landscapeFromFile("nothing", &recorder), nullptr);
}

TEST_F(LandscapeTest, StreamsNodesInAndOutOfTheCameraWindowOnce) {
    LandscapeRecorder recorder;
    GameEngineLandscape* land = GameEngineLandscape::landscapeFromFile("hills", &recorder);
    ASSERT_NE(land, nullptr);
    // hill: x 0 to 200; tree: 35 to 65; far: 1000 to 1020.
    GameEngineCamera* camera = GameEngineCamera::Instance();
    // Steps of 7 and 13 give many ticks per visit, so a node reported on each tick instead of on
    // each change would show up as a repeated event.
    for (int x = -600; x <= 1600; x += 7) {
        camera->moveXTo(static_cast<float>(x) + 0.7f);
        land->tick(1.0f / 60);
    }
    for (int x = 1600; x >= 0; x -= 13) {
        camera->moveXTo(static_cast<float>(x));
        land->tick(1.0f / 60);
    }
    // On the way out the tree leaves at 65, before the hill at 200. The second sweep stops at 0,
    // where both are still in the window, so the list ends without their removals.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"+hill", "+tree", "-tree", "-hill", "+far", "-far", "+far",
                                                         "-far", "+hill", "+tree"}));
}

TEST_F(LandscapeTest, TheWindowIsHalfOpenAt480Points) {
    LandscapeRecorder recorder;
    GameEngineLandscape* land = GameEngineLandscape::landscapeFromFile("hills", &recorder);
    ASSERT_NE(land, nullptr);
    // The far image spans 1000 to 1020: window 520 to 1000 misses it, 521 to 1001 holds it.
    GameEngineCamera::Instance()->moveXTo(520.9f);
    land->tick(0);
    EXPECT_FALSE(land->nodes()[2]->active());
    GameEngineCamera::Instance()->moveXTo(521);
    land->tick(0);
    EXPECT_TRUE(land->nodes()[2]->active());
    // Its right edge at 1020 is not inside a window starting there.
    GameEngineCamera::Instance()->moveXTo(1020);
    land->tick(0);
    EXPECT_FALSE(land->nodes()[2]->active());
}

TEST_F(LandscapeTest, BezierSpansFlattenIntoAnOpenChain) {
    Ref<GameEngineLandscapeShapeBezier> shape = Ref<GameEngineLandscapeShapeBezier>::adopt(
        NSMake<GameEngineLandscapeShapeBezier>([](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(nullptr); }));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->vertexCount(), 0);
    // A lone point has no span to flatten, so no vertices come out.
    shape->addBezierPoint({0, 0}, {0, 0}, {0, 0});
    shape->computeVertices(10);
    EXPECT_EQ(shape->vertexCount(), 0);
    // Controls at the thirds: a straight, evenly spaced line.
    shape->addBezierPoint({30, 60}, {10, 20}, {20, 40});
    shape->addBezierPoint({60, 0}, {50, 20}, {40, 40});
    shape->computeVertices(10);
    // Two spans of ten steps share the joint at index 10, which gives 2 x 10 + 1 = 21 vertices
    // instead of 22.
    ASSERT_EQ(shape->vertexCount(), 21);
    EXPECT_EQ(shape->vertices()[10], CGPointMake(30, 60));
    EXPECT_EQ(shape->vertices()[20], CGPointMake(60, 0));
    for (int i = 0; i <= 10; ++i) {
        EXPECT_NEAR(shape->vertices()[i].x, 3.0f * i, 1e-4) << i;
        EXPECT_NEAR(shape->vertices()[i].y, 6.0f * i, 1e-4) << i;
    }
    // Zero steps leave an empty chain; the 21 earlier vertices do not linger.
    shape->computeVertices(0);
    EXPECT_EQ(shape->vertexCount(), 0);
}

TEST_F(LandscapeTest, BoundsAreWholePointsAndTheCentreIsHalfTheSize) {
    Ref<GameEngineLandscapeShapeBezier> shape = Ref<GameEngineLandscapeShapeBezier>::adopt(
        NSMake<GameEngineLandscapeShapeBezier>([](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(nullptr); }));
    shape->setVertices(square(false));
    shape->computeBoundingBox();
    EXPECT_EQ(shape->boundingBox(), CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(shape->localCenterPoint(), CGPointMake(5, 5));
    shape->setVertices({{20, 4}, {30.9f, 4}, {30.9f, 14}, {20, 14}});
    shape->computeBoundingBox();
    // The right edge at 30.9 is cut to 30, so the width is 10 and not 10.9.
    EXPECT_EQ(shape->boundingBox(), CGRectMake(20, 4, 10, 10));
    shape->makeCenterRelative();
    // Half the size, (5, 5), is subtracted without regard to the origin: (20, 4) becomes (15, -1).
    // The middle of the box, (25, 9), would have given (-5, -5).
    EXPECT_EQ(shape->vertices()[0], CGPointMake(15, -1));
}

TEST_F(LandscapeTest, EarClippingWalksCounterClockwise) {
    using T = GameEngineLandscapeShapeTriangulator;
    const std::vector<CGPoint> ccw = square(false), cw = square(true);
    // Corner 0 is the first ear, cut between its neighbours 3 and 1, and the remaining corners 1,
    // 2, 3 form the last triangle.
    EXPECT_EQ(T::triangulate(ccw), (std::vector<CGPoint>{ccw[3], ccw[0], ccw[1], ccw[1], ccw[2], ccw[3]}));
    // A clockwise outline is walked backwards, so corner 3 is the first ear and the triangles
    // still come out counter-clockwise.
    EXPECT_EQ(T::triangulate(cw), (std::vector<CGPoint>{cw[0], cw[3], cw[2], cw[2], cw[1], cw[0]}));
    EXPECT_TRUE(T::triangulate({{0, 0}, {1, 1}}).empty());
    // Relative to a reference point.
    const std::vector<CGPoint> moved = T::triangulateVertices(ccw.data(), 4, CGPointMake(5, 5));
    ASSERT_EQ(moved.size(), 6u);
    // The reference point is subtracted from each corner: (0, 10) - (5, 5) = (-5, 5).
    EXPECT_EQ(moved[0], CGPointMake(-5, 5));
    // A bow tie is not simple: the clipping stops without looping for ever.
    EXPECT_LE(T::triangulate({{0, 0}, {10, 10}, {10, 0}, {0, 10}}).size(), 6u);
}

TEST_F(LandscapeTest, TriangulationCoversAConcaveShapeExactly) {
    const std::vector<CGPoint> comb = landscapefixtures::comb();
    const std::vector<CGPoint> tris = GameEngineLandscapeShapeTriangulator::triangulate(comb);
    // A simple outline with n corners always splits into n - 2 triangles.
    ASSERT_EQ(tris.size(), 3 * (comb.size() - 2));
    double sum = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const double a = polygonArea({tris[i], tris[i + 1], tris[i + 2]});
        // A positive area means that the triangle runs counter-clockwise and is not flat.
        EXPECT_GT(a, 0) << i / 3;
        sum += a;
        const CGPoint c = CGPointMake((tris[i].x + tris[i + 1].x + tris[i + 2].x) / 3,
                                      (tris[i].y + tris[i + 1].y + tris[i + 2].y) / 3);
        EXPECT_TRUE(insidePolygon(comb, c)) << i / 3;
    }
    // The outline may run either way, hence the absolute value. A matching sum alone could hide an
    // overlap that makes up for a gap, which is why the probes follow.
    EXPECT_NEAR(sum, std::fabs(polygonArea(comb)), 1e-3);
    // Exactly once inside the outline, never outside it: every probe of a
    // fine grid (off the integer edges) lies in one triangle or in none.
    auto inTriangle = [](const CGPoint* t, CGPoint q) {
        // The cross product is positive when q lies to the left of the line from a to b. For a
        // counter-clockwise triangle, q is inside when that holds for all three sides.
        auto side = [&](CGPoint a, CGPoint b) {
            return double(b.x - a.x) * (q.y - a.y) - double(b.y - a.y) * (q.x - a.x);
        };
        return side(t[0], t[1]) > 0 && side(t[1], t[2]) > 0 && side(t[2], t[0]) > 0;
    };
    int inside = 0;
    for (float y = -1.7093f; y < 43; y += 0.5f)
        for (float x = -1.3711f; x < 62; x += 0.5f) {
            const CGPoint q = CGPointMake(x, y);
            int covering = 0;
            for (size_t i = 0; i < tris.size(); i += 3) covering += inTriangle(&tris[i], q);
            const bool in = insidePolygon(comb, q);
            inside += in;
            // A fatal assertion, so a broken triangulation stops at its first bad probe and does
            // not print thousands.
            ASSERT_EQ(covering, in ? 1 : 0) << x << "," << y;
        }
    // Keeps the loop honest: if no probe hit the shape, every comparison above would be 0 against
    // 0. Each probe stands for a quarter of a square point, so 4000 of them mean an area of about
    // 1000.
    EXPECT_GT(inside, 4000);
}

TEST_F(LandscapeTest, TheFilledNodeTilesItsPatternByTheTextureWidth) {
    CCTexture2D* texture = sheet->spriteBatchNode()->texture();
    // The coordinates expected below rest on this width: 128 / 64 = 2 and 32 / 64 = 0.5. The
    // height is divided by the width as well, which keeps the pattern's proportions for a square
    // texture.
    ASSERT_EQ(texture->pixelsWide(), 64u);
    const std::vector<CGPoint> tri{{0, 0}, {128, 0}, {128, 32}};
    GameEngineLandscapeShapeNode* node = GameEngineLandscapeShapeNode::shapeNodeWithPoints(tri.data(), 3, CGPointZero, texture);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->areaTrianglePointCount(), 3);
    for (size_t i = 0; i < 3; ++i) {
        // The corner is found by its value because triangulation may change the order of the
        // points.
        if (node->areaTrianglePoints()[i] == CGPointMake(128, 32)) {
            EXPECT_EQ(node->textureCoordinates()[i], CGPointMake(2, 0.5f));
        }
    }
    // Without a texture nothing is divided by a zero width and nothing drawn.
    GameEngineLandscapeShapeNode* bare = GameEngineLandscapeShapeNode::shapeNodeWithPoints(tri.data(), 3, CGPointZero, nullptr);
    ASSERT_NE(bare, nullptr);
    for (const CGPoint& c : bare->textureCoordinates()) EXPECT_EQ(c, CGPointZero);
    // A shape whose description names no pattern gets no texture either.
    Ref<GameEngineLandscapeShapeBezier> plain = Ref<GameEngineLandscapeShapeBezier>::adopt(
        NSMake<GameEngineLandscapeShapeBezier>([](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(nullptr); }));
    plain->setVertices(tri);
    plain->computeBoundingBox();
    GameEngineLandscapeShapeNode* unfilled = plain->createShapeNodeWithTexture(nullptr, false);
    ASSERT_NE(unfilled, nullptr);
    EXPECT_EQ(unfilled->texture(), nullptr);
    EXPECT_EQ(unfilled->areaTrianglePointCount(), 3);
    // Neither draws a pixel.
    beginFrame(64, 64, 0.2f, 0.4f, 0.6f);
    // The untouched frame serves as the reference, so a single changed pixel would be noticed.
    const std::vector<uint8_t> cleared = readFrame(64, 64);
    bare->visit();
    unfilled->visit();
    EXPECT_EQ(readFrame(64, 64), cleared);
    // The same triangle with the pattern does.
    node->visit();
    // The counter-check: it shows that a triangle at this place does reach the frame, so the
    // equality above is not just the result of drawing off screen.
    EXPECT_NE(readFrame(64, 64), cleared);
}

TEST_F(LandscapeTest, EdgeChainsCarryTheTagAndABallComesToRestOnThem) {
    GameEngineLandscape* land = GameEngineLandscape::landscapeFromFile("hills", nullptr);
    ASSERT_NE(land, nullptr);
    auto* hill = static_cast<GameEngineLandscapeShapeBezier*>(land->nodes()[0].get());
    // Locals are destroyed in reverse order, so declaring the world first makes it the last to go.
    // Box2D frees all bodies with their world, and an object released later would hold a dead body
    // pointer.
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointMake(0, -10));
    // Everything made below is gone before the world.
    NSAutoreleasePool outer;
    Ref<GameEnginePhysicObject> ground = makeObject();
    ASSERT_TRUE(ground->createRawBodyInWorld(world, CGPointZero));
    {
        // The node is autoreleased into this pool. At the closing brace the Ref lets go first and
        // then the pool drains, which destroys the node before the check that follows.
        NSAutoreleasePool inner;
        Ref<GameEngineLandscapePhysicNode> edges = hill->createPhysicNodeWithBody(ground);
        ASSERT_NE(edges, nullptr);
        // The chain is open: no edge joins the last vertex to the first, so there is one edge
        // fewer than there are vertices.
        EXPECT_EQ(edges->fixtureCount(), hill->vertexCount() - 1);
        for (b2Fixture* f : edges->fixtures()) EXPECT_EQ(f->GetUserData().pointer, 7u);
        // Without this the node would take the body with it, and the ground is needed again for
        // the second chain.
        edges->setRemoveBodyOnDestroy(false);
    }
    // With the body kept, the edges went with the node.
    EXPECT_EQ(ground->getBody()->GetFixtureList(), nullptr);
    Ref<GameEngineLandscapePhysicNode> edges = hill->createPhysicNodeWithBody(ground);

    Ref<GameEnginePhysicObject> ball = makeObject();
    // The start is 10 points to the left of the valley's lowest point, so the ball has to roll
    // down the slope and not merely drop.
    ASSERT_TRUE(ball->createCircleBody(world, CGPointMake(90, 200), 4, 1, 0.5f, 0, false, false));
    // Box2D has no rolling resistance: damping stands in for it.
    ball->getBody()->SetAngularDamping(2);
    ball->getBody()->SetLinearDamping(0.5f);
    // 900 steps of 1/60 second are 15 simulated seconds, time to fall, swing and settle.
    for (int i = 0; i < 900; ++i) world->tick(1.0f / 60);
    // At rest in the bottom of the valley (100, 0), on the edges, not through them.
    EXPECT_NEAR(ball->getPosX(), 100, 3);
    EXPECT_GT(ball->getPosY(), 3);
    EXPECT_LT(ball->getPosY(), 12);
    EXPECT_LT(ball->getSpeed(), 0.05f);
}

// The review picture: with BIRD_REVIEW_DIR set, the frame is also written there
// as "extras-rope-over-ground.png".
TEST_F(LandscapeTest, ARopeHangsOverAPatternFilledGround) {
    // The background has full blue, so a blue value of 255 marks a pixel that nothing was drawn
    // on.
    beginFrame(64, 64, 0.5f, 0.7f, 1);

    Ref<GameEngineLandscapeShapeBezier> ground = Ref<GameEngineLandscapeShapeBezier>::adopt(
        NSMake<GameEngineLandscapeShapeBezier>([](GameEngineLandscapeShapeBezier* s) { return s->initWithDict(nullptr); }));
    ground->setVertices({{0, 0}, {64, 0}, {64, 14}, {44, 24}, {30, 12}, {14, 26}, {0, 18}});
    ground->computeBoundingBox();
    GameEngineLandscapeShapeNode* node = ground->createShapeNodeWithTexture(sheet->spriteBatchNode()->texture(), true);
    ASSERT_NE(node, nullptr);
    // Seven corners make five triangles of three points each.
    EXPECT_EQ(node->areaTrianglePointCount(), 15);
    node->visit();

    GameEngineVerletRope* rope = GameEngineVerletRope::ropeWithPoints(CGPointMake(12, 56), CGPointMake(52, 56));
    ASSERT_NE(rope, nullptr);
    // The rope is made with its ends 40 points apart. Moving one end in leaves 28 between them,
    // and the spare length makes it sag.
    rope->setPointB(CGPointMake(40, 56));
    // Five simulated seconds let the swinging die down before the picture is taken.
    for (int i = 0; i < 300; ++i) rope->tick(1.0f / 60);
    // The rope is drawn with the sheet's batch node, after the ground, so it lies on top.
    sheet->spriteBatchNode()->visit();

    const std::vector<uint8_t> rgba = readFrame(64, 64);
    // Four bytes per pixel, row after row, with y counted in the same direction as the scene's
    // points, so positions can be used as they are.
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * 64 + x) * 4]; };
    // Ground: the sheet's colours (little blue), inside the outline only.
    for (CGPoint p : {CGPointMake(5, 5), CGPointMake(44, 20), CGPointMake(14, 22), CGPointMake(60, 2)})
        EXPECT_LE(at(int(p.x), int(p.y))[2], 50) << p.x << "," << p.y;
    EXPECT_EQ(at(30, 20)[2], 255);  // the dip between the hills is sky
    // The rope sags below its ends, drawn in its own colour.
    const GameEngineVerletPoint* mid = rope->points()[1].get();
    // Both ends hang at 56, so a middle point below 52 proves a real sag and not a rounding
    // difference.
    EXPECT_LT(mid->y(), 52);
    const uint8_t* r = at(int(std::lround(mid->x())), int(std::lround(mid->y())));
    EXPECT_GT(r[0], 150);
    EXPECT_LT(r[1], 80);
    EXPECT_EQ(at(26, 62)[2], 255);

    writeReview("extras-rope-over-ground.png", 64, 64, rgba);
}

}  // namespace
