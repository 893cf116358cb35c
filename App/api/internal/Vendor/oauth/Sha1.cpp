#include "Sha1.h"

#include <cstring>

namespace {
inline uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

void sha1Transform(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 | uint32_t(block[i * 4 + 2]) << 8 |
               uint32_t(block[i * 4 + 3]);
    }
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha1Init(Sha1Context* context) {
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    context->count[0] = context->count[1] = 0;
}

void sha1Update(Sha1Context* context, const uint8_t* data, uint32_t length) {
    uint32_t used = (context->count[0] >> 3) & 63;
    uint32_t bitsLow = length << 3;
    context->count[0] += bitsLow;
    if (context->count[0] < bitsLow) ++context->count[1];
    context->count[1] += length >> 29;
    uint32_t i = 0;
    if (used + length >= 64) {
        i = 64 - used;
        std::memcpy(context->buffer + used, data, i);
        sha1Transform(context->state, context->buffer);
        for (; i + 63 < length; i += 64) sha1Transform(context->state, data + i);
        used = 0;
    }
    if (length > i) std::memcpy(context->buffer + used, data + i, length - i);
}

void sha1Final(uint8_t digest[20], Sha1Context* context) {
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) {
        uint32_t word = context->count[i < 4 ? 1 : 0];
        lengthBytes[i] = uint8_t(word >> ((3 - (i & 3)) * 8));
    }
    const uint8_t one = 0x80, zero = 0;
    sha1Update(context, &one, 1);
    while ((context->count[0] & 504) != 448) sha1Update(context, &zero, 1);
    sha1Update(context, lengthBytes, 8);
    for (int i = 0; i < 20; ++i) digest[i] = uint8_t(context->state[i >> 2] >> ((3 - (i & 3)) * 8));
    // Wipe through a volatile pointer so the compiler keeps the stores.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(context);
    for (std::size_t i = 0; i < sizeof(*context); ++i) p[i] = 0;
}
