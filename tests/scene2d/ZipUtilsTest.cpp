/*
 * Checks the inflate functions for memory buffers, CCZ data and gzip files against streams packed
 * on the spot with zlib. Plain bytes come from a repeatable generator, are deflated, and where
 * needed get a CCZ header or go to a scratch file, so each result can be compared with the bytes
 * it started from. The tables hold the functions to one contract: a failing call clears the
 * caller's pointer and returns 0 or -1, depending on the function, while a successful one hands
 * over a buffer that the caller must free.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSException.h"
#include "Foundation/NSFileIO.h"
#include "Support/ZipUtils.h"
#include "TestPaths.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Text that compresses but not to nothing, so sizes mean something.
Bytes sampleData(size_t n, uint32_t seed = 1) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        // A linear congruential step in wrapping 32-bit arithmetic. The same seed gives the same
        // bytes each time, so a test can call sampleData(100) again instead of keeping a copy.
        seed = seed * 1103515245u + 12345u;
        // Sixteen letters, 'a' to 'p', carry four bits per byte, so deflate can roughly halve the
        // data but not collapse it. The low bits of such a generator repeat in short cycles, hence
        // the shift.
        out[i] = static_cast<unsigned char>('a' + (seed >> 16) % 16);
    }
    return out;
}

// windowBits 15 gives a zlib stream, 31 a gzip one.
Bytes deflateBytes(const Bytes& in, int windowBits) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound covers the whole stream, so the single Z_FINISH call below can reach Z_STREAM_END
    // without a loop.
    Bytes out(deflateBound(&s, in.size()) + 32);
    s.next_in = const_cast<Bytef*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Builds a CCZ file: a 16-byte header with big-endian fields, then a zlib stream. The type is at
// bytes 4 and 5, the version at 6 and 7, and the length at 12 to 15, so 70000 is written as 00 01
// 11 70. The length is a separate argument so that a case can state one that does not match the
// payload.
Bytes zipCcz(const Bytes& payload, uint16_t type, uint16_t version, uint32_t len) {
    Bytes out = {'C', 'C', 'Z', '!', uint8_t(type >> 8), uint8_t(type), uint8_t(version >> 8), uint8_t(version),
                 0, 0, 0, 0, uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)};
    Bytes z = deflateBytes(payload, 15);
    out.insert(out.end(), z.begin(), z.end());
    return out;
}

// Takes ownership of an inflater's buffer: copies it, then frees it, so the pointer is dead
// afterwards. The length must be the one the inflater returned, because that many bytes are read.
Bytes take(unsigned char* buffer, size_t length) {
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked as failed but
// runs on.
void zipWriteFile(const std::string& path, const Bytes& b) { ASSERT_TRUE(NSWriteFile(path, b.data(), b.size())); }

}  // namespace

TEST(inflateToMemory, ZlibAndGzipStreamsOfManySizes) {
    // Exactly 256 KB and one byte more are both here, so an off-by-one at that size would show.
    for (size_t size : {size_t(1), size_t(100), size_t(256 * 1024), size_t(256 * 1024 + 1), size_t(1300 * 1000)}) {
        for (int windowBits : {15, 31}) {
            SCOPED_TRACE(std::to_string(size) + (windowBits == 15 ? " zlib" : " gzip"));
            const Bytes plain = sampleData(size);
            const Bytes packed = deflateBytes(plain, windowBits);
            unsigned char* out = nullptr;
            const unsigned length = inflateToMemory(packed.data(), unsigned(packed.size()), &out);
            // The length must be right before take reads that many bytes, so this check ends the
            // test on a mismatch.
            ASSERT_EQ(length, size);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(take(out, length), plain);
        }
    }
}

TEST(inflateToMemory, BadTruncatedAndOversizedStreamsFailWithNoBuffer) {
    const Bytes plain = sampleData(600 * 1000);
    const Bytes zlib = deflateBytes(plain, 15);
    const Bytes gzip = deflateBytes(plain, 31);
    // Deflate shrinks zeros about a thousandfold, so these 4 MB pack into a few kilobytes and the
    // input's size says nothing about the output's.
    const Bytes zeros = deflateBytes(Bytes(4 << 20, 0), 15);

    // Every input here must return 0. Cutting 4 bytes removes zlib's Adler-32 and cutting 8
    // removes gzip's CRC-32 and length, so there the data is whole and only the missing check
    // makes the stream bad. The empty stream is well formed, but its length of 0 cannot be told
    // from a failure.
    struct Case {
        const char* name;
        Bytes in;
        size_t maxLength;
    } cases[] = {
        {"zlib cut in the middle", Bytes(zlib.begin(), zlib.begin() + zlib.size() / 2), kCCInflateMaxLength},
        {"zlib without its check value", Bytes(zlib.begin(), zlib.end() - 4), kCCInflateMaxLength},
        {"gzip without its trailer", Bytes(gzip.begin(), gzip.end() - 8), kCCInflateMaxLength},
        {"header only", Bytes(zlib.begin(), zlib.begin() + 2), kCCInflateMaxLength},
        {"not compressed", sampleData(5000), kCCInflateMaxLength},
        {"empty input", Bytes(), kCCInflateMaxLength},
        {"empty stream", deflateBytes(Bytes(), 15), kCCInflateMaxLength},
        {"4 MB of zeros over a 1 MB bound", zeros, size_t(1) << 20},
        {"one byte over the bound", zlib, plain.size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // must be cleared
        EXPECT_EQ(inflateToMemory(c.in.data(), unsigned(c.in.size()), &out, c.maxLength), 0u);
        EXPECT_EQ(out, nullptr);
    }

    // Exactly at the bound is still fine.
    unsigned char* out = nullptr;
    ASSERT_EQ(inflateToMemory(zlib.data(), unsigned(zlib.size()), &out, plain.size()), plain.size());
    EXPECT_EQ(take(out, plain.size()), plain);
}

TEST(ccInflateCCZ, HeaderChecksAndExactLength) {
    const Bytes plain = sampleData(70000);
    const uint32_t n = uint32_t(plain.size());
    // Versions 0 and 2 with type 0 decode; version 3 and type 1 are refused. The header length
    // must match exactly: for 70000 bytes, both 69999 and 70001 fail. In the 200000 case the
    // stream is only about a dozen bytes, and deflate expands at most about 1032 to 1, so that
    // length is out of reach.
    struct Case {
        const char* name;
        Bytes file;
        int expected;
    } cases[] = {
        {"version 0", zipCcz(plain, 0, 0, n), int(n)},
        {"version 2", zipCcz(plain, 0, 2, n), int(n)},
        {"version 3", zipCcz(plain, 0, 3, n), -1},
        {"compression type 1", zipCcz(plain, 1, 0, n), -1},
        {"header length too short", zipCcz(plain, 0, 0, n - 1), -1},
        {"header length too long", zipCcz(plain, 0, 0, n + 1), -1},
        {"length 0", zipCcz(plain, 0, 0, 0), -1},
        {"length 4 GB", zipCcz(plain, 0, 0, 0xFFFFFFFFu), -1},
        {"length beyond what the stream can hold", zipCcz(Bytes(10, 'x'), 0, 0, 200000), -1},
        {"bad signature", [&] { Bytes b = zipCcz(plain, 0, 0, n); b[3] = '?'; return b; }(), -1},
        {"cut stream", [&] { Bytes b = zipCcz(plain, 0, 0, n); b.resize(b.size() - 100); return b; }(), -1},
        {"short header", Bytes{'C', 'C', 'Z', '!', 0, 0, 0, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-null on purpose, so that a failing call which leaves the pointer untouched is
        // caught by the nullptr check.
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);
        const int length = ccInflateCCZData(c.file.data(), c.file.size(), &out);
        EXPECT_EQ(length, c.expected);
        if (length < 0) {
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(take(out, size_t(length)), plain);
        }
    }
}

TEST(ccInflateCCZ, ThroughFiles) {
    ScratchDir dir;
    const Bytes plain = sampleData(3000);
    zipWriteFile(dir.file("good.ccz"), zipCcz(plain, 0, 1, uint32_t(plain.size())));
    zipWriteFile(dir.file("v3.ccz"), zipCcz(plain, 0, 3, uint32_t(plain.size())));

    unsigned char* out = nullptr;
    ASSERT_EQ(ccInflateCCZFile(dir.file("good.ccz").c_str(), &out), int(plain.size()));
    EXPECT_EQ(take(out, plain.size()), plain);
    // One file exists but has a refused version, the other does not exist; both must end in the
    // same -1 and a cleared pointer.
    for (const char* bad : {"v3.ccz", "missing.ccz"}) {
        out = reinterpret_cast<unsigned char*>(&out);
        EXPECT_EQ(ccInflateCCZFile(dir.file(bad).c_str(), &out), -1) << bad;
        EXPECT_EQ(out, nullptr);
    }
    // A null output pointer is a caller's error: it throws even for a file that would load,
    // instead of returning -1.
    EXPECT_THROW(ccInflateCCZFile(dir.file("good.ccz").c_str(), nullptr), NSException);
}

TEST(ccInflateGZipFile, ReadsWholeFilesWithinTheBound) {
    ScratchDir dir;
    const Bytes big = sampleData(2 * 1000 * 1000);  // several growing reads
    const Bytes gz = deflateBytes(big, 31);
    zipWriteFile(dir.file("big.gz"), gz);
    zipWriteFile(dir.file("cut.gz"), Bytes(gz.begin(), gz.begin() + gz.size() / 2));
    zipWriteFile(dir.file("notrailer.gz"), Bytes(gz.begin(), gz.end() - 8));
    zipWriteFile(dir.file("empty.gz"), deflateBytes(Bytes(), 31));
    zipWriteFile(dir.file("plain.txt"), sampleData(100));  // gzip's reader passes plain files through

    // Failure is -1 here, so a valid empty file can return 0 as a success, unlike in
    // inflateToMemory. The bound is inclusive: 2000000 bytes pass with a bound of 2000000 and fail
    // with 1999999.
    struct Case {
        const char* file;
        size_t maxLength;
        int expected;
        // Null where there is nothing to compare: the failures and the empty file.
        const Bytes* content;
    } cases[] = {
        {"big.gz", kCCInflateMaxLength, int(big.size()), &big},
        {"big.gz", big.size(), int(big.size()), &big},
        {"big.gz", big.size() - 1, -1, nullptr},
        {"big.gz", 100000, -1, nullptr},
        {"cut.gz", kCCInflateMaxLength, -1, nullptr},
        {"notrailer.gz", kCCInflateMaxLength, -1, nullptr},
        {"missing.gz", kCCInflateMaxLength, -1, nullptr},
        {"empty.gz", kCCInflateMaxLength, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " bound " + std::to_string(c.maxLength));
        unsigned char* out = reinterpret_cast<unsigned char*>(&out);
        const int length = ccInflateGZipFile(dir.file(c.file).c_str(), &out, c.maxLength);
        ASSERT_EQ(length, c.expected);
        if (length < 0) {
            EXPECT_EQ(out, nullptr);
        } else {
            // Holds for the empty file too: a length of 0 still comes with a buffer that has to be
            // freed.
            ASSERT_NE(out, nullptr);
            Bytes got = take(out, size_t(length));
            if (c.content) {
                EXPECT_EQ(got, *c.content);
            }
        }
    }

    unsigned char* out = nullptr;
    ASSERT_EQ(ccInflateGZipFile(dir.file("plain.txt").c_str(), &out), 100);
    EXPECT_EQ(take(out, 100), sampleData(100));
    EXPECT_THROW(ccInflateGZipFile(dir.file("big.gz").c_str(), nullptr), NSException);
}
