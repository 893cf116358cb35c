/*
 * Sets up ready-made particle effects, each a quad particle system whose init passes a default
 * pool size to its own initWithTotalParticles. That method lets the base class set up the pool,
 * gives up with false if this fails, and then fills in motion, life, size, colour, texture and
 * blending. The order of the setters matters where a later line reads an earlier result: the
 * emission rate is worked out from the pool size and the life or duration already stored. Paired
 * values are a mean and a variance, so a particle gets the mean plus or minus up to the variance.
 */
#include "CCParticleExamples.h"

#include "CCNodeServices.h"
#include "CCTextureCache.h"
#include "Support/CGPointExtension.h"

namespace {

// The window size when the preset is made (points, orientation-swapped).
CGSize presetWinSize() { return ccDirectorWinSize(); }

// The texture cache hands back the image it has already loaded, so the presets share one texture.
CCTexture2D* presetTexture() { return CCTextureCache::sharedTextureCache()->addImage("fire.png"); }

ccColor4F presetColor(float r, float g, float b, float a) { return {r, g, b, a}; }

}  // namespace

// The count is only the default pool size. A caller of initWithTotalParticles may pass another
// one, and the presets that derive their rate from totalParticles_ then emit faster or slower to
// match.
#define CC_PARTICLE_PRESET_BASICS(Name, count)                                   \
    NS_IMPLEMENT_CLASS(Name, CCParticleSystemQuad)                               \
    Name* Name::node() { return NSCreate<Name>(); }                              \
    bool Name::init() { return initWithTotalParticles(count); }

CC_PARTICLE_PRESET_BASICS(CCParticleFireworks, 1500)
CC_PARTICLE_PRESET_BASICS(CCParticleFire, 250)
CC_PARTICLE_PRESET_BASICS(CCParticleSun, 350)
CC_PARTICLE_PRESET_BASICS(CCParticleGalaxy, 200)
CC_PARTICLE_PRESET_BASICS(CCParticleFlower, 250)
CC_PARTICLE_PRESET_BASICS(CCParticleMeteor, 150)
CC_PARTICLE_PRESET_BASICS(CCParticleSpiral, 500)
CC_PARTICLE_PRESET_BASICS(CCParticleExplosion, 700)
CC_PARTICLE_PRESET_BASICS(CCParticleSmoke, 200)
CC_PARTICLE_PRESET_BASICS(CCParticleSnow, 700)
CC_PARTICLE_PRESET_BASICS(CCParticleRain, 1000)

#undef CC_PARTICLE_PRESET_BASICS

bool CCParticleFireworks::initWithTotalParticles(unsigned count) {
    // The base call comes first because it sets totalParticles_, which the emission rate below
    // needs.
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    // Read once, so the emitter does not follow a later change of the window size. With no winSize
    // hook installed the size is zero and the emitter sits at the origin.
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    // The mode is chosen before the gravity, speed and acceleration values, which belong to it.
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, -90));
    // Against a gravity of -90, a particle shot straight up at 180 climbs for 2 seconds, peaks 180
    // above the emitter and is back at its height after 4, about the end of its life of 2.5 to 4.5
    // seconds.
    setSpeed(180);
    setSpeedVar(50);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setAngle(90);
    setAngleVar(20);
    setPosition(ccp(win.width / 2, win.height / 2));
    setLife(3.5f);
    setLifeVar(1);
    setStartSize(8.0f);
    setStartSizeVar(2.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    // Emitting one pool per mean life keeps about the whole pool alive: 1500 / 3.5 is some 429
    // particles a second. life_ must be set by now.
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.5f, 0.5f, 0.5f, 1.0f));
    // 0.5 plus or minus 0.5 spans the full range from 0 to 1 in red, green and blue, so the
    // particles start in random colours.
    setStartColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.1f));
    setEndColor(presetColor(0.1f, 0.1f, 0.1f, 0.2f));
    setEndColorVar(presetColor(0.1f, 0.1f, 0.1f, 0.2f));
    setTexture(presetTexture());
    // Comes after the texture, which can change the blending, so that this choice is the one that
    // stays.
    setBlendAdditive(false);
    return true;
}

