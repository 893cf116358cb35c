/*
 * Ties a Box2D body to an owner object and a sprite, with the body's user data pointing back at
 * the owner so that contacts can find it. Bodies are made in createBody and fixtures in
 * addFixture, after checks on size, position and the world's lock, so a refused call leaves the
 * existing body as it was. Linear velocity and placement changes likewise meet in setBodyVelocity
 * and setBodyTransform. Teardown has two routes: destroyBody while the world lives, and
 * worldDidEnd when the world takes its bodies with it. objectsFromSprite builds on these parts to
 * turn one sprite into a grid of smaller objects.
 */
#include "GameEnginePhysicObject.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "CCNode.h"
#include "CCSprite.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "GameEngineBase.h"
#include "GameEngineMath.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "Support/CCArray.h"

NS_IMPLEMENT_CLASS(GameEnginePhysicObject, NSObject)

namespace {
// The two factors are rounded separately, so an angle taken to degrees and back can differ in its
// last bits.
constexpr float kBodyDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.0174532924f;

// Returned by reference so that setDebrisFrameSource can assign through it. An empty function
// tests false in frameSprite, which is how the default comes back.
GameEnginePhysicObject::DebrisFrameSource& debrisFrameSource() {
    static GameEnginePhysicObject::DebrisFrameSource source;
    return source;
}

// An installed source decides alone: if it answers nullptr, the sprite sheet is not tried. The
// result is also nullptr when there is no sheet.
CCSprite* frameSprite(const std::string& name, CGPoint position) {
    if (const auto& source = debrisFrameSource()) return source(name, position);
    GameEngineSpriteSheet* sheet = GameEngineBase::spriteSheet();
    return sheet ? sheet->spriteWithFrame(name, position) : nullptr;
}

// Uses the fixed 0.125 and not ptmRatio, so (80, 40) points become (10, 5) metres for every
// object.
b2Vec2 toMeters(CGPoint p) { return b2Vec2(p.x * kGameEngineMetersPerPoint, p.y * kGameEngineMetersPerPoint); }

// Box2D aborts on a polygon whose area it cannot weigh.
bool boxIsWeighable(float hx, float hy) {
    // hx and hy are half-extents, so 4 * hx * hy is the full area in square metres. Half-extents
    // of 0.5 give an area of 1; a zero, negative, infinite or NaN side fails before the area
    // counts.
    return std::isfinite(hx) && std::isfinite(hy) && hx > 0 && hy > 0 && 4.0f * hx * hy > b2_epsilon;
}
}  // namespace

// --- construction and teardown ----------------------------------------------

GameEnginePhysicObject* GameEnginePhysicObject::objectWithDelegate(NSObject* delegate) {
    return NSMakeAutoreleased<GameEnginePhysicObject>(
        [&](GameEnginePhysicObject* o) { return o->initWithDelegate(delegate); });
}

GameEnginePhysicObject* GameEnginePhysicObject::objectWithDelegate(NSObject* delegate, GameEnginePhysicWorld* world,
                                                                   b2Body* body) {
    return NSMakeAutoreleased<GameEnginePhysicObject>(
        [&](GameEnginePhysicObject* o) { return o->initWithDelegate(delegate, world, body); });
}

bool GameEnginePhysicObject::init() { return initWithDelegate(nullptr, nullptr, nullptr); }

bool GameEnginePhysicObject::initWithDelegate(NSObject* delegate) { return initWithDelegate(delegate, nullptr, nullptr); }

// Every initialiser ends here. The world is only stored, while a given body gets its user data
// pointed at this object, replacing whatever owner it named before.
bool GameEnginePhysicObject::initWithDelegate(NSObject* delegate, GameEnginePhysicWorld* world, b2Body* body) {
    if (!NSObject::init()) return false;
    delegate_ = delegate;
    world_ = world;
    body_ = body;
    if (body_) body_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return true;
}

GameEnginePhysicObject::~GameEnginePhysicObject() {
    // The sprite leaves its parent explicitly because the parent holds it too and would go on
    // showing it after this object is gone.
    if (sprite_) {
        sprite_->removeFromParentAndCleanup(true);
        sprite_ = nullptr;
    }
    // Does nothing after worldDidEnd, which has already cleared the body pointer.
    destroyBody();
}

