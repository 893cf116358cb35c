#pragma once
// Keyed coding of object graphs. A class that can be archived adopts
// NSCoding: it writes its fields under keys in encodeWithCoder and reads them
// back in initWithCoder (which answers false to refuse). Strings, numbers,
// data, dates, arrays and dictionaries code as themselves.
#include <string>

#include "Foundation/NSObject.h"

class NSCoder : public NSObject {
    NS_CLASS(NSCoder, NSObject)

    virtual void encodeObject(const NSObject* object, const std::string& key);
    void encodeInt(int value, const std::string& key);
    void encodeUnsignedInteger(unsigned long long value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    // An empty string is not written: it reads back as empty.
    void encodeString(const std::string& value, const std::string& key);

    // Autoreleased, or nullptr when the key is missing or its object cannot
    // be rebuilt.
    virtual NSObject* decodeObjectForKey(const std::string& key);
    virtual bool containsValueForKey(const std::string& key) const;
    // 0 / false when missing or not a number.
    int decodeIntForKey(const std::string& key);
    unsigned long long decodeUnsignedIntegerForKey(const std::string& key);
    float decodeFloatForKey(const std::string& key);
    bool decodeBoolForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    // "" when missing or not a string.
    std::string decodeStringForKey(const std::string& key);
};

class NSCoding {
public:
    virtual ~NSCoding() = default;
    virtual void encodeWithCoder(NSCoder* coder) const = 0;
    virtual bool initWithCoder(NSCoder* coder) = 0;
};