bool CCParticleFire::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(60);
    setSpeedVar(20);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setAngle(90);
    setAngleVar(10);
    setPosition(ccp(win.width / 2, 60));
    // Spreads the birthplaces over a box 80 wide and 40 high, from 40 to 80 above the bottom edge.
    setPosVar(ccp(40, 20));
    setLife(3);
    setLifeVar(0.25f);
    setStartSize(54.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.76f, 0.25f, 0.12f, 1.0f));
    setStartColorVar(presetColor(0, 0, 0, 0));
    // Black adds nothing under additive blending, so the flames fade out although their alpha
    // stays at 1.
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(true);
    return true;
}

bool CCParticleSun::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    // Additive first: the texture then leaves the blending alone.
    setBlendAdditive(true);
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    // With a life of about 1 second and no gravity, particles get only some 20 away from the
    // centre, less than their mean size of 30, and so overlap into a glowing ball.
    setSpeed(20);
    setSpeedVar(5);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(1);
    setLifeVar(0.5f);
    setStartSize(30.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.76f, 0.25f, 0.12f, 1.0f));
    setStartColorVar(presetColor(0, 0, 0, 0));
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    return true;
}

bool CCParticleGalaxy::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(60);
    setSpeedVar(10);
    // The negative radial value pulls particles back towards the emitter while the equally strong
    // tangential one pushes them sideways, which bends their paths into a swirl.
    setRadialAccel(-80);
    setRadialAccelVar(0);
    setTangentialAccel(80);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(4);
    setLifeVar(1);
    setStartSize(37.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.12f, 0.25f, 0.76f, 1.0f));
    setStartColorVar(presetColor(0, 0, 0, 0));
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(true);
    return true;
}

bool CCParticleFlower::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(80);
    setSpeedVar(10);
    setRadialAccel(-60);
    setRadialAccelVar(0);
    // Far weaker than the inward pull of 60, so particles move mostly out and back, with only a
    // slight turn.
    setTangentialAccel(15);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(4);
    setLifeVar(1);
    setStartSize(30.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.5f, 0.5f, 0.5f, 1.0f));
    setStartColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.5f));
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(true);
    return true;
}

bool CCParticleMeteor::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    // Gravity does the work here, not the launch speed: in a mean life of 2 seconds it carries a
    // particle 0.5 * 200 * 4 = 400 to the left and as far up, while a speed of 15 adds only about
    // 30 in a random direction.
    setGravity(ccp(-200, 200));
    setSpeed(15);
    setSpeedVar(5);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(2);
    setLifeVar(1);
    setStartSize(60.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.2f, 0.4f, 0.7f, 1.0f));
    setStartColorVar(presetColor(0, 0, 0.2f, 0.1f));
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(true);
    return true;
}

bool CCParticleSpiral::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(150);
    // Speed, accelerations, angle, position and life all have no variance, so every particle
    // follows the same path, just later than the one before. That is what draws a clean spiral
    // arm; a variance in any of them would blur it.
    setSpeedVar(0);
    setRadialAccel(-380);
    setRadialAccelVar(0);
    setTangentialAccel(45);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(0);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(12);
    setLifeVar(0);
    setStartSize(20.0f);
    setStartSizeVar(0.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.5f, 0.5f, 0.5f, 1.0f));
    setStartColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.0f));
    setEndColor(presetColor(0.5f, 0.5f, 0.5f, 1.0f));
    setEndColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.0f));
    setTexture(presetTexture());
    setBlendAdditive(false);
    return true;
}

bool CCParticleExplosion::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    // A finite duration makes this a single burst. It must be set before the emission rate, which
    // divides by it.
    setDuration(0.1f);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(70);
    // Speeds from 30 to 110 fill the blast with particles; a single speed would leave a thin ring.
    setSpeedVar(40);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setTangentialAccel(0);
    setTangentialAccelVar(0);
    setAngle(90);
    setAngleVar(360);
    setPosition(ccp(win.width / 2, win.height / 2));
    setPosVar(CGPointZero);
    setLife(5.0f);
    setLifeVar(2);
    setStartSize(15.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    // The whole pool within the duration.
    setEmissionRate(static_cast<float>(totalParticles_) / duration_);
    setStartColor(presetColor(0.7f, 0.1f, 0.2f, 1.0f));
    setStartColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.0f));
    // The end alpha is 0 with no variance, so the debris fades out fully under ordinary blending.
    setEndColor(presetColor(0.5f, 0.5f, 0.5f, 0.0f));
    setEndColorVar(presetColor(0.5f, 0.5f, 0.5f, 0.0f));
    setTexture(presetTexture());
    setBlendAdditive(false);
    return true;
}

