#pragma once
// An immutable map from string keys to objects. Values are retained while
// they are in the dictionary. Entries keep the order in which their keys were
// first added (so enumeration, allKeys and written files are deterministic);
// lookup is by hash, O(1) on average.
//
// Iterate with range-for over (key, value) pairs:
//     for (auto [key, value] : *dict) ...   // const std::string&, NSObject*
// Mutating a mutable dictionary while iterating it raises "NSGenericException"
// at the next step.
#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class NSData;
class NSDate;
class NSNumber;
class NSString;

class NSDictionary : public NSObject {
    NS_CLASS(NSDictionary, NSObject)

protected:
    struct Entry {
        std::string key;
        Ref<NSObject> value;
    };
    using EntryList = std::list<Entry>;

public:
    class const_iterator {
    public:
        using value_type = std::pair<const std::string&, NSObject*>;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const NSDictionary* dict, EntryList::const_iterator it);
        std::pair<const std::string&, NSObject*> operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        const NSDictionary* dict_ = nullptr;
        EntryList::const_iterator it_;
        uint64_t mutations_ = 0;
    };
    using iterator = const_iterator;

    // Autoreleased. nullptr values raise "NSInvalidArgumentException"; a key
    // given twice keeps its first place and its last value.
    static NSDictionary* dictionary();
    static NSDictionary* dictionaryWithObject(NSObject* object, const std::string& key);
    static NSDictionary* dictionaryWithEntries(std::initializer_list<std::pair<std::string, NSObject*>> entries);
    static NSDictionary* dictionaryWithDictionary(const NSDictionary* other);
    // A property-list file whose root is a dictionary; nullptr otherwise.
    static NSDictionary* dictionaryWithContentsOfFile(const std::string& path);

    bool initWithEntries(std::initializer_list<std::pair<std::string, NSObject*>> entries);
    bool initWithDictionary(const NSDictionary* other);
    // Takes the entries in order; none may hold nullptr.
    bool initWithEntryVector(std::vector<std::pair<std::string, Ref<NSObject>>> entries);
    bool initWithContentsOfFile(const std::string& path);

    unsigned count() const { return static_cast<unsigned>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // nullptr when missing.
    NSObject* objectForKey(std::string_view key) const;
    // The same, under the name key-value coding gives it.
    NSObject* valueForKey(std::string_view key) const { return objectForKey(key); }
    bool containsKey(std::string_view key) const { return index_.count(key) != 0; }

    // Typed reads: nullptr (or "") when the key is missing or holds another class.
    std::string stringForKey(std::string_view key) const;
    NSString* stringObjectForKey(std::string_view key) const;
    NSNumber* numberForKey(std::string_view key) const;
    NSDictionary* dictionaryForKey(std::string_view key) const;
    NSArray* arrayForKey(std::string_view key) const;
    NSData* dataForKey(std::string_view key) const;
    NSDate* dateForKey(std::string_view key) const;
    // A number or a numeric string under the key (0 / false when absent).
    int intForKey(std::string_view key) const;
    float floatForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;

    // In order.
    std::vector<std::string> allKeys() const;
    // Autoreleased; in the order of the keys.
    NSArray* allValues() const;
    // Keys whose value is equal (isEqual) to the object, in order.
    std::vector<std::string> allKeysForObject(const NSObject* object) const;

    // Same keys with equal values; the order does not matter.
    bool isEqualToDictionary(const NSDictionary* other) const;

    // As an XML property list; false when a value is not a property-list object
    // or the file cannot be written.
    bool writeToFile(const std::string& path, bool atomically) const;

    const_iterator begin() const { return const_iterator(this, entries_.begin()); }
    const_iterator end() const { return const_iterator(this, entries_.end()); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return entries_.size(); }
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    void checkUnchanged(uint64_t mutations) const;
    // Adds or replaces; a replaced key keeps its place. The old value is
    // released after the dictionary is consistent again.
    void put(const std::string& key, NSObject* value);
    // The removed value, still retained, for the caller to drop when safe.
    Ref<NSObject> take(std::string_view key);
    void copyEntriesFrom(const NSDictionary* other);
    // Raises for a nullptr value; factories check before they allocate.
    static void requireValues(std::initializer_list<std::pair<std::string, NSObject*>> entries);

    EntryList entries_;
    // Keys view the strings inside the list nodes, which never move.
    std::unordered_map<std::string_view, EntryList::iterator> index_;
    uint64_t mutations_ = 0;
};
