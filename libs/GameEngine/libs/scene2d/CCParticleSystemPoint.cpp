/*
 * Keeps one vertex per particle in a client-side array, mirrors it in a GL vertex buffer and draws
 * it as point sprites. Initialisation builds the particle pool first, then the array and the
 * buffer. During an update, step hands over particles with their new positions to be written at
 * slot particleIdx_, and postStep copies the front of the array into the buffer that draw reads.
 * The setters check a value against what point sprites support before the base class gets it.
 */
#include "CCParticleSystemPoint.h"

#include <cstdlib>

#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "ccMacros.h"

NS_IMPLEMENT_CLASS(CCParticleSystemPoint, CCParticleSystem)

CCParticleSystemPoint* CCParticleSystemPoint::particleWithFile(const std::string& plistFile) {
    return particleOfClassWithFile<CCParticleSystemPoint>(plistFile);
}

bool CCParticleSystemPoint::initWithTotalParticles(unsigned numberOfParticles) {
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;

    // The extra slot keeps the request above zero bytes, so a null result means failure even for 0
    // particles.
    vertices_ = static_cast<ccPointSprite*>(std::calloc(size_t(numberOfParticles) + 1, sizeof(ccPointSprite)));
    if (!vertices_) {
        NSLog("scene2d: Particle system: not enough memory");
        unscheduleUpdate();
        return false;
    }

    glGenBuffers(1, &verticesID_);
    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);
    // Reserves room for the whole pool, because the glBufferSubData in postStep can overwrite this
    // storage but not enlarge it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccPointSprite) * allocatedParticles_), vertices_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

CCParticleSystemPoint::~CCParticleSystemPoint() {
    std::free(vertices_);
    // The name is still 0 when initialisation stopped before glGenBuffers.
    if (verticesID_) glDeleteBuffers(1, &verticesID_);
}

void CCParticleSystemPoint::setEndSize(float size) {
    // The sentinel needs its own test, since it is negative and would fail the range check.
    NSAssert(size == kCCParticleStartSizeEqualToEndSize || (size >= 0 && size <= 64),
             "PointParticleSystem only supports 0 <= size <= 64");
    CCParticleSystem::setEndSize(size);
}

void CCParticleSystemPoint::setStartSize(float size) {
    NSAssert(size >= 0 && size <= 64, "PointParticleSystem only supports 0 <= size <= 64");
    CCParticleSystem::setStartSize(size);
}

void CCParticleSystemPoint::setEndSpinVar(float spin) {
    NSAssert(spin == 0, "PointParticleSystem doesn't support spinning");
    CCParticleSystem::setEndSpinVar(spin);
}

void CCParticleSystemPoint::setEndSpin(float spin) {
    NSAssert(spin == 0, "PointParticleSystem doesn't support spinning");
    CCParticleSystem::setEndSpin(spin);
}

void CCParticleSystemPoint::setStartSpinVar(float spin) {
    NSAssert(spin == 0, "PointParticleSystem doesn't support spinning");
    CCParticleSystem::setStartSpinVar(spin);
}

void CCParticleSystemPoint::setStartSpin(float spin) {
    NSAssert(spin == 0, "PointParticleSystem doesn't support spinning");
    CCParticleSystem::setStartSpin(spin);
}

void CCParticleSystemPoint::update(float dt) {
    step(dt, [this](const sCCParticle* p, CGPoint newPosition) { writePoint(p, newPosition); });
}

void CCParticleSystemPoint::updateQuadWithParticle(sCCParticle* p, CGPoint newPosition) { writePoint(p, newPosition); }

void CCParticleSystemPoint::postStep() {
    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(ccPointSprite) * particleCount_), vertices_);
    // Unbound so that later code passing client-memory pointers does not have them read as offsets
    // into this buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemPoint::draw() {
    if (particleIdx_ == 0) return;

    // GL_COORD_REPLACE_OES makes GL generate the coordinates across each sprite, so the array is
    // switched off here and back on at the end for other drawing.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
    glBindBuffer(GL_ARRAY_BUFFER, verticesID_);

    constexpr GLsizei stride = sizeof(ccPointSprite);
    // While a buffer is bound, the pointer arguments are byte offsets into it.
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccPointSprite, pos)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const GLvoid*>(offsetof(ccPointSprite, color)));
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glPointSizePointerOES(GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccPointSprite, size)));

    const bool newBlend = blendFunc_.src != CC_BLEND_SRC || blendFunc_.dst != CC_BLEND_DST;
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particleIdx_));
    if (newBlend) glBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDisable(GL_POINT_SPRITE_OES);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}