bool CCParticleSmoke::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, 0));
    setSpeed(25);
    setSpeedVar(10);
    setRadialAccel(0);
    setRadialAccelVar(0);
    setAngle(90);
    // A spread of only 5 degrees keeps the column narrow; at a speed of 25 over 4 seconds it rises
    // about 100 from the bottom edge.
    setAngleVar(5);
    setPosition(ccp(win.width / 2, 0));
    setPosVar(ccp(20, 0));
    setLife(4);
    setLifeVar(1);
    setStartSize(60.0f);
    setStartSizeVar(10.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    setEmissionRate(static_cast<float>(totalParticles_) / life_);
    setStartColor(presetColor(0.8f, 0.8f, 0.8f, 1.0f));
    setStartColorVar(presetColor(0.02f, 0.02f, 0.02f, 0.0f));
    setEndColor(presetColor(0, 0, 0, 1));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(false);
    return true;
}

bool CCParticleSnow::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    setGravity(ccp(0, -1));
    setSpeed(5);
    setSpeedVar(1);
    setRadialAccel(0);
    setRadialAccelVar(1);
    setTangentialAccel(0);
    setTangentialAccelVar(1);
    setAngle(-90);
    setAngleVar(5);
    // Starts 10 above the top edge, so that flakes drift into view rather than appear in it.
    setPosition(ccp(win.width / 2, win.height + 10));
    // Half the width on either side of the middle covers the whole edge: for a width of 480, 240
    // plus or minus 240 is 0 to 480.
    setPosVar(ccp(win.width / 2, 0));
    setLife(45);
    setLifeVar(15);
    setStartSize(10.0f);
    setStartSizeVar(5.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    // A fixed rate, independent of the pool size: 10 a second over a mean life of 45 keeps about
    // 450 flakes alive. Even if all lived the longest 60 seconds, 600 would still fit into the
    // default pool of 700.
    setEmissionRate(10);
    setStartColor(presetColor(1, 1, 1, 1));
    setStartColorVar(presetColor(0, 0, 0, 0));
    setEndColor(presetColor(1, 1, 1, 0));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(false);
    return true;
}

bool CCParticleRain::initWithTotalParticles(unsigned count) {
    if (!CCParticleSystemQuad::initWithTotalParticles(count)) return false;
    const CGSize win = presetWinSize();
    setDuration(kCCParticleDurationInfinity);
    setEmitterMode(kCCParticleModeGravity);
    // The sideways part slants the rain: over 4.5 seconds it moves a drop about 0.5 * 10 * 20 =
    // 100 to the right, while speed and gravity take it nearly 700 down.
    setGravity(ccp(10, -10));
    setSpeed(130);
    setSpeedVar(30);
    setRadialAccel(0);
    setRadialAccelVar(1);
    setTangentialAccel(0);
    setTangentialAccelVar(1);
    setAngle(-90);
    setAngleVar(5);
    setPosition(ccp(win.width / 2, win.height));
    setPosVar(ccp(win.width / 2, 0));
    setLife(4.5f);
    setLifeVar(0);
    setStartSize(4.0f);
    setStartSizeVar(2.0f);
    setEndSize(kCCParticleStartSizeEqualToEndSize);
    // Also fixed: 20 a second for 4.5 seconds is about 90 drops at once, far below the default
    // pool of 1000, so a larger pool alone does not make the rain denser.
    setEmissionRate(20);
    setStartColor(presetColor(0.7f, 0.8f, 1.0f, 1.0f));
    setStartColorVar(presetColor(0, 0, 0, 0));
    setEndColor(presetColor(0.7f, 0.8f, 1.0f, 0.5f));
    setEndColorVar(presetColor(0, 0, 0, 0));
    setTexture(presetTexture());
    setBlendAdditive(false);
    return true;
}
