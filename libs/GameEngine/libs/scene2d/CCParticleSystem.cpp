/*
 * Builds an emitter from a count or a property list and runs the birth and death of its particles.
 * The inits chain from file to dictionary to count, and the last allocates the pool, so it must
 * succeed before a particle can be added. On each update, step() has beginStep() emit, then walks
 * particleIdx_ over the live records, which lie packed at the front of the pool;
 * removeDeadParticle() closes the gaps. initParticle() turns settings in points into pixels and
 * per-second rates at birth, so a changed speed, size or colour reaches only particles born later.
 */
#include "CCParticleSystem.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Support/CCFileUtils.h"
#include "Support/CGPointExtension.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"
#include "ccTextureConfiguration.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCParticleSystem, CCNode)

namespace {

// random() in [-1, 1): one call per term, in the order of the birth steps.
inline float randomMinusOneToOne() { return static_cast<float>(random()) * (1.0f / 1073741824.0f) - 1.0f; }

// The fixed step of an emitting system.
constexpr float kFixedStep = 1.0f / 60;

// An embedded image is checked against what a texture can be before it is
// inflated whole: the size its header declares must fit the largest texture,
// and the file may be no longer than such an image's file can be.
struct EmbeddedImageCheck {
    // BadStream means not even the head could be inflated. NotATexture is the starting value, so
    // each early return after that refuses the image. Only Inflate lets initWithDictionary unpack
    // the whole stream.
    enum Verdict { BadStream, NotATexture, Inflate } verdict = NotATexture;
    size_t maxLength = 0;  // for Inflate
};

// The header lies within the first bytes (a JPEG's frame header may follow
// some metadata segments).
constexpr unsigned kEmbeddedHeadBytes = 64 * 1024;

// Inflates at most the first 64 KiB, reads the image's size from its header and derives from that
// size how long the whole file may be. The cost of refusing an oversized image is thus bounded by
// the head buffer.
EmbeddedImageCheck checkEmbeddedImage(const unsigned char* compressed, unsigned length) {
    EmbeddedImageCheck check;
    std::vector<unsigned char> head(kEmbeddedHeadBytes);
    const unsigned headLength = inflatePrefix(compressed, length, head.data(), kEmbeddedHeadBytes);
    if (headLength == 0) {
        check.verdict = EmbeddedImageCheck::BadStream;
        return check;
    }
    size_t width = 0, height = 0;
    if (!CGImageSizeFromData(head.data(), headLength, &width, &height)) return check;
    // Held at 0 from below, because a negative limit cast to size_t would become a huge one and
    // let everything through.
    const auto maxSide = static_cast<size_t>(std::max(0, ccTextureDeviceFacts().maxTextureSize));
    // Sides are compared after rounding up to a power of two: a width of 1100 counts as 2048 and
    // fails where the limit is 1024.
    if (!CGImageSizeIsAcceptable(width, height) || nextPowerOfTwo(unsigned(width)) > maxSide ||
        nextPowerOfTwo(unsigned(height)) > maxSide)
        return check;
    // The largest plain encoding: 16-bit RGBA rows with their filter byte,
    // stored without compression, plus a little for framing and metadata.
    const size_t raw = height * (1 + width * 8);
    check.verdict = EmbeddedImageCheck::Inflate;
    // For 1024 x 1024, raw is 1024 * 8193 = 8389632 bytes; a 32nd of that (262176) and 1 MiB
    // (1048576) on top give a limit of 9700384.
    check.maxLength = raw + raw / 32 + (size_t(1) << 20);
    return check;
}

}  // namespace

// --- creation ---------------------------------------------------------------------------------

CCParticleSystem* CCParticleSystem::particleWithFile(const std::string& plistFile) {
    return particleOfClassWithFile<CCParticleSystem>(plistFile);
}

bool CCParticleSystem::init() {
    NSAssert(false, "CCParticleSystem: Init not supported.");
    return false;
}

