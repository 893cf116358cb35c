#pragma once
// A URL field: a string made into an NSURL, else nil.
#include "OFJsonValueType.h"

class OFJsonUrlValue : public OFJsonValueType {
    NS_CLASS(OFJsonUrlValue, OFJsonValueType)

    static OFJsonUrlValue* valueWithSelector(SEL selector) { return make<OFJsonUrlValue>(selector); }
    void setValue(NSObject* value, NSObject* target) const override;
};
