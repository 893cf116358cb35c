#pragma once
// PNG data decoded straight into a caller's buffer (a texture's upload buffer,
// say), sparing the image's own copy. The decoding is CGImageDecoding.cpp's,
// the one CGImageCreateWithPNGData uses.
#include <cstddef>
#include <cstdint>
#include <functional>

// What a PNG decoder learns from the file's header: the size, the bit depth
// an image would report, and whether it is gray and has alpha.
struct CGImageDecodedFacts {
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 8;
    bool gray = false;
    bool hasAlpha = false;
};
// Where decoded rows go: row y at rows + y × bytesPerRow (at least width × 4
// bytes each), the colours multiplied by alpha when `premultiply` is set and
// the image has alpha. A null `rows` refuses the image.
struct CGImageDecodeTarget {
    uint8_t* rows = nullptr;
    size_t bytesPerRow = 0;
    bool premultiply = false;
};
// `place` is asked once the header is read. The pixels are those CGImageCreateWithPNGData's image would hold
// (premultiplied as a bitmap context rounds when asked). False for what that
// function refuses, or when `place` refuses; the buffer may then hold part
// of the image.
bool CGImageDecodePNGInto(const uint8_t* data, size_t length,
                          const std::function<CGImageDecodeTarget(const CGImageDecodedFacts&)>& place);
