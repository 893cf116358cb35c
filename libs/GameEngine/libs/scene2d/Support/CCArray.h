#pragma once
// The engine's retaining, growable array of object references over a
// `ccArray` record. Index access without bounds checks where the record
// functions allow it, identity (not isEqual) comparison, doubling growth.
// C++ code iterates it with a range-for over the element block:
//     for (NSObject* o : *children) ...
#include "Foundation/NSObject.h"
#include "Foundation/NSSelector.h"
#include "ccCArray.h"

// Fast enumeration state: one batch, the element block itself.
struct CCArrayEnumerationState {
    unsigned long state = 0;
    NSObject** itemsPtr = nullptr;
    const void* mutationsPtr = nullptr;
};

class CCArray : public NSObject {
    NS_CLASS(CCArray, NSObject)

    // Autoreleased factories.
    static CCArray* array();
    static CCArray* arrayWithCapacity(unsigned capacity);
    static CCArray* arrayWithArray(const CCArray* other);

    CCArray() = default;
    ~CCArray() override;

    bool init() override;                              // capacity 2
    virtual bool initWithCapacity(unsigned capacity);  // 0 gives 1
    virtual bool initWithArray(const CCArray* other);  // capacity = other's count

    // A new array of the receiver's class sharing (retaining) the elements.
    NSObject* copyWithZone(void* zone) const override;

    // --- queries ---
    unsigned count() const { return data->count; }
    unsigned capacity() const { return data->capacity; }
    unsigned indexOfObject(const NSObject* object) const;  // NSNotFound when absent
    bool containsObject(const NSObject* object) const;
    // Asserts "index out of range in objectAtIndex(%d), index %i" (count, index).
    NSObject* objectAtIndex(unsigned index) const;
    NSObject* lastObject() const;
    // nullptr when empty; else the slot at count × random()/2^31, held below count.
    NSObject* randomObject() const;

    // One batch: answers count on the first call, 0 once the state is 1.
    // The buffer is not used; the items pointer is the element block.
    unsigned countByEnumeratingWithState(CCArrayEnumerationState* state, NSObject** buffer, unsigned len);
    NSObject** begin() const { return data->elements; }
    NSObject** end() const { return data->elements + data->count; }

    // --- adding (retains) ---
    void addObject(NSObject* object);
    void addObjectsFromArray(const CCArray* other);
    // Asserts index <= count ("Invalid index. Out of bounds").
    void insertObject(NSObject* object, unsigned index);

    // --- removing (releases) ---
    void removeObject(NSObject* object);
    void removeObjectAtIndex(unsigned index);
    void removeLastObject();  // asserts "no objects added" when empty
    void removeObjectsInArray(const CCArray* other);
    void removeAllObjects();
    void fastRemoveObject(NSObject* object);
    void fastRemoveObjectAtIndex(unsigned index);

    // --- reordering and messaging ---
    void exchangeObject(NSObject* object1, NSObject* object2);
    void exchangeObjectAtIndex(unsigned index1, unsigned index2);
    void reverseObjects();
    void makeObjectsPerformSelector(SEL selector);
    void makeObjectsPerformSelector(SEL selector, NSObject* object);
    void reduceMemoryFootprint();

    // The record; the node tree and batch nodes walk it directly.
    ccArray* data = nullptr;
};
