/*
 * Builds text findings, one factory for each kind. A factory creates an object, tags it with its
 * type and range, and fills in just the fields that kind uses. The rest keep their defaults (null
 * references, empty strings, a duration of 0), so callers should look at resultType() before
 * reading a payload.
 */
#include "Foundation/NSTextCheckingResult.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(NSTextCheckingResult, NSObject)

NSTextCheckingResult* NSTextCheckingResult::linkCheckingResultWithRange(NSRange range, NSURL* url) {
    auto* r = NSCreate<NSTextCheckingResult>();
    r->type_ = NSTextCheckingTypeLink;
    r->range_ = range;
    r->url_ = url;
    return r;
}

NSTextCheckingResult* NSTextCheckingResult::phoneNumberCheckingResultWithRange(NSRange range,
                                                                               const std::string& phoneNumber) {
    auto* r = NSCreate<NSTextCheckingResult>();
    r->type_ = NSTextCheckingTypePhoneNumber;
    r->range_ = range;
    r->phoneNumber_ = phoneNumber;
    return r;
}

NSTextCheckingResult* NSTextCheckingResult::addressCheckingResultWithRange(NSRange range, NSDictionary* components) {
    auto* r = NSCreate<NSTextCheckingResult>();
    r->type_ = NSTextCheckingTypeAddress;
    r->range_ = range;
    r->components_ = components;
    return r;
}

NSTextCheckingResult* NSTextCheckingResult::dateCheckingResultWithRange(NSRange range, NSDate* date) {
    // The defaults passed on, no time zone and no duration, are the values those fields start
    // with, so both date forms are built in one place.
    return dateCheckingResultWithRange(range, date, "", 0);
}

NSTextCheckingResult* NSTextCheckingResult::dateCheckingResultWithRange(NSRange range, NSDate* date,
                                                                        const std::string& timeZone,
                                                                        NSTimeInterval duration) {
    auto* r = NSCreate<NSTextCheckingResult>();
    r->type_ = NSTextCheckingTypeDate;
    r->range_ = range;
    r->date_ = date;
    r->timeZone_ = timeZone;
    r->duration_ = duration;
    return r;
}

std::string NSTextCheckingResult::description() const {
    // Date is the fallback of this chain, so a type added to the enum prints as "date" until it
    // gets its own arm.
    const char* kind = type_ == NSTextCheckingTypeLink          ? "link"
                       : type_ == NSTextCheckingTypePhoneNumber ? "phone number"
                       : type_ == NSTextCheckingTypeAddress     ? "address"
                                                                : "date";
    // A link at location 4 with length 10 prints as "<NSTextCheckingResult link {4, 10}>".
    return NSFormat("<NSTextCheckingResult %s {%zu, %zu}>", kind, range_.location, range_.length);
}
