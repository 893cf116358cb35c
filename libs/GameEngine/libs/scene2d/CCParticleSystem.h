#pragma once
// The particle emitter: a node that owns a fixed pool of particle records,
// emits new particles at a steady rate, moves every live particle once per
// scheduler tick in gravity or radius mode, and hands each one with its
// drawing position to the renderer hook. It draws nothing itself: the point
// and quad renderers (CCParticleSystemPoint, CCParticleSystemQuad) do.
//
// While it emits, every update steps by exactly 1/60 s whatever the frame
// time, so effects look the same at any frame rate; a stopped emitter lets
// its particles run out with the real delta time.
//
// Configuration values (positions, sizes, speeds, radii) are in points; the
// particle records are in pixels (multiplied by the effective content scale
// at birth). Angles in the configuration are degrees.
#include <algorithm>
#include <cmath>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTexture2D.h"
#include "Foundation/Ref.h"
#include "Support/CGPointExtension.h"
#include "ccTypes.h"

class NSDictionary;

// How the emitter moves its particles.
enum CCParticleEmitterMode : int {
    CCParticleEmitterModeGravity = 0,  // speed and direction, gravity, radial and tangential acceleration
    CCParticleEmitterModeRadius = 1,   // circling the emitter with a changing radius
};
constexpr int kCCParticleModeGravity = CCParticleEmitterModeGravity;
constexpr int kCCParticleModeRadius = CCParticleEmitterModeRadius;

// How live particles follow a moving emitter.
enum CCParticlePositionType : int {
    CCParticlePositionWorld = 0,     // they stay where they were born in the world
    CCParticlePositionParent = 1,    // they stay where they were born in the parent's space
    CCParticlePositionAttached = 2,  // they move with the emitter (any other value too)
};

// A duration that never ends.
constexpr float kCCParticleDurationInfinity = -1.0f;
// An end size or end radius equal to the start one.
constexpr float kCCParticleStartSizeEqualToEndSize = -1.0f;
constexpr float kCCParticleStartRadiusEqualToEndRadius = -1.0f;

// One particle (pixels, seconds, degrees unless said).
struct sCCParticle {
    CGPoint position;       // relative to the emitter's origin
    CGPoint startPosition;  // the emitter's position at birth (world or parent space)
    ccColor4F color;
    ccColor4F deltaColor;  // per second
    float size;
    float deltaSize;
    float rotation;
    float deltaRotation;
    float timeToLive;  // seconds left
    union Mode {
        Mode() : A{} {}
        struct {
            CGPoint dir;  // velocity, pixels per second
            float radialAccel;
            float tangentialAccel;
        } A;
        struct {
            float angle;             // radians
            float degreesPerSecond;  // radians per second, despite the name
            float radius;
            float deltaRadius;
        } B;
    } mode;
};

class CCParticleSystem : public CCNode, public CCTextureProtocol {
    NS_CLASS(CCParticleSystem, CCNode)

    // --- creation ---
    // A system of the receiving class read from a particle property list
    // (see initWithDictionary); autoreleased, or nullptr.
    static CCParticleSystem* particleWithFile(const std::string& plistFile);

    // Not supported: asserts "CCParticleSystem: Init not supported.".
    bool init() override;
    // The designated initialiser: a zero-filled pool of `numberOfParticles`
    // records, the defaults (active, additive off, gravity mode, world
    // positions) and an update every tick at priority 1 while running. False,
    // after logging "Particle system: not enough memory", when the pool cannot
    // be had (more than kCCParticleSystemMaxParticles).
    virtual bool initWithTotalParticles(unsigned numberOfParticles);
    // The property list at the path (fullPathFromRelativePath). False, with a
    // log line, when it is missing or holds no dictionary.
    bool initWithFile(const std::string& plistFile);
    // Every setting from the dictionary's keys (see the .cpp), the capacity
    // from "maxParticles", the texture by "textureFileName" or from the
    // gzip/zlib-compressed, Base64-written image in "textureImageData". False,
    // with a log line, for an unknown "emitterType" or when no texture can be had.
    bool initWithDictionary(NSDictionary* dictionary);
    ~CCParticleSystem() override;

    // --- control ---
    // No more emission; live particles run out their lives.
    void stopSystem();
    // Emitting again from elapsed 0; every live particle dies in the next update.
    void resetSystem();
    bool isFull() const;
    // One particle now, emitting or not (bursts); false when the pool is full.
    bool addParticle();
    // Fills the record for a new particle.
    void initParticle(sCCParticle* particle);
    // One step: emission, then every live particle moved and handed to the renderer.
    void update(float dt) override;

