#pragma once
// Dates as RSS writes them (RFC 822, with two- or four-digit years, optional
// seconds, zone names, military letters and numeric offsets).
#include <string>

class NSDate;

struct NSDate_FeedParserExtensions {
    // Autoreleased, or nullptr when the text is not such a date.
    static NSDate* dateWithRFC822(const std::string& text);
};
