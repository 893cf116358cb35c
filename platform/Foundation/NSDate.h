#pragma once
// A point in time: seconds since the reference date 2001-01-01 00:00:00 UTC.
#include <cstdint>
#include <string>

#include "Foundation/NSComparisonResult.h"
#include "Foundation/NSObject.h"

using NSTimeInterval = double;

// Seconds from 1970-01-01 to the reference date.
constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

class NSDate : public NSObject {
    NS_CLASS(NSDate, NSObject)

    // Autoreleased. "Now" is NSClock::now(), so tests can set it.
    static NSDate* date();
    static NSDate* dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static NSDate* dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    static NSDate* dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
    static NSDate* distantPast();    // 0001-01-01 00:00:00 UTC
    static NSDate* distantFuture();  // 4001-01-01 00:00:00 UTC

    // Plain init is now.
    bool init() override;
    bool initWithTimeIntervalSinceNow(NSTimeInterval seconds);
    bool initWithTimeIntervalSince1970(NSTimeInterval seconds);
    bool initWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);

    // Seconds since the reference date of "now".
    static NSTimeInterval timeIntervalSinceReferenceDateNow();

    NSTimeInterval timeIntervalSinceReferenceDate() const { return t_; }
    NSTimeInterval timeIntervalSince1970() const { return t_ + NSTimeIntervalSince1970; }
    // Positive when the receiver is later than the argument; 0 for nullptr.
    NSTimeInterval timeIntervalSinceDate(const NSDate* other) const { return other ? t_ - other->t_ : 0; }
    NSTimeInterval timeIntervalSinceNow() const { return t_ - timeIntervalSinceReferenceDateNow(); }
    NSDate* dateByAddingTimeInterval(NSTimeInterval seconds) const;

    NSComparisonResult compare(const NSDate* other) const;
    // The receiver or the argument, whichever is earlier (later); the receiver
    // when they are the same or the argument is nullptr.
    NSDate* earlierDate(const NSDate* other) const;
    NSDate* laterDate(const NSDate* other) const;
    bool isEqualToDate(const NSDate* other) const { return other && other->t_ == t_; }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    // "2001-01-01 00:00:00 +0000" (UTC, whole seconds).
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;

private:
    NSTimeInterval t_ = 0;
};

// Calendar helpers shared by the date's description and the property-list
// reader and writer (proleptic Gregorian calendar, UTC).
struct NSDateFields {
    int64_t year;
    int month, day, hour, minute, second;
};
// Whole seconds since the reference date for the fields; the fields must be in
// range (month 1-12, day within the month, hour 0-23, minute and second 0-59).
int64_t NSDateSecondsFromFields(const NSDateFields& f);
// The fields of a whole number of seconds since the reference date.
NSDateFields NSDateFieldsFromSeconds(int64_t seconds);
// Days in a month of the proleptic Gregorian calendar.
int NSDaysInMonth(int64_t year, int month);
