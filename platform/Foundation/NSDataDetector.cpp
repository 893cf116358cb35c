/*
 * Finds links, e-mail addresses, phone numbers, postal addresses and dates in text by hand-written
 * scanning. matchesInString offers each position of the range to the recognisers of the requested
 * types, and each returns a finding or nothing. The findings may overlap, so they are then sorted
 * by position and reduced to a sequence without overlaps. The recognisers share a bounded view of
 * the text, and their positions are UTF-16 units of the whole string, not offsets into the
 * searched range.
 */
#include "Foundation/NSDataDetector.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(NSDataDetector, NSObject)

namespace {

// A detector keeps only these bits of the requested types.
constexpr NSTextCheckingTypes kKnownTypes = NSTextCheckingTypeDate | NSTextCheckingTypeAddress |
                                            NSTextCheckingTypeLink | NSTextCheckingTypePhoneNumber;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool isLower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool isLetter(char16_t c) { return isUpper(c) || isLower(c); }
// Letters, digits and every character beyond ASCII count as parts of words.
bool isWordChar(char16_t c) { return isLetter(c) || isDigit(c) || c >= 0x80; }
char16_t lower(char16_t c) { return isUpper(c) ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The searched part [begin, end) of a longer string. Indexes are absolute, so a finding's range
// needs no shifting. Text outside the part is treated as absent: a word cut by begin or end counts
// as having a boundary there.
struct Text {
    std::u16string_view s;
    size_t begin, end;

    // Gives 0 outside the range. As 0 is no digit, letter or punctuation, the recognisers can look
    // several characters ahead without testing bounds first.
    char16_t at(size_t i) const { return i >= begin && i < end ? s[i] : 0; }
    bool boundaryBefore(size_t i) const { return i == begin || !isWordChar(s[i - 1]); }
    bool boundaryAfter(size_t i) const { return i >= end || !isWordChar(s[i]); }
    // Case-insensitive ASCII prefix at i.
    bool startsWith(size_t i, const char* word) const {
        for (size_t k = 0; word[k]; ++k)
            if (lower(at(i + k)) != static_cast<char16_t>(word[k])) return false;
        return true;
    }
    // Counts the whole run, so a caller comparing with 4 demands exactly four digits, not at least
    // four. Gives 0 at or past the end.
    size_t digitsFrom(size_t i) const {
        size_t j = i;
        while (j < end && isDigit(s[j])) ++j;
        return j - i;
    }
    // Checks nothing itself: callers first confirm the digits with digitsFrom. They ask for at
    // most four, so the int cannot overflow.
    int number(size_t i, size_t count) const {
        int v = 0;
        for (size_t k = 0; k < count; ++k) v = v * 10 + (s[i + k] - u'0');
        return v;
    }
    std::string utf8(size_t from, size_t to) const { return NSStr::fromUTF16(s.substr(from, to - from)); }
};

// The range is kept beside the result because sorting and overlap removal need it.
struct Finding {
    NSRange range;
    Ref<NSTextCheckingResult> result;
};

// --- links -------------------------------------------------------------------

bool isURLChar(char16_t c) {
    // This test must come first. It limits the cast below to ASCII, and it keeps out 0, which
    // strchr would match as the string's terminator.
    if (c <= 0x20 || c >= 0x7F) return false;
    return !std::strchr("<>\"{}|\\^`", static_cast<char>(c));
}

// The end of a link's characters from i, trailing punctuation taken off.
size_t linkEnd(const Text& t, size_t from, size_t i) {
    size_t j = i;
    while (j < t.end && isURLChar(t.s[j])) ++j;
    for (;;) {
        // Nothing is left after i; the caller sees an end equal to its start and rejects the link.
        if (j <= i) return j;
        const char16_t c = t.s[j - 1];
        // Sentence punctuation is peeled off one character at a time, so mixed endings such as
        // ")." are handled by repeated passes.
        if (std::strchr(".,;:!?'\"", static_cast<char>(c))) {
            --j;
            continue;
        }
        if (c == u')' || c == u']') {
            const char16_t open = c == u')' ? u'(' : u'[';
            const auto body = t.s.substr(from, j - from);
            if (std::count(body.begin(), body.end(), open) < std::count(body.begin(), body.end(), c)) {
                --j;
                continue;
            }
        }
        return j;
    }
}

std::optional<Finding> linkAt(const Text& t, size_t i) {
    if (!t.boundaryBefore(i)) return std::nullopt;
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (!t.startsWith(i, scheme)) continue;
        const size_t hostStart = i + std::strlen(scheme);
        const size_t end = linkEnd(t, i, hostStart);
        // The scheme alone is not a link, and the host must begin with a letter, digit or
        // non-ASCII character.
        if (end <= hostStart || !isWordChar(t.s[hostStart])) return std::nullopt;
        NSURL* url = NSURL::URLWithString(t.utf8(i, end));
        if (!url) return std::nullopt;
        return Finding{NSMakeRange(i, end - i), NSTextCheckingResult::linkCheckingResultWithRange(NSMakeRange(i, end - i), url)};
    }
    if (t.startsWith(i, "www.") && isWordChar(t.at(i + 4))) {
        const size_t end = linkEnd(t, i, i + 4);
        // The host stops at a path, port or query, so a dot further on cannot satisfy the test
        // below.
        size_t hostEnd = i + 4;
        while (hostEnd < end && t.s[hostEnd] != u'/' && t.s[hostEnd] != u':' && t.s[hostEnd] != u'?') ++hostEnd;
        const auto host = t.s.substr(i + 4, hostEnd - i - 4);
        const size_t dot = host.find(u'.');
        if (dot == std::u16string_view::npos || dot == 0 || dot + 1 >= host.size()) return std::nullopt;
        // The URL needs a scheme that the text lacks; the range still covers just the characters
        // in the text.
        NSURL* url = NSURL::URLWithString("http://" + t.utf8(i, end));
        if (!url) return std::nullopt;
        return Finding{NSMakeRange(i, end - i), NSTextCheckingResult::linkCheckingResultWithRange(NSMakeRange(i, end - i), url)};
    }
    return std::nullopt;
}

bool isEmailLocalChar(char16_t c) { return isLetter(c) || isDigit(c) || (c && std::strchr("._%+-", static_cast<char>(c))); }
bool isHostChar(char16_t c) { return isLetter(c) || isDigit(c) || c == u'-' || c == u'.'; }

// An e-mail address round the "@" at `at`.
std::optional<Finding> emailAround(const Text& t, size_t at) {
    size_t start = at;
    while (start > t.begin && isEmailLocalChar(t.s[start - 1])) --start;
    while (start < at && !isLetter(t.s[start]) && !isDigit(t.s[start])) ++start;
    // Rejects an empty local part, and one that is really the tail of a word with non-ASCII
    // letters.
    if (start == at || !t.boundaryBefore(start)) return std::nullopt;
    size_t end = at + 1;
    while (end < t.end && isHostChar(t.s[end])) ++end;
    while (end > at + 1 && (t.s[end - 1] == u'.' || t.s[end - 1] == u'-')) --end;
    const auto host = t.s.substr(at + 1, end - at - 1);
    const size_t dot = host.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || host.size() - dot - 1 < 2) return std::nullopt;
    for (size_t k = dot + 1; k < host.size(); ++k)
        if (!isLetter(host[k])) return std::nullopt;
    if (!t.boundaryAfter(end)) return std::nullopt;
    // The scheme makes the result a link that opens as mail, so e-mail addresses are reported
    // under the link type.
    NSURL* url = NSURL::URLWithString("mailto:" + t.utf8(start, end));
    if (!url) return std::nullopt;
    return Finding{NSMakeRange(start, end - start),
                   NSTextCheckingResult::linkCheckingResultWithRange(NSMakeRange(start, end - start), url)};
}

