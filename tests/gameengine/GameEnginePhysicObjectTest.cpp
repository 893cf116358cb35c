/*
 * Checks an object that wraps a Box2D body: how sizes and positions given in points become metres,
 * and how shapes, velocities and placement reach the body. The tests share a fixture holding a
 * world without gravity. They make an object, usually give it a body through one of the create
 * calls, and read results from the Box2D body as well as from the object's getters. The later
 * tests break an object into debris pieces, whose sprites come from a frame source or are cut from
 * a texture. Refused input shows as a false or null result, in several cases with a log line too.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CCNode.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"
#include "GLTestContext.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "PhysicsTestSupport.h"
#include "Support/CCArray.h"
#include "UIKit/UIImage.h"

namespace {

// The corners of a polygon fixture, in body coordinates.
std::vector<b2Vec2> cornersOf(const b2Fixture* fixture) {
    // The cast is unchecked, so the fixture must hold a polygon; a circle or an edge would be read
    // as the wrong type.
    const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    // Copies the m_count vertices in use, four for a box, so the result does not depend on the
    // fixture staying alive.
    return {polygon->m_vertices, polygon->m_vertices + polygon->m_count};
}

// GoogleTest builds a new fixture for each test, so bodies left in one world cannot reach the next
// test. The world is a member and therefore outlives the objects a test holds in local Refs.
class PhysicObjectTest : public PhysicsTest {
protected:
    // Without gravity a body moves only if the test gives it a velocity or a force, which allows
    // exact comparisons of position.
    Ref<GameEnginePhysicWorld> world = GameEnginePhysicWorld::worldWithGravity(CGPointZero);
};

TEST_F(PhysicObjectTest, ShapesAreGivenInPointsAndFilteredAlike) {
    Ref<GameEnginePhysicObject> box = makeObject();
    // After the position come half-width, half-height, density, friction and restitution, then the
    // static flag, the sensor flag and the collision group. At 0.125 metres per point, (40, -16)
    // becomes (5, -2).
    ASSERT_TRUE(box->createBoxBody(world, CGPointMake(40, -16), 16, 8, 1, 0.3f, 0.2f, false, true, -3));
    const b2Body* body = box->getBody();
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_EQ(body->GetPosition(), b2Vec2(5, -2));
    EXPECT_EQ(GameEnginePhysicObject::objectOfBody(body), box.get());
    // Half-extents of 16 by 8 points: a box of 4 by 2 metres.
    const std::vector<b2Vec2> corners = cornersOf(box->getLastAddedFixture());
    ASSERT_EQ(corners.size(), 4u);
    // The corners lie on both sides of the body's origin, so absolute values check the four of
    // them without relying on their order.
    for (const b2Vec2& c : corners) {
        EXPECT_EQ(std::abs(c.x), 2.0f);
        EXPECT_EQ(std::abs(c.y), 1.0f);
    }
    // Mass is area times density: 4 by 2 metres at density 1 gives 8. A sensor still adds its mass
    // to the body.
    EXPECT_FLOAT_EQ(body->GetMass(), 8.0f);
    const b2Fixture* fixture = box->getLastAddedFixture();
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.3f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.2f);
    // Category 1 and a full mask are Box2D's own defaults; only the group comes from the create
    // call.
    EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(fixture->GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(fixture->GetFilterData().groupIndex, -3);

    // Added shapes divide by the object's ratio; edges and circle centres scale by 0.125.
    box->setPtmRatio(16);
    // With the ratio at 16, a half-width of 16 points is 1 metre; the fixed 0.125 would have given
    // 2.
    b2Fixture* added = box->addBoxWithWidth(16, 8, 1, 0, 0, false);
    ASSERT_NE(added, nullptr);
    for (const b2Vec2& c : cornersOf(added)) EXPECT_EQ(std::abs(c.x), 1.0f);
    // Both scales meet in one shape: the radius is 32 / 16 = 2 metres, while the centre (8, 16)
    // times 0.125 is (1, 2).
    b2Fixture* circle = box->addCircleAtPosition(CGPointMake(8, 16), 32, 1, 0, 0, false);
    ASSERT_NE(circle, nullptr);
    const auto* round = static_cast<const b2CircleShape*>(circle->GetShape());
    EXPECT_EQ(round->m_radius, 2.0f);
    EXPECT_EQ(round->m_p, b2Vec2(1, 2));
    // The end point (80, 8) times 0.125 is (10, 1), untouched by the ratio of 16. The false after
    // the two points keeps edges added earlier.
    b2Fixture* edge = box->addEdgeFrom(CGPointMake(0, 0), CGPointMake(80, 8), false, 0, 0, 0, false);
    ASSERT_NE(edge, nullptr);
    const auto* line = static_cast<const b2EdgeShape*>(edge->GetShape());
    EXPECT_TRUE(line->m_oneSided == false);
    EXPECT_EQ(line->m_vertex2, b2Vec2(10, 1));
    EXPECT_EQ(box->getLastAddedFixture(), edge);
    // Replacing the last edge leaves the others.
    b2Fixture* next = box->addEdgeFrom(CGPointMake(80, 8), CGPointMake(160, 0), true, 0, 0, 0, false);
    EXPECT_EQ(box->getLastAddedFixture(), next);
    int fixtures = 0, edges = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
        ++fixtures;
        if (f->GetType() == b2Shape::e_edge) {
            ++edges;
            // The surviving edge must be the new one: (160, 0) times 0.125 is (20, 0), where the
            // replaced edge ended at (10, 1).
            EXPECT_EQ(static_cast<const b2EdgeShape*>(f->GetShape())->m_vertex2, b2Vec2(20, 0));
        }
    }
    // The created box, the added box, the circle and the new edge.
    EXPECT_EQ(fixtures, 4);
    EXPECT_EQ(edges, 1);

    // Settings reach every fixture; a group change keeps categories and masks.
    b2Filter filter;
    filter.categoryBits = 0x0004;
    filter.maskBits = 0x00F0;
    box->setFilter(filter);
    // Comes after setFilter on purpose: the loop below can then show that the group became 7 while
    // category 0x0004 and mask 0x00F0 survived.
    box->setGroupIndex(7);
    box->setSensor(false);
    box->setFriction(0.9f);
    box->setRestitution(0.5f);
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x0004);
        EXPECT_EQ(f->GetFilterData().maskBits, 0x00F0);
        EXPECT_EQ(f->GetFilterData().groupIndex, 7);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.9f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
    }

    Ref<GameEnginePhysicObject> wheel = makeObject();
    // The group argument is left out here, and the check below expects 0, Box2D's neutral group.
    ASSERT_TRUE(wheel->createCircleBody(world, CGPointMake(8, 8), 8, 1, 0, 0, true, false));
    EXPECT_EQ(wheel->getBody()->GetType(), b2_staticBody);
    EXPECT_EQ(wheel->getLastAddedFixture()->GetShape()->m_radius, 1.0f);
    EXPECT_EQ(wheel->getLastAddedFixture()->GetFilterData().groupIndex, 0);

    // A raw body starts static and without fixtures, so shapes have to be added separately.
    Ref<GameEnginePhysicObject> raw = makeObject();
    ASSERT_TRUE(raw->createRawBodyInWorld(world, CGPointMake(-8, 8)));
    EXPECT_EQ(raw->getBody()->GetType(), b2_staticBody);
    EXPECT_EQ(raw->getBody()->GetFixtureList(), nullptr);
    EXPECT_EQ(raw->getPos(), CGPointMake(-8, 8));
}

// Runs the same calls on a static and a dynamic body, so the static one proves that they are
// ignored and the dynamic one that they work.
TEST_F(PhysicObjectTest, VelocityWritersLeaveStaticBodiesAlone) {
    Ref<GameEnginePhysicObject> rock = makeObject();
    ASSERT_TRUE(rock->createBoxBody(world, CGPointZero, 8, 8, 1, 0, 0, true, false));
    Ref<GameEnginePhysicObject> bird = makeObject();
    ASSERT_TRUE(bird->createBoxBody(world, CGPointMake(100, 0), 8, 8, 1, 0, 0, false, false));
    // Put to sleep first, so the awake check below shows that the writers wake the body; a
    // sleeping body would not be moved by a step.
    bird->getBody()->SetAwake(false);

    // For the bird the velocity goes (2, 1), then (2, 4), (3, 5) and, doubled, (6, 10). The force
    // changes nothing yet, because Box2D applies forces during a step.
    for (GameEnginePhysicObject* o : {rock.get(), bird.get()}) {
        o->setVelocity(CGPointMake(2, 1));
        o->accelerateYBy(3);
        o->adjustVelocityBy(CGPointMake(1, 1));
        o->adjustVelocityByRatio(2);
        o->applyForce(CGPointMake(50, 0));
    }
    EXPECT_EQ(rock->getVelocity(), CGPointZero);
    EXPECT_EQ(rock->getBody()->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(bird->getVelocity(), CGPointMake(6, 10));
    EXPECT_TRUE(bird->getBody()->IsAwake());
    EXPECT_TRUE(bird->isMovingUp() && bird->isMovingRight());
    EXPECT_FALSE(bird->isMovingDown() || bird->isMovingLeft());
    // The length of (6, 10): 36 + 100 = 136 under the root.
    EXPECT_FLOAT_EQ(bird->getSpeed(), std::sqrt(136.0f));
    world->tick(1.0f / 60);
    EXPECT_EQ(rock->getPos(), CGPointZero);
    EXPECT_GT(bird->getVelocity().x, 6.0f);  // the force worked for one tick
}

// Box2D sets position and angle together, so a setter for one of them has to pass the others back
// unchanged. The exact comparisons catch a value that was rounded, wrapped or rebuilt on the way.
TEST_F(PhysicObjectTest, PlacementKeepsWhatItDoesNotSet) {
    Ref<GameEnginePhysicObject> o = makeObject();
    ASSERT_TRUE(o->createBoxBody(world, CGPointMake(10, 20.3f), 4, 4, 1, 0, 0, false, false));
    b2Body* body = o->getBody();
    // An angle beyond a half turn and a y that is no multiple of 1/8.
    body->SetTransform(body->GetPosition(), 7.3f);
    // Read back from the body rather than computed, so the comparison after setXPos is against the
    // very float that was stored.
    const float y = body->GetPosition().y;

    o->setXPos(33);
    EXPECT_EQ(body->GetPosition().x, 33 * 0.125f);
    EXPECT_EQ(body->GetPosition().y, y);
    EXPECT_EQ(body->GetAngle(), 7.3f);

    o->setYPos(-5);
    EXPECT_EQ(body->GetPosition(), b2Vec2(33 * 0.125f, -5 * 0.125f));
    EXPECT_EQ(body->GetAngle(), 7.3f);

    // Relative to the position set above: (33 + 8, -5 + 16) is (41, 11).
    o->moveBy(CGPointMake(8, 16));
    EXPECT_EQ(o->getPos(), CGPointMake(41, 11));
    o->setPos(CGPointMake(4, 4));
    EXPECT_EQ(o->getPos(), CGPointMake(4, 4));
    EXPECT_EQ(body->GetAngle(), 7.3f);

    // With a second argument the angle is set too, in degrees, and stored in radians; the
    // one-argument form above left 7.3 alone.
    o->setPos(CGPointMake(4, 4), 90);
    EXPECT_EQ(body->GetAngle(), 90 * 0.0174532924f);
    // Adds to the current angle: 90 - 45 = 45. The tolerance covers the conversion from degrees to
    // radians and back.
    o->rotateByDegress(-45);
    EXPECT_NEAR(o->getAngleInDegress(), 45, 1e-4);
    EXPECT_EQ(o->getPosition(), o->getPos());  // a centred box: origin and centre agree
}

// Covers ownership: an object takes its body and its sprite's place in the scene with it, whether
// it made the body or was given one.
TEST_F(PhysicObjectTest, DroppingAnObjectRemovesItsBodyAndSprite) {
    Ref<CCNode> layer = CCNode::node();
    Ref<CCSprite> sprite = CCSprite::node();
    Ref<GameEnginePhysicObject> o = makeObject();
    ASSERT_TRUE(o->createBoxBody(world, CGPointZero, 4, 4, 1, 0, 0, false, false));
    o->setSprite(sprite);
    layer->addChild(sprite);
    ASSERT_EQ(world->world()->GetBodyCount(), 1);

    // Drops the last reference, so the destructor runs here. The sprite itself survives because
    // the test holds a Ref to it, which lets its parent be checked.
    o = nullptr;
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
    EXPECT_EQ(sprite->parent(), nullptr);
    // A node may have no children array at all, so null counts as empty.
    EXPECT_EQ(layer->children() ? layer->children()->count() : 0u, 0u);

    // An object whose body was handed to it gives the body its user data.
    b2BodyDef def;
    b2Body* given = world->world()->CreateBody(&def);
    Ref<GameEnginePhysicObject> wrapper = GameEnginePhysicObject::objectWithDelegate(nullptr, world, given);
    EXPECT_EQ(GameEnginePhysicObject::objectOfBody(given), wrapper.get());
    // The body goes while the wrapper lives on; hasBody then has to say so instead of leaving a
    // pointer to a destroyed body.
    wrapper->destroyBody();
    EXPECT_FALSE(wrapper->hasBody());
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
}

// Each refusal must leave the object and the world as they were, which the body count of 0
// confirms after four failed creations.
TEST_F(PhysicObjectTest, BadShapesAndPositionsAreRefusedWithALogLine) {
    NSLogCapture log;
    Ref<GameEnginePhysicObject> o = makeObject();
    // Box2D would abort on a box it cannot weigh or a position that is not a number.
    EXPECT_FALSE(o->createBoxBody(world, CGPointZero, 0, 8, 1, 0, 0, false, false));
    EXPECT_FALSE(o->createBoxBody(world, CGPointMake(NAN, 0), 8, 8, 1, 0, 0, false, false));
    EXPECT_FALSE(o->createCircleBody(world, CGPointZero, -1, 1, 0, 0, false, false));
    EXPECT_FALSE(o->createBoxBody(nullptr, CGPointZero, 8, 8, 1, 0, 0, false, false));
    EXPECT_FALSE(o->hasBody());
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
    // The message gives full sizes, so the half-height of 8 is reported as 16 points.
    EXPECT_TRUE(log.contains("createBoxBody: a box of 0 by 16 points has no area"));
    EXPECT_TRUE(log.contains("createBoxBody: no physics world"));

    // Without a body nothing is added, and a body made again replaces the first.
    EXPECT_EQ(o->addBoxWithWidth(4, 4, 1, 0, 0, false), nullptr);
    EXPECT_EQ(o->addEdgeFrom(CGPointZero, CGPointMake(1, 1), true, 0, 0, 0, false), nullptr);
    EXPECT_EQ(o->addCircleAtPosition(CGPointZero, 4, 1, 0, 0, false), nullptr);
    ASSERT_TRUE(o->createBoxBody(world, CGPointZero, 8, 8, 1, 0, 0, false, false));
    // A refused shape on an existing body returns null as well, so callers have to check the
    // result in both cases.
    EXPECT_EQ(o->addBoxWithWidth(0, 4, 1, 0, 0, false), nullptr);
    // Creating again destroys the box body first; otherwise the world would now count two.
    ASSERT_TRUE(o->createCircleBody(world, CGPointZero, 8, 1, 0, 0, false, false));
    EXPECT_EQ(world->world()->GetBodyCount(), 1);
    // Null is accepted and does nothing. The circle is the new body's sole fixture, so removing it
    // must also clear the remembered last fixture, which would otherwise dangle.
    o->destroyFixture(nullptr);
    o->destroyFixture(o->getLastAddedFixture());
    EXPECT_EQ(o->getLastAddedFixture(), nullptr);
    EXPECT_EQ(o->getBody()->GetFixtureList(), nullptr);
}

// --- debris ---------------------------------------------------------------------

struct Piece {
    CGPoint centre;
    std::string frame;
};

// The frame number is row * columns + column with rows counted from the top, while pieces are made
// column by column. For 2 by 2 the upright order is therefore 0, 2, 1, 3. A sprite flipped
// vertically counts from the other end, 3 minus that number, giving 3, 1, 2, 0.
TEST_F(PhysicObjectTest, DebrisOfTwoByTwoNamedFrames) {
    std::vector<std::string> frames;
    // The source belongs to the class, not to one object. It records each name asked for, so the
    // order of requests can be compared with the order of pieces.
    GameEnginePhysicObject::setDebrisFrameSource([&](const std::string& name, CGPoint p) {
        frames.push_back(name);
        CCSprite* s = CCSprite::node();
        s->setPosition(p);
        return s;
    });
    Ref<GameEnginePhysicObject> rock = makeObject();
    ASSERT_TRUE(rock->createBoxBody(world, CGPointMake(32, 32), 32, 32, 1, 0, 0, true, false));
    rock->setSprite(CCSprite::node());
    // The sprite has no texture to take a size from, so the rectangle sets it: 64 by 64 points,
    // cut 2 by 2 into pieces of 32 with centres at 16 and 48.
    rock->sprite()->setTextureRect(CGRectMake(0, 0, 64, 64));
    rock->sprite()->setPosition(CGPointMake(32, 32));  // bounding box from (0, 0)

    struct Case {
        const char* name;
        float scaleY;
        CGRect area;
        std::vector<Piece> pieces;
    };
    const CGRect all = CGRectMake(0, 0, 64, 64);
    const Case cases[] = {
        {"upright", 1, all,
         {{{16, 48}, "rock0.png"}, {{16, 16}, "rock2.png"}, {{48, 48}, "rock1.png"}, {{48, 16}, "rock3.png"}}},
        {"right half only", 1, CGRectMake(32, 0, 32, 64), {{{48, 48}, "rock1.png"}, {{48, 16}, "rock3.png"}}},
        {"flipped", -1, all,
         {{{16, 48}, "rock3.png"}, {{16, 16}, "rock1.png"}, {{48, 48}, "rock2.png"}, {{48, 16}, "rock0.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames.clear();
        rock->sprite()->setScaleY(c.scaleY);
        // The 2, 2 are columns and rows; after the area come density 2, friction, restitution, the
        // sensor flag and the frame name's prefix.
        Ref<CCArray> pieces = rock->objectsFromSprite(rock->sprite(), nullptr, 2, 2, c.area, 2, 0.1f, 0.2f, true, "rock");
        ASSERT_NE(pieces, nullptr);
        ASSERT_EQ(pieces->count(), c.pieces.size());
        // One request per piece; the sizes are asserted first because the loop indexes both lists
        // with the same k.
        ASSERT_EQ(frames.size(), c.pieces.size());
        for (unsigned k = 0; k < pieces->count(); ++k) {
            auto* piece = NSCast<GameEnginePhysicObject>(pieces->objectAtIndex(k));
            ASSERT_NE(piece, nullptr);
            EXPECT_EQ(piece->getPos(), c.pieces[k].centre);
            EXPECT_EQ(frames[k], c.pieces[k].frame);
            EXPECT_EQ(piece->world(), world.get());
            EXPECT_EQ(piece->getBody()->GetType(), b2_dynamicBody);
            EXPECT_TRUE(piece->getLastAddedFixture()->IsSensor());
            EXPECT_FLOAT_EQ(piece->getBody()->GetMass(), 2 * 4 * 4);  // 4 by 4 metres, density 2
            // Sprites from named frames get the opposite vertical scale of the source sprite: 1
            // gives -1, and -1 gives 1.
            EXPECT_EQ(piece->sprite()->scaleY(), -c.scaleY);
            EXPECT_EQ(piece->sprite()->scaleX(), 1);
        }
    }

    // A missing frame leaves the piece without a sprite, said once per piece.
    GameEnginePhysicObject::setDebrisFrameSource([](const std::string&, CGPoint) { return nullptr; });
    NSLogCapture log;
    Ref<CCArray> bare = rock->objectsFromSprite(rock->sprite(), nullptr, 1, 1, all, 1, 0, 0, false, "gone");
    ASSERT_EQ(bare->count(), 1u);
    EXPECT_EQ(NSCast<GameEnginePhysicObject>(bare->objectAtIndex(0))->sprite(), nullptr);
    EXPECT_TRUE(log.contains("no frame gone0.png"));
}

// Tells two outcomes apart: null when debris cannot be made, and an empty array when the request
// is valid but amounts to no pieces.
TEST_F(PhysicObjectTest, DebrisWithoutASpriteAnswersNilAndLogs) {
    NSLogCapture log;
    Ref<GameEnginePhysicObject> o = makeObject();
    ASSERT_TRUE(o->createBoxBody(world, CGPointZero, 8, 8, 1, 0, 0, false, false));
    const CGRect all = CGRectMake(-100, -100, 200, 200);
    EXPECT_EQ(o->objectsFromSprite(nullptr, nullptr, 2, 2, all, 1, 0, 0, false, "x"), nullptr);
    // A sprite given but none of its own (a frame that was missing) is no better.
    EXPECT_EQ(o->objectsFromSprite(CCSprite::node(), nullptr, 2, 2, all, 1, 0, 0, false, "x"), nullptr);
    EXPECT_TRUE(log.contains("objectsFromSpriteWithXElements: object has no sprite!"));
    // Nothing to cut from without a texture, and nowhere to fall without a world.
    o->setSprite(CCSprite::node());
    EXPECT_EQ(o->objectsFromSprite(o->sprite(), nullptr, 2, 2, all, 1, 0, 0, false, ""), nullptr);
    // This object never got a body, and so has no world for its pieces.
    Ref<GameEnginePhysicObject> loose = makeObject();
    loose->setSprite(CCSprite::node());
    EXPECT_EQ(loose->objectsFromSprite(loose->sprite(), nullptr, 2, 2, all, 1, 0, 0, false, "x"), nullptr);
    // Just the object's own body: the refused calls left no half-made pieces behind.
    EXPECT_EQ(world->world()->GetBodyCount(), 1);
    // No columns or rows: no pieces.
    Ref<CCArray> none = o->objectsFromSprite(o->sprite(), nullptr, 0, 3, all, 1, 0, 0, false, "x");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0u);
}

// Cuts a 16 by 8 rectangle into four of 8 by 4. Texture y grows downwards, so the top row starts
// at y = 4 and the lower one at 8. Flipping swaps the rows but keeps the columns, unlike named
// frames, where the whole numbering is reversed.
TEST_F(PhysicObjectTest, DebrisCutFromTheTextureJoinsTheParent) {
    // Creating a texture needs a current GL context, so this comes before the texture and outlives
    // it.
    GLTestContext gl;
    ASSERT_TRUE(gl.ok());
    std::vector<uint8_t> rgba(32 * 16 * 4, 255);
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(32, 16, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    Ref<CCTexture2D> texture = Ref<CCTexture2D>::adopt(NSMake<CCTexture2D>(
        [&](CCTexture2D* t) { return t->initWithImage(UIImage::imageWithCGImage(image)); }));
    ASSERT_NE(texture, nullptr);

    Ref<GameEnginePhysicObject> o = makeObject();
    ASSERT_TRUE(o->createBoxBody(world, CGPointZero, 8, 8, 1, 0, 0, false, false));
    o->setSprite(CCSprite::spriteWithTexture(texture, CGRectMake(8, 4, 16, 8)));
    Ref<CCNode> parent = CCNode::node();
    const CGRect all = CGRectMake(-100, -100, 200, 200);

    struct Case {
        float scaleY;
        std::vector<CGRect> rects;  // column by column, top row first
    };
    const Case cases[] = {
        {1, {CGRectMake(8, 4, 8, 4), CGRectMake(8, 8, 8, 4), CGRectMake(16, 4, 8, 4), CGRectMake(16, 8, 8, 4)}},
        {-1, {CGRectMake(8, 8, 8, 4), CGRectMake(8, 4, 8, 4), CGRectMake(16, 8, 8, 4), CGRectMake(16, 4, 8, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleY);
        o->sprite()->setScaleY(c.scaleY);
        // Counted anew in each pass: sprites of the first pass leave the parent when their pieces
        // are released, so the starting number is not assumed.
        const unsigned before = parent->children() ? parent->children()->count() : 0;
        Ref<CCArray> pieces = o->objectsFromSprite(o->sprite(), parent, 2, 2, all, 1, 0, 0, false, "");
        ASSERT_EQ(pieces->count(), 4u);
        EXPECT_EQ(parent->children()->count(), before + 4);
        for (unsigned k = 0; k < 4; ++k) {
            CCSprite* s = NSCast<GameEnginePhysicObject>(pieces->objectAtIndex(k))->sprite();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->texture(), texture.get());
            EXPECT_EQ(s->textureRect(), c.rects[k]);
            EXPECT_EQ(s->parent(), parent.get());
        }
    }
}

}  // namespace
