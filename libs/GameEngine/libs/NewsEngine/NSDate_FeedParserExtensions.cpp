/*
 * Reads a date from left to right: optional weekday, day, month name, year, hour and minute,
 * optional seconds, then an optional zone. A scanner hands out one token at a time as views into
 * the caller's text, and a missing or malformed required part ends the reading with nullptr. Names
 * are compared with the tables exactly, capitals included. What was read is then added up as
 * seconds and moved to GMT by the zone's offset.
 */
#include "NSDate_FeedParserExtensions.h"

#include <array>
#include <cstring>
#include <map>
#include <string_view>

#include "Foundation/NSDate.h"

namespace {
// The name tables are made once, on first use, and kept for the process.
const std::array<const char*, 7>& dayNames() {
    static const std::array<const char*, 7> days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return days;
}
const std::array<const char*, 12>& monthNames() {
    static const std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return months;
}
// Zone abbreviations the platform knows, in seconds east of GMT.
const std::map<std::string_view, int>& zoneNames() {
    static const std::map<std::string_view, int> zones = {
        {"GMT", 0},           {"UT", 0},           {"UTC", 0},          {"WET", 0},
        {"WEST", 3600},       {"BST", 3600},       {"CET", 3600},       {"CEST", 7200},
        {"EET", 7200},        {"EEST", 10800},     {"MSK", 10800},      {"JST", 32400},
        {"EST", -5 * 3600},   {"EDT", -4 * 3600},  {"CST", -6 * 3600},  {"CDT", -5 * 3600},
        {"MST", -7 * 3600},   {"MDT", -6 * 3600},  {"PST", -8 * 3600},  {"PDT", -7 * 3600},
        {"AKST", -9 * 3600},  {"AKDT", -8 * 3600}, {"HST", -10 * 3600},
    };
    return zones;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A scanner that skips blanks and tabs before every token.
struct Scanner {
    std::string_view s;
    size_t at = 0;
    void skip() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    }
    // Takes the longest stretch of characters that satisfy pred. The result is empty, not an
    // error, when the next character does not fit, so callers check its length.
    template <class P>
    std::string_view run(P pred) {
        skip();
        size_t start = at;
        while (at < s.size() && pred(s[at])) ++at;
        return s.substr(start, at - start);
    }
    bool literal(char c) {
        skip();
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool peekLetter() {
        skip();
        return at < s.size() && isLetter(s[at]);
    }
    bool atEnd() {
        skip();
        return at == s.size();
    }
};

// Callers pass digits only, at most four of them, so v cannot overflow.
int number(std::string_view digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}
}  // namespace

NSDate* NSDate_FeedParserExtensions::dateWithRFC822(const std::string& text) {
    Scanner sc{text};
    if (sc.peekLetter()) {
        std::string_view day = sc.run(isLetter);
        // The weekday only has to be a known name followed by a comma; it is not compared with the
        // date.
        bool known = false;
        for (const char* d : dayNames()) known = known || day == d;
        if (!known || !sc.literal(',')) return nullptr;
    }
    std::string_view dayDigits = sc.run(isDigit);
    if (dayDigits.empty() || dayDigits.size() > 2) return nullptr;
    std::string_view monthText = sc.run(isLetter);
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (monthText == monthNames()[static_cast<size_t>(i)]) month = i + 1;
    if (month == 0) return nullptr;
    std::string_view yearDigits = sc.run(isDigit);
    if (yearDigits.size() != 2 && yearDigits.size() != 4) return nullptr;
    int year = number(yearDigits);
    // Two-digit years turn at 69: 68 becomes 2068 and 69 becomes 1969.
    if (yearDigits.size() == 2) year += year < 69 ? 2000 : 1900;
    std::string_view hour = sc.run(isDigit);
    if (hour.size() != 2 || !sc.literal(':')) return nullptr;
    std::string_view minute = sc.run(isDigit);
    if (minute.size() != 2) return nullptr;
    int second = 0;
    if (sc.literal(':')) {
        std::string_view sec = sc.run(isDigit);
        if (sec.size() != 2) return nullptr;
        second = number(sec);
    }

    // Text without a zone counts as GMT. An unknown name clears the flag, yet a numeric offset
    // after it sets it again, so "XYZ +0200" is accepted and "XYZ" alone is not.
    bool zoneSet = true;
    int offset = 0;
    if (sc.peekLetter()) {
        std::string_view zone = sc.run(isLetter);
        auto it = zoneNames().find(zone);
        if (it != zoneNames().end()) {
            offset = it->second;
        } else if (zone.size() == 1) {
            char z = zone[0];
            if (z == 'Z') offset = 0;
            else if (z >= 'A' && z <= 'I') offset = -(z - 'A' + 1) * 3600;
            else if (z >= 'K' && z <= 'M') offset = -(z - 'K' + 10) * 3600;
            else if (z >= 'N' && z <= 'Y') offset = (z - 'N' + 1) * 3600;
            else zoneSet = false;
        } else {
            zoneSet = false;
        }
    }
    std::string_view sign = sc.run([](char c) { return c == '+' || c == '-'; });
    if (!sign.empty()) {
        std::string_view digits = sc.run(isDigit);
        // Both 02:00 and 0200 end up as four digits here. For -0330 the magnitude is 3 * 3600 + 30
        // * 60 = 12600, so the offset becomes -12600 and replaces one from a name before it.
        std::string hhmm;
        if (digits.size() == 2) {
            if (!sc.literal(':')) return nullptr;
            std::string_view mm = sc.run(isDigit);
            if (mm.size() != 2) return nullptr;
            hhmm = std::string(digits) + std::string(mm);
        } else if (digits.size() == 4) {
            hhmm = std::string(digits);
        } else {
            return nullptr;
        }
        int magnitude = number(std::string_view(hhmm).substr(0, 2)) * 3600 + number(std::string_view(hhmm).substr(2)) * 60;
        offset = sign == "-" ? -magnitude : magnitude;
        zoneSet = true;
    }
    if (!sc.atEnd() || !zoneSet) return nullptr;

    // Out-of-range parts carry over, as a lenient calendar does.
    int64_t seconds = NSDateSecondsFromFields({year, month, 1, 0, 0, 0});
    // The parts are added to the start of the month: 31 Feb 2021 is 30 days after 1 Feb, which is
    // 3 Mar. Offsets count east of GMT and are therefore subtracted: 12:00 +0200 becomes 10:00
    // GMT.
    seconds += int64_t(number(dayDigits) - 1) * 86400 + int64_t(number(hour)) * 3600 + int64_t(number(minute)) * 60 +
               second - offset;
    return NSDate::dateWithTimeIntervalSinceReferenceDate(static_cast<NSTimeInterval>(seconds));
}