// --- phone numbers -------------------------------------------------------------

bool isPhoneSeparator(char16_t c) { return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')'; }

std::optional<Finding> phoneAt(const Text& t, size_t i) {
    const char16_t first = t.at(i);
    if (!(first == u'+' || first == u'(' || isDigit(first))) return std::nullopt;
    if (i > t.begin) {
        const char16_t prev = t.s[i - 1];
        // Stops a match from beginning in the middle of a longer number, a decimal or a path.
        if (isWordChar(prev) || prev == u'+' || prev == u'.' || prev == u'-' || prev == u'/') return std::nullopt;
    }
    size_t j = i;
    const bool plus = first == u'+';
    if (plus) ++j;
    std::vector<size_t> groups;
    std::u16string separators;
    size_t lastDigitEnd = 0;
    // Collects digit groups with up to two separators between them. "(555) 123-4567" gives groups
    // 3, 3, 4 and separators "() -".
    while (j < t.end) {
        while (j < t.end && t.s[j] == u'(') {
            separators += u'(';
            ++j;
        }
        const size_t n = t.digitsFrom(j);
        // lastDigitEnd still marks the previous group, so a bracket opened without digits after it
        // stays out of the range.
        if (n == 0) break;
        groups.push_back(n);
        j += n;
        lastDigitEnd = j;
        size_t k = j, count = 0;
        std::u16string sep;
        while (k < t.end && count < 2 && isPhoneSeparator(t.s[k])) {
            sep += t.s[k];
            ++k;
            ++count;
        }
        // Separators count only when another group follows. Breaking before they are recorded
        // keeps a sentence's final dot or space out of the number.
        if (count == 0 || !(isDigit(t.at(k)) || t.at(k) == u'(')) break;
        separators += sep;
        j = k;
    }
    if (groups.empty()) return std::nullopt;
    size_t digits = 0;
    for (size_t g : groups) digits += g;
    // Fifteen digits is the longest international number under E.164.
    if (digits < 7 || digits > 15 || !t.boundaryAfter(lastDigitEnd)) return std::nullopt;
    // A lone run of digits without "+" is more likely an identifier or a quantity than a phone
    // number.
    if (!plus && groups.size() < 2) return std::nullopt;
    // Groups need two digits or more, except the one right after "+", which may be a country code
    // such as the 1 in "+1 555 123 4567".
    for (size_t g = plus ? 1 : 0; g < groups.size(); ++g)
        if (groups[g] < 2) return std::nullopt;
    const bool allDashes = separators.find_first_not_of(u'-') == std::u16string::npos;
    const bool allDots = separators.find_first_not_of(u'.') == std::u16string::npos;
    // Eight digits shaped like 2026-12-31, or like 31.12.2026 in the next test, are taken for
    // dates.
    if (!plus && groups == std::vector<size_t>{4, 2, 2} && allDashes) return std::nullopt;
    if (!plus && groups == std::vector<size_t>{2, 2, 4} && allDots) return std::nullopt;
    // Two groups joined by a single dot are a decimal number, such as 12345.678.
    if (!plus && groups.size() == 2 && separators == u".") return std::nullopt;
    const NSRange range = NSMakeRange(i, lastDigitEnd - i);
    return Finding{range, NSTextCheckingResult::phoneNumberCheckingResultWithRange(range, t.utf8(i, lastDigitEnd))};
}

