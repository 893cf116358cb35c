/*
 * Ties a boolean member to the selector that receives it.
 */
#pragma once
// A boolean field: boolValue, else NO.
#include "OFJsonValueType.h"

class OFJsonBoolValue : public OFJsonValueType {
    NS_CLASS(OFJsonBoolValue, OFJsonValueType)

    static OFJsonBoolValue* valueWithSelector(SEL selector) { return make<OFJsonBoolValue>(selector); }
    // OFJsonCoder drops nulls before calling this, so they leave the target unchanged.
    void setValue(NSObject* value, NSObject* target) const override;
};
