/*
 * Sends the target the field's selector with the decoded value as a boolean.
 */
#include "OFJsonBoolValue.h"

#include "OFJsonNumbers.h"

NS_IMPLEMENT_CLASS(OFJsonBoolValue, OFJsonValueType)

void OFJsonBoolValue::setValue(NSObject* value, NSObject* target) const {
    target->performSelector(selector(), NSArg(OFJsonBoolValueOf(value)));
}