// --- addresses ---------------------------------------------------------------------

const char* const kStreetWords[] = {"Street", "St",     "Avenue", "Ave",   "Road",    "Rd",      "Boulevard",
                                    "Blvd",   "Lane",   "Ln",     "Drive", "Dr",      "Way",     "Court",
                                    "Ct",     "Place",  "Pl",     "Square", "Sq",     "Terrace", "Parkway",
                                    "Highway"};

// The length of a capitalised word (or an ordinal such as "5th") at i, 0 when none.
size_t capitalisedWord(const Text& t, size_t i) {
    size_t j = i;
    if (isUpper(t.at(j))) {
        ++j;
        while (j < t.end && isLetter(t.s[j])) ++j;
    } else if (const size_t d = t.digitsFrom(i); d > 0) {
        j += d;
        // Digits count as a word only with exactly two lower-case letters after them: "42nd" has
        // length 4, while "42" and "42n" give 0.
        if (!(isLower(t.at(j)) && isLower(t.at(j + 1)))) return 0;
        j += 2;
    } else {
        return 0;
    }
    // A capital start followed by digits or non-ASCII letters is not a plain word, so it gives 0
    // rather than a shortened length.
    return t.boundaryAfter(j) ? j - i : 0;
}

bool isStreetWord(const Text& t, size_t i, size_t n) {
    for (const char* w : kStreetWords)
        if (std::strlen(w) == n && t.utf8(i, i + n) == w) return true;
    return false;
}

