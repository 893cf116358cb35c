/*
 * Places the device at a fixed point in [0, 1) and tells whether that point lies in a given range.
 * The identifier's hash gives a 32-bit number, cached under the lock, which is scaled to a
 * fraction; a stored test value takes precedence over it.
 */
#include "OFABTesting.h"

#include <mutex>

#include "NSString+VuzoVedev.h"
#include "UIKit/UIDevice.h"

namespace {
std::mutex g_abTestingLock;
float g_testingValue = -1.0f;
uint32_t g_deviceNumber = 0;
bool g_deviceNumberKnown = false;
}  // namespace

bool OFABTesting::setTestingValue(float value) {
    // NaN fails each of these comparisons and is refused too.
    if (!((value >= 0.0f && value < 1.0f) || value == -1.0f)) return false;
    std::lock_guard<std::mutex> hold(g_abTestingLock);
    g_testingValue = value;
    return true;
}

float OFABTesting::getTestingValue() {
    std::lock_guard<std::mutex> hold(g_abTestingLock);
    return g_testingValue;
}

uint32_t OFABTesting::deviceNumberFromHash(const std::string& hash) {
    if (hash.size() < 8) return 0;
    uint32_t n = 0;
    for (char c : hash.substr(hash.size() - 8)) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return 0;
        // Each digit moves the earlier ones up four bits: "0000001f" gives 1, then 16 + 15 = 31.
        n = (n << 4) | uint32_t(digit);
    }
    return n;
}

uint32_t OFABTesting::calculateDeviceNumber() {
    std::lock_guard<std::mutex> hold(g_abTestingLock);
    if (!g_deviceNumberKnown) {
        g_deviceNumber = deviceNumberFromHash(OFStringSha1(UIDevice::currentDevice()->uniqueIdentifier()));
        g_deviceNumberKnown = true;
    }
    return g_deviceNumber;
}

double OFABTesting::calculateDeviceFloatNumber() {
    const float test = getTestingValue();
    // An exact comparison works because setTestingValue stores -1 itself or a value from 0 up.
    if (test != -1.0f) return test;
    return floatNumberFromDeviceNumber(calculateDeviceNumber());
}

// For example, 0xF8000000 is masked to 0x08000000, and 134217728 / 268435456 gives 0.5.
double OFABTesting::floatNumberFromDeviceNumber(uint32_t n) { return double(n & 0x0FFFFFFFu) / 268435456.0; }

bool OFABTesting::isWithinRangeFrom(float from, float to) {
    if (from > to || from < 0 || from > 1 || to < 0 || to > 1) return false;
    const double n = calculateDeviceFloatNumber();
    // The open upper end lets adjoining ranges split devices without overlap: 0.5 falls in 0.5 to
    // 1, not in 0 to 0.5.
    return from <= n && n < to;
}

void OFABTesting::reset() {
    std::lock_guard<std::mutex> hold(g_abTestingLock);
    g_testingValue = -1.0f;
    g_deviceNumber = 0;
    g_deviceNumberKnown = false;
}