bool CCParticleSystem::initWithTotalParticles(unsigned numberOfParticles) {
    if (!CCNode::init()) return false;

    // One record more than asked, so that an empty pool is still a pool.
    if (numberOfParticles <= kCCParticleSystemMaxParticles)
        particles_ = static_cast<sCCParticle*>(std::calloc(size_t(numberOfParticles) + 1, sizeof(sCCParticle)));
    // Also taken for a request above the maximum: the allocation was skipped and particles_ is
    // still null.
    if (!particles_) {
        NSLog("Particle system: not enough memory");
        return false;
    }
    // Both start equal. Later totalParticles_ may be lowered and raised again, while
    // allocatedParticles_ stays as the real size of the pool.
    totalParticles_ = allocatedParticles_ = numberOfParticles;

    active_ = true;
    // setTexture() takes exactly this pair as the sign that nobody has chosen a blend function
    // yet.
    blendFunc_ = ccBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
    positionType_ = CCParticlePositionWorld;
    emitterMode_ = CCParticleEmitterModeGravity;
    autoRemoveOnFinish_ = false;

    // Scheduled last, so the failures above leave nothing to unschedule.
    scheduleUpdateWithPriority(1);
    return true;
}

bool CCParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string path = CCFileUtils::fullPathFromRelativePath(plistFile);
    NSDictionary* dictionary = NSDictionary::dictionaryWithContentsOfFile(path);
    if (!dictionary) {
        // Named, and which of the two: a file that is there but not a
        // dictionary's property list is damaged, not missing.
        std::error_code ec;
        // The error_code overload does not throw: a path that cannot be examined answers false and
        // is logged as missing.
        NSLog("scene2d: Particles: %s is %s", plistFile,
              std::filesystem::is_regular_file(path, ec) ? "damaged (not a property list of a particle system)"
                                                         : "missing");
        return false;
    }
    return initWithDictionary(dictionary);
}