std::optional<Finding> addressAt(const Text& t, size_t i) {
    if (!t.boundaryBefore(i)) return std::nullopt;
    const size_t number = t.digitsFrom(i);
    // House numbers have one to five digits; longer runs are left to other recognisers.
    if (number == 0 || number > 5) return std::nullopt;
    size_t j = i + number;
    if (isUpper(t.at(j)) && !isLetter(t.at(j + 1))) ++j;  // "12B"
    if (t.at(j) != u' ') return std::nullopt;
    ++j;
    size_t streetEnd = 0;
    // Reads up to five capitalised words and stops at the first street word. Without one among
    // them there is no address.
    for (int words = 0; words < 5; ++words) {
        const size_t n = capitalisedWord(t, j);
        if (n == 0) return std::nullopt;
        // The street word cannot come first, because a name must stand before it: "12 Main St"
        // matches, "12 St" does not.
        if (words > 0 && isStreetWord(t, j, n)) {
            streetEnd = j + n;
            // A dot after a street word of up to four letters is taken as part of an abbreviation,
            // as in "Blvd."; after "Street" it is left to the sentence.
            if (t.at(streetEnd) == u'.' && n <= 4) ++streetEnd;
            break;
        }
        j += n;
        if (t.at(j) != u' ') return std::nullopt;
        ++j;
    }
    if (streetEnd == 0) return std::nullopt;
    NSMutableDictionary* components = NSMutableDictionary::dictionary();
    components->setObject(NSString::stringWithString(t.utf8(i, streetEnd)), NSTextCheckingStreetKey);
    // From here on the parts are optional. end moves forward only when a part is accepted, so a
    // failed city, state or ZIP leaves a shorter but valid address.
    size_t end = streetEnd;
    // ", City"
    if (t.at(end) == u',' && t.at(end + 1) == u' ') {
        size_t k = end + 2, cityEnd = 0;
        for (int words = 0; words < 3; ++words) {
            const size_t n = capitalisedWord(t, k);
            // Two capitals are taken for a state code and end the city: in "Springfield IL" the
            // city is "Springfield". The test for n == 0 must stay first, as it ensures that k is
            // inside the range before t.s[k] is read.
            if (n == 0 || !isUpper(t.s[k]) || (n == 2 && isUpper(t.at(k + 1)))) break;
            cityEnd = k + n;
            if (t.at(cityEnd) != u' ') break;
            k = cityEnd + 1;
        }
        if (cityEnd) {
            components->setObject(NSString::stringWithString(t.utf8(end + 2, cityEnd)), NSTextCheckingCityKey);
            end = cityEnd;
            // ", ST" or " ST", then " 12345" or " 12345-6789".
            size_t s = end;
            // The comma is skipped in a separate index, so it stays out of the range when no state
            // follows.
            if (t.at(s) == u',') ++s;
            // Two capitals are enough here; they are not checked against a list of states.
            if (t.at(s) == u' ' && isUpper(t.at(s + 1)) && isUpper(t.at(s + 2)) && t.boundaryAfter(s + 3)) {
                components->setObject(NSString::stringWithString(t.utf8(s + 1, s + 3)), NSTextCheckingStateKey);
                end = s + 3;
                if (t.at(end) == u' ' && t.digitsFrom(end + 1) == 5) {
                    // One space and five digits take 6 characters; a "-6789" extension adds 5
                    // more.
                    size_t zipEnd = end + 6;
                    if (t.at(zipEnd) == u'-' && t.digitsFrom(zipEnd + 1) == 4) zipEnd += 5;
                    // If letters follow directly, the ZIP is dropped and the address ends at the
                    // state.
                    if (t.boundaryAfter(zipEnd)) {
                        components->setObject(NSString::stringWithString(t.utf8(end + 1, zipEnd)), NSTextCheckingZIPKey);
                        end = zipEnd;
                    }
                }
            }
        }
    }
    const NSRange range = NSMakeRange(i, end - i);
    return Finding{range, NSTextCheckingResult::addressCheckingResultWithRange(range, components)};
}

// --- dates ---------------------------------------------------------------------------

const char* const kMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                               "july",    "august",   "september", "october", "november", "december"};

// The month named at i (1-12) and its length, with a "." after an abbreviation.
int monthAt(const Text& t, size_t i, size_t& length) {
    // length is written only on success, so callers must test the returned month before using it.
    if (!t.boundaryBefore(i)) return 0;
    for (int m = 0; m < 12; ++m) {
        const size_t full = std::strlen(kMonths[m]);
        // The full name is tried before the abbreviation. "May" is both, so it matches here and a
        // dot after it is not included.
        if (t.startsWith(i, kMonths[m]) && t.boundaryAfter(i + full)) {
            length = full;
            return m + 1;
        }
        char abbreviation[4] = {kMonths[m][0], kMonths[m][1], kMonths[m][2], 0};
        // An abbreviation is exactly the first three letters: "Dec" and "Dec." match, while "Dece"
        // fails on the boundary.
        if (t.startsWith(i, abbreviation) && t.boundaryAfter(i + 3)) {
            length = t.at(i + 3) == u'.' ? 4 : 3;
            return m + 1;
        }
    }
    return 0;
}

