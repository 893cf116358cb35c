#pragma once
// String helpers with the phone platform's semantics, for UTF-8 std::string.
//
// Text lengths and indices that the system shows or sends (label lengths, text
// fields, server texts) count UTF-16 code units, as the platform's strings do.
// Numbers are parsed leniently, the way the platform's intValue/floatValue do:
// a leading number is read and the rest ignored. Path helpers split on '/'.
// Where a function has "nil" as a possible answer, the empty string stands for it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace NSStr {

// --- UTF-8 / UTF-16 -----------------------------------------------------------
// Malformed UTF-8 is read as U+FFFD per maximal ill-formed subsequence (one
// replacement for each bad lead byte or each truncated sequence), so every
// function below agrees on what a byte string contains and never reads past it.

// Number of UTF-16 code units (a character outside the BMP counts 2).
std::size_t length16(std::string_view s);
// The UTF-16 code unit at `index`; 0 when the index is out of range. Each call
// walks the text from its start: convert once with toUTF16 to visit every unit.
char16_t characterAt16(std::string_view s, std::size_t index);
// `length` code units from `from`, both clamped to the text. A range that cuts
// a surrogate pair keeps the cut half as U+FFFD, so the result is valid UTF-8.
std::string substring16(std::string_view s, std::size_t from, std::size_t length);
std::u16string toUTF16(std::string_view s);
// Unpaired surrogates become U+FFFD.
std::string fromUTF16(std::u16string_view s);
bool isValidUTF8(std::string_view s);
std::u32string decodeUTF8(std::string_view s);
// Code points above U+10FFFF and surrogates become U+FFFD.
std::string fromUTF32(std::u32string_view s);
void appendUTF8(std::string& out, char32_t c);

// --- lenient numbers ------------------------------------------------------------
// Leading whitespace (space, tab, newlines, vertical tab, form feed), an
// optional sign, then decimal digits up to the first other character. No
// digits gives 0; overflow clamps to the type's range.
int intValue(std::string_view s);
long integerValue(std::string_view s);
long long longLongValue(std::string_view s);
// Leading whitespace, optional sign, digits with an optional fraction and an
// optional exponent ("1e" reads as 1). "inf", "nan" and hexadecimal forms are
// not numbers (0). Independent of the C locale. Overflow gives +-HUGE_VAL
// (infinity), underflow a zero of the number's sign, as the platform documents.
float floatValue(std::string_view s);
double doubleValue(std::string_view s);
// The same number read at `index` (whitespace skipped): on success `value`
// and `index` (just past the number) are set; false, changing nothing, when
// no number starts there.
bool scanFloat(std::string_view s, std::size_t& index, float& value);
bool scanDouble(std::string_view s, std::size_t& index, double& value);
// Leading whitespace, optional sign, leading zeros; true when the next
// character is Y, y, T, t or a digit 1-9 ("yes", "true", "-1", "007").
bool boolValue(std::string_view s);

// --- case and search ------------------------------------------------------------
// ASCII letters only; other bytes are kept.
std::string lowercase(std::string_view s);
std::string uppercase(std::string_view s);
// As the platform: an empty prefix, suffix or needle is never found (false).
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view needle);
// -1, 0 or 1, comparing bytes with ASCII letters folded to lower case.
int caseInsensitiveCompare(std::string_view a, std::string_view b);
// Empty components are kept ("a,,b" -> "a", "", "b"; "" -> one empty one). An
// empty separator answers the whole string as the only component.
std::vector<std::string> componentsSeparatedByString(std::string_view s, std::string_view separator);
std::string componentsJoinedByString(const std::vector<std::string>& parts, std::string_view separator);
// Left-to-right, non-overlapping; an empty target changes nothing.
std::string stringByReplacingOccurrencesOfString(std::string_view s, std::string_view target,
                                                 std::string_view replacement);
// Spaces, tabs, CR, LF, vertical tab and form feed at both ends.
std::string trimWhitespace(std::string_view s);
// Every byte of `set` at both ends.
std::string trimCharacters(std::string_view s, std::string_view set);
// The first position at or after `from` holding a byte of the short `set`, or
// npos. One pass over the text, where std::string_view::find_first_of calls
// memchr on the set for every byte of it: for URLs and header lines.
std::size_t findFirstOf(std::string_view s, std::string_view set, std::size_t from = 0);

// --- paths ------------------------------------------------------------------------
// Trailing slashes are ignored ("/a/b/" is "/a/b"); "/" is the root.
//   lastPathComponent: "/tmp/a.png" -> "a.png", "/a/b/" -> "b", "/" -> "/", "" -> ""
//   stringByDeletingLastPathComponent: "/tmp/a" -> "/tmp", "/tmp" -> "/", "a" -> ""
//   pathExtension: after the last '.' of the last component, when something
//     other than dots precedes it: "a.pvr.ccz" -> "ccz", ".hidden" -> "",
//     "/a/.b" -> "", ".b.png" -> "png", "a." -> "".
std::string lastPathComponent(std::string_view path);
std::string stringByDeletingLastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);
// Drops the extension and its dot ("a.pvr.ccz" -> "a.pvr", "a." -> "a").
std::string stringByDeletingPathExtension(std::string_view path);
// One slash between ("/tmp/" + "a" -> "/tmp/a", "" + "a" -> "a"); trailing
// slashes of the result are dropped.
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
// "/tmp/a" + "png" -> "/tmp/a.png". A path without a name ("", "/") or an
// empty extension answers the path without trailing slashes.
std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension);
// "/tmp/a" -> "/", "tmp", "a"; a trailing slash gives a last "/" component;
// empty components (doubled slashes) are left out; "" -> none.
std::vector<std::string> pathComponents(std::string_view path);
// Starts with '/'. (The platform also counts "~" paths, but nothing here
// expands a tilde, so such a path names no file.)
bool isAbsolutePath(std::string_view path);
// A compressed file's inner and outer extensions as one: "a.pvr.ccz" ->
// "pvr.ccz", "a.pvr.gz" -> "pvr.gz", "a.png" -> "png", "a.gz" -> "gz". The
// outer "ccz"/"gz" is recognised in any letter case.
std::string compoundPathExtension(std::string_view path);
std::string stringByDeletingCompoundPathExtension(std::string_view path);

// --- versions ---------------------------------------------------------------------
// -1, 0 or 1. Runs of digits compare by numeric value ("1.10" > "1.9",
// "2.0" < "10.0", "1.01" == "1.1"), other bytes by value; a string that is a
// prefix of the other is smaller ("3.1" < "3.1.0").
int compareVersions(std::string_view a, std::string_view b);

// --- URL percent escapes ------------------------------------------------------------
// Every byte other than ASCII letters, digits and the bytes of `keepChars`
// becomes %XX (upper-case hex).
std::string percentEncode(std::string_view s, std::string_view keepChars = "-._~");
// %XX (either case) becomes the byte; a '%' not followed by two hex digits is
// kept as written. The result is bytes, not checked for UTF-8.
std::string percentDecode(std::string_view s);

}  // namespace NSStr