// The order matters: the pool comes first because the emission rate needs its count, and the blend
// function is read before the texture because setTexture() may replace a default pair.
bool CCParticleSystem::initWithDictionary(NSDictionary* dictionary) {
    if (!dictionary) return false;
    // A negative count wraps when cast, -1 to 4294967295, and is then refused as larger than the
    // pool limit.
    const unsigned maxParticles = static_cast<unsigned>(dictionary->intForKey("maxParticles"));
    if (!initWithTotalParticles(maxParticles)) return false;

    // From here a refusal must also take the system off the scheduler, which
    // would otherwise keep it.
    auto refuse = [this](const char* why) {
        NSLog("scene2d: %s", why);
        unscheduleUpdate();
        return false;
    };
    auto f = [dictionary](const char* key) { return dictionary->floatForKey(key); };

    angle_ = f("angle");
    angleVar_ = f("angleVariance");
    duration_ = f("duration");
    blendFunc_.src = static_cast<GLenum>(dictionary->intForKey("blendFuncSource"));
    blendFunc_.dst = static_cast<GLenum>(dictionary->intForKey("blendFuncDestination"));

    startColor_ = {f("startColorRed"), f("startColorGreen"), f("startColorBlue"), f("startColorAlpha")};
    startColorVar_ = {f("startColorVarianceRed"), f("startColorVarianceGreen"), f("startColorVarianceBlue"),
                      f("startColorVarianceAlpha")};
    endColor_ = {f("finishColorRed"), f("finishColorGreen"), f("finishColorBlue"), f("finishColorAlpha")};
    endColorVar_ = {f("finishColorVarianceRed"), f("finishColorVarianceGreen"), f("finishColorVarianceBlue"),
                    f("finishColorVarianceAlpha")};

    startSize_ = f("startParticleSize");
    startSizeVar_ = f("startParticleSizeVariance");
    endSize_ = f("finishParticleSize");
    endSizeVar_ = f("finishParticleSizeVariance");

    // The file's source position places the node; sourcePosition stays (0, 0).
    setPosition(ccp(f("sourcePositionx"), f("sourcePositiony")));
    posVar_ = ccp(f("sourcePositionVariancex"), f("sourcePositionVariancey"));

    startSpin_ = f("rotationStart");
    startSpinVar_ = f("rotationStartVariance");
    endSpin_ = f("rotationEnd");
    endSpinVar_ = f("rotationEndVariance");

    emitterMode_ = dictionary->intForKey("emitterType");
    // Only the chosen mode's settings are written, since both modes share one storage. An unknown
    // mode is refused before either is touched.
    if (emitterMode_ == CCParticleEmitterModeGravity) {
        mode_.A.gravity = ccp(f("gravityx"), f("gravityy"));
        mode_.A.speed = f("speed");
        mode_.A.speedVar = f("speedVariance");
        mode_.A.radialAccel = f("radialAcceleration");
        mode_.A.radialAccelVar = f("radialAccelVariance");
        mode_.A.tangentialAccel = f("tangentialAcceleration");
        mode_.A.tangentialAccelVar = f("tangentialAccelVariance");
    } else if (emitterMode_ == CCParticleEmitterModeRadius) {
        // A particle starts at the file's maximum radius and ends at its minimum: from 100 to 0
        // over 2 s it closes in by 50 points per second.
        mode_.B.startRadius = f("maxRadius");
        mode_.B.startRadiusVar = f("maxRadiusVariance");
        mode_.B.endRadius = f("minRadius");
        // There is no variance key for the minimum radius here, so all particles head for the same
        // end radius.
        mode_.B.endRadiusVar = 0;
        mode_.B.rotatePerSecond = f("rotatePerSecond");
        mode_.B.rotatePerSecondVar = f("rotatePerSecondVariance");
    } else {
        return refuse("Invalid emitterType in config file");
    }

    life_ = f("particleLifespan");
    lifeVar_ = f("particleLifespanVariance");
    // The rate that keeps the pool about full: 200 particles living 4 s each need 50 births per
    // second.
    emissionRate_ = static_cast<float>(totalParticles_) / life_;

    // The texture: a file by name wins; otherwise the embedded image, cached
    // under the same name so that the next system of this file finds it.
    const std::string textureName = dictionary->stringForKey("textureFileName");
    CCTexture2D* texture = textureName.empty() ? nullptr : CCTextureCache::sharedTextureCache()->addImage(textureName);
    if (texture) {
        setTexture(texture);
    } else {
        const std::string textureData = dictionary->stringForKey("textureImageData");
        if (textureData.empty()) return refuse("CCParticleSystem: Couldn't load texture");

        unsigned char* decoded = nullptr;
        const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(textureData.data()),
                                               static_cast<unsigned>(textureData.size()), &decoded);
        if (!decoded) return refuse("CCParticleSystem: error decoding textureImageData");

        const EmbeddedImageCheck check = checkEmbeddedImage(decoded, static_cast<unsigned>(decodedLength));
        unsigned char* inflated = nullptr;
        unsigned inflatedLength = 0;
        // An image judged NotATexture is not inflated and raises no unzip error; it falls through
        // to the final texture check, which refuses it.
        if (check.verdict == EmbeddedImageCheck::Inflate)
            inflatedLength = inflateToMemory(decoded, static_cast<unsigned>(decodedLength), &inflated, check.maxLength);
        // Freed before the check below, so that a refusal does not leak the decoded bytes.
        std::free(decoded);
        if (check.verdict == EmbeddedImageCheck::BadStream || (check.verdict == EmbeddedImageCheck::Inflate && !inflated))
            return refuse("CCParticleSystem: error ungzipping textureImageData");
        if (inflated) {
            // Decoded straight from the inflated bytes: no copy of them.
            Ref<CGImage> image = Ref<CGImage>::adopt(CGImageCreateWithImageData(inflated, inflatedLength));
            std::free(inflated);
            if (image) setTexture(CCTextureCache::sharedTextureCache()->addCGImage(image.get(), textureName));
        }
    }
    // Catches what got this far without a texture: an image judged unfit, bytes that did not
    // decode to an image, or a cache that returned none.
    if (!texture_) return refuse("CCParticleSystem: error loading the texture");
    return true;
}

// The pool came from calloc, hence free; after a refused init the pointer may be null, which free
// accepts.
CCParticleSystem::~CCParticleSystem() { std::free(particles_); }

// --- control ----------------------------------------------------------------------------------

void CCParticleSystem::stopSystem() {
    // The update stays scheduled: beginStep() skips emission from now on and passes the real delta
    // time through, so the remaining particles age normally.
    active_ = false;
    elapsed_ = duration_;
    // Drops the time saved up towards the next birth, so a later resetSystem() starts counting
    // from zero.
    emitCounter_ = 0;
}

void CCParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    // With no time left, each record falls to zero or below at the next step's subtraction and is
    // removed there. The loop borrows particleIdx_, which beginStep() sets back to 0.
    for (particleIdx_ = 0; particleIdx_ < particleCount_; ++particleIdx_) particles_[particleIdx_].timeToLive = 0;
}

// At or over the limit: the limit may have been lowered below the live count.
bool CCParticleSystem::isFull() const { return particleCount_ >= totalParticles_; }

