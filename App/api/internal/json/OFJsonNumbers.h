#pragma once
// The numeric readings of a decoded value, as the platform's strings and
// numbers give them: leading whitespace and sign, then digits; saturated at
// the type's limits; 0 for anything that is neither a string nor a number.
#include <cstdint>

class NSObject;

int32_t OFJsonIntValue(const NSObject* value);
int64_t OFJsonLongLongValue(const NSObject* value);
double OFJsonDoubleValueOf(const NSObject* value);
// Numbers: non-zero. Strings: "Y", "y", "T", "t" or a digit 1-9 after
// whitespace, a sign and zeros.
bool OFJsonBoolValueOf(const NSObject* value);
