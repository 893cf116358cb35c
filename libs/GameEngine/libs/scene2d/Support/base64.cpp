/*
 * Turns Base64 text into bytes by gathering 6-bit values into 24-bit groups through a lookup
 * table. base64Decode sizes and allocates the buffer, then hands it to base64DecodeInto, which
 * does the decoding without any bounds check and so relies on that size. An error count other than
 * zero makes base64Decode discard the whole result.
 */
#include "base64.h"

#include <algorithm>
#include <iterator>
#include <climits>
#include <cstdlib>

#include "Foundation/NSLog.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr signed char kNotInAlphabet = -1;

struct DecodeTable {
    signed char value[256];
    DecodeTable() {
        std::fill(std::begin(value), std::end(value), kNotInAlphabet);
        // Stopping at 64 leaves out the string's terminating zero, so a zero byte in the text
        // stays outside the alphabet and is skipped.
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};

}  // namespace

int base64DecodeInto(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned* outLength) {
    static const DecodeTable table;

    unsigned written = 0;
    unsigned bits = 0;
    int inGroup = 0;
    bool padded = false;
    for (unsigned i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            padded = true;
            break;
        }
        const signed char v = table.value[c];
        if (v == kNotInAlphabet) continue;
        // Each character adds 6 low bits, so four make three bytes: "TWFu" gives 19, 22, 5, 46,
        // which come out as "Man".
        bits = bits << 6 | unsigned(v);
        if (++inGroup == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            inGroup = 0;
        }
    }

    int errors = 0;
    if (padded) {
        switch (inGroup) {
            case 1:
                NSLog("base64Decode: encoding incomplete: at least 2 bits missing");
                errors++;
                break;
            // "TQ==" leaves 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, the letter "M".
            case 2:  // 12 bits: one byte and 4 padding bits
                out[written++] = static_cast<unsigned char>(bits >> 4);
                break;
            case 3:  // 18 bits: two bytes and 2 padding bits
                out[written++] = static_cast<unsigned char>(bits >> 10);
                out[written++] = static_cast<unsigned char>(bits >> 2);
                break;
            default:
                break;
        }
    } else if (inGroup != 0) {
        // Text cut off inside a group: its bytes are not written, and the loss
        // is not passed off as success.
        NSLog("base64 encoding incomplete: at least %d bits truncated", (4 - inGroup) * 6);
        errors++;
    }

    *outLength = written;
    return errors;
}

int base64Decode(const unsigned char* in, unsigned inLength, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!in) return 0;

    // The size as the single-precision formula gives it, but never below the
    // exact bound, which the formula misses for very long texts.
    const size_t exact = size_t(inLength) * 3 / 4 + 1;
    // The length is answered as an int, so a text whose bound would not fit is refused before
    // anything is allocated.
    if (exact > size_t(INT_MAX)) return 0;
    const size_t formula = static_cast<size_t>(static_cast<float>(inLength) * 3.0f * 0.25f + 1.0f);
    const size_t size = std::max(formula, exact);

    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) return 0;

    unsigned length = 0;
    // Whole groups decoded before the error are dropped too, so a caller never receives partial
    // data from here.
    if (base64DecodeInto(in, inLength, buffer, &length) != 0) {
        NSLog("Base64Utils: error decoding");
        std::free(buffer);
        return 0;
    }
    if (length == 0) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}
