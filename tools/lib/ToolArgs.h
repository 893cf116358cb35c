#pragma once
// Command-line values shared by the tools.
#include <cstdint>
#include <string>

#include "RgbaImage.h"

namespace birdtools {

bool parseInt(const std::string& text, int& out);       // decimal, optional sign
bool parseNumber(const std::string& text, double& out);  // decimal, may have a fraction
bool parseCellSize(const std::string& text, int& width, int& height);  // "16x24"
bool parseColour(const std::string& text, Rgb& out);    // "RRGGBB" in hex, optional leading '#'
// One character (UTF-8) stands for itself; anything longer is a decimal or 0x-hex code.
bool parseCharacter(const std::string& text, uint32_t& out);

}  // namespace birdtools
