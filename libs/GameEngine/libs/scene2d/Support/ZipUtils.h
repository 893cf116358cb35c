#pragma once
// Unpacking of zlib, gzip and CCZ data. Every function answers a malloc'd
// buffer through `out` (the caller frees it) or a failure with *out = nullptr;
// none throws. Output is bounded: a stream that would unpack to more than
// `maxLength` bytes (256 MB unless given) fails instead of exhausting memory.
#include <cstddef>
#include <cstdint>

constexpr size_t kCCInflateMaxLength = size_t(256) << 20;

// Inflates the start of a zlib or gzip stream into `out`, at most `outLength`
// bytes, without reading further than it needs. Answers the bytes made (fewer
// when the stream is shorter); 0 on a bad stream or no output.
unsigned inflatePrefix(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outLength);

// CCZ file: "CCZ!", compression type (2 bytes, 0 = zlib), version (2 bytes,
// 0 to 2), 4 reserved bytes, uncompressed length (4 bytes), all big-endian;
// then one zlib stream.
constexpr size_t kCCZHeaderSize = 16;

// Inflates a zlib or gzip stream (detected from its header). Answers the
// inflated length; 0 with *out = nullptr on a bad or truncated stream, on
// output beyond maxLength, on no memory, and for an empty result.
unsigned inflateToMemory(const unsigned char* in, unsigned inLength, unsigned char** out,
                         size_t maxLength = kCCInflateMaxLength);

// Unpacks CCZ bytes (header + zlib stream). Answers the header's length; -1
// with *out = nullptr on a bad signature, a compression type other than 0, a
// version above 2, a length of 0, over maxLength or beyond what the
// compressed size can hold, or a stream that does not unpack to exactly that
// length.
int ccInflateCCZData(const unsigned char* data, size_t length, unsigned char** out,
                     size_t maxLength = kCCInflateMaxLength);

// Reads a CCZ file and unpacks it as above; -1 also when it cannot be read.
// Asserts that `out` is given.
int ccInflateCCZFile(const char* path, unsigned char** out);

// Reads a gzip file through zlib's gzip reader (a file that is not gzip is
// read as it is). Answers the length; -1 with *out = nullptr when the file
// cannot be opened, on a read error, on a truncated stream, or beyond
// maxLength. Asserts that `out` is given.
int ccInflateGZipFile(const char* path, unsigned char** out, size_t maxLength = kCCInflateMaxLength);
