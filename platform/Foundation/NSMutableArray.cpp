/*
 * Edits the element vector inherited from NSArray and bumps the mutation counter after a change.
 * Arguments and indexes are checked before anything is touched, so a call that raises for one of
 * them leaves the array as it was. Methods that drop elements first move the references into a
 * local, which lets go of them on return. Sorting works on a copy that is swapped in at the end.
 */
#include "Foundation/NSMutableArray.h"

#include <algorithm>
#include <utility>

#include "Foundation/NSException.h"
#include "Foundation/NSPropertyListSerialization.h"

NS_IMPLEMENT_CLASS(NSMutableArray, NSArray)

namespace {

// A stable bottom-up merge sort that only ever compares elements inside the
// range, so a comparison that is not a consistent order cannot make it read
// out of bounds (the standard library's sorts assume a strict weak order).
template <class Vector, class Less>
void mergeSort(Vector& v, Less less) {
    // Runs of length 1, 2, 4 and so on are merged in pairs until one run covers the range. Five
    // elements take three passes, with widths 1, 2 and 4.
    std::size_t n = v.size();
    Vector tmp(n);
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // Both ends are clamped to n, so the last pair may be short or have no right run. With
            // n = 5, width = 1 and lo = 4, mid and hi are both 5 and the last element is just
            // carried over.
            std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                // Take from the right only when strictly smaller: keeps equal elements in order.
                if (less(v[j].get(), v[i].get()))
                    tmp[k++] = std::move(v[j++]);
                else
                    tmp[k++] = std::move(v[i++]);
            }
            while (i < mid) tmp[k++] = std::move(v[i++]);
            while (j < hi) tmp[k++] = std::move(v[j++]);
        }
        // The merged pass lies in tmp and v holds moved-from slots. The swap makes the result the
        // input of the next pass and the old slots its scratch space, and leaves the final order
        // in v.
        v.swap(tmp);
    }
}

}  // namespace

NSMutableArray* NSMutableArray::array() { return NSCreate<NSMutableArray>(); }

NSMutableArray* NSMutableArray::arrayWithCapacity(unsigned capacity) {
    return NSMakeAutoreleased<NSMutableArray>([&](NSMutableArray* a) { return a->initWithCapacity(capacity); });
}

// Goes through the list form, so a single object gets the same check as several.
NSMutableArray* NSMutableArray::arrayWithObject(NSObject* object) { return arrayWithObjects({object}); }

NSMutableArray* NSMutableArray::arrayWithObjects(std::initializer_list<NSObject*> objects) {
    requireObjects(objects, "-[NSArray initWithObjects:]");
    return NSMakeAutoreleased<NSMutableArray>([&](NSMutableArray* a) { return a->initWithObjects(objects); });
}

NSMutableArray* NSMutableArray::arrayWithArray(const NSArray* other) {
    return NSMakeAutoreleased<NSMutableArray>([&](NSMutableArray* a) { return a->initWithArray(other); });
}

NSMutableArray* NSMutableArray::arrayWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSMutableArray>([&](NSMutableArray* a) { return a->initWithContentsOfFile(path); });
}

// A request for 1,000,000 reserves 65,536 slots, and the vector grows past that as elements
// arrive.
bool NSMutableArray::initWithCapacity(unsigned capacity) {
    // A hint only; a huge request must not allocate up front.
    objects_.reserve(std::min(capacity, 1u << 16));
    return true;
}

bool NSMutableArray::initWithContentsOfFile(const std::string& path) {
    auto* root = NSCast<NSArray>(
        NSPropertyListSerialization::propertyListWithContentsOfFile(path, nullptr, NSPropertyListMutableContainers));
    // A root of another class casts to nullptr, so the init fails before this array is filled.
    if (!root) return false;
    return initWithArray(root);
}

// Accepts 0 to count - 1. Insertion does its own check because there an index equal to the count
// is valid.
void NSMutableArray::checkIndex(unsigned index, const char* method) const {
    if (index >= objects_.size()) {
        // With no elements, size() - 1 would wrap round to the largest std::size_t, so the empty
        // array has its own message.
        if (objects_.empty())
            NSException::raiseFormat(NSRangeException, "*** -[%s %s]: index %u beyond bounds for empty array",
                                     className(), method, index);
        NSException::raiseFormat(NSRangeException, "*** -[%s %s]: index %u beyond bounds [0 .. %zu]", className(),
                                 method, index, objects_.size() - 1);
    }
}

void NSMutableArray::addObject(NSObject* object) {
    if (!object)
        NSException::raise(NSInvalidArgumentException, "*** -[NSMutableArray addObject:]: object cannot be nil");
    objects_.emplace_back(object);
    ++mutations_;
}

// Adding an array to itself doubles it: [a, b] becomes [a, b, a, b]. A missing or empty argument
// does not count as a mutation.
void NSMutableArray::addObjectsFromArray(const NSArray* other) {
    if (!other || other->empty()) return;
    // Copy first: the argument may be this array.
    std::vector<Ref<NSObject>> add;
    add.reserve(other->count());
    for (NSObject* o : *other) add.emplace_back(o);
    objects_.insert(objects_.end(), add.begin(), add.end());
    ++mutations_;
}

