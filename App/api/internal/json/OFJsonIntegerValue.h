#pragma once
// A 32-bit integer field: a string's or number's intValue, else 0.
#include "OFJsonValueType.h"

class OFJsonIntegerValue : public OFJsonValueType {
    NS_CLASS(OFJsonIntegerValue, OFJsonValueType)

    static OFJsonIntegerValue* valueWithSelector(SEL selector) { return make<OFJsonIntegerValue>(selector); }
    void setValue(NSObject* value, NSObject* target) const override;
};
