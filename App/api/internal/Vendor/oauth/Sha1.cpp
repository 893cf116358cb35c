/*
 * Computes SHA-1 digests through OpenSSL and, apart from that, offers the bare compression
 * function. A context must pass through sha1Init, sha1Update and sha1Final in that order, since
 * the first makes OpenSSL's state and the last frees it. sha1Transform works on the caller's five
 * state words alone.
 */
#include "Sha1.h"

#include <openssl/evp.h>

#include <cstddef>
#include <new>

namespace {
// n must lie in 1 to 31: a shift by 32 is undefined for a 32-bit value.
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
    // The rounds' result is added to the old state, so a caller can chain blocks by passing the
    // same state again.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

namespace {
// Fetched once: an explicit fetch spares OpenSSL's per-call lookup of the algorithm.
const EVP_MD* sha1Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (!md) throw std::bad_alloc();
    return md;
}
}  // namespace

void sha1Init(Sha1Context* context) {
    context->digest = EVP_MD_CTX_new();
    if (!context->digest || !EVP_DigestInit_ex(context->digest, sha1Algorithm(), nullptr)) {
        // EVP_MD_CTX_free accepts null, so this covers both failures; the pointer is cleared so
        // that the context does not keep a freed one.
        EVP_MD_CTX_free(context->digest);
        context->digest = nullptr;
        throw std::bad_alloc();
    }
}

void sha1Update(Sha1Context* context, const uint8_t* data, uint32_t length) {
    if (length) EVP_DigestUpdate(context->digest, data, length);
}

void sha1Final(uint8_t digest[20], Sha1Context* context) {
    unsigned int written = 0;
    EVP_DigestFinal_ex(context->digest, digest, &written);
    // OpenSSL wipes its own state when it frees it.
    EVP_MD_CTX_free(context->digest);
    // Writes through volatile are kept even though nothing here reads the context afterwards;
    // plain stores could be dropped.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(context);
    for (std::size_t i = 0; i < sizeof(*context); ++i) p[i] = 0;
}
