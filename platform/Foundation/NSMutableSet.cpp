/*
 * Members are added and taken out one at a time through the inherited insert and erase, while
 * clearing resets the member list and index directly. Removed members are held in a local until
 * the set has been updated.
 */
#include "Foundation/NSMutableSet.h"

#include <vector>

#include "Foundation/NSArray.h"

NS_IMPLEMENT_CLASS(NSMutableSet, NSSet)

NSMutableSet* NSMutableSet::set() { return NSCreate<NSMutableSet>(); }

NSMutableSet* NSMutableSet::setWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects);
    return NSMakeAutoreleased<NSMutableSet>([&](NSMutableSet* s) { return s->initWithObjects(objects); });
}

NSMutableSet* NSMutableSet::setWithArray(const NSArray* array) {
    return NSMakeAutoreleased<NSMutableSet>([&](NSMutableSet* s) { return s->initWithArray(array); });
}

NSMutableSet* NSMutableSet::setWithSet(const NSSet* other) {
    return NSMakeAutoreleased<NSMutableSet>([&](NSMutableSet* s) { return s->initWithSet(other); });
}

void NSMutableSet::addObjectsFromArray(const NSArray* array) {
    if (array)
        for (NSObject* o : *array) insert(o, "addObjectsFromArray:");
}

void NSMutableSet::unionSet(const NSSet* other) {
    // A union with itself adds nothing, so it returns early.
    if (!other || other == this) return;
    for (NSObject* o : *other) insert(o, "unionSet:");
}

void NSMutableSet::minusSet(const NSSet* other) {
    if (!other) return;
    // Erasing while walking the same set would change the list under the loop, so subtracting a
    // set from itself becomes a clear.
    if (other == this) {
        removeAllObjects();
        return;
    }
    std::vector<Ref<NSObject>> removed;
    for (NSObject* o : *other) {
        // Objects that are not members give an empty reference and are skipped.
        if (Ref<NSObject> r = erase(o)) removed.push_back(std::move(r));
    }
}

void NSMutableSet::removeAllObjects() {
    MemberList removed;
    removed.swap(members_);
    // The index must be emptied along with the list it describes.
    index_.clear();
    ++mutations_;
}

NSObject* NSMutableSet::copyWithZone(void*) const {
    return NSMake<NSSet>([&](NSSet* s) { return s->initWithSet(this); });
}