bool validDay(int64_t year, int month, int day) {
    // The month is checked first, so NSDaysInMonth is asked only about months 1 to 12.
    return month >= 1 && month <= 12 && day >= 1 && day <= NSDaysInMonth(year, month);
}

Finding dateFinding(size_t from, size_t to, NSDateFields f, long offsetSeconds, const std::string& zone) {
    const NSRange range = NSMakeRange(from, to - from);
    // The fields are local to the given offset, so subtracting it gives UTC: 12:00 at +02:00 has
    // an offset of 7200 and becomes 10:00. Dates without a zone pass 0 and are computed as if in
    // UTC.
    const auto seconds = static_cast<double>(NSDateSecondsFromFields(f) - offsetSeconds);
    NSDate* date = NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
    return Finding{range, NSTextCheckingResult::dateCheckingResultWithRange(range, date, zone, 0)};
}

std::optional<Finding> isoDateAt(const Text& t, size_t i) {
    if (!t.boundaryBefore(i) || t.digitsFrom(i) != 4 || t.at(i + 4) != u'-' || t.digitsFrom(i + 5) != 2 ||
        t.at(i + 7) != u'-' || t.digitsFrom(i + 8) != 2)
        return std::nullopt;
    NSDateFields f{t.number(i, 4), t.number(i + 5, 2), t.number(i + 8, 2), 0, 0, 0};
    if (!validDay(f.year, f.month, f.day)) return std::nullopt;
    // The end of the date alone. It moves only when a valid time follows, so "2026-12-31 25:00"
    // still yields the date, whereas "2026-12-31T25:00" fails the final boundary test at the "T".
    size_t end = i + 10;
    long offset = 0;
    std::string zone;
    const char16_t sep = t.at(end);
    if ((sep == u'T' || sep == u' ') && t.digitsFrom(end + 1) == 2 && t.at(end + 3) == u':' &&
        t.digitsFrom(end + 4) == 2) {
        const int hour = t.number(end + 1, 2), minute = t.number(end + 4, 2);
        size_t k = end + 6;
        int second = 0;
        // Seconds are optional and default to 0; a fraction after them is not read.
        if (t.at(k) == u':' && t.digitsFrom(k + 1) == 2) {
            second = t.number(k + 1, 2);
            k += 3;
        }
        if (hour < 24 && minute < 60 && second < 60 && !isDigit(t.at(k))) {
            f.hour = hour;
            f.minute = minute;
            f.second = second;
            end = k;
            if (t.at(end) == u'Z' && t.boundaryAfter(end + 1)) {
                zone = "UTC";
                end += 1;
            } else if (t.startsWith(end, " utc") && t.boundaryAfter(end + 4)) {
                zone = "UTC";
                end += 4;
            } else if ((t.at(end) == u'+' || t.at(end) == u'-') && t.digitsFrom(end + 1) == 2 &&
                       t.at(end + 3) == u':' && t.digitsFrom(end + 4) == 2) {
                const int h = t.number(end + 1, 2), m = t.number(end + 4, 2);
                if (h <= 14 && m < 60) {
                    // The sign applies to hours and minutes together: "-05:30" gives -(18000 +
                    // 1800) = -19800 seconds.
                    offset = (t.at(end) == u'-' ? -1 : 1) * (h * 3600L + m * 60L);
                    zone = t.utf8(end, end + 6);
                    end += 6;
                }
            }
        }
    }
    if (!t.boundaryAfter(end)) return std::nullopt;
    return dateFinding(i, end, f, offset, zone);
}

