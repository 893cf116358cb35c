/*
 * Hands the decoded value to the setter unconverted; a known class name is only stored for readers
 * of objectKlass(), and setValue does not consult it.
 */
#include "OFJsonObjectValue.h"

NS_IMPLEMENT_CLASS(OFJsonObjectValue, OFJsonValueType)

OFJsonObjectValue* OFJsonObjectValue::valueWithKnownClass(const std::string& jsonClassName, SEL selector) {
    OFJsonObjectValue* v = make<OFJsonObjectValue>(selector);
    v->objectKlass_ = jsonClassName;
    return v;
}

void OFJsonObjectValue::setValue(NSObject* value, NSObject* target) const {
    target->performSelector(selector(), NSArg(value));
}
