#pragma once
// Reading a value that may be a number or a numeric string, as code that sends
// intValue/floatValue/boolValue to whatever a property list holds expects.
// nil and other classes read as 0 / false / "".
#include <string>

class NSObject;

int NSIntValue(const NSObject* value);
long long NSLongLongValue(const NSObject* value);
float NSFloatValue(const NSObject* value);
double NSDoubleValue(const NSObject* value);
bool NSBoolValue(const NSObject* value);
// A string as is, a number as its stringValue, anything else "".
std::string NSStringValue(const NSObject* value);
