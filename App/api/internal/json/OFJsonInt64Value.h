/*
 * Pairs a setter selector with a 64-bit conversion; text beyond the range arrives as the nearest
 * limit.
 */
#pragma once
// A 64-bit integer field: longLongValue, else 0.
#include "OFJsonValueType.h"

class OFJsonInt64Value : public OFJsonValueType {
    NS_CLASS(OFJsonInt64Value, OFJsonValueType)

    static OFJsonInt64Value* valueWithSelector(SEL selector) { return make<OFJsonInt64Value>(selector); }
    void setValue(NSObject* value, NSObject* target) const override;
};
