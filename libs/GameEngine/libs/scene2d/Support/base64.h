#pragma once
// Base64 decoding (alphabet A-Z a-z 0-9 + /, padding "="). Bytes outside the
// alphabet (line breaks, spaces) are skipped; "=" ends the input. Problems are
// reported on standard error.

// Decodes into `out`, which must hold inLength * 3 / 4 + 1 bytes, and stores
// the number of bytes written in *outLength. Answers 0 on success, 1 when the
// last group is incomplete: a single character before "="
// ("base64Decode: encoding incomplete: at least 2 bits missing"), or a group
// cut off without "=" ("base64 encoding incomplete: at least %d bits
// truncated"); whole groups before it are still written.
int base64DecodeInto(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned* outLength);

// Decodes into a new malloc'd buffer (*out; the caller frees it) and answers
// its length. 0 with *out = nullptr on a decoding error ("Base64Utils: error
// decoding"), on no memory, and when nothing was decoded.
int base64Decode(const unsigned char* in, unsigned inLength, unsigned char** out);
