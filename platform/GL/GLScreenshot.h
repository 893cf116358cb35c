#pragma once
// Writing frames to PNG files.
#include <cstdint>
#include <string>

// Writes the frame the window shows now (the last presented one, upright and
// landscape, window-sized) to a PNG file. False when nothing was presented yet
// (errno 0) or the file cannot be written (errno says why).
bool writeFramebufferPNG(const std::string& path);

// Writes `width` by `height` RGBA pixels, top row first, as an RGB or RGBA PNG.
bool writeRGBAPNG(const std::string& path, const uint8_t* rgba, int width, int height, bool keepAlpha = false);
