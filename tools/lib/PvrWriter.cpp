/*
 * Serialises an image as thirteen 32-bit header words followed by its pixels, row by row from the
 * top. Everything is little-endian, and the order of the put32 calls is the file layout itself.
 */
#include "PvrWriter.h"

#include <algorithm>

namespace birdtools {

namespace {

constexpr uint32_t kTag = 0x21525650;  // "PVR!"
constexpr uint32_t kTypeRgba8888 = 0x12;
constexpr uint32_t kTypeRgb565 = 0x13;

// v & (v - 1) clears the lowest set bit, so only a single-bit number gives zero: 64 passes, 96
// leaves 64.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A channel reduced to `bits`, with a threshold from the 4x4 Bayer matrix.
uint32_t reduce(uint8_t value, int bits, int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    int levels = (1 << bits) - 1;
    // The matrix shifts the value by less than half a level either way. In 5 bits, 100 is 12.16
    // levels: the matrix entry 0 yields 12 and the entry 15 yields 13. Pure black and pure white
    // stay undithered.
    double scaled = value / 255.0 * levels + (bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
    return static_cast<uint32_t>(std::clamp(static_cast<int>(scaled + 0.5), 0, levels));
}

}  // namespace

bool encodePvr(const RgbaImage& image, PvrFormat format, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height)) {
        if (error) *error = "PVR sides must be powers of two, not " + std::to_string(image.width) + "x" +
                            std::to_string(image.height);
        return false;
    }
    bool rgba = format == PvrFormat::Rgba8888;
    uint32_t bpp = rgba ? 32 : 16;
    // Counts pixel bytes only, without the header: 64x64 in RGB565 is 8192.
    uint32_t dataLength = static_cast<uint32_t>(image.width) * image.height * bpp / 8;
    put32(out, 52);
    put32(out, static_cast<uint32_t>(image.height));
    put32(out, static_cast<uint32_t>(image.width));
    put32(out, 0);  // no further mipmap levels
    put32(out, rgba ? kTypeRgba8888 : kTypeRgb565);
    put32(out, dataLength);
    put32(out, bpp);
    // The masks describe a pixel read as a little-endian word, so red, stored as the first byte,
    // is the lowest one in RGBA8888.
    put32(out, rgba ? 0x000000FF : 0xF800);
    put32(out, rgba ? 0x0000FF00 : 0x07E0);
    put32(out, rgba ? 0x00FF0000 : 0x001F);
    put32(out, rgba ? 0xFF000000 : 0);
    put32(out, kTag);
    put32(out, 1);
    out.reserve(52 + dataLength);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            if (rgba) {
                out.insert(out.end(), p, p + 4);
            } else {
                // Red takes the top 5 bits, green the middle 6 and blue the low 5; the low byte is
                // written first.
                uint32_t v = reduce(p[0], 5, x, y) << 11 | reduce(p[1], 6, x, y) << 5 | reduce(p[2], 5, x, y);
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
    return true;
}

}  // namespace birdtools