// "December 31, 2026", "Dec 31 2026" or "31 December 2026".
std::optional<Finding> namedDateAt(const Text& t, size_t i) {
    size_t monthLength = 0;
    // Once a month name stands at i, the month-first form is the only one tried, since the other
    // form must start with a digit.
    if (const int month = monthAt(t, i, monthLength)) {
        size_t k = i + monthLength;
        if (t.at(k) != u' ') return std::nullopt;
        const size_t d = t.digitsFrom(k + 1);
        if (d < 1 || d > 2) return std::nullopt;
        const int day = t.number(k + 1, d);
        k += 1 + d;
        if (t.at(k) == u',') ++k;
        // Position k is the space and k + 5 the end of a four-digit year, which must not run on
        // into a word.
        if (t.at(k) != u' ' || t.digitsFrom(k + 1) != 4 || !t.boundaryAfter(k + 5)) return std::nullopt;
        const int year = t.number(k + 1, 4);
        if (!validDay(year, month, day)) return std::nullopt;
        return dateFinding(i, k + 5, NSDateFields{year, month, day, 0, 0, 0}, 0, "");
    }
    if (!t.boundaryBefore(i)) return std::nullopt;
    // The day-first form. For "31 December 2026" d is 2, the month starts at i + 3 and k is the
    // space after it.
    const size_t d = t.digitsFrom(i);
    if (d < 1 || d > 2 || t.at(i + d) != u' ') return std::nullopt;
    const size_t m = i + d + 1;
    const int month = monthAt(t, m, monthLength);
    if (!month) return std::nullopt;
    const size_t k = m + monthLength;
    if (t.at(k) != u' ' || t.digitsFrom(k + 1) != 4 || !t.boundaryAfter(k + 5)) return std::nullopt;
    const int day = t.number(i, d), year = t.number(k + 1, 4);
    if (!validDay(year, month, day)) return std::nullopt;
    return dateFinding(i, k + 5, NSDateFields{year, month, day, 0, 0, 0}, 0, "");
}

}  // namespace

NSDataDetector* NSDataDetector::dataDetectorWithTypes(NSTextCheckingTypes types, NSError** error) {
    return NSMakeAutoreleased<NSDataDetector>([&](NSDataDetector* d) { return d->initWithTypes(types, error); });
}

bool NSDataDetector::initWithTypes(NSTextCheckingTypes types, NSError** error) {
    // Fails only when none of the requested types is known; otherwise unknown bits are dropped
    // silently. The caller may pass a null error.
    if ((types & kKnownTypes) == 0) {
        if (error) *error = NSError::errorWithDomain("NSCocoaErrorDomain", 2048, nullptr);
        return false;
    }
    types_ = types & kKnownTypes;
    return true;
}

std::vector<Ref<NSTextCheckingResult>> NSDataDetector::matchesInString(const std::string& text, NSRange range) const {
    // The range therefore counts UTF-16 units, not bytes of the UTF-8 text, and so do the ranges
    // in the results.
    return matchesInString(NSStr::toUTF16(text), range);
}

std::vector<Ref<NSTextCheckingResult>> NSDataDetector::matchesInString(std::u16string_view text, NSRange range) const {
    const size_t begin = std::min(range.location, text.size());
    // The length is clamped against what remains instead of being added to the location first,
    // which could overflow. With 10 units, location 4 and length 100, end is 4 + 6 = 10. A
    // location past the end gives an empty search.
    const size_t end = begin + std::min(range.length, text.size() - begin);
    const Text t{text, begin, end};
    std::vector<Finding> found;
    auto take = [&](std::optional<Finding> f) {
        if (f) found.push_back(std::move(*f));
    };
    for (size_t i = begin; i < end; ++i) {
        if (types_ & NSTextCheckingTypeLink) {
            take(linkAt(t, i));
            // This finding starts before i, so findings are not collected in order of position and
            // have to be sorted.
            if (text[i] == u'@') take(emailAround(t, i));
        }
        if (types_ & NSTextCheckingTypePhoneNumber) take(phoneAt(t, i));
        if (types_ & NSTextCheckingTypeAddress) take(addressAt(t, i));
        if (types_ & NSTextCheckingTypeDate) {
            take(isoDateAt(t, i));
            take(namedDateAt(t, i));
        }
    }
    // At the same start the longer finding comes first and so wins below. The stable sort keeps
    // equal ranges in the order they were collected: link, phone, address, date.
    std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) {
        if (a.range.location != b.range.location) return a.range.location < b.range.location;
        return a.range.length > b.range.length;
    });
    std::vector<Ref<NSTextCheckingResult>> out;
    size_t covered = begin;
    for (Finding& f : found) {
        if (f.range.location < covered || f.range.length == 0) continue;
        covered = NSMaxRange(f.range);
        out.push_back(std::move(f.result));
    }
    return out;
}
