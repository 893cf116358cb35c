#pragma once
// Eleven ready-made effects on the bundle image "fire.png": quad systems in
// gravity mode whose particles keep their start size, placed relative to the
// director's window size at creation. `node()` (or `init()`) uses the
// effect's own particle count; initWithTotalParticles(n) keeps the look at
// another density (the emission rate follows the count).
#include "CCParticleSystemQuad.h"

#define CC_PARTICLE_PRESET(Name)                                 \
    class Name : public CCParticleSystemQuad {                   \
        NS_CLASS(Name, CCParticleSystemQuad)                     \
        static Name* node();                                     \
        bool init() override;                                    \
        bool initWithTotalParticles(unsigned count) override;    \
    };

// Bursts of sparks thrown up from the centre and falling back (1500).
CC_PARTICLE_PRESET(CCParticleFireworks)
// Flames rising from (w/2, 60) (250).
CC_PARTICLE_PRESET(CCParticleFire)
// A glowing ball at the centre (350).
CC_PARTICLE_PRESET(CCParticleSun)
// Blue particles swirling about the centre (200).
CC_PARTICLE_PRESET(CCParticleGalaxy)
// Petals turning about the centre (250).
CC_PARTICLE_PRESET(CCParticleFlower)
// A ball with a tail blown to the upper left (150).
CC_PARTICLE_PRESET(CCParticleMeteor)
// Arms winding out of the centre (500).
CC_PARTICLE_PRESET(CCParticleSpiral)
// One burst from the centre: emits for 0.1 s (700).
CC_PARTICLE_PRESET(CCParticleExplosion)
// Grey puffs rising from the bottom centre (200).
CC_PARTICLE_PRESET(CCParticleSmoke)
// Flakes drifting down from above the top edge, over the whole width (700).
CC_PARTICLE_PRESET(CCParticleSnow)
// Drops falling from the top edge, over the whole width (1000).
CC_PARTICLE_PRESET(CCParticleRain)

#undef CC_PARTICLE_PRESET
