#pragma once
// HMAC-SHA1 (RFC 2104) with a 64-byte block. A key longer than the block is
// digested first. Neither text nor key is changed. Computed by OpenSSL's MAC
// interface; throws std::bad_alloc when OpenSSL cannot make its state.
#include <cstdint>

void hmacSha1(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
              uint8_t digest[20]);