    // --- renderer hooks (empty here) ---
    // Once per live particle with its drawing position (pixels, node space);
    // particleIdx() is its index meanwhile.
    virtual void updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition);
    // Once after all particles of a step.
    virtual void postStep();

    // --- properties ---
    bool active() const { return active_; }
    float duration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    float elapsed() const { return elapsed_; }
    CGPoint sourcePosition() const { return sourcePosition_; }
    void setSourcePosition(CGPoint position) { sourcePosition_ = position; }
    CGPoint posVar() const { return posVar_; }
    void setPosVar(CGPoint posVar) { posVar_ = posVar; }
    unsigned particleCount() const { return particleCount_; }
    unsigned particleIdx() const { return particleIdx_; }
    float life() const { return life_; }
    void setLife(float life) { life_ = life; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float lifeVar) { lifeVar_ = lifeVar; }
    float angle() const { return angle_; }
    void setAngle(float angle) { angle_ = angle; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float angleVar) { angleVar_ = angleVar; }
    ccColor4F startColor() const { return startColor_; }
    void setStartColor(ccColor4F color) { startColor_ = color; }
    ccColor4F startColorVar() const { return startColorVar_; }
    void setStartColorVar(ccColor4F color) { startColorVar_ = color; }
    ccColor4F endColor() const { return endColor_; }
    void setEndColor(ccColor4F color) { endColor_ = color; }
    ccColor4F endColorVar() const { return endColorVar_; }
    void setEndColorVar(ccColor4F color) { endColorVar_ = color; }
    float startSpin() const { return startSpin_; }
    virtual void setStartSpin(float spin) { startSpin_ = spin; }
    float startSpinVar() const { return startSpinVar_; }
    virtual void setStartSpinVar(float spin) { startSpinVar_ = spin; }
    float endSpin() const { return endSpin_; }
    virtual void setEndSpin(float spin) { endSpin_ = spin; }
    float endSpinVar() const { return endSpinVar_; }
    virtual void setEndSpinVar(float spin) { endSpinVar_ = spin; }
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float emitCounter() const { return emitCounter_; }
    unsigned totalParticles() const { return totalParticles_; }
    // The number of particles the pool may hold, at most what was allocated
    // (a larger number is held at that).
    void setTotalParticles(unsigned total);
    // What initWithTotalParticles allocated.
    unsigned allocatedParticles() const { return allocatedParticles_; }
    float startSize() const { return startSize_; }
    virtual void setStartSize(float size) { startSize_ = size; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float size) { startSizeVar_ = size; }
    float endSize() const { return endSize_; }
    virtual void setEndSize(float size) { endSize_ = size; }
    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float size) { endSizeVar_ = size; }
    int positionType() const { return positionType_; }
    void setPositionType(int type) { positionType_ = type; }
    bool autoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    int emitterMode() const { return emitterMode_; }
    void setEmitterMode(int mode) { emitterMode_ = mode; }
    // The live records (particleCount() of them).
    const sCCParticle* particles() const { return particles_; }

    // --- gravity mode (each asserts "Particle Mode should be Gravity" in radius mode) ---
    CGPoint gravity() const;
    void setGravity(CGPoint gravity);
    float speed() const;
    void setSpeed(float speed);
    float speedVar() const;
    void setSpeedVar(float speedVar);
    float tangentialAccel() const;
    void setTangentialAccel(float accel);
    float tangentialAccelVar() const;
    void setTangentialAccelVar(float accelVar);
    float radialAccel() const;
    void setRadialAccel(float accel);
    float radialAccelVar() const;
    void setRadialAccelVar(float accelVar);

    // --- radius mode (each asserts "Particle Mode should be Radius" in gravity mode) ---
    float startRadius() const;
    void setStartRadius(float radius);
    float startRadiusVar() const;
    void setStartRadiusVar(float radiusVar);
    float endRadius() const;
    void setEndRadius(float radius);
    float endRadiusVar() const;
    void setEndRadiusVar(float radiusVar);
    float rotatePerSecond() const;
    void setRotatePerSecond(float degrees);
    float rotatePerSecondVar() const;
    void setRotatePerSecondVar(float degrees);

    // --- CCTextureProtocol ---
    CCTexture2D* texture() const override { return texture_.get(); }
    // Retains it; a texture without premultiplied alpha turns a default blend
    // (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) into (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }
    // YES: (GL_SRC_ALPHA, GL_ONE). NO: the blend the texture calls for.
    void setBlendAdditive(bool additive);
    bool blendAdditive() const;

