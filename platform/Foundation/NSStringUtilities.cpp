/*
 * Text helpers over UTF-8 bytes: UTF-16 views of a string, lenient number parsing, ASCII case and
 * search, paths, versions and percent escapes. The functions keep no state between calls and take
 * their input as views, returning new strings or plain values. Every UTF-8 reader goes through
 * decodeNext and every encoder through appendUTF8, so malformed input turns into U+FFFD in the
 * same way throughout. Integer parsing funnels into scanInteger and real parsing into scanReal,
 * which both read a leading number and ignore what follows it. The path functions drop trailing
 * slashes first where they look for a last component, and the compound extension functions are
 * built on the simple ones.
 */
#include "Foundation/NSStringUtilities.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace NSStr {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the code point at `i` and advances past it. A malformed sequence
// yields U+FFFD and advances past its maximal valid prefix (at least one byte),
// so the next call resumes at the byte that broke it.
char32_t decodeNext(std::string_view s, std::size_t& i, bool* bad = nullptr) {
    // The caller must ensure i < s.size(). `bad` is set on an error but not cleared on success, so
    // one flag can cover a whole scan.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // the range allowed for the second byte
    // 0xC0 and 0xC1 could only start overlong forms, so they fall to the last branch together with
    // stray continuation bytes and everything above 0xF4.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;        // no overlong forms
        else if (b0 == 0xED) hi = 0x9F;   // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;        // no overlong forms
        else if (b0 == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        ++i;
        if (bad) *bad = true;
        return kReplacement;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        // The text ends inside a sequence. The valid bytes so far count as one error: a final E2
        // 82 gives a single U+FFFD.
        if (j >= s.size()) {
            i = j;
            if (bad) *bad = true;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[j]);
        const bool ok = k == 0 ? (b >= lo && b <= hi) : isContinuation(b);
        // The offending byte is not consumed, because it may start a character of its own: E2 41
        // gives U+FFFD and then 'A'.
        if (!ok) {
            i = j;
            if (bad) *bad = true;
            return kReplacement;
        }
        // Each further byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return cp;
}

// These tests cover ASCII only and do not depend on the locale. Bytes from 0x80 up match none of
// them, so multi-byte characters pass through the case functions unchanged.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toLowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpperASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::size_t skipSpace(std::string_view s, std::size_t i = 0) {
    while (i < s.size() && isSpace(s[i])) ++i;
    return i;
}

// The leading integer: its sign and its magnitude, saturated at UINT64_MAX.
struct IntPrefix {
    bool negative = false;
    uint64_t magnitude = 0;
};
// Leading space and one sign are allowed. Without digits the magnitude stays 0, and reading stops
// at the first other character: " -12ab" gives 12, negative.
IntPrefix scanInteger(std::string_view s) {
    IntPrefix r;
    std::size_t i = skipSpace(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
    for (; i < s.size() && isDigit(s[i]); ++i) {
        const uint64_t d = static_cast<uint64_t>(s[i] - '0');
        // Tested before multiplying, so the product cannot wrap. With 1844674407370955161 read so
        // far, a 5 still fits exactly and a 6 saturates. Once saturated the value stays there,
        // since any further digit fails the same test.
        if (r.magnitude > (UINT64_MAX - d) / 10) {
            r.magnitude = UINT64_MAX;
        } else {
            r.magnitude = r.magnitude * 10 + d;
        }
    }
    return r;
}

// Numbers beyond the range of T stop at its limits: "3000000000" read as a 32-bit int gives
// 2147483647.
template <class T>
T clampedInteger(std::string_view s) {
    const IntPrefix p = scanInteger(s);
    constexpr uint64_t maxPos = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!p.negative) return p.magnitude > maxPos ? std::numeric_limits<T>::max() : static_cast<T>(p.magnitude);
    // The lowest value itself also lands here. Its magnitude is maxPos + 1, which T cannot hold as
    // a positive number to negate.
    if (p.magnitude > maxPos) return std::numeric_limits<T>::min();
    return static_cast<T>(-static_cast<T>(p.magnitude));
}

