#include "OFJsonUrlValue.h"

#include "OFJsonNumbers.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

NS_IMPLEMENT_CLASS(OFJsonUrlValue, OFJsonValueType)

void OFJsonUrlValue::setValue(NSObject* value, NSObject* target) const {
    auto* s = NSCast<NSString>(value);
    NSURL* url = s ? NSURL::URLWithString(s->string()) : nullptr;
    target->performSelector(selector(), NSArg(static_cast<NSObject*>(url)));
}
