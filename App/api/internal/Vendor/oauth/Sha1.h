#pragma once
// SHA-1 (FIPS 180) in the three-step form: init, update, final. All state lives
// in the caller's context, so separate contexts may run on separate threads.
#include <cstdint>

struct Sha1Context {
    uint32_t state[5];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

void sha1Init(Sha1Context* context);
// The input is only read.
void sha1Update(Sha1Context* context, const uint8_t* data, uint32_t length);
// Writes the 20-byte digest, then wipes the context. Output first, context second.
void sha1Final(uint8_t digest[20], Sha1Context* context);
// The compression function on one 64-byte block.
void sha1Transform(uint32_t state[5], const uint8_t block[64]);
