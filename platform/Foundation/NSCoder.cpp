/*
 * Implements typed keyed coding on top of two virtual calls, one that stores an object and one
 * that fetches it. The encoders box a scalar or string into an object and pass it to encodeObject;
 * the decoders fetch an object, check its class and unbox it. The base class stores nothing:
 * encoding raises and decoding finds no value, so a working coder overrides the virtual methods.
 */
#include "Foundation/NSCoder.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(NSCoder, NSObject)

void NSCoder::encodeObject(const NSObject*, const std::string&) {
    NSException::raise(NSInvalidArgumentException, "NSCoder cannot encode: use a keyed archiver");
}

NSObject* NSCoder::decodeObjectForKey(const std::string&) { return nullptr; }
// A missing number and a stored zero decode alike, so callers that must tell them apart need this
// query.
bool NSCoder::containsValueForKey(const std::string&) const { return false; }

void NSCoder::encodeInt(int value, const std::string& key) { encodeObject(NSNumber::numberWithInt(value), key); }
void NSCoder::encodeUnsignedInteger(unsigned long long value, const std::string& key) {
    encodeObject(NSNumber::numberWithUnsignedLongLong(value), key);
}
void NSCoder::encodeFloat(float value, const std::string& key) {
    encodeObject(NSNumber::numberWithFloat(value), key);
}
void NSCoder::encodeBool(bool value, const std::string& key) { encodeObject(NSNumber::numberWithBool(value), key); }

void NSCoder::encodeDouble(double value, const std::string& key) { encodeObject(NSNumber::numberWithDouble(value), key); }

void NSCoder::encodeString(const std::string& value, const std::string& key) {
    // Skipping the empty string loses nothing, because decodeStringForKey turns a missing key into
    // an empty string.
    if (!value.empty()) encodeObject(NSString::stringWithString(value), key);
}

int NSCoder::decodeIntForKey(const std::string& key) {
    // The cast guards against a key that holds another kind of object, which then reads as 0.
    auto* n = NSCast<NSNumber>(decodeObjectForKey(key));
    return n ? n->intValue() : 0;
}
unsigned long long NSCoder::decodeUnsignedIntegerForKey(const std::string& key) {
    auto* n = NSCast<NSNumber>(decodeObjectForKey(key));
    return n ? n->unsignedLongLongValue() : 0;
}
float NSCoder::decodeFloatForKey(const std::string& key) {
    auto* n = NSCast<NSNumber>(decodeObjectForKey(key));
    return n ? n->floatValue() : 0;
}
bool NSCoder::decodeBoolForKey(const std::string& key) {
    auto* n = NSCast<NSNumber>(decodeObjectForKey(key));
    return n && n->boolValue();
}

double NSCoder::decodeDoubleForKey(const std::string& key) {
    auto* n = NSCast<NSNumber>(decodeObjectForKey(key));
    return n ? n->doubleValue() : 0.0;
}

std::string NSCoder::decodeStringForKey(const std::string& key) {
    auto* s = NSCast<NSString>(decodeObjectForKey(key));
    return s ? s->string() : std::string();
}
