#include "OFJsonDateValue.h"

#include "OFJsonNumbers.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "OFDateFormatter.h"

NS_IMPLEMENT_CLASS(OFJsonDateValue, OFJsonValueType)

void OFJsonDateValue::setValue(NSObject* value, NSObject* target) const {
    auto* s = NSCast<NSString>(value);
    NSDate* date = s ? OFDateFormatter::railsFormatter()->dateFromString(s->string()) : nullptr;
    target->performSelector(selector(), NSArg(static_cast<NSObject*>(date)));
}
