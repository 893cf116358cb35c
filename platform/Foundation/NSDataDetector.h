#pragma once
// Finds links, phone numbers, postal addresses and dates in text, in place
// of the platform's detector. The rules are our own and deliberately plain
// (English-language forms, ASCII punctuation); each finding starts and ends
// at a word boundary:
//
// - Links: "http://", "https://" or "ftp://" (any case) and what follows up
//   to a space or a character URLs do not hold (<>"{}|\^`); "www." and a
//   host with a dot (the address gets "http://"); and e-mail addresses
//   "local@host.tld" (the address gets "mailto:"). Trailing ".,;:!?'\"" and
//   a ")" or "]" without its opening one are not part of the link.
// - Phone numbers: 7 to 15 digits in groups split by one or two of " -.()",
//   optionally led by "+" or "("; unless led by "+" there are at least two
//   groups and every group has two or more digits. Not phone numbers: a
//   plain run of digits (a score), an ISO date (1234-12-31), a day.month.year
//   and two groups split by one "." (a price).
// - Addresses: a house number (1 to 5 digits, maybe a letter), then up to
//   four capitalised words or ordinals ("5th") ending in a street word
//   ("Street", "St", "Avenue", "Ave", "Road", "Rd", "Boulevard", "Blvd",
//   "Lane", "Ln", "Drive", "Dr", "Way", "Court", "Ct", "Place", "Pl",
//   "Square", "Sq", "Terrace", "Parkway", "Highway", an abbreviation maybe
//   with "."); then optionally ", City" (one to three capitalised words),
//   a state of two capital letters and a ZIP code of five digits (and
//   "-" and four). Components under "Street", "City", "State", "ZIP".
// - Dates: "2026-12-31", optionally with a time "T" or " " "14:30"
//   (":59"), and a zone "Z", " UTC" or "+02:00" (the result then has the
//   time zone "UTC" or "+02:00"); "December 31, 2026", "Dec 31 2026" and
//   "31 December 2026" (months in full or in three letters, any case).
//   Dates are read in UTC unless a zone is written; durations are 0.
//
// Findings come in text order; where two overlap, the one that starts
// first (then the longer) is kept.
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTextCheckingResult.h"
#include "Foundation/Ref.h"

class NSDataDetector : public NSObject {
    NS_CLASS(NSDataDetector, NSObject)

    // Autoreleased; nullptr, with an error when asked for, when the types
    // name none of the four kinds.
    static NSDataDetector* dataDetectorWithTypes(NSTextCheckingTypes types, NSError** error);
    bool initWithTypes(NSTextCheckingTypes types, NSError** error);

    NSTextCheckingTypes checkingTypes() const { return types_; }

    // The findings inside the range (UTF-16 units, clamped to the text).
    std::vector<Ref<NSTextCheckingResult>> matchesInString(std::u16string_view text, NSRange range) const;
    std::vector<Ref<NSTextCheckingResult>> matchesInString(const std::string& text, NSRange range) const;

private:
    NSTextCheckingTypes types_ = 0;
};
