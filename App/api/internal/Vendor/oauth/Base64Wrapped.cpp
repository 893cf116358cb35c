/*
 * Encodes bytes as Base64 in lines of 72 characters, having first checked the output size with
 * base64WrappedLength.
 */
#include "Base64Wrapped.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kLine = 72;
}  // namespace

std::size_t base64WrappedLength(std::size_t inputLength) {
    // A started group of three takes four characters. 55 bytes give 18 * 4 + 4 = 76 characters, so
    // the result is 4 + 1 * 74 = 78; a last line that is not full gets no CR LF.
    std::size_t count = (inputLength / 3) * 4 + (inputLength % 3 ? 4 : 0);
    return count % kLine + (count / kLine) * (kLine + 2);
}

int base64EncodeWrapped(const uint8_t* input, std::size_t inputLength, uint8_t* output, std::size_t* outputLength) {
    std::size_t needed = base64WrappedLength(inputLength);
    if (*outputLength < needed) return 0;
    *outputLength = needed;
    std::size_t out = 0, line = 0;
    for (std::size_t i = 0; i < inputLength; i += 3) {
        std::size_t left = inputLength - i;
        uint32_t group = uint32_t(input[i]) << 16;
        if (left > 1) group |= uint32_t(input[i + 1]) << 8;
        if (left > 2) group |= input[i + 2];
        output[out++] = kAlphabet[(group >> 18) & 63];
        output[out++] = kAlphabet[(group >> 12) & 63];
        output[out++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        output[out++] = left > 2 ? kAlphabet[group & 63] : '=';
        line += 4;
        // 72 is a multiple of 4, so line meets kLine exactly and a group is never split.
        if (line == kLine) {
            output[out++] = '\r';
            output[out++] = '\n';
            line = 0;
        }
    }
    return 1;
}
