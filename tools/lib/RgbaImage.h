#pragma once
// An 8-bit RGBA image with straight alpha, and its PNG form.
#include <cstdint>
#include <string>
#include <vector>

namespace birdtools {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel

    RgbaImage() = default;
    RgbaImage(int w, int h, Rgb colour = {}, uint8_t alpha = 0);

    uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    uint8_t alpha(int x, int y) const { return at(x, y)[3]; }
};

// PNG bytes of the image. Nothing but the pixels goes in (no time or text chunks),
// so the same image always gives the same bytes.
bool encodePng(const RgbaImage& image, std::vector<uint8_t>& out, std::string* error);
bool writePng(const std::string& path, const RgbaImage& image, std::string* error);
// Any PNG, converted to 8-bit RGBA.
bool readPng(const std::string& path, RgbaImage& out, std::string* error);

// Writes bytes to a file whole; on failure no partial file is left.
bool writeFileBytes(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace birdtools
