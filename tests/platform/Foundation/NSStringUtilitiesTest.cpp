/*
 * Runs the string helpers of namespace NSStr against literal inputs and expected results: lenient
 * number parsing, UTF-8 and UTF-16 conversion, search, paths, version ordering and percent
 * escapes. Most tests loop over a local table and report a bad row with its input, so the
 * remaining rows still run. Text goes in as UTF-8 bytes, while the functions with 16 in their
 * names count UTF-16 code units, so one emoji takes two positions. The tests share one constant
 * and no mutable state, except that one of them switches the process-wide C locale and restores it
 * before checking its results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

#include "Foundation/NSStringUtilities.h"

using namespace NSStr;

namespace {
// U+FFFD, the replacement character, as its three UTF-8 bytes. Being a std::string, it can be
// joined with + to a literal on either side.
const std::string kFFFD = "\xEF\xBF\xBD";
}

// --- lenient numbers -------------------------------------------------------------

TEST(NSStringNumbers, IntegersReadTheLeadingNumberAndClamp) {
    // At most one sign is accepted and digits must follow it directly, so "+-1" and "- 5" hold no
    // number and give 0. "0x1F" also gives 0, because reading stops at the x after the leading
    // zero. Values one step outside the range, such as 2147483648, must stick to the limit and not
    // wrap to a negative number.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  -17abc", -17},
        {"+8", 8},
        {"\n\t\v\f\r 5", 5},
        {"007", 7},
        {"3.9", 3},
        {"1 2", 1},
        {"0x1F", 0},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"--1", 0},
        {"+-1", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(intValue(c.text), c.expected) << '"' << c.text << '"';

    // The same rules at 64 bits. 18446744073709551617 is 2^64 + 1, so an accumulator that wrapped
    // would end at 1 and look like a valid small number.
    struct LongCase {
        const char* text;
        long long expected;
    } longCases[] = {
        {"123456789012", 123456789012LL},
        {"9223372036854775807", LLONG_MAX},
        {"9223372036854775808", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-9223372036854775809", LLONG_MIN},
        {"18446744073709551617", LLONG_MAX},  // past the unsigned range too
        {" -42x", -42},
    };
    for (const LongCase& c : longCases) {
        EXPECT_EQ(longLongValue(c.text), c.expected) << '"' << c.text << '"';
        // The cast leaves these values unchanged where long has 64 bits, which the clamped rows
        // rely on.
        EXPECT_EQ(integerValue(c.text), static_cast<long>(c.expected)) << '"' << c.text << '"';
    }
}

TEST(NSStringNumbers, RealsReadTheLeadingDecimalNumberOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    // An exponent counts only when it has digits, so "1e+" reads as 1. The long rows make the
    // digits and the exponent cancel: 1 followed by 400 zeros is beyond a double, yet with e-400
    // the result is 1, and 400 zeros before 25 with e401 give 2.5. Range can therefore be judged
    // only after both parts are combined. The exponent of twenty nines does not fit 64 bits and
    // must still lead to infinity.
    struct Case {
        std::string text;
        double expected;
    } cases[] = {
        {"3.5", 3.5},
        {"  -2.25xyz", -2.25},
        {"+.5", 0.5},
        {"5.", 5},
        {"-.5e1", -5},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"0.1", 0.1},
        {"1e", 1},
        {"1e+", 1},
        {"2.5e+2junk", 250},
        {"1,5", 1},  // a comma is never a decimal point
        {"inf", 0},
        {"-infinity", 0},
        {"nan", 0},
        {"NAN(1)", 0},
        {"0x10", 0},
        {".", 0},
        {"+", 0},
        {"e5", 0},
        {"", 0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e99999999999999999999", inf},
        {"1e-400", 0},
        {std::string(400, '9'), inf},
        {"1" + std::string(400, '0') + "e-400", 1},
        {"0." + std::string(400, '0') + "25e401", 2.5},
    };
    // EXPECT_EQ compares doubles exactly, with no tolerance, so "0.1" has to produce the same
    // double as the compiler's literal.
    for (const Case& c : cases) EXPECT_EQ(doubleValue(c.text), c.expected) << '"' << c.text << '"';

    EXPECT_EQ(floatValue("0.1"), 0.1f);  // rounded once, to float
    // 16777217 is 2^24 + 1, which a float cannot hold. It lies halfway between 16777216 and
    // 16777218, and the tie goes to the even significand, 16777216.
    EXPECT_EQ(floatValue("-16777217"), -16777216.0f);
    EXPECT_EQ(floatValue("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(floatValue("-1e-50"), 0.0f);
    // The sign needs its own check because -0.0 == 0.0, so the comparison above would accept
    // either zero.
    EXPECT_TRUE(std::signbit(floatValue("-1e-50")));
    EXPECT_EQ(floatValue(" 12.75pt"), 12.75f);
}

TEST(NSStringNumbers, ScanReadsANumberInsideText) {
    // The offset is both input and output: scanning starts there, and on success it moves just
    // past the number. From 1 the space is skipped and 1.5 occupies offsets 2 to 4, so it ends at
    // 5, before the next space.
    std::size_t at = 1;
    float v = -1;
    ASSERT_TRUE(scanFloat("{ 1.5 ,2}", at, v));
    EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(at, 5u);
    // A failed scan must leave both the offset and the value alone; v still holds 1.5 from the
    // successful call.
    std::size_t none = 0;
    EXPECT_FALSE(scanFloat("x1", none, v));
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(v, 1.5f);
    // A start beyond the end of the text is a plain failure, not an out-of-range read.
    std::size_t past = 10;
    EXPECT_FALSE(scanFloat("1", past, v));
}

TEST(NSStringNumbers, DecimalPointDoesNotFollowTheCLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the query returned.
    const std::string saved = old ? old : "C";
    // The second locale is tried only if the first is missing. When both fail the locale has not
    // changed, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Both conversions run while the decimal comma is active, and their results are kept so that
    // the locale can be restored before the checks.
    const double dot = doubleValue("1.5"), comma = doubleValue("1,5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(dot, 1.5);
    EXPECT_EQ(comma, 1.0);
}

TEST(NSStringNumbers, BoolValue) {
    // Leading spaces, one sign and leading zeros are passed over; then a nonzero digit or a word
    // such as "yes", "true" or "y" gives true. "0.5" is false because the digits end at the point
    // with only a zero read, and "- 1" is false because a space follows the sign.
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {
        {"YES", true},  {"yes", true},  {"true", true}, {"True", true}, {"  y", true},  {"1", true},
        {"9", true},    {"-1", true},   {"  007", true}, {"+2x", true}, {"no", false},  {"NO", false},
        {"false", false}, {"0", false}, {"00", false},  {"+0", false},  {"0.5", false}, {"", false},
        {"   ", false}, {"abc", false}, {"-", false},   {"- 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(boolValue(c.text), c.expected) << '"' << c.text << '"';
}

// --- UTF-8 / UTF-16 -----------------------------------------------------------

TEST(NSStringUTF16, LengthsCountCodeUnits) {
    // The emoji literal is split before "b" because a \x escape takes in all the hex digits that
    // follow, so \x80b would be read as one oversized value. Keep that split when adding rows
    // whose next character is 0-9 or a-f.
    struct Case {
        const char* text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},                      // é precomposed
        {"e\xCC\x81", 2},                     // e + combining acute
        {"na\xC3\xAFve caf\xC3\xA9", 10},     // naïve café
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},      // 日本
        {"\xF0\x9F\x98\x80", 2},              // 😀
        {"a\xF0\x9F\x98\x80" "b", 4},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4},  // 👍🏽
        {"\xFF", 1},                          // each bad byte is one replacement
        {"\xE2\x82", 1},                      // a cut sequence is one
        {"\xF0\x9F\x98", 1},
        {"\xC0\xAF", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(length16(c.text), c.units) << '"' << c.text << '"';
        // The counted length and the real conversion must agree, also on malformed input, or
        // indexes worked out from one would not fit the other.
        EXPECT_EQ(toUTF16(c.text).size(), c.units) << '"' << c.text << '"';
    }
}

TEST(NSStringUTF16, CharactersAndSubstringsByCodeUnit) {
    const std::string s = "a\xF0\x9F\x98\x80" "b";  // a😀b
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. The final 0 is the result expected for index 4, one past the end.
    const char16_t expected[] = {u'a', 0xD83D, 0xDE00, u'b', 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(characterAt16(s, i), expected[i]) << i;
    EXPECT_EQ(characterAt16(s, std::size_t(-1)), 0);
    EXPECT_EQ(characterAt16("\xC3\xA9", 0), 0xE9);

    // The ranges may exceed the text and are clamped. In the rows with huge lengths, from + length
    // would wrap around (1 + npos is 0), so the length has to be limited by what remains after
    // from.
    struct Case {
        std::size_t from, length;
        std::string expected;
    } cases[] = {
        {0, 1, "a"},
        {1, 2, "\xF0\x9F\x98\x80"},
        {0, 2, "a" + kFFFD},   // cuts the pair after its high half
        {2, 5, kFFFD + "b"},   // starts at the low half; length clamped
        {1, std::string::npos, "\xF0\x9F\x98\x80" "b"},
        {4, 1, ""},
        {99, 1, ""},
        {std::size_t(-1), std::size_t(-1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substring16(s, c.from, c.length), c.expected) << c.from << "," << c.length;
    EXPECT_EQ(substring16("h\xC3\xA9llo", 1, 3), "\xC3\xA9ll");
}

TEST(NSStringUTF16, MalformedUTF8BecomesReplacementsPerMaximalSubpart) {
    // A truncated but so far valid prefix such as E2 82 becomes one replacement. After E0, ED or
    // F4 the second byte has a narrower range, so in E0 80 AF the 80 cannot continue the sequence
    // and each of the three bytes is replaced by itself.
    struct Case {
        const char* text;
        std::u32string decoded;
    } cases[] = {
        {"\xE2\x82\xACx", U"\u20ACx"},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                 // overlong lead
        {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},       // overlong three-byte form
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82x", U"\uFFFDx"},                     // cut short by another character
        {"\xF0\x9F\x98", U"\uFFFD"},                   // cut short by the end
        {"\x80\xBF", U"\uFFFD\uFFFD"},                 // stray continuations
        {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUTF8(c.text), c.decoded) << '"' << c.text << '"';
        // Validity is derived from the expected text, so no row may contain a properly encoded
        // U+FFFD: it is valid UTF-8 but would be expected here to be invalid.
        EXPECT_EQ(isValidUTF8(c.text), c.decoded.find(U'\uFFFD') == std::u32string::npos) << '"' << c.text << '"';
    }
    // The last two values are written with \x because universal character names cannot express a
    // surrogate or a value above U+10FFFF. Each becomes one replacement.
    EXPECT_EQ(fromUTF32(U"a\U0001F600\x110000\xD800"), "a\xF0\x9F\x98\x80" + kFFFD + kFFFD);
}

TEST(NSStringUTF16, LoneSurrogatesBecomeReplacements) {
    EXPECT_EQ(fromUTF16(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUTF16(std::u16string{0xD800, u'x'}), kFFFD + "x");
    // A low half followed by a high half is not a pair, so each is replaced separately.
    EXPECT_EQ(fromUTF16(std::u16string{0xDC00, 0xD800}), kFFFD + kFFFD);
    EXPECT_EQ(fromUTF16(std::u16string{u'a', 0xD83D}), "a" + kFFFD);
}

// Random bytes: every reader agrees with the UTF-16 form, and nothing reads
// past the input (the sanitizer build checks).
TEST(NSStringUTF16, RandomBytesStayConsistent) {
    // The fixed seed makes every run produce the same strings, so a failing round can be repeated.
    std::mt19937 rng(1234);
    // Drawing from this short list yields complete and nearly complete sequences far more often
    // than drawing from all 256 byte values would.
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED,
                                         0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x9F, 0xA0, 0x8F, 0x90};
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 9, so the empty string is covered too. The text may contain zero
        // bytes, so its size must come from the string and not from a terminator.
        std::string s(rng() % 10, '\0');
        for (char& c : s) c = static_cast<char>(interesting[rng() % sizeof interesting]);
        const std::u16string u = toUTF16(s);
        ASSERT_EQ(length16(s), u.size());
        for (std::size_t i = 0; i <= u.size(); ++i) ASSERT_EQ(characterAt16(s, i), i < u.size() ? u[i] : 0);
        const std::string back = fromUTF16(u);
        ASSERT_TRUE(isValidUTF8(back));
        // Only valid input can survive the round trip unchanged; malformed bytes have already
        // turned into replacements in u.
        if (isValidUTF8(s)) {
            ASSERT_EQ(back, s);
        }
        // Going through UTF-32 must match going through UTF-16, including the number of
        // replacements for bad bytes.
        ASSERT_EQ(fromUTF32(decodeUTF8(s)), back);
        // Adding 2 keeps the divisor above zero for empty text and lets from reach one past the
        // end. The cut may split a surrogate pair, and the result must still be valid UTF-8.
        const std::size_t from = rng() % (u.size() + 2), len = rng() % (u.size() + 2);
        ASSERT_TRUE(isValidUTF8(substring16(s, from, len)));
    }
}

// --- case and search ------------------------------------------------------------

TEST(NSStringSearch, CaseAndSearch) {
    // Only ASCII letters change case: the two bytes of the accented capital stay as they are.
    EXPECT_EQ(lowercase("MiXeD \xC3\x89 1"), "mixed \xC3\x89 1");
    EXPECT_EQ(uppercase("MiXeD z"), "MIXED Z");
    EXPECT_TRUE(hasPrefix("sprite.png", "spr"));
    EXPECT_TRUE(hasSuffix("sprite.png", ".png"));
    EXPECT_FALSE(hasSuffix("png", ".png"));
    EXPECT_TRUE(contains("a-hd.png", "-hd"));
    // The platform never finds an empty string.
    EXPECT_FALSE(hasPrefix("abc", ""));
    EXPECT_FALSE(hasSuffix("abc", ""));
    EXPECT_FALSE(contains("abc", ""));

    EXPECT_EQ(caseInsensitiveCompare("Apple", "aPPLE"), 0);
    // Case is folded before ordering; by raw bytes 'a' (97) would come after 'B' (66).
    EXPECT_EQ(caseInsensitiveCompare("a", "B"), -1);
    EXPECT_EQ(caseInsensitiveCompare("abc", "AB"), 1);
    EXPECT_EQ(caseInsensitiveCompare("", ""), 0);
    EXPECT_EQ(caseInsensitiveCompare("a", "\xC3\xA9"), -1);  // bytes compare unsigned

    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(stringByReplacingOccurrencesOfString("x.y.z", ".", ""), "xyz");
    // The search resumes after the inserted text. Since the replacement contains the target,
    // searching it again would never end.
    EXPECT_EQ(stringByReplacingOccurrencesOfString("a-hd-hd", "-hd", "-hd-hd"), "a-hd-hd-hd-hd");
    EXPECT_EQ(stringByReplacingOccurrencesOfString("abc", "", "Z"), "abc");

    EXPECT_EQ(trimWhitespace(" \t\na b\r\n\v\f "), "a b");
    EXPECT_EQ(trimWhitespace("  \n "), "");
    EXPECT_EQ(trimCharacters("--a-b--", "-"), "a-b");
    EXPECT_EQ(trimCharacters("abc", ""), "abc");

    EXPECT_EQ(findFirstOf("http://h/p?q#f", "?#/"), 5u);
    // The result counts from the start of the text, not from the offset passed in: the "?" is at
    // 10 although the search begins at 6.
    EXPECT_EQ(findFirstOf("http://h/p?q#f", "?#", 6), 10u);
    EXPECT_EQ(findFirstOf("abc", "c", 2), 2u);
    for (std::size_t from : {std::size_t(3), std::size_t(9)})
        EXPECT_EQ(findFirstOf("abc", "abc", from), std::string_view::npos);
    EXPECT_EQ(findFirstOf("abc", ""), std::string_view::npos);
    // Explicit lengths are needed here, since a view built from a plain literal would stop at the
    // zero byte.
    EXPECT_EQ(findFirstOf(std::string_view("a\0b", 3), std::string_view("\0", 1)), 1u);
}

TEST(NSStringSearch, SplittingKeepsEmptyComponents) {
    using V = std::vector<std::string>;
    // Each separator found adds one part, even an empty one, so "" still gives a single empty
    // part. Matching is leftmost: in "a:::b" the first two colons separate and the third stays
    // with "b". An empty separator never splits.
    struct Case {
        const char* text;
        const char* separator;
        V parts;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a:::b", "::", {"a", ":b"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(componentsSeparatedByString(c.text, c.separator), c.parts) << c.text;
        if (*c.separator) {
            EXPECT_EQ(componentsJoinedByString(c.parts, c.separator), c.text);
        }
    }
    // An empty list joins to the same text as a list holding one empty string, so splitting cannot
    // restore the empty list.
    EXPECT_EQ(componentsJoinedByString({}, ","), "");
}

// --- paths ------------------------------------------------------------------------

TEST(NSStringPaths, ComponentsAndExtensions) {
    using Fn = std::string (*)(std::string_view);
    // The functions share one signature, which lets a row pick its function by pointer; name only
    // labels failures. Trailing slashes are ignored, so "/a/b.png/" has the extension png. A dot
    // that starts the last component begins no extension, so ".hidden" has none while ".b.png" has
    // png. "a." has an empty extension, yet deleting it still removes the dot.
    struct Case {
        const char* name;
        Fn fn;
        const char* path;
        // The compound functions take two extensions together only for certain endings:
        // "a.pvr.ccz" gives pvr.ccz, but "a.b.png" gives just png. The match ignores case, and the
        // result keeps the spelling of the path.
        const char* expected;
    } cases[] = {
        {"last", lastPathComponent, "/tmp/scratch.tiff", "scratch.tiff"},
        {"last", lastPathComponent, "/a/b/", "b"},
        {"last", lastPathComponent, "scratch///", "scratch"},
        {"last", lastPathComponent, "/", "/"},
        {"last", lastPathComponent, "///", "/"},
        {"last", lastPathComponent, "a", "a"},
        {"last", lastPathComponent, "", ""},
        {"deleteLast", stringByDeletingLastPathComponent, "/tmp/scratch.tiff", "/tmp"},
        {"deleteLast", stringByDeletingLastPathComponent, "/tmp/lock/", "/tmp"},
        {"deleteLast", stringByDeletingLastPathComponent, "/tmp/", "/"},
        {"deleteLast", stringByDeletingLastPathComponent, "/tmp", "/"},
        {"deleteLast", stringByDeletingLastPathComponent, "/", "/"},
        {"deleteLast", stringByDeletingLastPathComponent, "a//b", "a"},
        {"deleteLast", stringByDeletingLastPathComponent, "scratch.tiff", ""},
        {"deleteLast", stringByDeletingLastPathComponent, "", ""},
        {"ext", pathExtension, "/tmp/scratch.tiff", "tiff"},
        {"ext", pathExtension, "a.pvr.ccz", "ccz"},
        {"ext", pathExtension, "/a/b.png/", "png"},
        {"ext", pathExtension, "a..b", "b"},
        {"ext", pathExtension, ".b.png", "png"},
        {"ext", pathExtension, "/tmp/scratch", ""},
        {"ext", pathExtension, "dir.d/file", ""},
        {"ext", pathExtension, "/tmp/", ""},
        {"ext", pathExtension, ".hidden", ""},
        {"ext", pathExtension, "/a/.b", ""},
        {"ext", pathExtension, "..", ""},
        {"ext", pathExtension, "a.", ""},
        {"deleteExt", stringByDeletingPathExtension, "/tmp/scratch.tiff", "/tmp/scratch"},
        {"deleteExt", stringByDeletingPathExtension, "a.pvr.ccz", "a.pvr"},
        {"deleteExt", stringByDeletingPathExtension, "/tmp/", "/tmp"},
        {"deleteExt", stringByDeletingPathExtension, "dir.d/file", "dir.d/file"},
        {"deleteExt", stringByDeletingPathExtension, "/a/.hidden", "/a/.hidden"},
        {"deleteExt", stringByDeletingPathExtension, "..", ".."},
        {"deleteExt", stringByDeletingPathExtension, "a.", "a"},
        {"compound", compoundPathExtension, "a.pvr.ccz", "pvr.ccz"},
        {"compound", compoundPathExtension, "a.pvr.gz", "pvr.gz"},
        {"compound", compoundPathExtension, "a.png", "png"},
        {"compound", compoundPathExtension, "a.gz", "gz"},
        {"compound", compoundPathExtension, "dir.x/a.gz", "gz"},  // a folder's dot is no extension
        {"compound", compoundPathExtension, "maps/A.PVR.CCZ", "PVR.CCZ"},
        {"compound", compoundPathExtension, "a.b.png", "png"},
        {"compound", compoundPathExtension, "a", ""},
        {"deleteCompound", stringByDeletingCompoundPathExtension, "/r/a.pvr.ccz", "/r/a"},
        {"deleteCompound", stringByDeletingCompoundPathExtension, "a.pvr.gz", "a"},
        {"deleteCompound", stringByDeletingCompoundPathExtension, "a.gz", "a"},
        {"deleteCompound", stringByDeletingCompoundPathExtension, "dir.x/a.gz", "dir.x/a"},
        {"deleteCompound", stringByDeletingCompoundPathExtension, "a.b.png", "a.b"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(c.path), c.expected) << c.name << "(\"" << c.path << "\")";
}

TEST(NSStringPaths, Appending) {
    // Each row tries the same part as a path component and as an extension; nullptr means the
    // extension is not checked. Slashes at the seam collapse into one, so "a/" and "/b/" give
    // "a/b". An extension needs a name to attach to, so "/" and "" come back unchanged, and an
    // empty extension adds no dot.
    struct Case {
        const char* path;
        const char* part;
        const char* component;
        const char* extension;
    } cases[] = {
        {"/tmp", "scratch.tiff", "/tmp/scratch.tiff", "/tmp.scratch.tiff"},
        {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff", "/tmp.scratch.tiff"},
        {"/", "a", "/a", "/"},
        {"", "a", "a", ""},
        {"a", "", "a", "a"},
        {"a/", "/b/", "a/b", nullptr},
        {"scratch.old", "tiff", "scratch.old/tiff", "scratch.old.tiff"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringByAppendingPathComponent(c.path, c.part), c.component) << c.path << " + " << c.part;
        if (c.extension) {
            EXPECT_EQ(stringByAppendingPathExtension(c.path, c.part), c.extension) << c.path << " . " << c.part;
        }
    }
}

TEST(NSStringPaths, ComponentsListAndAbsolute) {
    using V = std::vector<std::string>;
    // A leading slash becomes a "/" part and so does a trailing one, hence three parts for
    // "/tmp/". A path of slashes alone gives a single "/", and repeated inner slashes create no
    // empty parts.
    struct Case {
        const char* path;
        V parts;
    } cases[] = {
        {"tmp/scratch", {"tmp", "scratch"}},
        {"/tmp/scratch", {"/", "tmp", "scratch"}},
        {"/tmp/", {"/", "tmp", "/"}},
        {"a//b", {"a", "b"}},
        {"/", {"/"}},
        {"//", {"/"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pathComponents(c.path), c.parts) << c.path;
    EXPECT_TRUE(isAbsolutePath("/a"));
    EXPECT_FALSE(isAbsolutePath("a/b"));
    EXPECT_FALSE(isAbsolutePath(""));
    EXPECT_FALSE(isAbsolutePath("~/a"));
}

// --- versions ---------------------------------------------------------------------

TEST(NSStringVersions, DigitRunsCompareByValue) {
    // Leading zeros carry no weight, so "1.01" equals "1.1", but a missing part is not zero: "3.1"
    // sorts before "3.1.0". The longest runs do not fit 64 bits, so they cannot be compared by
    // converting them to built-in integers, nor by raw length, as the zero-padded 1 against 2
    // shows.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.10", "1.9", 1},
        {"2.0", "10.0", -1},
        {"3.1", "3.1", 0},
        {"3.0", "3.1", -1},
        {"4.2.1", "3.1", 1},
        {"3.1", "3.1.0", -1},
        {"1.01", "1.1", 0},
        {"1.0.10", "1.0.9", 1},
        {"1.2a", "1.2b", -1},
        {"", "1", -1},
        {"", "", 0},
        {"99999999999999999999999", "99999999999999999999998", 1},
        {"000000000000000000000001", "2", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign. Negating the expected value works because
        // results are exactly -1, 0 or 1.
        EXPECT_EQ(compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

// --- percent escapes ----------------------------------------------------------------

TEST(NSStringPercent, EncodeAndDecode) {
    // The second argument lists punctuation to leave unescaped; letters pass even when it is
    // empty. Other characters are escaped byte by byte, so the accented letter becomes two
    // escapes.
    EXPECT_EQ(percentEncode("a b&c/\xC3\xA9", ""), "a%20b%26c%2F%C3%A9");
    EXPECT_EQ(percentEncode("a-b_c.d~e/f"), "a-b_c.d~e%2Ff");
    EXPECT_EQ(percentEncode("a-b_c.d~e/f", "-._~/"), "a-b_c.d~e/f");
    // Hex digits may be lowercase, and "+" stays a plus sign instead of turning into a space.
    EXPECT_EQ(percentDecode("a%20b%2fc+d"), "a b/c+d");
    EXPECT_EQ(percentDecode("%E2%82%AC"), "\xE2\x82\xAC");
    EXPECT_EQ(percentDecode("100%"), "100%");
    EXPECT_EQ(percentDecode("%zz%4"), "%zz%4");
    // The first "%" starts no valid escape, so it is copied alone and decoding continues at the
    // very next byte, where %41 becomes "A".
    EXPECT_EQ(percentDecode("%%41"), "%A");
    // The length 7 keeps the leading zero byte, which would otherwise end the string at once. The
    // round trip also depends on "%" itself being escaped.
    const std::string bytes("\0\x01 %\xFF\x80z", 7);
    EXPECT_EQ(percentDecode(percentEncode(bytes, "")), bytes);
}