bool CCParticleSystem::addParticle() {
    if (isFull()) return false;
    // Fills the first record after the live ones; it is counted only once it is complete.
    initParticle(&particles_[particleCount_]);
    particleCount_++;
    return true;
}

// With 100 allocated, asking for 500 gives 100. Asking for 20 while 80 are live removes none of
// them: births wait until fewer than 20 remain. The emission rate is not adjusted.
void CCParticleSystem::setTotalParticles(unsigned total) { totalParticles_ = std::min(total, allocatedParticles_); }

// Draws each value as base plus variance times a random factor, then stores the change per second
// that reaches the end value when the life runs out. Records are reused, so a field skipped here
// keeps what the previous particle left.
void CCParticleSystem::initParticle(sCCParticle* p) {
    // A variance larger than the life can give 0, which makes the rates below infinite or NaN.
    // They are not applied: step() takes its time off first and drops a record with nothing left
    // before moving it.
    p->timeToLive = std::max(0.0f, life_ + lifeVar_ * randomMinusOneToOne());

    // Relative to the emitter: source 0 with variance 10 at scale 2 lands between -20 and 20
    // pixels. In radius mode the first move overwrites this position from angle and radius.
    p->position.x = (sourcePosition_.x + posVar_.x * randomMinusOneToOne()) * CC_CONTENT_SCALE_FACTOR();
    p->position.y = (sourcePosition_.y + posVar_.y * randomMinusOneToOne()) * CC_CONTENT_SCALE_FACTOR();

    ccColor4F start;
    start.r = clampValue(startColor_.r + startColorVar_.r * randomMinusOneToOne(), 0, 1);
    start.g = clampValue(startColor_.g + startColorVar_.g * randomMinusOneToOne(), 0, 1);
    start.b = clampValue(startColor_.b + startColorVar_.b * randomMinusOneToOne(), 0, 1);
    start.a = clampValue(startColor_.a + startColorVar_.a * randomMinusOneToOne(), 0, 1);
    ccColor4F end;
    end.r = clampValue(endColor_.r + endColorVar_.r * randomMinusOneToOne(), 0, 1);
    end.g = clampValue(endColor_.g + endColorVar_.g * randomMinusOneToOne(), 0, 1);
    end.b = clampValue(endColor_.b + endColorVar_.b * randomMinusOneToOne(), 0, 1);
    end.a = clampValue(endColor_.a + endColorVar_.a * randomMinusOneToOne(), 0, 1);
    p->color = start;
    // Alpha going from 1 to 0 over 2 s changes by -0.5 per second. Both ends were clamped first,
    // so the straight path between them stays within 0 to 1.
    p->deltaColor.r = (end.r - start.r) / p->timeToLive;
    p->deltaColor.g = (end.g - start.g) / p->timeToLive;
    p->deltaColor.b = (end.b - start.b) / p->timeToLive;
    p->deltaColor.a = (end.a - start.a) / p->timeToLive;

    const float startS = std::max(0.0f, startSize_ + startSizeVar_ * randomMinusOneToOne());
    p->size = startS * CC_CONTENT_SCALE_FACTOR();
    // The marker is compared with the plain setting, before any variance, and this branch draws no
    // random number.
    if (endSize_ == kCCParticleStartSizeEqualToEndSize) {
        p->deltaSize = 0;
    } else {
        const float endS = std::max(0.0f, endSize_ + endSizeVar_ * randomMinusOneToOne());
        // From 32 to 8 points at scale 2 over 4 s: (16 - 64) / 4 = -12 pixels per second.
        p->deltaSize = (endS * CC_CONTENT_SCALE_FACTOR() - p->size) / p->timeToLive;
    }

    const float startA = startSpin_ + startSpinVar_ * randomMinusOneToOne();
    const float endA = endSpin_ + endSpinVar_ * randomMinusOneToOne();
    p->rotation = startA;
    p->deltaRotation = (endA - startA) / p->timeToLive;

    // step() subtracts the emitter's travel since birth. Born at x = 5 with the emitter at 100,
    // now at 130, a particle is drawn at 5 - 30 = -25, still 105 in the world. An attached
    // particle leaves startPosition unset, as step() does not read it then.
    if (positionType_ == CCParticlePositionWorld) {
        p->startPosition = ccpMult(convertToWorldSpace(CGPointZero), CC_CONTENT_SCALE_FACTOR());
    } else if (positionType_ == CCParticlePositionParent) {
        p->startPosition = ccpMult(position_, CC_CONTENT_SCALE_FACTOR());
    }

    const float a = CC_DEGREES_TO_RADIANS(angle_ + angleVar_ * randomMinusOneToOne());

    if (emitterMode_ == CCParticleEmitterModeGravity) {
        const float v = (mode_.A.speed + mode_.A.speedVar * randomMinusOneToOne()) * CC_CONTENT_SCALE_FACTOR();
        // The angle runs counterclockwise from the x axis: 0 degrees gives (v, 0), 90 degrees
        // gives (0, v) up to rounding.
        p->mode.A.dir = ccp(std::cos(a) * v, std::sin(a) * v);
        p->mode.A.radialAccel =
            (mode_.A.radialAccel + mode_.A.radialAccelVar * randomMinusOneToOne()) * CC_CONTENT_SCALE_FACTOR();
        p->mode.A.tangentialAccel =
            (mode_.A.tangentialAccel + mode_.A.tangentialAccelVar * randomMinusOneToOne()) * CC_CONTENT_SCALE_FACTOR();
    } else {
        const float r1 = randomMinusOneToOne();
        // Drawn even when the end radius equals the start one, unlike the end size, so the number
        // of random calls here does not depend on that setting.
        const float r2 = randomMinusOneToOne();
        const float startRadius = mode_.B.startRadius + mode_.B.startRadiusVar * r1;
        const float endRadius = mode_.B.endRadius + mode_.B.endRadiusVar * r2;
        p->mode.B.radius = startRadius * CC_CONTENT_SCALE_FACTOR();
        // As with the size, the marker is tested on the setting itself and not on the varied
        // endRadius.
        if (mode_.B.endRadius == kCCParticleStartRadiusEqualToEndRadius)
            p->mode.B.deltaRadius = 0;
        else
            p->mode.B.deltaRadius = (endRadius * CC_CONTENT_SCALE_FACTOR() - p->mode.B.radius) / p->timeToLive;
        p->mode.B.angle = a;
        p->mode.B.degreesPerSecond =
            CC_DEGREES_TO_RADIANS(mode_.B.rotatePerSecond + mode_.B.rotatePerSecondVar * randomMinusOneToOne());
    }
}

