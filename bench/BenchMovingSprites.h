#pragma once
// What the sprite and frame benchmarks draw: one small four-colour texture and
// sprites bouncing inside the 480 × 320 landscape screen, seeded so that every
// run moves them the same way.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CCTexture2D.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/Ref.h"
#include "UIKit/UIImage.h"

namespace bench {

// A 32 × 32 texture of four coloured 16 × 16 cells, premultiplied.
inline CCTexture2D* makeCellTexture() {
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[(y * 32 + x) * 4];
            p[0] = x < 16 ? 255 : 0;
            p[1] = y < 16 ? 255 : 0;
            p[2] = 128;
            p[3] = 255;
        }
    }
    Ref<CGImage> image =
        Ref<CGImage>::adopt(CGImageCreateWithRGBA(32, 32, rgba.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB()));
    return NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(UIImage::imageWithCGImage(image)); });
}

struct Mover {
    float x, y, dx, dy;
    void step() {
        x += dx;
        y += dy;
        if (x < 0 || x > 480) dx = -dx;
        if (y < 0 || y > 320) dy = -dy;
    }
};

inline std::vector<Mover> makeMovers(int n) {
    std::vector<Mover> movers(static_cast<size_t>(n));
    srand(7);
    for (Mover& m : movers) {
        m.x = float(rand() % 480);
        m.y = float(rand() % 320);
        m.dx = float(rand() % 5 - 2) + 0.5f;
        m.dy = float(rand() % 5 - 2) + 0.5f;
    }
    return movers;
}

}  // namespace bench
