/*
 * Formats and parses dates by splitting the pattern into tokens on each call and walking them in
 * order. Formatting shifts the moment by the zone's offset, breaks it into calendar fields and
 * writes one piece per token. Parsing runs the other way: tokens consume the text from left to
 * right and fill the fields, which are checked as a whole before the offset is taken off again.
 * Both directions share the tokenizer, the name tables and the offset lookup.
 */
#include "OFDateFormatter.h"

#include <cmath>
#include <ctime>
#include <vector>

#include "Foundation/NSDate.h"

NS_IMPLEMENT_CLASS(OFDateFormatter, NSObject)

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

struct Token {
    std::string field;  // pattern letters, or "" for literal text
    std::string literal;
};

// A run of one repeated letter forms one field, a quoted stretch one literal, and any other
// character a literal of its own. "dd',' yyyy" gives dd, ",", " " and yyyy.
std::vector<Token> tokenize(const std::string& f) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < f.size();) {
        char c = f[i];
        if (c == '\'') {
            std::size_t end = f.find('\'', i + 1);
            // A quote left open runs to the end of the pattern.
            if (end == std::string::npos) end = f.size();
            // Two quotes in a row stand for one quote character.
            std::string text = end == i + 1 ? "'" : f.substr(i + 1, end - i - 1);
            out.push_back({"", text});
            i = end + 1;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            std::size_t j = i;
            while (j < f.size() && f[j] == c) ++j;
            out.push_back({f.substr(i, j - i), ""});
            i = j;
        } else {
            out.push_back({"", std::string(1, c)});
            ++i;
        }
    }
    return out;
}

// The width counts digits without the sign: -5 at width 2 becomes "-05".
std::string pad(long v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    if (v < 0) out.push_back('-');
    if (int(digits.size()) < width) out.append(std::size_t(width) - digits.size(), '0');
    out += digits;
    return out;
}

}  // namespace

OFDateFormatter* OFDateFormatter::formatterWithFormat(const std::string& format, int gmtOffsetSeconds) {
    auto* f = NSCreate<OFDateFormatter>();
    f->format_ = format;
    f->offset_ = gmtOffsetSeconds;
    return f;
}

OFDateFormatter* OFDateFormatter::systemZoneFormatterWithFormat(const std::string& format) {
    auto* f = formatterWithFormat(format, 0);
    f->systemZone_ = true;
    return f;
}

OFDateFormatter* OFDateFormatter::httpFormatter() { return formatterWithFormat("ccc',' dd LLL yyyy HH:mm:ss ZZ", 0); }
// The quoted Z is plain text, not a zone field, so the zone comes from the offset of 0 alone.
OFDateFormatter* OFDateFormatter::railsFormatter() { return formatterWithFormat("yyyy-MM-dd'T'HH:mm:ss'Z'", 0); }
OFDateFormatter* OFDateFormatter::railsLocalDateFormatter() { return systemZoneFormatterWithFormat("yyyy-MM-dd"); }
// Pacific time as a fixed eight hours behind GMT.
OFDateFormatter* OFDateFormatter::normalFormatter() { return formatterWithFormat("LLL dd',' yyyy hh:mma", -8 * 3600); }

// The system zone is asked for the offset in force at the given moment, so summer and winter dates
// can get different ones. The floor keeps fractional times before 1970 in the right second.
int OFDateFormatter::offsetFor(double secondsSince1970) const {
    if (!systemZone_) return offset_;
    time_t t = time_t(std::floor(secondsSince1970));
    tm local{};
    localtime_r(&t, &local);
    return int(local.tm_gmtoff);
}

std::string OFDateFormatter::stringFromDate(const NSDate* date) const {
    if (!date) return "";
    double sinceReference = date->timeIntervalSinceReferenceDate();
    int offset = offsetFor(date->timeIntervalSince1970());
    int64_t seconds = int64_t(std::floor(sinceReference)) + offset;
    NSDateFields f = NSDateFieldsFromSeconds(seconds);
    // Division rounds toward zero in C++, so negative seconds are shifted first: -1 gives day -1,
    // not day 0.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    // Day 0 gives (0 + 7 + 1) % 7 = 1, "Mon"; day -1 gives (-1 + 7 + 1) % 7 = 0, "Sun". The added
    // 7 keeps the index from going negative.
    int weekday = int(((days % 7) + 7 + 1) % 7);  // 2001-01-01 was a Monday
    std::string out;
    // For hh, hours 0 and 12 are both written as 12. Letters that match no known field are copied
    // to the output, whereas dateFromString rejects them.
    for (const Token& t : tokenize(format_)) {
        const std::string& k = t.field;
        if (k.empty()) out += t.literal;
        else if (k == "yyyy") out += pad(long(f.year), 4);
        else if (k == "MM") out += pad(f.month, 2);
        else if (k == "dd") out += pad(f.day, 2);
        else if (k == "HH") out += pad(f.hour, 2);
        else if (k == "hh") out += pad(f.hour % 12 == 0 ? 12 : f.hour % 12, 2);
        else if (k == "mm") out += pad(f.minute, 2);
        else if (k == "ss") out += pad(f.second, 2);
        else if (k == "a") out += f.hour < 12 ? "AM" : "PM";
        else if (k == "ccc" || k == "EEE") out += kWeekdays[weekday];
        else if (k == "LLL" || k == "MMM") out += kMonths[f.month - 1];
        else if (k == "ZZ" || k == "Z") {
            // The sign is written separately and the digits come from the magnitude: -28800 gives
            // "-0800" and 19800 gives "+0530".
            int o = offset < 0 ? -offset : offset;
            out.push_back(offset < 0 ? '-' : '+');
            out += pad(o / 3600, 2);
            out += pad((o / 60) % 60, 2);
        } else out += k;
    }
    return out;
}

