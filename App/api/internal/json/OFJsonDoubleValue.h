/*
 * Pairs a setter selector with a conversion to double, so that the setter receives a plain double.
 */
#pragma once
// A double field: doubleValue, else 0.0.
#include "OFJsonValueType.h"

class OFJsonDoubleValue : public OFJsonValueType {
    NS_CLASS(OFJsonDoubleValue, OFJsonValueType)

    static OFJsonDoubleValue* valueWithSelector(SEL selector) { return make<OFJsonDoubleValue>(selector); }
    void setValue(NSObject* value, NSObject* target) const override;
};
