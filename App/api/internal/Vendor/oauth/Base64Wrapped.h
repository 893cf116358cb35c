#pragma once
// Base64 (RFC 4648 alphabet) broken into lines of 72 characters, each full line
// ended by CR LF. No terminating zero is written.
#include <cstddef>
#include <cstdint>

// On entry *outputLength is the buffer's size; on success it becomes the number
// of bytes written and 1 is answered. A buffer too small answers 0 and changes
// nothing.
int base64EncodeWrapped(const uint8_t* input, std::size_t inputLength, uint8_t* output, std::size_t* outputLength);

// The number of bytes base64EncodeWrapped writes for an input of that length.
std::size_t base64WrappedLength(std::size_t inputLength);