// The cast is unchecked, so the user data of a body passed here must be zero or a pointer to a
// GameEnginePhysicObject. Zero, the Box2D default, gives nullptr.
GameEnginePhysicObject* GameEnginePhysicObject::objectOfBody(const b2Body* body) {
    // Box2D 2.4 offers no const access to user data.
    return body ? reinterpret_cast<GameEnginePhysicObject*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

void GameEnginePhysicObject::setSprite(CCSprite* sprite) { sprite_ = sprite; }

void GameEnginePhysicObject::setBody(b2Body* body) { body_ = body; }

// The bodies are freed together with the world, so the pointers are dropped without destroying
// anything. The sprite stays, and the destructor later finds no body to give back.
void GameEnginePhysicObject::worldDidEnd() {
    body_ = nullptr;
    lastAddedFixture_ = nullptr;
    world_ = nullptr;
}

// The caller's name serves only the log lines. On success body_ is set and has no fixture yet; the
// shape is added by the calling method.
bool GameEnginePhysicObject::createBody(GameEnginePhysicWorld* world, CGPoint p, bool isStatic, const char* caller) {
    if (!world || !world->world()) {
        NSLog("%s: no physics world", caller);
        return false;
    }
    // Box2D makes no body while it steps, and the lines below use the new body at once, so this
    // has to be ruled out first.
    if (world->isLocked()) {
        NSLog("%s: the physics world is stepping; no body made", caller);
        return false;
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        NSLog("%s: position %s is not finite", caller, NSStringFromCGPoint(p));
        return false;
    }
    // Comes after all the checks, so a refused call keeps the old body.
    if (body_) destroyBody();  // it would stay in the world pointing at this object
    world_ = world;
    b2BodyDef def;
    def.type = isStatic ? b2_staticBody : b2_dynamicBody;
    def.position = toMeters(p);
    def.allowSleep = true;
    def.awake = true;
    body_ = world->world()->CreateBody(&def);
    // This back pointer is what objectOfBody reads to get from a body to its object.
    body_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
    return true;
}

bool GameEnginePhysicObject::createRawBodyInWorld(GameEnginePhysicWorld* world, CGPoint p) {
    return createBody(world, p, true, "createRawBodyInWorld");
}

bool GameEnginePhysicObject::createBoxBody(GameEnginePhysicWorld* world, CGPoint p, float width, float height,
                                           float density, float friction, float restitution, bool isStatic,
                                           bool isSensor, int16_t filterGroupIndex) {
    // The arguments are half-extents: a width of 16 gives hx = 2 metres and a box 4 metres, or 32
    // points, across. The log line doubles them to show the full size.
    const float hx = width * kGameEngineMetersPerPoint;
    const float hy = height * kGameEngineMetersPerPoint;
    // The size is tested before createBody, so a bad box neither costs the object its present body
    // nor leaves a new one without a fixture.
    if (!boxIsWeighable(hx, hy)) {
        NSLog("createBoxBody: a box of %g by %g points has no area", 2 * width, 2 * height);
        return false;
    }
    if (!createBody(world, p, isStatic, "createBoxBody")) return false;
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    addFixture(box, density, friction, restitution, isSensor, filterGroupIndex);
    return true;
}

bool GameEnginePhysicObject::createCircleBody(GameEnginePhysicWorld* world, CGPoint p, float radius, float density,
                                              float friction, float restitution, bool isStatic, bool isSensor,
                                              int16_t filterGroupIndex) {
    // Divides by ptmRatio_: a radius of 16 at the initial ratio of 8 gives 2 metres. A ratio of
    // zero yields infinity or NaN, which the finite test below refuses.
    const float r = radius / ptmRatio_;
    if (!std::isfinite(r) || r <= 0) {
        NSLog("createCircleBody: radius %g gives no circle", radius);
        return false;
    }
    if (!createBody(world, p, isStatic, "createCircleBody")) return false;
    b2CircleShape circle;
    circle.m_radius = r;
    addFixture(circle, density, friction, restitution, isSensor, filterGroupIndex);
    return true;
}

b2Fixture* GameEnginePhysicObject::addFixture(const b2Shape& shape, float density, float friction,
                                              float restitution, bool isSensor, int16_t group) {
    // CreateFixture clones the shape, so callers may pass one that lives on their stack. The body
    // must exist and the world must be unlocked. With group 0 the category and mask bits decide
    // what collides; fixtures sharing a positive group always collide, and those sharing a
    // negative group never do.
    b2FixtureDef def;
    def.shape = &shape;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.isSensor = isSensor;
    def.filter.categoryBits = 0x0001;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = group;
    lastAddedFixture_ = body_->CreateFixture(&def);
    return lastAddedFixture_;
}

// A missing body is refused silently, a stepping world with a log line. The body is tested first
// because the lock is reached through it.
bool GameEnginePhysicObject::canChangeFixtures(const char* caller) const {
    if (!body_) return false;
    if (body_->GetWorld()->IsLocked()) {
        NSLog("%s: the physics world is stepping; fixtures left as they are", caller);
        return false;
    }
    return true;
}

b2Fixture* GameEnginePhysicObject::addBoxWithWidth(float width, float height, float density, float friction,
                                                   float restitution, bool isSensor) {
    if (!canChangeFixtures("addBoxWithWidth")) return nullptr;
    // Half-extents again, but scaled by ptmRatio_, where createBoxBody uses the fixed 0.125. The
    // two agree while the ratio is 8.
    const float hx = width / ptmRatio_;
    const float hy = height / ptmRatio_;
    if (!boxIsWeighable(hx, hy)) {
        NSLog("addBoxWithWidth: a box of %g by %g points has no area", 2 * width, 2 * height);
        return nullptr;
    }
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    return addFixture(box, density, friction, restitution, isSensor, 0);
}

b2Fixture* GameEnginePhysicObject::addCircleAtPosition(CGPoint p, float radius, float density, float friction,
                                                       float restitution, bool isSensor) {
    if (!world_ || !world_->world()) return nullptr;
    if (!canChangeFixtures("addCircleAtPosition")) return nullptr;
    const float r = radius / ptmRatio_;
    // The ratio scales the radius only; the centre always takes the fixed 0.125. Changing ptmRatio
    // therefore resizes the circle without shifting it on the body.
    const b2Vec2 centre = toMeters(p);
    if (!std::isfinite(r) || r <= 0 || !centre.IsValid()) {
        NSLog("addCircleAtPosition: radius %g at %s gives no circle", radius, NSStringFromCGPoint(p));
        return nullptr;
    }
    b2CircleShape circle;
    circle.m_radius = r;
    circle.m_p = centre;
    return addFixture(circle, density, friction, restitution, isSensor, 0);
}

b2Fixture* GameEnginePhysicObject::addEdgeFrom(CGPoint p1, CGPoint p2, bool destroyLastFixture, float density,
                                               float friction, float restitution, bool isSensor) {
    if (!canChangeFixtures("addEdgeFrom")) return nullptr;
    const b2Vec2 v1 = toMeters(p1);
    const b2Vec2 v2 = toMeters(p2);
    if (!v1.IsValid() || !v2.IsValid()) {
        NSLog("addEdgeFrom: an edge from %s to %s is not finite", NSStringFromCGPoint(p1), NSStringFromCGPoint(p2));
        return nullptr;
    }
    // The old fixture goes only after the new end points have passed, so a refused edge leaves it
    // in place. With no last fixture the flag has no effect and the edge is simply added.
    if (destroyLastFixture && lastAddedFixture_) {
        body_->DestroyFixture(lastAddedFixture_);
        lastAddedFixture_ = nullptr;
    }
    b2EdgeShape edge;
    edge.SetTwoSided(v1, v2);
    return addFixture(edge, density, friction, restitution, isSensor, 0);
}

void GameEnginePhysicObject::destroyFixture(b2Fixture* fixture) {
    // Box2D asserts when asked to destroy a fixture through a body that does not own it.
    if (!fixture || !body_ || fixture->GetBody() != body_) return;
    if (!canChangeFixtures("destroyFixture")) return;
    // Forgotten before it is freed, otherwise a later addEdgeFrom with destroyLastFixture would
    // destroy it a second time.
    if (fixture == lastAddedFixture_) lastAddedFixture_ = nullptr;
    body_->DestroyFixture(fixture);
}

void GameEnginePhysicObject::destroyBody() {
    if (!body_) return;
    // The member is cleared before the world is called, so code that runs during the destruction
    // already sees an object without a body.
    b2Body* body = std::exchange(body_, nullptr);
    lastAddedFixture_ = nullptr;
    // The object's own world takes the body even while it steps. The direct Box2D call below
    // serves a body whose world is not the one stored here, or when none is stored.
    if (world_ && world_->world() == body->GetWorld()) {
        world_->destroyBody(body);
    } else if (!body->GetWorld()->IsLocked()) {
        body->GetWorld()->DestroyBody(body);
    } else {
        // Box2D cannot let go of it now; at least the world forgets us.
        body->GetUserData().pointer = 0;
        NSLog("destroyBody: the physics world is stepping; the body stays");
    }
}

// --- motion ---------------------------------------------------------------------

float GameEnginePhysicObject::getPosX() const { return body_ ? body_->GetPosition().x * kGameEnginePointsPerMeter : 0; }

float GameEnginePhysicObject::getPosY() const { return body_ ? body_->GetPosition().y * kGameEnginePointsPerMeter : 0; }

CGPoint GameEnginePhysicObject::getPos() const { return CGPointMake(getPosX(), getPosY()); }

// Differs from getPos, which answers the body's origin. A dynamic body whose only fixture is a
// circle with mass at (8, 0) has its centre of mass 8 points from its origin.
CGPoint GameEnginePhysicObject::getPosition() const {
    if (!body_) return CGPointZero;
    const b2Vec2& centre = body_->GetWorldCenter();
    return GameEnginePhysic::Instance()->convertMetersToPoints(CGPointMake(centre.x, centre.y));
}

CGPoint GameEnginePhysicObject::getVelocity() const {
    if (!body_) return CGPointZero;
    const b2Vec2& v = body_->GetLinearVelocity();
    return CGPointMake(v.x, v.y);
}

float GameEnginePhysicObject::getSpeed() const { return body_ ? body_->GetLinearVelocity().Length() : 0; }

float GameEnginePhysicObject::getAngularVelocity() const { return body_ ? body_->GetAngularVelocity() : 0; }

void GameEnginePhysicObject::setAngularVelocity(float omega) {
    if (body_) body_->SetAngularVelocity(omega);
}

float GameEnginePhysicObject::getAngleInDegress() const {
    return body_ ? body_->GetAngle() * kBodyDegreesPerRadian : 0;
}

void GameEnginePhysicObject::setBodyVelocity(const b2Vec2& v) {
    // Kinematic bodies are accepted here, unlike in applyForce. A velocity other than zero also
    // wakes a sleeping body.
    if (body_ && body_->GetType() != b2_staticBody) body_->SetLinearVelocity(v);
}

void GameEnginePhysicObject::setVelocity(CGPoint v) { setBodyVelocity(b2Vec2(v.x, v.y)); }

void GameEnginePhysicObject::accelerateYBy(float dy) {
    if (!body_) return;
    // v refers to the body's own velocity, so the new vector is built completely from it before
    // setBodyVelocity overwrites it.
    const b2Vec2& v = body_->GetLinearVelocity();
    setBodyVelocity(b2Vec2(v.x, v.y + dy));
}

void GameEnginePhysicObject::adjustVelocityBy(CGPoint d) {
    if (!body_) return;
    const b2Vec2& v = body_->GetLinearVelocity();
    setBodyVelocity(b2Vec2(v.x + d.x, v.y + d.y));
}

void GameEnginePhysicObject::adjustVelocityByRatio(float k) {
    if (!body_) return;
    const b2Vec2& v = body_->GetLinearVelocity();
    // Both parts take the same factor, so the direction holds: 0.5 halves the speed, 0 stops the
    // body and -1 turns it back.
    setBodyVelocity(b2Vec2(v.x * k, v.y * k));
}

void GameEnginePhysicObject::applyForce(CGPoint force) {
    if (body_ && body_->GetType() == b2_dynamicBody) {
        // Acting at the centre of mass, the force adds no spin. Box2D gathers forces until the
        // next step, so several calls before it add up.
        body_->ApplyForce(b2Vec2(force.x, force.y), body_->GetWorldCenter(), true);
    }
}

void GameEnginePhysicObject::applyForceX(float x, float y) { applyForce(CGPointMake(x, y)); }

void GameEnginePhysicObject::applyVariableForce(CGPoint force, float minFactor, float maxFactor) {
    // The bounds become whole hundredths, cut toward zero: 0.5 and 1.5 ask for a number from 50 to
    // 150. A draw of 75 gives 0.75 and turns a force of (10, 20) into (7.5, 15); one draw scales
    // both parts, which keeps the direction.
    const float k = static_cast<float>(GameEngineMath::Instance()->getRandomFrom(static_cast<int>(minFactor * 100),
                                                                                    static_cast<int>(maxFactor * 100))) *
                    0.01f;
    applyForce(CGPointMake(force.x * k, force.y * k));
}

// The four tests are strict, so a body at rest, or an object without a body, moves in no
// direction.
bool GameEnginePhysicObject::isMovingUp() const { return getVelocity().y > 0; }
bool GameEnginePhysicObject::isMovingDown() const { return getVelocity().y < 0; }
bool GameEnginePhysicObject::isMovingLeft() const { return getVelocity().x < 0; }
bool GameEnginePhysicObject::isMovingRight() const { return getVelocity().x > 0; }

// The body's own angle, not one recomputed from its rotation, so that moving
// a body never turns it.
void GameEnginePhysicObject::setBodyTransform(const b2Vec2& position, float angle) {
    // A position or angle that is not finite is dropped without a log line, and the body stays
    // where it was. The velocity is not changed by a move.
    if (body_ && position.IsValid() && std::isfinite(angle)) body_->SetTransform(position, angle);
}

void GameEnginePhysicObject::setPos(CGPoint p) {
    // The body is tested here as well because its angle is read before setBodyTransform can make
    // its own test. The setters below that read a coordinate do the same.
    if (body_) setBodyTransform(toMeters(p), body_->GetAngle());
}

void GameEnginePhysicObject::setPos(CGPoint p, float degrees) { setBodyTransform(toMeters(p), degrees * kRadiansPerDegree); }

void GameEnginePhysicObject::setXPos(float x) {
    if (body_) setBodyTransform(b2Vec2(x * kGameEngineMetersPerPoint, body_->GetPosition().y), body_->GetAngle());
}

void GameEnginePhysicObject::setYPos(float y) {
    if (body_) setBodyTransform(b2Vec2(body_->GetPosition().x, y * kGameEngineMetersPerPoint), body_->GetAngle());
}

void GameEnginePhysicObject::moveBy(CGPoint d) {
    // The offset is in points: (16, 0) moves the body 2 metres to the right.
    if (body_) setBodyTransform(body_->GetPosition() + toMeters(d), body_->GetAngle());
}

void GameEnginePhysicObject::rotateByDegress(float degrees) {
    // The sum is not wrapped: 350 degrees turned by 20 becomes 370. Turning is about the body's
    // origin, which stays in place.
    if (body_) setBodyTransform(body_->GetPosition(), (getAngleInDegress() + degrees) * kRadiansPerDegree);
}

// --- fixtures ---------------------------------------------------------------------

void GameEnginePhysicObject::setRestitution(float restitution) {
    if (!body_) return;
    // Contacts that already exist keep the value they were mixed with; new ones take the changed
    // one. The same holds for friction.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetRestitution(restitution);
}

void GameEnginePhysicObject::setFriction(float friction) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetFriction(friction);
}

