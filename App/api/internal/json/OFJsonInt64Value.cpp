/*
 * Sends the setter a 64-bit integer read from the decoded number or text.
 */
#include "OFJsonInt64Value.h"

#include "OFJsonNumbers.h"

NS_IMPLEMENT_CLASS(OFJsonInt64Value, OFJsonValueType)

void OFJsonInt64Value::setValue(NSObject* value, NSObject* target) const {
    target->performSelector(selector(), NSArg(int64_t(OFJsonLongLongValue(value))));
}
