#pragma once
// One finding in a text (a link, a phone number, an address or a date) with
// the range of UTF-16 units it covers and what it stands for.
#include <cstdint>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSRange.h"
#include "Foundation/NSURL.h"
#include "Foundation/Ref.h"

using NSTextCheckingTypes = uint64_t;
enum NSTextCheckingType : uint64_t {
    NSTextCheckingTypeDate = 1ull << 3,
    NSTextCheckingTypeAddress = 1ull << 4,
    NSTextCheckingTypeLink = 1ull << 5,
    NSTextCheckingTypePhoneNumber = 1ull << 11,
};

// Keys of an address's components.
inline constexpr const char* NSTextCheckingStreetKey = "Street";
inline constexpr const char* NSTextCheckingCityKey = "City";
inline constexpr const char* NSTextCheckingStateKey = "State";
inline constexpr const char* NSTextCheckingZIPKey = "ZIP";

class NSTextCheckingResult : public NSObject {
    NS_CLASS(NSTextCheckingResult, NSObject)

    // Autoreleased.
    static NSTextCheckingResult* linkCheckingResultWithRange(NSRange range, NSURL* url);
    static NSTextCheckingResult* phoneNumberCheckingResultWithRange(NSRange range, const std::string& phoneNumber);
    static NSTextCheckingResult* addressCheckingResultWithRange(NSRange range, NSDictionary* components);
    static NSTextCheckingResult* dateCheckingResultWithRange(NSRange range, NSDate* date);
    // A time zone is a name ("UTC") or an offset ("+02:00"); "" for none.
    static NSTextCheckingResult* dateCheckingResultWithRange(NSRange range, NSDate* date, const std::string& timeZone,
                                                             NSTimeInterval duration);

    NSTextCheckingType resultType() const { return type_; }
    NSRange range() const { return range_; }
    NSURL* URL() const { return url_.get(); }
    const std::string& phoneNumber() const { return phoneNumber_; }
    NSDictionary* addressComponents() const { return components_.get(); }
    NSDate* date() const { return date_.get(); }
    const std::string& timeZone() const { return timeZone_; }
    NSTimeInterval duration() const { return duration_; }

    std::string description() const override;

private:
    NSTextCheckingType type_ = NSTextCheckingTypeLink;
    NSRange range_;
    Ref<NSURL> url_;
    std::string phoneNumber_;
    Ref<NSDictionary> components_;
    Ref<NSDate> date_;
    std::string timeZone_;
    NSTimeInterval duration_ = 0;
};
