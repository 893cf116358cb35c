#pragma once
// An object field: the decoded value unchanged. With a known class the field
// holds an object of that registered class written without its name wrapper.
#include <string>

#include "OFJsonValueType.h"

class NSClass;

class OFJsonObjectValue : public OFJsonValueType {
    NS_CLASS(OFJsonObjectValue, OFJsonValueType)

    static OFJsonObjectValue* valueWithSelector(SEL selector) { return make<OFJsonObjectValue>(selector); }
    // jsonClassName: the name the known class is registered under.
    static OFJsonObjectValue* valueWithKnownClass(const std::string& jsonClassName, SEL selector);

    const std::string& objectKlass() const { return objectKlass_; }
    void setValue(NSObject* value, NSObject* target) const override;

private:
    std::string objectKlass_;
};
