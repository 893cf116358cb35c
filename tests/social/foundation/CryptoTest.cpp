// SHA-1, HMAC-SHA1 and wrapped Base64 against the published vectors and OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

#include "Base64Wrapped.h"
#include "HmacSha1.h"
#include "Sha1.h"

namespace {

// Runs the project's SHA-1, HMAC and Base64 code on fixed and generated inputs and compares the
// results with known answers and with what OpenSSL gives for the same bytes. The helpers turn text
// into a digest and the digest into lowercase hex, so a failed comparison prints readable text. A
// digest context goes through init, any number of updates and one final, which writes 20 bytes and
// leaves the context zeroed. The encoder reads its buffer's capacity through a length pointer and
// returns the length written through the same pointer.
std::string hex(const uint8_t* d, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    // The high half of the byte comes first: 0xa9 gives digits[10] and digits[9], so "a9".
    for (std::size_t i = 0; i < n; ++i) s += std::string{digits[d[i] >> 4], digits[d[i] & 15]};
    return s;
}

std::string sha1Hex(const std::string& text) {
    Sha1Context c;
    sha1Init(&c);
    sha1Update(&c, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    uint8_t out[20];
    sha1Final(out, &c);
    return hex(out, 20);
}

std::string hmacHex(const std::string& text, const std::string& key) {
    uint8_t out[20];
    // The text goes before the key here, while OpenSSL's HMAC further down takes the key first.
    hmacSha1(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
             reinterpret_cast<const uint8_t*>(key.data()), uint32_t(key.size()), out);
    return hex(out, 20);
}

}  // namespace

TEST(Sha1, PublishedVectorsAndOpenSsl) {
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // These 56 bytes leave no room in a 64-byte block for the 0x80 marker and the 8-byte length
    // (56 + 1 + 8 = 65), so the padding runs into a second block.
    EXPECT_EQ(sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // Every length around the block and padding boundaries, fed in uneven pieces.
    std::mt19937 rng(7);
    for (std::size_t n = 0; n < 300; ++n) {
        std::vector<uint8_t> data(n);
        for (auto& b : data) b = uint8_t(rng());
        Sha1Context c;
        sha1Init(&c);
        for (std::size_t i = 0; i < n;) {
            // A piece is 1 to 70 bytes, cut to what is left, so some pieces stay inside a block
            // and others cross its end. It is at least 1, so the loop ends; for n = 0 there is no
            // update at all.
            std::size_t piece = std::min<std::size_t>(n - i, 1 + rng() % 70);
            sha1Update(&c, data.data() + i, uint32_t(piece));
            i += piece;
        }
        uint8_t ours[20], theirs[20];
        sha1Final(ours, &c);
        SHA1(data.data(), n, theirs);
        ASSERT_EQ(hex(ours, 20), hex(theirs, 20)) << n;
        // The context is wiped.
        const auto* raw = reinterpret_cast<const uint8_t*>(&c);
        // Every byte of the struct must be zero, any padding included, so clearing the fields one
        // by one may not be enough.
        for (std::size_t i = 0; i < sizeof c; ++i) ASSERT_EQ(raw[i], 0);
    }
}

TEST(HmacSha1, Rfc2202VectorsAndKeyLengths) {
    EXPECT_EQ(hmacHex("Hi There", std::string(20, '\x0b')), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(hmacHex("what do ya want for nothing?", "Jefe"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(hmacHex(std::string(50, '\xdd'), std::string(20, '\xaa')), "125d7342b9ac11cd91a39af48aa17b4f63f175d3");
    EXPECT_EQ(hmacHex("Test Using Larger Than Block-Size Key - Hash Key First", std::string(80, '\xaa')),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
    EXPECT_EQ(hmacHex("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
                      std::string(80, '\xaa')),
              "e8e99d0f45237d786d6bbaa7965c7808bbff1a91");
    // A 65-byte key is digested first; a 64-byte key is used as it is.
    std::string key65(65, 'k'), key64(64, 'k');
    uint8_t keyDigest[20];
    Sha1Context c;
    sha1Init(&c);
    sha1Update(&c, reinterpret_cast<const uint8_t*>(key65.data()), 65);
    sha1Final(keyDigest, &c);
    // HMAC replaces a key longer than 64 bytes by its digest, so both calls must agree. The length
    // 20 is passed because a digest can contain zero bytes.
    EXPECT_EQ(hmacHex("text", key65), hmacHex("text", std::string(reinterpret_cast<char*>(keyDigest), 20)));
    // Shorter keys are padded with zeros to 64 bytes, so these two differ only in the last byte,
    // 'k' against 0. Equal results would mean that the 64th byte is ignored.
    EXPECT_NE(hmacHex("text", key64), hmacHex("text", key64.substr(0, 63)));
    for (const std::string& key : {key64, key65, std::string()}) {
        unsigned len = 0;
        uint8_t theirs[20];
        HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const uint8_t*>("text"), 4, theirs, &len);
        EXPECT_EQ(hmacHex("text", key), hex(theirs, 20)) << key.size();
    }
}

TEST(Base64Wrapped, LinesLengthsAndShortBuffers) {
    auto encode = [](std::size_t n, std::size_t capacity, int* ok) {
        std::vector<uint8_t> in(n);
        for (std::size_t i = 0; i < n; ++i) in[i] = uint8_t(i * 37 + 11);
        // One byte more than the encoder is told about, filled with a marker that shows a write
        // past the end.
        std::vector<uint8_t> out(capacity + 1, 0xEE);
        std::size_t len = capacity;
        *ok = base64EncodeWrapped(in.data(), n, out.data(), &len);
        EXPECT_EQ(out[capacity], 0xEE);  // nothing past the buffer
        return std::make_pair(std::string(out.begin(), out.begin() + long(len)), len);
    };
    int ok;
    // 20 bytes make 7 groups of 4 characters, 28 in all, which is less than a line, so there is no
    // break. The last group holds 2 bytes and ends in one '='.
    auto [s20, l20] = encode(20, 100, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(l20, 28u);
    EXPECT_EQ(s20.back(), '=');
    EXPECT_EQ(s20.find('\r'), std::string::npos);
    // 54 bytes give exactly 72 characters, a full line, and the break follows even though no text
    // comes after it: 72 + 2 = 74.
    auto [s54, l54] = encode(54, 74, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(l54, 74u);
    EXPECT_EQ(s54.substr(72), "\r\n");
    auto [s55, l55] = encode(55, 78, &ok);
    EXPECT_EQ(l55, 78u);
    EXPECT_EQ(s55.substr(72, 2), "\r\n");
    EXPECT_EQ(s55.substr(76), "==");
    // One byte short: refused, length unchanged.
    auto [shortText, shortLen] = encode(55, 77, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(shortLen, 77u);
    auto [empty, emptyLen] = encode(0, 0, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(emptyLen, 0u);
    // The text without line breaks is plain Base64.
    for (std::size_t n : {1u, 2u, 3u, 100u, 1000u}) {
        // Were this capacity too small, the encoder would refuse, the marker bytes would stay in
        // the text and the comparison below would fail.
        std::size_t cap = base64WrappedLength(n);
        auto [text, len] = encode(n, cap, &ok);
        std::string joined;
        for (char c : text)
            if (c != '\r' && c != '\n') joined += c;
        std::vector<uint8_t> in(n);
        for (std::size_t i = 0; i < n; ++i) in[i] = uint8_t(i * 37 + 11);
        // EVP_EncodeBlock adds a terminating zero, hence the extra byte; the string built from ref
        // relies on it. For n = 100 that is 4 * 34 + 1 = 137.
        std::vector<uint8_t> ref(4 * ((n + 2) / 3) + 1);
        EVP_EncodeBlock(ref.data(), in.data(), int(n));
        EXPECT_EQ(joined, std::string(reinterpret_cast<char*>(ref.data())));
    }
}