// Replaces dt by the fixed step only while emitting with a nonzero rate; the returned value is
// what step() must age and move by. Births come first, so new particles already move in this step.
float CCParticleSystem::beginStep(float dt, CGPoint* trackingPosition) {
    if (active_ && emissionRate_ != 0) {
        dt = kFixedStep;
        const float rate = 1.0f / emissionRate_;
        emitCounter_ += dt;
        // Here rate is the seconds between births. At 100 per second it is 0.01: the first step of
        // 0.0167 emits one particle and carries 0.0067 over, the second reaches 0.0233 and emits
        // two. Without the carried remainder the rate would depend on the step length.
        while (particleCount_ < totalParticles_ && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        // The infinite duration is -1 and would count as passed at once, so it is tested first. A
        // duration of 0 ends after one step's emission. Stopping here does not change dt for the
        // current step.
        if (duration_ != kCCParticleDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    // Set after emission so that the walk in step() covers old and new particles alike. The
    // tracking position is worked out once per step and shared by all of them.
    particleIdx_ = 0;
    *trackingPosition = CGPointZero;
    if (positionType_ == CCParticlePositionWorld)
        *trackingPosition = ccpMult(convertToWorldSpace(CGPointZero), CC_CONTENT_SCALE_FACTOR());
    else if (positionType_ == CCParticlePositionParent)
        *trackingPosition = ccpMult(position_, CC_CONTENT_SCALE_FACTOR());
    return dt;
}

// Needs at least one live particle and particleIdx_ on the dead one. With 5 live and index 1 dead,
// record 4 is copied to slot 1 and the count becomes 4; step() does not advance, so the moved
// record still gets its turn. The order of particles is not kept.
bool CCParticleSystem::removeDeadParticle() {
    // The last live record fills the hole and is processed next.
    if (particleIdx_ != particleCount_ - 1) particles_[particleIdx_] = particles_[particleCount_ - 1];
    particleCount_--;

    // Tested only when a particle dies, so a system that has never emitted stays where it is.
    if (particleCount_ == 0 && autoRemoveOnFinish_) {
        // Removal from the parent may drop the last other reference; this one keeps the object
        // alive until the block is left. After that it may be gone, which is why step() returns on
        // true without touching a member or calling postStep().
        Ref<CCParticleSystem> keep(this);
        unscheduleUpdate();
        if (parent_) parent_->removeChild(this, true);
        return true;
    }
    return false;
}

void CCParticleSystem::update(float dt) {
    step(dt, [this](sCCParticle* p, CGPoint newPosition) { updateQuadWithParticle(p, newPosition); });
}

void CCParticleSystem::updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition) {
    (void)particle;
    (void)newPosition;
}

// Called after the walk even when no particle is live, but not when the system removed itself
// during it.
void CCParticleSystem::postStep() {}

// --- mode properties -----------------------------------------------------------------------------

#define CC_GRAVITY_PROPERTY(type, getter, setter, field)                                          \
    type CCParticleSystem::getter() const {                                                       \
        NSAssert(emitterMode_ == CCParticleEmitterModeGravity, "Particle Mode should be Gravity"); \
        return mode_.A.field;                                                                     \
    }                                                                                             \
    void CCParticleSystem::setter(type value) {                                                   \
        NSAssert(emitterMode_ == CCParticleEmitterModeGravity, "Particle Mode should be Gravity"); \
        mode_.A.field = value;                                                                    \
    }
// Both macros check the mode because the settings share one union: a value set through the wrong
// mode would overwrite an unrelated setting. So call setEmitterMode() before these setters, and
// after a switch set every value of the new mode, as the old bytes remain.
#define CC_RADIUS_PROPERTY(getter, setter, field)                                                \
    float CCParticleSystem::getter() const {                                                     \
        NSAssert(emitterMode_ == CCParticleEmitterModeRadius, "Particle Mode should be Radius"); \
        return mode_.B.field;                                                                    \
    }                                                                                            \
    void CCParticleSystem::setter(float value) {                                                 \
        NSAssert(emitterMode_ == CCParticleEmitterModeRadius, "Particle Mode should be Radius"); \
        mode_.B.field = value;                                                                   \
    }

CC_GRAVITY_PROPERTY(CGPoint, gravity, setGravity, gravity)
CC_GRAVITY_PROPERTY(float, speed, setSpeed, speed)
CC_GRAVITY_PROPERTY(float, speedVar, setSpeedVar, speedVar)
CC_GRAVITY_PROPERTY(float, tangentialAccel, setTangentialAccel, tangentialAccel)
CC_GRAVITY_PROPERTY(float, tangentialAccelVar, setTangentialAccelVar, tangentialAccelVar)
CC_GRAVITY_PROPERTY(float, radialAccel, setRadialAccel, radialAccel)
CC_GRAVITY_PROPERTY(float, radialAccelVar, setRadialAccelVar, radialAccelVar)
CC_RADIUS_PROPERTY(startRadius, setStartRadius, startRadius)
CC_RADIUS_PROPERTY(startRadiusVar, setStartRadiusVar, startRadiusVar)
CC_RADIUS_PROPERTY(endRadius, setEndRadius, endRadius)
CC_RADIUS_PROPERTY(endRadiusVar, setEndRadiusVar, endRadiusVar)
CC_RADIUS_PROPERTY(rotatePerSecond, setRotatePerSecond, rotatePerSecond)
CC_RADIUS_PROPERTY(rotatePerSecondVar, setRotatePerSecondVar, rotatePerSecondVar)

#undef CC_GRAVITY_PROPERTY
#undef CC_RADIUS_PROPERTY

// --- texture and blending ---------------------------------------------------------------------

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    // Null drops the texture and leaves the blend function alone. The switch below goes one way: a
    // premultiplied texture set later does not bring the default pair back, but
    // setBlendAdditive(false) does.
    texture_ = texture;
    // A texture without premultiplied alpha needs its colour scaled by alpha,
    // unless someone chose another blend function already.
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc_.src == CC_BLEND_SRC &&
        blendFunc_.dst == CC_BLEND_DST)
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE};
    } else if (texture_ && !texture_->hasPremultipliedAlpha()) {
        blendFunc_ = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        // Also chosen without a texture; being the default pair, it lets a later setTexture()
        // still adapt it.
        blendFunc_ = ccBlendFunc{CC_BLEND_SRC, CC_BLEND_DST};
    }
}

// Judged from the current pair, so the same pair given through setBlendFunc() counts as additive
// too.
bool CCParticleSystem::blendAdditive() const { return blendFunc_.src == GL_SRC_ALPHA && blendFunc_.dst == GL_ONE; }
