#pragma once
// Random bytes from the system's secure generator.
#include <cstddef>
#include <cstdint>
#include <string>

class SecRandom {
public:
    // errSecSuccess (0), or a negative status when the generator failed.
    static int32_t copyBytes(std::size_t count, uint8_t* bytes);
    // "" when the generator failed.
    static std::string bytes(std::size_t count);
};
