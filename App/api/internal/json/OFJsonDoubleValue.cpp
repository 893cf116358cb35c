/*
 * Sends the setter a double read from the decoded number or text.
 */
#include "OFJsonDoubleValue.h"

#include "OFJsonNumbers.h"

NS_IMPLEMENT_CLASS(OFJsonDoubleValue, OFJsonValueType)

void OFJsonDoubleValue::setValue(NSObject* value, NSObject* target) const {
    target->performSelector(selector(), NSArg(OFJsonDoubleValueOf(value)));
}
