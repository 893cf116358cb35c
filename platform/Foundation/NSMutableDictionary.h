#pragma once
// A map from string keys to objects that can change. Replacing the value of a
// key keeps the key's place in the order; removing a key keeps the order of
// the others. A removed or replaced value is released only after the
// dictionary is consistent again.
#include "Foundation/NSDictionary.h"

class NSMutableDictionary : public NSDictionary {
    NS_CLASS(NSMutableDictionary, NSDictionary)

    // Autoreleased.
    static NSMutableDictionary* dictionary();
    static NSMutableDictionary* dictionaryWithCapacity(unsigned capacity);
    static NSMutableDictionary* dictionaryWithObject(NSObject* object, const std::string& key);
    static NSMutableDictionary* dictionaryWithEntries(std::initializer_list<std::pair<std::string, NSObject*>> entries);
    static NSMutableDictionary* dictionaryWithDictionary(const NSDictionary* other);
    // A property-list file whose root is a dictionary, with mutable containers
    // throughout; nullptr otherwise.
    static NSMutableDictionary* dictionaryWithContentsOfFile(const std::string& path);

    bool initWithCapacity(unsigned capacity);
    bool initWithContentsOfFile(const std::string& path);

    // nullptr raises "NSInvalidArgumentException".
    void setObject(NSObject* object, const std::string& key) { put(key, object); }
    // Nothing when the key is missing.
    void removeObjectForKey(std::string_view key) { take(key); }
    void removeObjectsForKeys(const std::vector<std::string>& keys);
    void removeAllObjects();
    // Adds or replaces every entry of `other`, in its order.
    void addEntriesFromDictionary(const NSDictionary* other);
    void setDictionary(const NSDictionary* other);

    // A copy is a new immutable dictionary sharing the values.
    NSObject* copyWithZone(void*) const override;
};