// The leading decimal number in the platform's form, or an empty text when
// there is none. `text` gets it without a '+' (which from_chars refuses);
// `decimalMagnitude` tells a huge number from a tiny one when it is out of range.
struct RealPrefix {
    std::string text;
    bool negative = false;
    long long decimalMagnitude = 0;  // > 0: at least 10^(m-1); <= 0: below 1
    std::size_t end = 0;             // index after the number
};
// Appends to r, so r must be freshly constructed. It returns false when there is no digit before
// or after the dot, and r.end is then not set.
bool scanReal(std::string_view s, std::size_t i, RealPrefix& r) {
    i = skipSpace(s, i);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
    if (r.negative) r.text += '-';
    std::size_t digits = 0;
    // Digits from the first nonzero one before the dot, and zeros right after the dot when the
    // whole part has none. Together they give the size of the number without computing it.
    long long intSignificant = 0, fracLeadingZeros = 0;
    bool seenNonZero = false;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) {
        r.text += s[i];
        if (s[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intSignificant;
    }
    if (i < s.size() && s[i] == '.') {
        // j looks ahead and i follows only once the dot proves part of a number. "5." and ".5" are
        // both accepted, a lone "." is not.
        std::size_t j = i + 1;
        std::string frac;
        bool fracNonZero = seenNonZero;
        for (; j < s.size() && isDigit(s[j]); ++j) {
            frac += s[j];
            if (!fracNonZero) {
                if (s[j] == '0') ++fracLeadingZeros;
                else fracNonZero = true;
            }
        }
        if (digits > 0 || !frac.empty()) {
            // A dot with no digits after it is consumed but left out of the text, so "5." is
            // parsed as "5".
            if (!frac.empty()) r.text += '.' + frac;
            digits += frac.size();
            i = j;
        }
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
        // The 'e' belongs to the number only if a digit follows, after an optional sign. "2em" is
        // read as 2 and ends at the 'e'.
        if (j < s.size() && isDigit(s[j])) {
            long long exp = 0;
            r.text += 'e';
            if (expNegative) r.text += '-';
            for (; j < s.size() && isDigit(s[j]); ++j) {
                r.text += s[j];
                // The cap keeps a very long exponent from overflowing the counter. The text still
                // receives every digit, and the counter serves only to tell huge from tiny.
                exp = std::min<long long>(exp * 10 + (s[j] - '0'), 1'000'000'000LL);
            }
            r.decimalMagnitude = expNegative ? -exp : exp;
            i = j;
        }
    }
    // For "0.001e5" the exponent 5 and two leading zeros give 3, and the value 100 is indeed
    // 10^(3-1).
    r.decimalMagnitude += intSignificant > 0 ? intSignificant : -fracLeadingZeros;
    r.end = i;
    return true;
}

// On failure neither `value` nor `*end` is touched, so callers set their default beforehand.
template <class T>
bool parseReal(std::string_view s, std::size_t start, T& value, std::size_t* end = nullptr) {
    RealPrefix r;
    if (start > s.size() || !scanReal(s, start, r)) return false;
    const char* first = r.text.data();
    const char* last = first + r.text.size();
    T v{};
    // from_chars ignores the locale, so the decimal separator is a dot everywhere.
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars reports too large and too small with the same error and leaves v alone, so the
    // magnitude decides. "1e999" has 1000 and becomes infinity; "1e-999" has -998 and becomes 0.
    // The sign is applied afterwards because v carries none yet.
    if (res.ec == std::errc::result_out_of_range) {
        v = r.decimalMagnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
        if (r.negative) v = -v;
    } else if (res.ec != std::errc()) {
        v = 0;
    }
    value = v;
    if (end) *end = r.end;
    return true;
}

// One character is left standing, so the root stays "/" and "//" becomes "/".
std::string_view withoutTrailingSlashes(std::string_view p) {
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    return p;
}

// Index of the dot that starts the extension of the last component of `p`
// (already without trailing slashes), or npos.
std::size_t extensionDot(std::string_view p) {
    const std::size_t slash = p.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = p.rfind('.');
    // A dot in a directory name does not count: "v1.2/readme" has no extension.
    if (dot == std::string_view::npos || dot < nameStart) return std::string_view::npos;
    // A name made only of dots before this one (".hidden", "..") has no extension.
    for (std::size_t k = nameStart; k < dot; ++k)
        if (p[k] != '.') return dot;
    return std::string_view::npos;
}

bool isCompressionExtension(std::string_view ext) {
    const std::string lower = lowercase(ext);
    return lower == "ccz" || lower == "gz";
}

// Returns -1 for anything but a hex digit, which percentDecode uses as its test.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// --- UTF-8 / UTF-16 -----------------------------------------------------------

void appendUTF8(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so replacing them keeps the
    // appended bytes valid.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte marks the length and holds the top bits, and the following bytes hold six
        // bits each: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Four bytes for anything from U+10000 up: U+1F600 becomes F0 9F 98 80.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Counts UTF-16 units: a code point from U+10000 up counts as two, and a malformed sequence as
// one, for its U+FFFD.
std::size_t length16(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) n += decodeNext(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

// Each call walks from the start of the text, so reading every index this way takes quadratic
// time; toUTF16 suits that better. An index past the end gives 0.
char16_t characterAt16(std::string_view s, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = decodeNext(s, i);
        if (c >= 0x10000) {
            // A surrogate pair splits the 20 bits left after subtracting 0x10000. U+1F600 leaves
            // 0xF600, whose upper ten bits give D83D and lower ten DE00.
            if (index == at) return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            if (index == at + 1) return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            at += 2;
        } else {
            if (index == at) return static_cast<char16_t>(c);
            at += 1;
        }
    }
    return 0;
}

// `from` and `length` count UTF-16 units, not bytes. A cut through the middle of a surrogate pair
// leaves a lone half, which comes back as U+FFFD.
std::string substring16(std::string_view s, std::size_t from, std::size_t length) {
    const std::u16string all = toUTF16(s);
    if (from >= all.size()) return {};
    // Clamping against what remains avoids computing from + length, which could overflow when a
    // caller passes a huge length for "to the end".
    length = std::min(length, all.size() - from);
    return fromUTF16(std::u16string_view(all).substr(from, length));
}

std::u16string toUTF16(std::string_view s) {
    std::u16string out;
    // Enough for any input: one unit uses up at least one byte, and a pair comes from four.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = decodeNext(s, i);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string fromUTF16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        // A high surrogate is joined only with a low one right after it; the bounds test comes
        // first so that the last unit does not read past the end.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // The reverse of the split in toUTF16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600.
            appendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUTF8(out, u);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

// Relies on the flag rather than on the decoded value, because a text may legitimately contain
// U+FFFD. Empty text is valid.
bool isValidUTF8(std::string_view s) {
    bool bad = false;
    for (std::size_t i = 0; i < s.size() && !bad;) decodeNext(s, i, &bad);
    return !bad;
}

// Gives one element per code point or malformed sequence, so the result has no more elements than
// the input has bytes.
std::u32string decodeUTF8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out += decodeNext(s, i);
    return out;
}

std::string fromUTF32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendUTF8(out, c);
    return out;
}

// --- lenient numbers ------------------------------------------------------------

int intValue(std::string_view s) { return clampedInteger<int>(s); }
// The limits follow the platform's long, which is 32 bits wide on some systems and 64 on others.
long integerValue(std::string_view s) { return clampedInteger<long>(s); }
long long longLongValue(std::string_view s) { return clampedInteger<long long>(s); }

// Text without a leading number leaves v at 0.
float floatValue(std::string_view s) {
    float v = 0;
    parseReal(s, 0, v);
    return v;
}

double doubleValue(std::string_view s) {
    double v = 0;
    parseReal(s, 0, v);
    return v;
}

// The index moves past the number only on success. parseReal takes its start by value, so writing
// the end back into the same variable is fine.
bool scanFloat(std::string_view s, std::size_t& index, float& value) { return parseReal(s, index, value, &index); }
bool scanDouble(std::string_view s, std::size_t& index, double& value) { return parseReal(s, index, value, &index); }

// Skips space, one sign and any zeros, then judges by the next character alone: "007" and "yes"
// are true, "0", "no" and empty text are false.
bool boolValue(std::string_view s) {
    std::size_t i = skipSpace(s);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// --- case and search ------------------------------------------------------------

std::string lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toLowerASCII(c);
    return out;
}

std::string uppercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = toUpperASCII(c);
    return out;
}

// An empty prefix, suffix or needle answers false in these three, unlike the standard library's
// own functions.
bool hasPrefix(std::string_view s, std::string_view prefix) { return !prefix.empty() && s.starts_with(prefix); }
bool hasSuffix(std::string_view s, std::string_view suffix) { return !suffix.empty() && s.ends_with(suffix); }
bool contains(std::string_view s, std::string_view needle) {
    return !needle.empty() && s.find(needle) != std::string_view::npos;
}

// Bytes compare as unsigned after folding to lower case, so non-ASCII characters sort after ASCII
// ones. If one text is the beginning of the other, the shorter comes first.
int caseInsensitiveCompare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(toLowerASCII(a[i]));
        const auto y = static_cast<unsigned char>(toLowerASCII(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator) {
    // Needed for the loop below: find would match an empty separator at `start` each time and
    // never move on.
    if (separator.empty()) return {std::string(s)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) break;
        // Neighbouring separators give empty parts, and so does one at either end: ",a,,b" gives
        // "", "a", "" and "b". A text without the separator comes back as a single part.
        parts.emplace_back(s.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before every part but the first; no parts give an empty text.
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement) {
    // An empty target would match without moving `start`, so the loop would not end.
    if (target.empty()) return std::string(s);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = s.find(target, start);
        if (at == std::string_view::npos) break;
        out += s.substr(start, at - start);
        out += replacement;
        // The search goes on in the source after the match, so a replacement containing the target
        // is not replaced again. Matches do not overlap: "aaa" with "aa" replaced by "b" gives
        // "ba".
        start = at + target.size();
    }
    out += s.substr(start);
    return out;
}

std::string trimWhitespace(std::string_view s) { return trimCharacters(s, " \t\r\n\v\f"); }

// `set` is a list of single bytes, so it suits ASCII characters; a multi-byte character in it
// would match by its separate bytes.
std::string trimCharacters(std::string_view s, std::string_view set) {
    const std::size_t first = s.find_first_not_of(set);
    // Everything is in the set, or the text is empty. Beyond this point last >= first holds.
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(set);
    return std::string(s.substr(first, last - first + 1));
}

std::size_t findFirstOf(std::string_view s, std::string_view set, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        for (char c : set)
            if (s[i] == c) return i;
    return std::string_view::npos;
}

// --- paths ------------------------------------------------------------------------

std::string lastPathComponent(std::string_view path) {
    const std::string_view p = withoutTrailingSlashes(path);
    // The root is its own last component; without this test the part after its slash would be
    // empty.
    if (p == "/") return "/";
    const std::size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string stringByDeletingLastPathComponent(std::string_view path) {
    const std::string_view p = withoutTrailingSlashes(path);
    if (p == "/") return "/";
    const std::size_t slash = p.rfind('/');
    // A bare name has no directory part, so the result is empty rather than ".".
    if (slash == std::string_view::npos) return {};
    // The slash is kept for the trim, so "/a" leaves "/" and not an empty text, while "a//b"
    // leaves "a".
    const std::string_view dir = withoutTrailingSlashes(p.substr(0, slash + 1));
    return std::string(dir);
}

// The extension comes without its dot, and a trailing slash does not hide it: "a/b.png/" gives
// "png". A name ending in a dot gives an empty one.
std::string pathExtension(std::string_view path) {
    const std::string_view p = withoutTrailingSlashes(path);
    const std::size_t dot = extensionDot(p);
    return dot == std::string_view::npos ? std::string() : std::string(p.substr(dot + 1));
}

std::string stringByDeletingPathExtension(std::string_view path) {
    const std::string_view p = withoutTrailingSlashes(path);
    const std::size_t dot = extensionDot(p);
    // Trailing slashes are gone even when there is no extension to remove.
    return std::string(dot == std::string_view::npos ? p : p.substr(0, dot));
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    std::string_view base = withoutTrailingSlashes(path);
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    std::string out(base);
    // No slash is added after the root, which already ends in one, nor to an empty base, which
    // would turn a relative path into an absolute one.
    if (!out.empty() && out.back() != '/' && !component.empty()) out += '/';
    out += component;
    return std::string(withoutTrailingSlashes(out));
}

std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension) {
    const std::string_view p = withoutTrailingSlashes(path);
    // An empty path and the root have no name to extend, so they come back unchanged.
    if (p.empty() || p == "/" || extension.empty()) return std::string(p);
    std::string out(p);
    out += '.';
    out += extension;
    return out;
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    // The leading slash of an absolute path is a component of its own.
    if (path.front() == '/') parts.emplace_back("/");
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        const std::size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        // Runs of slashes count as one separator, so no empty components arise.
        if (i > start) parts.emplace_back(path.substr(start, i - start));
    }
    // A trailing slash is reported as a last "/" component: "/a/b/" gives "/", "a", "b" and "/".
    // The root alone does not get a second one.
    if (path.size() > 1 && path.back() == '/' && parts.size() > 1) parts.emplace_back("/");
    return parts;
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string compoundPathExtension(std::string_view path) {
    const std::string ext = pathExtension(path);
    // Only a compression extension is joined with the one before it: "a.pvr.ccz" gives "pvr.ccz",
    // "a.tar.png" gives "png" and "a.gz" just "gz".
    if (!isCompressionExtension(ext)) return ext;
    const std::string inner = pathExtension(stringByDeletingPathExtension(path));
    return inner.empty() ? ext : inner + "." + ext;
}

std::string stringByDeletingCompoundPathExtension(std::string_view path) {
    const std::string ext = pathExtension(path);
    std::string base = stringByDeletingPathExtension(path);
    // Removes exactly what compoundPathExtension reports, so "a.pvr.ccz" becomes "a". With no
    // inner extension only the outer one goes.
    if (isCompressionExtension(ext) && !pathExtension(base).empty()) base = stringByDeletingPathExtension(base);
    return base;
}

// --- versions ---------------------------------------------------------------------

int compareVersions(std::string_view a, std::string_view b) {
    // The result is -1, 0 or 1. The two indexes move separately because runs of digits with the
    // same value may differ in length, as in "1.02" and "1.2", which compare equal.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs by value without converting, so any length works.
            while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
            while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
            // Leading zeros are skipped by now, apart from a last one that is the number 0 itself.
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            const std::size_t li = ei - i, lj = ej - j;
            // Without leading zeros the longer run is the larger number, so "1.10" is above "1.9".
            // Runs of equal length compare correctly as text.
            if (li != lj) return li < lj ? -1 : 1;
            const int c = a.substr(i, li).compare(b.substr(j, lj));
            if (c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
            if (x != y) return x < y ? -1 : 1;
            ++i;
            ++j;
        }
    }
    // One text ran out with no difference found. The one with something left is the higher, so
    // "1.0" is above "1".
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

// --- URL percent escapes ------------------------------------------------------------

std::string percentEncode(std::string_view s, std::string_view keepChars) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        const bool alnum = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        // Bytes of 0x80 and above are escaped even if keepChars lists them, so "é" becomes
        // "%C3%A9". A '%' is escaped too unless it is listed there.
        if (alnum || (b < 0x80 && keepChars.find(c) != std::string_view::npos)) {
            out += c;
        } else {
            out += '%';
            // High half first, as two upper-case digits: byte 0x2F becomes "%2F".
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it is copied as it is, so "100%" survives. A '+' is
        // also left alone and does not become a space.
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            // Decoded output is not read again: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace NSStr
