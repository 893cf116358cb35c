#pragma once
// The client's additions to strings: dotted version comparison, hexadecimal
// values, colours written as "#RRGGBB[AA]" and SHA-1 digests.
#include <cstdint>
#include <optional>
#include <string>

// A colour with components from 0 to 1.
struct OFColorComponents {
    float red, green, blue, alpha;
};

// -1, 0 or 1.
int OFCompareVersionString(const std::string& receiver, const std::string& other);
int OFCompareVersionStringComponent(const std::string& receiver, const std::string& other);
// The value read as hexadecimal digits (an optional "0x" first), 0 when none.
uint32_t OFHexStringToIntegerValue(const std::string& text);
// From "#" and six or eight hexadecimal digits; nullopt for any other form.
std::optional<OFColorComponents> OFStringToColor(const std::string& text);
// 40 lower-case hexadecimal digits of the SHA-1 of the UTF-8 bytes.
std::string OFStringSha1(const std::string& text);
