#pragma once
// An immutable map from string keys to objects. Values are retained while
// they are in the dictionary. Entries keep the order in which their keys were
// first added (so enumeration, allKeys and written files are deterministic);
// lookup is by hash, O(1) on average.
//
// The entries are one flat vector in order. A small dictionary (most of them:
// a server record has a handful of keys) is searched by a scan of it; past
// kLinearLimit entries an open-addressing index of positions is kept beside
// it. Two allocations per dictionary instead of two per entry.
//
// Iterate with range-for over (key, value) pairs:
//     for (auto [key, value] : *dict) ...   // const std::string&, NSObject*
// Mutating a mutable dictionary while iterating it raises "NSGenericException"
// at the next step.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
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

public:
    struct Entry {
        std::string key;
        // nullptr marks a removed entry, skipped until the vector is compacted.
        Ref<NSObject> value;
    };
    // Made during a decode, it shares the decode's blocks; a decoder fills
    // one in place and hands it over (initWithBuiltEntries).
    using EntryVector = std::vector<Entry, NSObjectArena::Allocator<Entry>>;

protected:
    // An index slot: the entry's position + 1 (0 = free) and its key's hash.
    struct Slot {
        uint32_t position;
        uint32_t hash;
    };
    // The index's slots in one buffer, carved during a decode like the
    // entries: a pointer and a count, not a vector's three words, so that a
    // dictionary fits one cache line.
    class SlotIndex {
    public:
        SlotIndex() = default;
        SlotIndex(const SlotIndex& other) { *this = other; }
        SlotIndex& operator=(const SlotIndex& other);
        ~SlotIndex() { clear(); }
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        Slot& operator[](std::size_t i) { return slots_[i]; }
        const Slot& operator[](std::size_t i) const { return slots_[i]; }
        void clear() noexcept;
        // `size` free slots.
        void assign(std::size_t size);

    private:
        Slot* slots_ = nullptr;
        uint32_t size_ = 0;
    };
    static constexpr std::size_t kLinearLimit = 8;
    static constexpr std::size_t kNotFound = ~std::size_t(0);

public:
    class const_iterator {
    public:
        using value_type = std::pair<const std::string&, NSObject*>;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        // Starts at the first entry at or after `position` that is not removed.
        const_iterator(const NSDictionary* dict, std::size_t position);
        std::pair<const std::string&, NSObject*> operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return position_ == o.position_; }
        bool operator!=(const const_iterator& o) const { return position_ != o.position_; }

    private:
        void skipRemoved();

        const NSDictionary* dict_ = nullptr;
        std::size_t position_ = 0;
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
    // Moves the keys and values out of `count` entries in order, sized once;
    // entries whose value is nullptr are left out.
    bool initWithMovedEntries(std::pair<std::string, Ref<NSObject>>* entries, std::size_t count);
    // Adopts the vector itself, so keys filled in place are never copied
    // again: entries whose value is nullptr are dropped, and a key given twice
    // keeps its first place and its last value.
    bool initWithBuiltEntries(EntryVector&& entries);

    unsigned count() const { return static_cast<unsigned>(live_); }
    bool empty() const { return live_ == 0; }
    // nullptr when missing.
    NSObject* objectForKey(std::string_view key) const;
    // The same, under the name key-value coding gives it.
    NSObject* valueForKey(std::string_view key) const { return objectForKey(key); }
    bool containsKey(std::string_view key) const { return find(key) != kNotFound; }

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

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, entries_.size()); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return live_; }
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    void checkUnchanged(uint64_t mutations) const;
    // Adds or replaces; a replaced key keeps its place. The old value is
    // released after the dictionary is consistent again.
    void put(std::string_view key, NSObject* value);
    // The same, taking the key's storage when the key is new.
    void putMoving(std::string&& key, NSObject* value);
    // Room for `n` entries without growing.
    void reserveEntries(std::size_t n);
    // The removed value, still retained, for the caller to drop when safe.
    Ref<NSObject> take(std::string_view key);
    void copyEntriesFrom(const NSDictionary* other);
    // Raises for a nullptr value; factories check before they allocate.
    static void requireValues(std::initializer_list<std::pair<std::string, NSObject*>> entries);

    // The entry's position, or kNotFound; *hash gets the key's hash when the
    // index is in use.
    std::size_t find(std::string_view key, uint32_t* hash = nullptr) const;
    // Adds a key find() did not find.
    void append(std::string&& key, NSObject* value, uint32_t hash);
    static uint32_t hashOf(std::string_view key);
    // Files the entry at `position` in the index, growing it as needed.
    void indexEntry(std::size_t position, uint32_t hash);
    void unindexEntry(std::size_t position);
    // Builds the index afresh (or drops it when the dictionary is small).
    void rebuildIndex();
    // Drops the removed entries, keeping the order.
    void compact();

    // First, where it fills the space the reference count leaves.
    uint32_t live_ = 0;
    EntryVector entries_;
    // Empty while entries_ holds at most kLinearLimit entries; else a power
    // of two at least twice the live entries.
    SlotIndex index_;
    uint64_t mutations_ = 0;
};
