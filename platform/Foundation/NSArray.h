#pragma once
// An immutable ordered list of objects. Each element is retained once per
// slot while it is in the array.
//
// Iterate with range-for; the elements come as NSObject*:
//     for (NSObject* o : *array) ...
// Mutating a mutable array while iterating it raises "NSGenericException" at
// the next step instead of reading freed or moved elements.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray : public NSObject {
    NS_CLASS(NSArray, NSObject)

    class const_iterator {
    public:
        using value_type = NSObject*;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const NSArray* array, std::size_t index);
        NSObject* operator*() const;
        const_iterator& operator++();
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

    private:
        const NSArray* array_ = nullptr;
        std::size_t index_ = 0;
        uint64_t mutations_ = 0;
    };
    using iterator = const_iterator;

    // Autoreleased. nullptr elements raise "NSInvalidArgumentException".
    static NSArray* array();
    static NSArray* arrayWithObject(NSObject* object);
    static NSArray* arrayWithObjects(std::initializer_list<NSObject*> objects);
    // The elements of `other` (an empty array for nullptr).
    static NSArray* arrayWithArray(const NSArray* other);
    // A property-list file whose root is an array; nullptr otherwise.
    static NSArray* arrayWithContentsOfFile(const std::string& path);

    bool initWithObjects(std::initializer_list<NSObject*> objects);
    bool initWithArray(const NSArray* other);
    // Takes the elements, none of which may be nullptr.
    bool initWithVector(std::vector<Ref<NSObject>> objects);
    // Takes over `count` references from `objects` (none nullptr) without
    // retaining them again; the slots are left empty.
    bool initWithMovedObjects(Ref<NSObject>* objects, std::size_t count);
    bool initWithContentsOfFile(const std::string& path);

    unsigned count() const { return static_cast<unsigned>(objects_.size()); }
    bool empty() const { return objects_.empty(); }
    // Raises "NSRangeException" for an index at or beyond count.
    NSObject* objectAtIndex(unsigned index) const;
    // nullptr when empty.
    NSObject* firstObject() const { return objects_.empty() ? nullptr : objects_.front().get(); }
    NSObject* lastObject() const { return objects_.empty() ? nullptr : objects_.back().get(); }
    // By isEqual.
    bool containsObject(const NSObject* object) const { return indexOfObject(object) != NSNotFound; }
    unsigned indexOfObject(const NSObject* object) const;
    // By identity.
    unsigned indexOfObjectIdenticalTo(const NSObject* object) const;

    // Sends the message to every element, in order, over a snapshot of the
    // array, so elements that the messages remove still get theirs.
    void makeObjectsPerformSelector(SEL selector) const;
    void makeObjectsPerformSelector(SEL selector, NSObject* argument) const;

    // Same count and pairwise equal elements.
    bool isEqualToArray(const NSArray* other) const;

    // As an XML property list; false when an element is not a property-list
    // object or the file cannot be written.
    bool writeToFile(const std::string& path, bool atomically) const;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, objects_.size()); }

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return objects_.size(); }
    std::string description() const override;
    // An immutable array is its own copy; a mutable copy is a new NSMutableArray
    // sharing the elements.
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    // Raises when the array changed since an iterator was made.
    void checkUnchanged(uint64_t mutations) const;
    // Raises "NSInvalidArgumentException" naming the method and the slot.
    static void requireObject(const NSObject* object, const char* method, std::size_t slot);
    // The same for a whole list; factories check before they allocate, so a
    // refused list leaks nothing.
    static void requireObjects(std::initializer_list<NSObject*> objects, const char* method);

    // Made at its final size by a decode, it shares the decode's blocks.
    using ObjectVector = std::vector<Ref<NSObject>, NSObjectArena::Allocator<Ref<NSObject>>>;
    ObjectVector objects_;
    uint64_t mutations_ = 0;
};
