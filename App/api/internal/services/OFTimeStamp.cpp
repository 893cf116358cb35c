/*
 * Converts a server timestamp between its text fields and typed members. Both fields go through
 * string accessors named in dataDictionary and registered with the class, so a selector has to be
 * spelled the same in both places.
 */
#include "OFTimeStamp.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringFormat.h"
#include "OFResourceField.h"
#include "OFTimeStampService.h"

NS_IMPLEMENT_CLASS(OFTimeStamp, OFResource,
    cls.method("setTimeFromString:", &OFTimeStamp::setTimeFromString);
    cls.method("timeAsString", &OFTimeStamp::timeAsString);
    cls.method("setSecondsSinceEpochFromString:", &OFTimeStamp::setSecondsSinceEpochFromString);
    cls.method("getSecondsSinceEpochAsString", &OFTimeStamp::getSecondsSinceEpochAsString);)

OFService* OFTimeStamp::service() const { return OFTimeStampService::sharedInstance(); }

NSDictionary* OFTimeStamp::dataDictionary() const {
    // One map, made on first use and retained, serves all instances.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setTimeFromString:"), sel("timeAsString")), "timestamp");
        m->setObject(OFResourceField::fieldSetter(sel("setSecondsSinceEpochFromString:"), sel("getSecondsSinceEpochAsString")), "seconds_since_epoch");
        return m;
    }();
    return map;
}

// The date and the seconds are set independently; neither is computed from the other.
void OFTimeStamp::setTimeFromString(const std::string& v) { mTime = OFDateFormatter::railsFormatter()->dateFromString(v); }

std::string OFTimeStamp::timeAsString() const {
    // An empty time is written as an empty string, so the formatter is never handed a null date.
    return mTime ? OFDateFormatter::railsFormatter()->stringFromDate(mTime) : std::string();
}
