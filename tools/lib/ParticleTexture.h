#pragma once
// Particle textures.
#include "RgbaImage.h"

namespace birdtools {

// A soft round white blob: alpha is 1 at the centre and falls smoothly to 0 at the
// edge of the inscribed circle, as (1 - r²)² of the relative radius r.
RgbaImage makeParticleBlob(int size);

}  // namespace birdtools