void NSMutableArray::insertObject(NSObject* object, unsigned index) {
    if (!object)
        NSException::raise(NSInvalidArgumentException,
                           "*** -[NSMutableArray insertObject:atIndex:]: object cannot be nil");
    // With three elements, index 3 appends and index 4 raises.
    if (index > objects_.size())
        NSException::raiseFormat(NSRangeException, "*** -[%s insertObject:atIndex:]: index %u beyond bounds [0 .. %zu]",
                                 className(), index, objects_.size());
    objects_.insert(objects_.begin() + index, Ref<NSObject>(object));
    ++mutations_;
}

void NSMutableArray::removeObject(const NSObject* object) {
    if (!object) return;
    // Keep the removed elements alive until the array is consistent (and the
    // argument too: it may be one of them).
    Ref<NSObject> keepArgument(const_cast<NSObject*>(object));
    std::vector<Ref<NSObject>> removed;
    ObjectVector kept;
    kept.reserve(objects_.size());
    for (auto& o : objects_) {
        // Identity is tested first, so the object itself goes whatever its isEqual answers, and no
        // isEqual call is spent on it.
        if (o.get() == object || object->isEqual(o.get()))
            removed.push_back(std::move(o));
        else
            kept.push_back(std::move(o));
    }
    // The survivors go back in their old relative order. The counter below moves only if something
    // matched.
    objects_.swap(kept);
    if (!removed.empty()) ++mutations_;
}

// Compares pointers and never calls isEqual, so equal but distinct objects stay. The argument is
// not dereferenced, so it needs no extra reference here.
void NSMutableArray::removeObjectIdenticalTo(const NSObject* object) {
    if (!object) return;
    std::vector<Ref<NSObject>> removed;
    ObjectVector kept;
    kept.reserve(objects_.size());
    for (auto& o : objects_) {
        if (o.get() == object)
            removed.push_back(std::move(o));
        else
            kept.push_back(std::move(o));
    }
    objects_.swap(kept);
    if (!removed.empty()) ++mutations_;
}

void NSMutableArray::removeObjectAtIndex(unsigned index) {
    checkIndex(index, "removeObjectAtIndex:");
    // The local takes over the reference, so the element is released on return, when erase has
    // closed the gap.
    Ref<NSObject> removed = std::move(objects_[index]);
    objects_.erase(objects_.begin() + index);
    ++mutations_;
}

void NSMutableArray::removeLastObject() {
    if (objects_.empty())
        NSException::raiseFormat(NSRangeException, "*** -[%s removeLastObject]: array is empty", className());
    Ref<NSObject> removed = std::move(objects_.back());
    objects_.pop_back();
    ++mutations_;
}

void NSMutableArray::removeAllObjects() {
    // The swap leaves the array empty at once; the old elements are released when the local goes,
    // after the counter has moved.
    ObjectVector removed;
    removed.swap(objects_);
    ++mutations_;
}

void NSMutableArray::replaceObjectAtIndex(unsigned index, NSObject* object) {
    if (!object)
        NSException::raise(NSInvalidArgumentException,
                           "*** -[NSMutableArray replaceObjectAtIndex:withObject:]: object cannot be nil");
    checkIndex(index, "replaceObjectAtIndex:withObject:");
    // The old reference lasts until the new one is stored, so replacing an element with itself
    // cannot drop its last reference.
    Ref<NSObject> old = std::move(objects_[index]);
    objects_[index] = object;
    ++mutations_;
}

void NSMutableArray::exchangeObjectAtIndex(unsigned a, unsigned b) {
    checkIndex(a, "exchangeObjectAtIndex:withObjectAtIndex:");
    // Both indexes are checked before the swap, so a bad second one changes nothing.
    checkIndex(b, "exchangeObjectAtIndex:withObjectAtIndex:");
    std::swap(objects_[a], objects_[b]);
    ++mutations_;
}

void NSMutableArray::sortUsingFunction(SortFunction function, void* context) {
    if (!function) return;
    // The lambda captures by reference, which is enough because the comparator is used only during
    // this call.
    sortUsingComparator([&](NSObject* a, NSObject* b) { return function(a, b, context); });
}

void NSMutableArray::sortUsingComparator(const std::function<int(NSObject* a, NSObject* b)>& comparator) {
    if (!comparator || objects_.size() < 2) return;
    // Sort a copy, so a comparison that throws or touches the array cannot
    // leave it half sorted.
    ObjectVector sorted = objects_;
    // Only a negative answer counts as "before"; zero and positive both leave the left element
    // first.
    mergeSort(sorted, [&](NSObject* a, NSObject* b) { return comparator(a, b) < 0; });
    // The array takes the order of the copied elements, so a change the comparator made to the
    // array meanwhile is overwritten.
    objects_.swap(sorted);
    ++mutations_;
}

NSObject* NSMutableArray::copyWithZone(void*) const {
    return NSMake<NSArray>([&](NSArray* a) { return a->initWithArray(this); });
}
