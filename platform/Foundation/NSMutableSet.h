#pragma once
// A set of distinct objects that can change. A removed member is released
// only after the set is consistent again.
#include "Foundation/NSSet.h"

class NSMutableSet : public NSSet {
    NS_CLASS(NSMutableSet, NSSet)

    // Autoreleased.
    static NSMutableSet* set();
    static NSMutableSet* setWithObjects(std::initializer_list<NSObject*> objects);
    static NSMutableSet* setWithArray(const NSArray* array);
    static NSMutableSet* setWithSet(const NSSet* other);

    // nullptr raises "NSInvalidArgumentException"; nothing when an equal
    // member is present.
    void addObject(NSObject* object) { insert(object, "addObject:"); }
    void addObjectsFromArray(const NSArray* array);
    void unionSet(const NSSet* other);
    // Removes the member equal to the object.
    void removeObject(const NSObject* object) { erase(object); }
    void minusSet(const NSSet* other);
    void removeAllObjects();

    // A copy is a new immutable set sharing the members.
    NSObject* copyWithZone(void*) const override;
};
