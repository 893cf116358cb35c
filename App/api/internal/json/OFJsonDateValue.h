#pragma once
// A date field: a string in the servers' timestamp format, else nil.
#include "OFJsonValueType.h"

class OFJsonDateValue : public OFJsonValueType {
    NS_CLASS(OFJsonDateValue, OFJsonValueType)

    static OFJsonDateValue* valueWithSelector(SEL selector) { return make<OFJsonDateValue>(selector); }
    void setValue(NSObject* value, NSObject* target) const override;
};
