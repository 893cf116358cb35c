#pragma once
// A growable ordered list of objects; elements are retained while they are in it.
//
// Removing an element releases it only after the array is consistent again,
// so an element whose dealloc looks at the array sees a valid array.
#include <functional>

#include "Foundation/NSArray.h"

class NSMutableArray : public NSArray {
    NS_CLASS(NSMutableArray, NSArray)

    // Autoreleased.
    static NSMutableArray* array();
    static NSMutableArray* arrayWithCapacity(unsigned capacity);
    static NSMutableArray* arrayWithObject(NSObject* object);
    static NSMutableArray* arrayWithObjects(std::initializer_list<NSObject*> objects);
    static NSMutableArray* arrayWithArray(const NSArray* other);
    // A property-list file whose root is an array, with mutable containers
    // throughout; nullptr otherwise.
    static NSMutableArray* arrayWithContentsOfFile(const std::string& path);

    bool initWithCapacity(unsigned capacity);
    bool initWithContentsOfFile(const std::string& path);

    // nullptr raises "NSInvalidArgumentException".
    void addObject(NSObject* object);
    void addObjectsFromArray(const NSArray* other);
    // index may equal count; beyond raises "NSRangeException".
    void insertObject(NSObject* object, unsigned index);
    // Removes every element equal to (isEqual) the object.
    void removeObject(const NSObject* object);
    // Removes every occurrence of exactly this object.
    void removeObjectIdenticalTo(const NSObject* object);
    // Raises "NSRangeException" for a bad index.
    void removeObjectAtIndex(unsigned index);
    // Raises "NSRangeException" when empty.
    void removeLastObject();
    void removeAllObjects();
    void replaceObjectAtIndex(unsigned index, NSObject* object);
    void exchangeObjectAtIndex(unsigned a, unsigned b);

    // Stable sorts. A comparison answers negative (ascending), zero or
    // positive, like NSComparisonResult. A comparison that is not a consistent
    // order gives some permutation of the elements, never a fault; one that
    // throws leaves the array unchanged.
    using SortFunction = int (*)(NSObject* a, NSObject* b, void* context);
    void sortUsingFunction(SortFunction function, void* context);
    void sortUsingComparator(const std::function<int(NSObject* a, NSObject* b)>& comparator);

    // A copy is a new immutable array sharing the elements.
    NSObject* copyWithZone(void*) const override;

private:
    void checkIndex(unsigned index, const char* method) const;
};
