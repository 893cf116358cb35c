/*
 * Defines the two sides of writing objects out: a serializer that accepts keyed values, and an
 * object that feeds its fields to whichever serializer it is handed. Because both are abstract,
 * objects need not know the output format, and nested objects are passed back in through
 * serializeToKey.
 */
#pragma once
// Writes named, typed values; objects that are OFISerialized write themselves
// through it.
#include <cstdint>
#include <string>

class NSArray;
class NSData;
class NSObject;
class OFISerialized;

class OFISerializer {
public:
    virtual ~OFISerializer() = default;
    virtual void pushScope(const std::string& name, bool isArray) = 0;
    // Takes no name, so scopes have to be closed in the reverse order of opening.
    virtual void popScope() = 0;
    virtual void ioNSStringToKey(const std::string& key, const std::string& value) = 0;
    virtual void ioNSDataToKey(const std::string& key, NSData* value) = 0;
    virtual void ioDoubleToKey(const std::string& key, double value) = 0;
    virtual void ioFloatToKey(const std::string& key, float value) = 0;
    // The method name fixes the stored type; an argument of another arithmetic type is converted
    // to it first.
    virtual void ioInt64ToKey(const std::string& key, int64_t value) = 0;
    virtual void ioBoolToKey(const std::string& key, bool value) = 0;
    virtual void ioUIntToKey(const std::string& key, unsigned value) = 0;
    virtual void ioIntToKey(const std::string& key, int value) = 0;
    virtual void serializeToKey(const std::string& key, OFISerialized* object) = 0;
    virtual void serializeArrayToKey(const std::string& key, const std::string& elementName, NSArray* container) = 0;
};

// An object that writes its fields into a serializer.
class OFISerialized {
public:
    virtual ~OFISerialized() = default;
    virtual void serializeToOFISerializer(OFISerializer* serializer) = 0;
};
