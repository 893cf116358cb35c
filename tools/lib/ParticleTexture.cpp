/*
 * Draws a round blob into the alpha channel of an all-white square, leaving the corners fully
 * transparent.
 */
#include "ParticleTexture.h"

#include <cmath>

namespace birdtools {

RgbaImage makeParticleBlob(int size) {
    if (size <= 0) return {};
    RgbaImage image(size, size, Rgb{255, 255, 255}, 0);
    double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres, so the blob is symmetric about the image's centre.
            double dx = (x + 0.5 - radius) / radius;
            double dy = (y + 0.5 - radius) / radius;
            double r2 = dx * dx + dy * dy;
            if (r2 >= 1.0) continue;
            double falloff = (1.0 - r2) * (1.0 - r2);
            // For size 4, pixel (1, 1) has dx = dy = -0.25, so r2 is 0.125, the falloff 0.7656 and
            // the alpha 195.
            image.at(x, y)[3] = static_cast<uint8_t>(std::lround(falloff * 255.0));
        }
    }
    return image;
}

}  // namespace birdtools
