/*
 * Reads the value within 32 bits, then widens it to int64_t for the setter's argument.
 */
#include "OFJsonIntegerValue.h"

#include "OFJsonNumbers.h"

NS_IMPLEMENT_CLASS(OFJsonIntegerValue, OFJsonValueType)

void OFJsonIntegerValue::setValue(NSObject* value, NSObject* target) const {
    target->performSelector(selector(), NSArg(int64_t(OFJsonIntValue(value))));
}
