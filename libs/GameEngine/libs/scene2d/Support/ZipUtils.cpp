#include "ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CCFileUtils.h"
#include "Foundation/NSException.h"

namespace {

constexpr size_t kInflateBufferStart = 256 * 1024;
constexpr size_t kGZipReadStart = 512 * 1024;
// deflate's best case is a little above 1032 bytes out per byte in.
constexpr uint64_t kMaxDeflateRatio = 1032;

uint32_t readBig32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t readBig16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

// Inflates into a growing buffer; false on any failure (the buffer is freed).
bool inflateInto(const unsigned char* in, unsigned inLength, unsigned char** out, size_t* outLength,
                 size_t maxLength) {
    size_t size = std::min(kInflateBufferStart, std::max<size_t>(maxLength, 1));
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) return false;

    z_stream d{};
    d.next_in = const_cast<Bytef*>(in);
    d.avail_in = inLength;
    d.next_out = buffer;
    d.avail_out = static_cast<uInt>(size);
    // 15 + 32: zlib or gzip header, detected.
    if (inflateInit2(&d, 15 + 32) != Z_OK) {
        std::free(buffer);
        return false;
    }

    bool ok = false;
    for (;;) {
        int err = inflate(&d, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            ok = true;
            break;
        }
        if (err != Z_OK && err != Z_BUF_ERROR) break;  // data error, dictionary, memory
        if (d.avail_out != 0) {
            // Room left but no end: the input ran out (a truncated stream) or
            // nothing could be done with it.
            if (d.avail_in == 0 || err == Z_BUF_ERROR) break;
            continue;
        }
        if (size >= maxLength) break;  // would grow beyond the bound
        const size_t grown = std::min(size * 2, maxLength);
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, grown));
        if (!bigger) break;
        buffer = bigger;
        d.next_out = buffer + size;
        d.avail_out = static_cast<uInt>(grown - size);
        size = grown;
    }

    const size_t produced = size - d.avail_out;
    if (inflateEnd(&d) != Z_OK) ok = false;
    if (!ok || produced == 0) {
        std::free(buffer);
        return false;
    }
    *out = buffer;
    *outLength = produced;
    return true;
}

}  // namespace

unsigned inflateToMemory(const unsigned char* in, unsigned inLength, unsigned char** out, size_t maxLength) {
    if (!out) return 0;
    *out = nullptr;
    if (!in) return 0;
    // The answer is unsigned; so is the bound.
    maxLength = std::min<size_t>(maxLength, UINT_MAX);
    size_t length = 0;
    if (!inflateInto(in, inLength, out, &length, maxLength)) return 0;
    return static_cast<unsigned>(length);
}

unsigned inflatePrefix(const unsigned char* in, unsigned inLength, unsigned char* out, unsigned outLength) {
    if (!in || !out || outLength == 0) return 0;
    z_stream d{};
    d.next_in = const_cast<Bytef*>(in);
    d.avail_in = inLength;
    d.next_out = out;
    d.avail_out = outLength;
    if (inflateInit2(&d, 15 + 32) != Z_OK) return 0;
    const int err = inflate(&d, Z_SYNC_FLUSH);
    const unsigned produced = outLength - d.avail_out;
    inflateEnd(&d);
    if (err != Z_OK && err != Z_STREAM_END && err != Z_BUF_ERROR) return 0;
    return produced;
}

int ccInflateCCZData(const unsigned char* data, size_t length, unsigned char** out, size_t maxLength) {
    if (!out) return -1;
    *out = nullptr;
    if (!data || length < kCCZHeaderSize) return -1;
    if (std::memcmp(data, "CCZ!", 4) != 0) return -1;
    if (readBig16(data + 4) != 0) return -1;  // only zlib
    if (readBig16(data + 6) > 2) return -1;   // unknown version
    const uint32_t len = readBig32(data + 12);

    // The header's length decides the allocation, so it is checked against
    // what the stream could possibly hold before any memory is taken.
    const size_t compressed = length - kCCZHeaderSize;
    const size_t bound = std::min<size_t>(maxLength, INT_MAX);
    if (len == 0 || len > bound || len > uint64_t(compressed) * kMaxDeflateRatio) return -1;

    auto* buffer = static_cast<unsigned char*>(std::malloc(len));
    if (!buffer) return -1;
    uLongf destLen = len;
    uLong sourceLen = compressed;
    const int err = uncompress2(buffer, &destLen, data + kCCZHeaderSize, &sourceLen);
    if (err != Z_OK || destLen != len) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(len);
}

int ccInflateCCZFile(const char* path, unsigned char** out) {
    NSAssert(out != nullptr, "ccInflateCCZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* compressed = nullptr;
    const int fileLength = ccLoadFileIntoMemory(path, &compressed);
    if (fileLength < 0) return -1;
    const int length = ccInflateCCZData(compressed, size_t(fileLength), out);
    std::free(compressed);
    return length;
}

int ccInflateGZipFile(const char* path, unsigned char** out, size_t maxLength) {
    NSAssert(out != nullptr, "ccInflateGZipFile: invalid 'out' parameter");
    *out = nullptr;
    if (!path) return -1;
    gzFile file = gzopen(path, "rb");
    if (!file) return -1;

    maxLength = std::min<size_t>(maxLength, INT_MAX - 1);
    // One byte beyond the bound tells an oversized file from one that fits.
    const size_t limit = maxLength + 1;
    size_t step = std::min(kGZipReadStart, limit);
    size_t size = step;
    size_t total = 0;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    bool ok = buffer != nullptr;

    while (ok) {
        const unsigned ask = static_cast<unsigned>(size - total);
        const int got = gzread(file, buffer + total, ask);
        if (got < 0) {
            ok = false;
            break;
        }
        total += size_t(got);
        if (total > maxLength) {
            ok = false;
            break;
        }
        if (unsigned(got) < ask) break;  // end of file
        step = std::min(step * 2, limit - total);
        auto* bigger = static_cast<unsigned char*>(std::realloc(buffer, size + step));
        if (!bigger) {
            ok = false;
            break;
        }
        buffer = bigger;
        size += step;
    }

    // gzread reports a stream cut short as a short read; the error state
    // tells it from a clean end.
    if (ok) {
        int errnum = Z_OK;
        gzerror(file, &errnum);
        if (errnum != Z_OK) ok = false;
    }
    gzclose(file);

    if (!ok) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}
