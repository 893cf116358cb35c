#pragma once
// The particle renderer used by the presets and the game: one textured,
// coloured, rotated square per particle, from a client-side quad array
// mirrored in a vertex buffer (only the live part is uploaded, once per
// update) and drawn with one indexed call.
#include <string>

#include "CCParticleSystem.h"
#include "CCSpriteFrame.h"
#include "ccTypes.h"

// 16-bit indices reach 4 × 16,384 corners.
constexpr unsigned kCCParticleSystemQuadMaxParticles = 16384;

class CCParticleSystemQuad : public CCParticleSystem {
    NS_CLASS(CCParticleSystemQuad, CCParticleSystem)

    // A quad system read from a particle property list; autoreleased, or nullptr.
    static CCParticleSystemQuad* particleWithFile(const std::string& plistFile);

    // The pool, the quads, the indices and the vertex buffer. False, after
    // logging "scene2d: Particle system: not enough memory", when they cannot
    // be had (more than kCCParticleSystemQuadMaxParticles).
    bool initWithTotalParticles(unsigned numberOfParticles) override;
    ~CCParticleSystemQuad() override;

    // Slot i: corners 4i, 4i+1, 4i+2 and 4i+3, 4i+2, 4i+1.
    void initIndices();
    // Texture coordinates of every slot for the rect (points) of the texture.
    void initTexCoordsWithRect(CGRect rect);
    // The whole texture.
    void setTexture(CCTexture2D* texture) override;
    // A new GL texture goes through the system's setTexture (blend rule); the
    // coordinates are recomputed in any case.
    void setTexture(CCTexture2D* texture, CGRect rect);
    // The frame's texture, whole. Asserts "QuadParticle only supports
    // SpriteFrames with no offsets".
    void setDisplayFrame(CCSpriteFrame* spriteFrame);

    // The step with this renderer's write inlined.
    void update(float dt) override;
    // Final: update() does not go through it.
    void updateQuadWithParticle(sCCParticle* particle, CGPoint newPosition) final;
    void postStep() override;
    // The quads written by the last update. Particles added since (a burst
    // between the update and the draw) show from the next update on.
    void draw() override;

    // The quad array (allocatedParticles() slots); live ones first.
    const ccV2F_C4B_T2F_Quad* quads() const { return quads_; }
    const GLushort* indices() const { return indices_; }

private:
    inline void writeQuad(const sCCParticle* p, CGPoint newPosition);

    ccV2F_C4B_T2F_Quad* quads_ = nullptr;
    GLushort* indices_ = nullptr;
    GLuint quadsID_ = 0;
};
