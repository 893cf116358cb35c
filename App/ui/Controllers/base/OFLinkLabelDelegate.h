#pragma once
// Told when a link of an OFLinkLabel is touched. Every operation is
// optional: a delegate says which it answers through respondsTo, and the
// label calls only those.
#include <string>

#include "Foundation/NSDate.h"

class NSDictionary;
class NSURL;
class OFLinkLabel;

class OFLinkLabelDelegate {
public:
    enum Selector {
        kDidSelectLinkWithURL,
        kDidSelectLinkWithAddress,
        kDidSelectLinkWithPhoneNumber,
        kDidSelectLinkWithDate,
        kDidSelectLinkWithDateTimeZoneDuration,
    };

    virtual ~OFLinkLabelDelegate() = default;
    virtual bool respondsTo(Selector selector) const = 0;

    virtual void attributedLabelDidSelectLinkWithURL(OFLinkLabel* label, NSURL* url) { (void)label, (void)url; }
    virtual void attributedLabelDidSelectLinkWithAddress(OFLinkLabel* label, NSDictionary* addressComponents) {
        (void)label, (void)addressComponents;
    }
    virtual void attributedLabelDidSelectLinkWithPhoneNumber(OFLinkLabel* label, const std::string& phoneNumber) {
        (void)label, (void)phoneNumber;
    }
    virtual void attributedLabelDidSelectLinkWithDate(OFLinkLabel* label, NSDate* date) { (void)label, (void)date; }
    virtual void attributedLabelDidSelectLinkWithDate(OFLinkLabel* label, NSDate* date, const std::string& timeZone,
                                                      NSTimeInterval duration) {
        (void)label, (void)date, (void)timeZone, (void)duration;
    }
};
