#pragma once
// A fixed number in [0, 1) per device, from its identifier, so that a device
// always falls in the same A/B test range; a test value can replace it.
// Thread-safe.
#include <cstdint>
#include <string>

class OFABTesting {
public:
    // 0 <= value < 1, or exactly -1 (no override): stored, YES; else NO and unchanged.
    static bool setTestingValue(float value);
    static float getTestingValue();
    // From the last 8 hexadecimal digits of the SHA-1 of the device's
    // identifier; worked out on the first call, then kept.
    static uint32_t calculateDeviceNumber();
    // The test value when set, else the device number without its top 4
    // bits divided by 2^28. Double precision: in single precision the
    // largest numbers would round up to 1, out of the range.
    static double calculateDeviceFloatNumber();
    // NO for a range outside [0, 1] or reversed; else from <= n < to.
    static bool isWithinRangeFrom(float from, float to);

    // The number a SHA-1 text gives: its last 8 characters read as
    // hexadecimal, 0 when it is shorter or they are not all hexadecimal.
    static uint32_t deviceNumberFromHash(const std::string& sha1Hex);
    // A device number as a fraction of 2^28 after clearing its top 4 bits.
    static double floatNumberFromDeviceNumber(uint32_t deviceNumber);
    // Forgets the worked-out number and the test value (tests).
    static void reset();
};