void GameEnginePhysicObject::setFilter(const b2Filter& filter) {
    if (!body_) return;
    // Replaces category, mask and group together. Box2D tests existing contacts against the new
    // filter at its next step.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(filter);
}

void GameEnginePhysicObject::setGroupIndex(int16_t group) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        // Works on a copy of each fixture's own filter, so fixtures with different categories or
        // masks keep them.
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = group;
        f->SetFilterData(filter);
    }
}

void GameEnginePhysicObject::setSensor(bool sensor) {
    if (!body_) return;
    // A sensor still reports the start and end of contacts but no longer pushes other bodies.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

// --- contacts -----------------------------------------------------------------------

void GameEnginePhysicObject::collidesWith(GameEnginePhysicObject* other, b2Contact* contact) {
    // The cast gives nullptr both for a missing delegate and for one that does not implement the
    // interface, so either is passed over. A subclass that overrides this must call the base if
    // its delegate is still to be told.
    if (auto* listener = dynamic_cast<GameEnginePhysicObjectDelegate*>(delegate_)) listener->collisionWith(other, contact);
}

// --- debris ---------------------------------------------------------------------------

void GameEnginePhysicObject::setDebrisFrameSource(DebrisFrameSource source) { debrisFrameSource() = std::move(source); }

CCArray* GameEnginePhysicObject::objectsFromSprite(CCSprite* s, CCNode* parent, int xElements, int yElements,
                                                   CGRect area, float density, float friction, float restitution,
                                                   bool isSensor, const std::string& prefix) {
    // s is only tested for null; the sprite measured and cut below is this object's own.
    if (!s || !sprite_) {
        NSLog("objectsFromSpriteWithXElements: object has no sprite!");
        return nullptr;
    }
    if (!world_ || !world_->world()) {
        NSLog("objectsFromSpriteWithXElements: object has no physics world!");
        return nullptr;
    }
    if (prefix.empty() && !sprite_->texture()) {
        NSLog("objectsFromSpriteWithXElements: sprite has no texture to cut!");
        return nullptr;
    }
    CCArray* pieces = CCArray::array();
    // Yields an empty array and not nullptr, and keeps the divisions below from dividing by zero.
    if (xElements <= 0 || yElements <= 0) return pieces;

    // Two grids run side by side: the bounding box, with scale applied, places the bodies, and the
    // texture rectangle says which part of the picture each piece shows.
    const CGRect box = sprite_->boundingBox();
    const CGRect tex = sprite_->textureRect();
    const bool flipped = sprite_->scaleY() == -1.0f;
    const float w = box.size.width / static_cast<float>(xElements);
    const float h = box.size.height / static_cast<float>(yElements);
    const float tw = tex.size.width / static_cast<float>(xElements);
    const float th = tex.size.height / static_cast<float>(yElements);

    for (int i = 0; i < xElements; ++i) {
        for (int j = 0; j < yElements; ++j) {
            // Rows count down from the top edge because y grows upward. A 60 by 40 box at the
            // origin cut 3 by 2 has pieces of 20 by 20; i = 1, j = 0 is centred at (30, 30), and j
            // = 1 at (30, 10).
            const CGPoint centre = CGPointMake(box.origin.x + w / 2 + static_cast<float>(i) * w,
                                               box.origin.y + box.size.height - h / 2 - static_cast<float>(j) * h);
            if (centre.x < area.origin.x || centre.x > area.origin.x + area.size.width || centre.y < area.origin.y ||
                centre.y > area.origin.y + area.size.height) {
                continue;
            }
            // Frames are numbered row by row from the top left, although the loops run by column.
            // In a 3 by 2 cut, i = 1, j = 1 is number 4; when flipped the count runs backwards, so
            // i = 0, j = 0 is number 5.
            const int number = flipped ? xElements * yElements - 1 - i - j * xElements : i + j * xElements;
            GameEnginePhysicObject* piece = objectWithDelegate(nullptr, world_, nullptr);
            // Halved because createBoxBody takes half-extents.
            piece->createBoxBody(world_, centre, w / 2, h / 2, density, friction, restitution, false, isSensor);

            CCSprite* pieceSprite = nullptr;
            if (!prefix.empty()) {
                const std::string frame = NSFormat("%s%d.png", prefix, number);
                pieceSprite = frameSprite(frame, CGPointZero);
                // The piece still joins the result, only without a sprite.
                if (!pieceSprite) NSLog("objectsFromSpriteWithXElements: no frame %s", frame);
            } else {
                // A flipped sprite shows its texture upside down: its top row
                // comes from the far end of the texture rectangle.
                const float rowY = flipped ? tex.origin.y + tex.size.height - static_cast<float>(j + 1) * th
                                           : tex.origin.y + static_cast<float>(j) * th;
                pieceSprite = CCSprite::spriteWithTexture(
                    sprite_->texture(), CGRectMake(tex.origin.x + static_cast<float>(i) * tw, rowY, tw, th));
                // Only pieces cut from the texture are added to the parent here; named frames are
                // left as their source returned them.
                if (parent) parent->addChild(pieceSprite);
            }
            // From here the piece's destructor takes its sprite off the parent.
            piece->setSprite(pieceSprite);
            if (pieceSprite) {
                pieceSprite->setScaleY(-sprite_->scaleY());
                pieceSprite->setScaleX(sprite_->scaleX());
            }
            pieces->addObject(piece);
        }
    }
    return pieces;
}
