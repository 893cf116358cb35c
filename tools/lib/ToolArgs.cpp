/*
 * Turns command-line text into values, taking a number only when the C conversion functions
 * consume the whole string. Results come back through out parameters, with false for bad input.
 * Single-value parsers write only on success, but the cell size parser may have stored a number
 * before it fails.
 */
#include "ToolArgs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace birdtools {

bool parseInt(const std::string& text, int& out) {
    // Without this, strtol would stop at the terminator and empty text would pass as 0.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < -1000000 || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", and overflow yields infinity; all are refused here.
    if (*end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool parseCellSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) && width > 0 && height > 0;
}

bool parseColour(const std::string& text, Rgb& out) {
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6) return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(hex.c_str(), &end, 16);
    // strtoul takes a sign, so "-12345" would otherwise pass as six digits.
    if (*end != '\0' || hex[0] == '-' || hex[0] == '+') return false;
    out = Rgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return true;
}

bool parseCharacter(const std::string& text, uint32_t& out) {
    if (text.empty()) return false;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A lone digit is a character: "7" gives 55, while "65" fails the length test and is read as a
    // code.
    if (length != 0 && length == text.size()) {
        if (length == 1) {
            out = lead;
            return true;
        }
        // Keeps the lead byte's payload bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        uint32_t code = lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i) & 0x3F);
        }
        out = code;
        return true;
    }
    if (text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value > 0x10FFFF) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace birdtools
