#pragma once
// The client's date formats: fixed patterns in the en_US locale, each with a
// time zone. Pattern letters: yyyy, MM, dd, HH, hh, mm, ss, a, ccc (weekday),
// LLL (month), ZZ (+hhmm); text in single quotes is literal.
#include <string>

#include "Foundation/NSObject.h"

class NSDate;

class OFDateFormatter : public NSObject {
    NS_CLASS(OFDateFormatter, NSObject)

    // Each call answers a new autoreleased formatter.
    static OFDateFormatter* httpFormatter();            // "ccc',' dd LLL yyyy HH:mm:ss ZZ", GMT
    static OFDateFormatter* railsFormatter();           // "yyyy-MM-dd'T'HH:mm:ss'Z'", GMT
    static OFDateFormatter* railsLocalDateFormatter();  // "yyyy-MM-dd", the system time zone
    static OFDateFormatter* normalFormatter();          // "LLL dd',' yyyy hh:mma", PST

    // Zone: a fixed offset from GMT in seconds, or the system's zone.
    static OFDateFormatter* formatterWithFormat(const std::string& format, int gmtOffsetSeconds);
    static OFDateFormatter* systemZoneFormatterWithFormat(const std::string& format);

    const std::string& dateFormat() const { return format_; }
    std::string stringFromDate(const NSDate* date) const;
    // nullptr when the text does not match the pattern or names no real date.
    NSDate* dateFromString(const std::string& text) const;

private:
    int offsetFor(double secondsSince1970) const;

    std::string format_;
    int offset_ = 0;
    bool systemZone_ = false;
};
