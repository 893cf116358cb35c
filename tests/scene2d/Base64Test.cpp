/*
 * Checks the base64 decoder through both entry points: base64Decode, which hands back a buffer to
 * free, and base64DecodeInto, which fills the caller's. The decode() helper gathers the length,
 * bytes, null state and stderr text of one call, so the cases can compare them all. Expected
 * values are literals or come from the local encode(), which shares no code with the decoder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Support/base64.h"

namespace {

struct Decoded {
    int length;
    std::string bytes;
    bool bufferNull;
    std::string stderrText;
};

Decoded decode(const std::string& text) {
    // Non-null at the start, so bufferNull can be true only if base64Decode itself stores null.
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);  // must be replaced
    testing::internal::CaptureStderr();
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()), unsigned(text.size()), &out);
    // Braced initialisers run left to right, and the null state is recorded before the buffer is
    // freed below.
    Decoded d{length, {}, out == nullptr, testing::internal::GetCapturedStderr()};
    if (out) {
        // The explicit length keeps zero bytes inside the decoded data.
        d.bytes.assign(reinterpret_cast<char*>(out), size_t(length));
        std::free(out);
    }
    return d;
}

// Standard padded encoding, written here to check the decoder against.
std::string encode(const std::string& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // The unsigned char casts stop bytes from 0x80 up from sign-extending into the higher
        // bits. "Man" gives 0x4D616E, cut into 19, 22, 5, 46: "TWFu".
        unsigned v = unsigned((unsigned char)in[i]) << 16 | unsigned((unsigned char)in[i + 1]) << 8 |
                     (unsigned char)in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += a[(v >> s) & 63];
    }
    if (in.size() - i == 1) {
        // One byte left over: its 8 bits fill one symbol and the top of a second. "M" gives 19 and
        // 16, so "TQ==".
        unsigned v = unsigned((unsigned char)in[i]) << 16;
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += "==";
    } else if (in.size() - i == 2) {
        unsigned v = unsigned((unsigned char)in[i]) << 16 | unsigned((unsigned char)in[i + 1]) << 8;
        out += a[v >> 18];
        out += a[(v >> 12) & 63];
        out += a[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

// The decoder stops at the first '=', so "TQ=" needs no second one, and it skips bytes outside the
// alphabet, even a zero byte, which needs the explicit string length here. "/+/+" is 63, 62, 63,
// 62, which regroups into ff ef fe.
TEST(base64Decode, GroupsPaddingAndSkippedBytes) {
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TQ=", "M"},
        {"SGVsbG8sIFdvcmxkIQ==", "Hello, World!"},
        {"TW\r\nFu\n", "Man"},
        {" T W F u ", "Man"},
        {"TWFu=ignored after the end", "Man"},
        {"TWFu\tTWE=\n", "ManMa"},
        {std::string("T\0WFu", 5), "Man"},
        {"/+/+", "\xff\xef\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded d = decode(c.text);
        EXPECT_EQ(d.length, int(c.bytes.size()));
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.stderrText, "");
    }
}

// A lone symbol before '=' carries 6 bits, 2 short of a byte. Without '=', the shortfall is
// counted to a full group of 24 bits: three symbols lack 6, one lacks 18. Whole groups decoded
// before the error are not returned.
TEST(base64Decode, IncompleteGroupsAreErrors) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"T=", "base64Decode: encoding incomplete: at least 2 bits missing\n"},
        {"TWFuT=", "base64Decode: encoding incomplete: at least 2 bits missing\n"},
        {"TWFuTWE", "base64 encoding incomplete: at least 6 bits truncated\n"},
        {"TWFuT", "base64 encoding incomplete: at least 18 bits truncated\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Decoded d = decode(c.text);
        EXPECT_EQ(d.length, 0);
        EXPECT_TRUE(d.bufferNull);
        EXPECT_EQ(d.stderrText, c.message + "Base64Utils: error decoding\n");
    }

    // Nothing decoded: 0 and no buffer to free.
    for (const std::string& empty : {std::string(), std::string("=="), std::string("\n \n")}) {
        Decoded d = decode(empty);
        EXPECT_EQ(d.length, 0);
        EXPECT_TRUE(d.bufferNull);
        EXPECT_EQ(d.stderrText, "");
    }
}

TEST(base64Decode, RoundTripsEveryByteValueAndLength) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    for (size_t n = 1; n <= 40; ++n) {
        // The start stays below 200 and n is at most 40, so substr never runs past the 256 bytes;
        // n = 6 starts at 222 % 200 = 22.
        const std::string in = all.substr(size_t(n * 37) % 200, n);
        Decoded d = decode(encode(in));
        EXPECT_EQ(d.bytes, in) << n;
    }
    // 256 is 85 groups of three and one byte more, so this text ends in "==".
    EXPECT_EQ(decode(encode(all)).bytes, all);
}

TEST(base64DecodeInto, WritesIntoTheDocumentedBufferSize) {
    // The buffer is exactly length * 3 / 4 + 1 bytes, so any overrun shows.
    struct Case {
        std::string text;
        unsigned length;
    } cases[] = {{"TWFu", 3}, {"TWE=", 2}, {"TQ==", 1}, {"TWFuTWFuTWFuTWFu", 12}, {"TWFuTQ==", 4}};
    for (const auto& c : cases) {
        std::vector<unsigned char> out(c.text.size() * 3 / 4 + 1);
        // A nonzero start shows that the function sets the length rather than adding to it.
        unsigned length = 12345;
        EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>(c.text.data()), unsigned(c.text.size()),
                                   out.data(), &length),
                  0)
            << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
    std::vector<unsigned char> out(8);
    unsigned length = 12345;
    // Captured only to keep the expected error message out of the test output; its text is not
    // compared here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>("TWFuT="), 6, out.data(), &length), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(length, 3u);  // the whole group before the error is kept
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "Man");
}