NSDate* OFDateFormatter::dateFromString(const std::string& text) const {
    NSDateFields f{};
    // Fields the pattern doesn't mention keep these defaults, so a date-only pattern yields
    // midnight.
    f.year = 1970;
    f.month = 1;
    f.day = 1;
    // -1 means that no hh field was read. The hour is worked out after the loop because AM or PM
    // may follow it in the pattern.
    int hour12 = -1;
    bool pm = false, hasAmPm = false;
    int zone = 0;
    bool hasZone = false;
    std::size_t i = 0;
    // Reads at most maxDigits digits, so a field stops at its width even if more digits follow.
    // The position moves even on failure, which is harmless as the callers then give up.
    auto number = [&](int minDigits, int maxDigits, long* v) {
        std::size_t start = i;
        long value = 0;
        while (i < text.size() && int(i - start) < maxDigits && text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i++] - '0');
        *v = value;
        return int(i - start) >= minDigits;
    };
    // Names match with exact case, and the step of 3 relies on each table entry being three
    // letters long.
    auto word = [&](const char* const* list, int count, int* index) {
        for (int k = 0; k < count; ++k) {
            if (text.compare(i, 3, list[k]) == 0) {
                *index = k;
                i += 3;
                return true;
            }
        }
        return false;
    };
    for (const Token& t : tokenize(format_)) {
        const std::string& k = t.field;
        long v = 0;
        if (k.empty()) {
            // The position moves only over characters that matched, so it never passes the end of
            // the text, where compare would throw.
            if (text.compare(i, t.literal.size(), t.literal) != 0) return nullptr;
            i += t.literal.size();
        } else if (k == "yyyy") {
            if (!number(4, 4, &v)) return nullptr;
            f.year = v;
        } else if (k == "MM") {
            if (!number(2, 2, &v)) return nullptr;
            f.month = int(v);
        } else if (k == "dd") {
            if (!number(2, 2, &v)) return nullptr;
            f.day = int(v);
        } else if (k == "HH") {
            if (!number(2, 2, &v) || v > 23) return nullptr;
            f.hour = int(v);
        } else if (k == "hh") {
            if (!number(2, 2, &v) || v < 1 || v > 12) return nullptr;
            hour12 = int(v);
        } else if (k == "mm") {
            if (!number(2, 2, &v) || v > 59) return nullptr;
            f.minute = int(v);
        } else if (k == "ss") {
            if (!number(2, 2, &v) || v > 59) return nullptr;
            f.second = int(v);
        } else if (k == "a") {
            if (text.compare(i, 2, "AM") == 0) pm = false;
            else if (text.compare(i, 2, "PM") == 0) pm = true;
            else return nullptr;
            hasAmPm = true;
            i += 2;
        } else if (k == "ccc" || k == "EEE") {
            int w;
            // The weekday has to be a valid name, but it isn't compared with the date.
            if (!word(kWeekdays, 7, &w)) return nullptr;
        } else if (k == "LLL" || k == "MMM") {
            int m;
            if (!word(kMonths, 12, &m)) return nullptr;
            f.month = m + 1;
        } else if (k == "ZZ" || k == "Z") {
            if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return nullptr;
            int sign = text[i++] == '-' ? -1 : 1;
            if (!number(4, 4, &v)) return nullptr;
            // "-0800" is read as 800: 800 / 100 = 8 hours and 800 % 100 = 0 minutes, which gives
            // -28800.
            zone = sign * int((v / 100) * 3600 + (v % 100) * 60);
            hasZone = true;
        } else {
            return nullptr;
        }
    }
    if (i != text.size()) return nullptr;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and 03
    // PM is 15.
    if (hour12 >= 0) f.hour = (hour12 % 12) + (hasAmPm && pm ? 12 : 0);
    // The day can be checked only now, since its limit depends on month and year, which may come
    // later in the pattern.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > NSDaysInMonth(f.year, f.month)) return nullptr;
    int64_t local = NSDateSecondsFromFields(f);
    // A zone found in the text takes precedence over the formatter's own.
    int offset = hasZone ? zone : offsetFor(double(local) + NSTimeIntervalSince1970);
    // Local time is GMT plus the offset, so the offset is subtracted: 10:00 at -28800 is 18:00
    // GMT.
    return NSDate::dateWithTimeIntervalSinceReferenceDate(double(local - offset));
}
