#pragma once
// Uncompressed PVR (version 2) texture files: a 52-byte header and one level of pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace birdtools {

enum class PvrFormat { Rgba8888, Rgb565 };

// The file's bytes. The image's sides must be powers of two. RGB565 drops alpha and
// spreads the rounding error with an ordered dither, so gradients do not band.
bool encodePvr(const RgbaImage& image, PvrFormat format, std::vector<uint8_t>& out, std::string* error);

}  // namespace birdtools
