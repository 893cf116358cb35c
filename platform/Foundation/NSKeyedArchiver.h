#pragma once
// Writes an object tree as a property list: plain values as themselves,
// every object that adopts NSCoding as a dictionary of its class name and
// its keyed fields. Shared objects are written once per reference (no
// cycles).
#include "Foundation/NSCoder.h"
#include "Foundation/Ref.h"

class NSData;
class NSMutableDictionary;

class NSKeyedArchiver : public NSCoder {
    NS_CLASS(NSKeyedArchiver, NSCoder)

    // XML property-list bytes (autoreleased). An object that is neither a
    // property-list value nor NSCoding raises "NSInvalidArgumentException".
    static NSData* archivedDataWithRootObject(const NSObject* root);

    void encodeObject(const NSObject* object, const std::string& key) override;

private:
    Ref<NSObject> encodeValue(const NSObject* object);
    NSMutableDictionary* fields_ = nullptr;
};
