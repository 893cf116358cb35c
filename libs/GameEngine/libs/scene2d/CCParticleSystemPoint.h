#pragma once
// A particle renderer drawing one point sprite per particle (GL point sprites
// with a per-point size array). Cheaper than quads, but particles are at most
// 64 pixels and do not spin.
#include <string>

#include "CCParticleSystem.h"
#include "ccTypes.h"

class CCParticleSystemPoint : public CCParticleSystem {
    NS_CLASS(CCParticleSystemPoint, CCParticleSystem)

    // A point system read from a particle property list; autoreleased, or nullptr.
    static CCParticleSystemPoint* particleWithFile(const std::string& plistFile);

    // The pool, the point array and its vertex buffer. False, after logging
    // "scene2d: Particle system: not enough memory", when they cannot be had.
    bool initWithTotalParticles(unsigned numberOfParticles) override;
    ~CCParticleSystemPoint() override;

    // Sizes from 0 to 64 (and -1 for the end size), otherwise the assertion
    // "PointParticleSystem only supports 0 <= size <= 64".
    void setStartSize(float size) override;
    void setEndSize(float size) override;
    // Only 0, otherwise "PointParticleSystem doesn't support spinning".
    void setStartSpin(float spin) override;
    void setStartSpinVar(float spin) override;
    void setEndSpin(float spin) override;
    void setEndSpinVar(float spin) override;

    // The step with this renderer's write inlined.
    void update(float dt) override;
    // Final: update() does not go through it.
    void updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition) final;
    void postStep() override;
    // Nothing at all (no GL call) without live particles.
    void draw() override;

    // The point array (allocatedParticles() entries); live ones first.
    const ccPointSprite* vertices() const { return vertices_; }

private:
    void writePoint(const sCCParticle* p, CGPoint newPosition) {
        ccPointSprite& vertex = vertices_[particleIdx_];
        vertex.pos = {newPosition.x, newPosition.y};
        vertex.size = p->size;
        vertex.color = ccParticleColorBytes(p->color);
    }

    ccPointSprite* vertices_ = nullptr;
    GLuint verticesID_ = 0;
};
