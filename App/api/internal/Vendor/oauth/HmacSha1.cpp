#include "HmacSha1.h"

#include <cstring>

#include "Sha1.h"

void hmacSha1(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
              uint8_t digest[20]) {
    uint8_t keyBlock[64] = {};
    if (keyLength > 64) {
        Sha1Context c;
        sha1Init(&c);
        sha1Update(&c, key, keyLength);
        sha1Final(keyBlock, &c);
    } else if (keyLength > 0) {
        std::memcpy(keyBlock, key, keyLength);
    }
    uint8_t inner[64], outer[64];
    for (int i = 0; i < 64; ++i) {
        inner[i] = keyBlock[i] ^ 0x36;
        outer[i] = keyBlock[i] ^ 0x5C;
    }
    uint8_t innerDigest[20];
    Sha1Context c;
    sha1Init(&c);
    sha1Update(&c, inner, 64);
    sha1Update(&c, text, textLength);
    sha1Final(innerDigest, &c);
    sha1Init(&c);
    sha1Update(&c, outer, 64);
    sha1Update(&c, innerDigest, 20);
    sha1Final(digest, &c);
}
