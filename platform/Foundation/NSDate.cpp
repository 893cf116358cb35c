/*
 * Turns points in time into calendar fields and back, and implements the date object on top of a
 * single number, t_, the seconds since 2001-01-01 UTC. The initialisers translate their own epoch
 * into t_ once, so comparing, equality and hashing work on t_ alone. Calendar arithmetic is needed
 * just for the two distant dates and for the description. It goes through a day count from 1970
 * that is shifted by kReferenceDay.
 */
#include "Foundation/NSDate.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "Foundation/NSClock.h"

NS_IMPLEMENT_CLASS(NSDate, NSObject)

namespace {

// Days from 1970-01-01 to a civil date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. For 2001-01-01 y becomes 2000, era 5, yoe 0 and doy 306, giving 5 * 146097 +
    // 306 - 719468 = 11323.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    // Undoes daysFromCivil() step by step. Day 11323 becomes 730791, which is era 5 and doe 306;
    // then yoe is 0, mp is 10, and the result is day 1, month 1, with the year raised from 2000 to
    // 2001 because m <= 2.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

constexpr int64_t kReferenceDay = 11323;  // days from 1970-01-01 to 2001-01-01

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 86400 gives -1,
// not 0.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int NSDaysInMonth(int64_t year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The range check must come before the table is indexed; a month outside 1 to 12 has 0 days.
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int64_t NSDateSecondsFromFields(const NSDateFields& f) {
    int64_t days = daysFromCivil(f.year, f.month, f.day) - kReferenceDay;
    return days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

NSDateFields NSDateFieldsFromSeconds(int64_t seconds) {
    int64_t days = floorDiv(seconds, 86400);
    // Because the day was rounded down, rest lies in 0 to 86399 even before 2001. Second -1 is day
    // -1 with rest 86399, that is 2000-12-31 23:59:59.
    int64_t rest = seconds - days * 86400;
    NSDateFields f{};
    civilFromDays(days + kReferenceDay, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3600);
    f.minute = static_cast<int>(rest / 60 % 60);
    f.second = static_cast<int>(rest % 60);
    return f;
}

NSTimeInterval NSDate::timeIntervalSinceReferenceDateNow() { return NSClock::now() - NSTimeIntervalSince1970; }

NSDate* NSDate::date() { return NSCreate<NSDate>(); }

NSDate* NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval s) {
    return NSMakeAutoreleased<NSDate>([&](NSDate* d) { return d->initWithTimeIntervalSinceNow(s); });
}

NSDate* NSDate::dateWithTimeIntervalSince1970(NSTimeInterval s) {
    return NSMakeAutoreleased<NSDate>([&](NSDate* d) { return d->initWithTimeIntervalSince1970(s); });
}

NSDate* NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval s) {
    return NSMakeAutoreleased<NSDate>([&](NSDate* d) { return d->initWithTimeIntervalSinceReferenceDate(s); });
}

NSDate* NSDate::distantPast() {
    return dateWithTimeIntervalSinceReferenceDate(
        static_cast<double>(NSDateSecondsFromFields({1, 1, 1, 0, 0, 0})));
}

// 2000 years are five whole 400-year cycles, 730485 days, so this is 63113904000 seconds after the
// reference date, and distantPast() is as many before it.
NSDate* NSDate::distantFuture() {
    return dateWithTimeIntervalSinceReferenceDate(
        static_cast<double>(NSDateSecondsFromFields({4001, 1, 1, 0, 0, 0})));
}

bool NSDate::init() { return initWithTimeIntervalSinceNow(0); }

bool NSDate::initWithTimeIntervalSinceNow(NSTimeInterval s) {
    t_ = timeIntervalSinceReferenceDateNow() + s;
    return true;
}

bool NSDate::initWithTimeIntervalSince1970(NSTimeInterval s) {
    t_ = s - NSTimeIntervalSince1970;
    return true;
}

bool NSDate::initWithTimeIntervalSinceReferenceDate(NSTimeInterval s) {
    t_ = s;
    return true;
}

NSDate* NSDate::dateByAddingTimeInterval(NSTimeInterval s) const { return dateWithTimeIntervalSinceReferenceDate(t_ + s); }

NSComparisonResult NSDate::compare(const NSDate* other) const {
    // Any date sorts after nullptr.
    if (!other) return NSOrderedDescending;
    if (t_ < other->t_) return NSOrderedAscending;
    if (t_ > other->t_) return NSOrderedDescending;
    return NSOrderedSame;
}

// Dates are immutable, so handing out a non-const pointer is harmless.
NSDate* NSDate::earlierDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->t_ < t_ ? other : this);
}

NSDate* NSDate::laterDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->t_ > t_ ? other : this);
}

bool NSDate::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* d = NSCast<NSDate>(other);
    return d && d->t_ == t_;
}

// 0.0 and -0.0 compare equal in isEqual(), so both are hashed as 0.0.
std::size_t NSDate::hash() const { return std::hash<double>()(t_ == 0 ? 0.0 : t_); }

std::string NSDate::description() const {
    // Beyond about ±2.9e11 years the fields no longer fit; such dates print as
    // their number of seconds.
    if (!std::isfinite(t_) || std::fabs(t_) > 9e18) return std::to_string(t_) + " seconds since 2001-01-01";
    // Floored, not truncated, so that half a second before the reference date prints as 23:59:59
    // of the previous day. The range test above has to come first, since casting a double that
    // int64_t cannot hold is undefined.
    NSDateFields f = NSDateFieldsFromSeconds(static_cast<int64_t>(std::floor(t_)));
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d +0000", static_cast<long long>(f.year), f.month,
                  f.day, f.hour, f.minute, f.second);
    return buf;
}

// A copy is the same object with one more reference, which is enough because t_ is set by the
// initialisers and not changed afterwards.
NSObject* NSDate::copyWithZone(void*) const { return const_cast<NSDate*>(this)->retain(); }
