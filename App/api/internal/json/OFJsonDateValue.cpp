#include "OFJsonDateValue.h"

#include "OFJsonNumbers.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSString.h"
#include "OFDateFormatter.h"

NS_IMPLEMENT_CLASS(OFJsonDateValue, OFJsonValueType)

void OFJsonDateValue::setValue(NSObject* value, NSObject* target) const {
    auto* s = NSCast<NSString>(value);
    // A temporary from the view: the decoded string keeps no std::string of its own.
    NSDate* date = s ? OFDateFormatter::railsFormatter()->dateFromString(std::string(s->view())) : nullptr;
    target->performSelector(selector(), NSArg(static_cast<NSObject*>(date)));
}