protected:
    template <class T>
    static T* particleOfClassWithFile(const std::string& plistFile) {
        return NSMakeAutoreleased<T>([&](T* p) { return p->initWithFile(plistFile); });
    }

    // One update with `write(particle, drawingPosition)` called for each live
    // particle. update() passes the virtual hook; a renderer passes its own
    // write so that the per-particle work is inlined.
    template <class Write>
    void step(float dt, Write&& write);
    // Emission and the tracking position; answers the step to move by.
    float beginStep(float dt, CGPoint* trackingPosition);
    // Moves the particle at particleIdx by the step (it is alive).
    void moveParticle(sCCParticle* p, float dt) const;
    // The particle at particleIdx died: the last live record takes its place.
    // True when the system then removed itself and the update must end.
    bool removeDeadParticle();

    bool active_ = false;
    float duration_ = 0;
    float elapsed_ = 0;
    CGPoint sourcePosition_;
    CGPoint posVar_;
    float angle_ = 0;
    float angleVar_ = 0;
    int emitterMode_ = CCParticleEmitterModeGravity;
    // The two modes' settings share their storage.
    union ModeSettings {
        ModeSettings() : A{} {}
        struct {
            CGPoint gravity;  // pixels per second squared: not scaled
            float speed;
            float speedVar;
            float tangentialAccel;
            float tangentialAccelVar;
            float radialAccel;
            float radialAccelVar;
        } A;
        struct {
            float startRadius;
            float startRadiusVar;
            float endRadius;
            float endRadiusVar;
            float rotatePerSecond;
            float rotatePerSecondVar;
        } B;
    } mode_;
    float startSize_ = 0;
    float startSizeVar_ = 0;
    float endSize_ = 0;
    float endSizeVar_ = 0;
    float life_ = 0;
    float lifeVar_ = 0;
    ccColor4F startColor_;
    ccColor4F startColorVar_;
    ccColor4F endColor_;
    ccColor4F endColorVar_;
    float startSpin_ = 0;
    float startSpinVar_ = 0;
    float endSpin_ = 0;
    float endSpinVar_ = 0;
    sCCParticle* particles_ = nullptr;
    unsigned totalParticles_ = 0;
    unsigned allocatedParticles_ = 0;
    unsigned particleCount_ = 0;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    Ref<CCTexture2D> texture_;
    ccBlendFunc blendFunc_;
    int positionType_ = CCParticlePositionWorld;
    bool autoRemoveOnFinish_ = false;
    unsigned particleIdx_ = 0;
};

// A particle's colour as the bytes its vertices carry: each channel times 255,
// truncated. Values that drifted out of 0..1 (or are not numbers) are held
// at the ends rather than wrapping.
inline GLubyte ccParticleColorByte(float channel) {
    const float v = channel * 255;
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<GLubyte>(v);
}
inline ccColor4B ccParticleColorBytes(const ccColor4F& c) {
    return {ccParticleColorByte(c.r), ccParticleColorByte(c.g), ccParticleColorByte(c.b), ccParticleColorByte(c.a)};
}

inline void CCParticleSystem::moveParticle(sCCParticle* p, float dt) const {
    if (emitterMode_ == CCParticleEmitterModeGravity) {
        CGPoint radial = CGPointZero;
        // A particle at the origin has no direction to accelerate in.
        if (p->position.x != 0 || p->position.y != 0) radial = pointNormalize(p->position);
        CGPoint tangential = ccp(-radial.y, radial.x);
        radial = ccpMult(radial, p->mode.A.radialAccel);
        tangential = ccpMult(tangential, p->mode.A.tangentialAccel);
        const CGPoint acceleration = ccpAdd(ccpAdd(radial, tangential), mode_.A.gravity);
        p->mode.A.dir = ccpAdd(p->mode.A.dir, ccpMult(acceleration, dt));
        p->position = ccpAdd(p->position, ccpMult(p->mode.A.dir, dt));
    } else {
        p->mode.B.angle += p->mode.B.degreesPerSecond * dt;
        p->mode.B.radius += p->mode.B.deltaRadius * dt;
        p->position.x = -std::cos(p->mode.B.angle) * p->mode.B.radius;
        p->position.y = -std::sin(p->mode.B.angle) * p->mode.B.radius;
    }

    p->color.r += p->deltaColor.r * dt;
    p->color.g += p->deltaColor.g * dt;
    p->color.b += p->deltaColor.b * dt;
    p->color.a += p->deltaColor.a * dt;
    p->size = std::max(0.0f, p->size + p->deltaSize * dt);
    p->rotation += p->deltaRotation * dt;
}

template <class Write>
void CCParticleSystem::step(float dt, Write&& write) {
    CGPoint currentPosition;
    dt = beginStep(dt, &currentPosition);
    const bool tracked = positionType_ == CCParticlePositionWorld || positionType_ == CCParticlePositionParent;
    while (particleIdx_ < particleCount_) {
        sCCParticle* p = &particles_[particleIdx_];
        p->timeToLive -= dt;
        if (p->timeToLive > 0) {
            moveParticle(p, dt);
            CGPoint newPosition = p->position;
            if (tracked) newPosition = ccpSub(p->position, ccpSub(currentPosition, p->startPosition));
            write(p, newPosition);
            particleIdx_++;
        } else if (removeDeadParticle()) {
            return;
        }
    }
    postStep();
}

// The largest pool a system allocates: a bigger request (a bad particle file)
// is refused like an allocation that fails.
constexpr unsigned kCCParticleSystemMaxParticles = 65536;
