#pragma once
// SHA-1 (FIPS 180) in the three-step form: init, update, final. All state lives
// in the caller's context, so separate contexts may run on separate threads.
// The digest is computed by OpenSSL, which uses the processor's SHA instructions
// where it has them; a context owns OpenSSL's state from init until final.
#include <cstdint>

struct evp_md_ctx_st;

struct Sha1Context {
    evp_md_ctx_st* digest;  // owned between sha1Init and sha1Final
};

// Throws std::bad_alloc when OpenSSL cannot make its state.
void sha1Init(Sha1Context* context);
// The input is only read.
void sha1Update(Sha1Context* context, const uint8_t* data, uint32_t length);
// Writes the 20-byte digest, then releases and wipes the context. Output first,
// context second.
void sha1Final(uint8_t digest[20], Sha1Context* context);
// The compression function on one 64-byte block (portable; the digests above do
// not go through it).
void sha1Transform(uint32_t state[5], const uint8_t block[64]);
