/*
 * Keeps a retained list of object references in one malloc'd block that is reallocated as it grows
 * or shrinks. Appends and inserts go through ccArrayEnsureExtraCapacity before they store
 * anything, and removals by object first look up the index, then use the removal by index.
 * Removals take the reference out of the live slots before releasing it, because a release may run
 * code that looks at the same array.
 */
#include "ccCArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Foundation/NSException.h"

namespace {

// The slots come back uninitialised; only those below the record's count may be read.
NSObject** allocateBlock(unsigned capacity) {
    auto* block = static_cast<NSObject**>(std::malloc(sizeof(NSObject*) * capacity));
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

ccArray* ccArrayNew(unsigned capacity) {
    // A capacity of 0 would never grow, since growth works by doubling.
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    if (!arr) throw std::bad_alloc();
    arr->count = 0;
    arr->capacity = capacity;
    try {
        arr->elements = allocateBlock(capacity);
    } catch (...) {
        // The record is not yet known to the caller, so it must be freed here or it would leak.
        std::free(arr);
        throw;
    }
    return arr;
}

void ccArrayFree(ccArray* arr) {
    if (!arr) return;
    ccArrayRemoveAllObjects(arr);
    std::free(arr->elements);
    std::free(arr);
}

void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned extra) {
    // The sum is taken in 64 bits so that a large count plus extra cannot wrap and pass for a
    // small need. With count 4, capacity 4 and extra 5, 9 slots are needed and the capacity goes
    // 4, 8, 16.
    const uint64_t needed = uint64_t(arr->count) + extra;
    if (needed <= arr->capacity) return;
    uint64_t capacity = arr->capacity;
    while (capacity < needed) capacity *= 2;
    // A failed growth must not leave a dangling block behind.
    if (capacity > UINT32_MAX || capacity > SIZE_MAX / sizeof(NSObject*)) throw std::bad_alloc();
    // The result goes into a local first: when realloc fails the old block is still valid, and the
    // record keeps pointing to it with its old capacity.
    void* grown = std::realloc(arr->elements, sizeof(NSObject*) * capacity);
    if (!grown) throw std::bad_alloc();
    arr->elements = static_cast<NSObject**>(grown);
    arr->capacity = static_cast<unsigned>(capacity);
}

void ccArrayShrink(ccArray* arr) {
    // An empty array of capacity 1 is already at its smallest, although its capacity exceeds its
    // count.
    if (arr->capacity <= arr->count || (arr->count == 0 && arr->capacity == 1)) return;
    const unsigned capacity = arr->count ? arr->count : 1;
    void* shrunk = std::realloc(arr->elements, sizeof(NSObject*) * capacity);
    NSAssert(shrunk != nullptr, "could not reallocate the memory");
    arr->elements = static_cast<NSObject**>(shrunk);
    arr->capacity = capacity;
}

// Compares addresses, not contents, by a linear search.
unsigned ccArrayGetIndexOfObject(const ccArray* arr, const NSObject* object) {
    for (unsigned i = 0; i < arr->count; ++i)
        if (arr->elements[i] == object) return i;
    return NSNotFound;
}

bool ccArrayContainsObject(const ccArray* arr, const NSObject* object) {
    return ccArrayGetIndexOfObject(arr, object) != NSNotFound;
}

void ccArrayAppendObject(ccArray* arr, NSObject* object) {
    // Room is made before the retain, so a failed growth throws with the object's retain count and
    // the array unchanged.
    ccArrayEnsureExtraCapacity(arr, 1);
    arr->elements[arr->count++] = NSRetain(object);
}

void ccArrayAppendObjectWithResize(ccArray* arr, NSObject* object) { ccArrayAppendObject(arr, object); }

void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr) {
    // The count is taken once so that appending a record to itself ends.
    const unsigned n = plusArr->count;
    ccArrayEnsureExtraCapacity(arr, n);
    // The source block is read through plusArr at each step, because the growth above may have
    // moved it when both records are the same.
    for (unsigned i = 0; i < n; ++i) arr->elements[arr->count++] = NSRetain(plusArr->elements[i]);
}

void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr) { ccArrayAppendArray(arr, plusArr); }

void ccArrayInsertObjectAtIndex(ccArray* arr, NSObject* object, unsigned index) {
    NSAssert(index <= arr->count, "Invalid index. Out of bounds");
    ccArrayEnsureExtraCapacity(arr, 1);
    // With count 5 and index 2, the three references in slots 2 to 4 move to 3 to 5; the growth
    // above guarantees that slot 5 exists.
    const unsigned tail = arr->count - index;
    if (tail) std::memmove(&arr->elements[index + 1], &arr->elements[index], sizeof(NSObject*) * tail);
    arr->elements[index] = NSRetain(object);
    arr->count++;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned index1, unsigned index2) {
    NSAssert(index1 < arr->count, "(1) Invalid index. Out of bounds");
    NSAssert(index2 < arr->count, "(2) Invalid index. Out of bounds");
    // Both references stay in the array, so neither needs a retain or release.
    NSObject* object1 = arr->elements[index1];
    arr->elements[index1] = arr->elements[index2];
    arr->elements[index2] = object1;
}

void ccArrayRemoveAllObjects(ccArray* arr) {
    // The count drops before each release, so a dealloc that looks at the
    // array sees only live slots.
    while (arr->count > 0) NSRelease(arr->elements[--arr->count]);
}

void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned index) {
    NSAssert(index < arr->count, "Invalid index. Out of bounds");
    NSObject* removed = arr->elements[index];
    arr->count--;
    // The count is already lowered: removing index 2 of 5 gives a tail of 2, and slots 3 and 4
    // move to 2 and 3.
    const unsigned tail = arr->count - index;
    if (tail) std::memmove(&arr->elements[index], &arr->elements[index + 1], sizeof(NSObject*) * tail);
    NSRelease(removed);
}

void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned index) {
    NSAssert(index < arr->count, "Invalid index. Out of bounds");
    NSObject* removed = arr->elements[index];
    const unsigned last = --arr->count;
    // Removing index 1 from A, B, C, D leaves A, D, C, so order is lost in exchange for a
    // constant-time removal. When the last slot itself is removed, this copies it onto itself.
    arr->elements[index] = arr->elements[last];
    NSRelease(removed);
}

void ccArrayFastRemoveObject(ccArray* arr, NSObject* object) {
    const unsigned index = ccArrayGetIndexOfObject(arr, object);
    if (index != NSNotFound) ccArrayFastRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveObject(ccArray* arr, NSObject* object) {
    const unsigned index = ccArrayGetIndexOfObject(arr, object);
    if (index != NSNotFound) ccArrayRemoveObjectAtIndex(arr, index);
}

void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr) {
    // Walking a record while removing from it would skip every other element.
    if (arr == minusArr) {
        ccArrayRemoveAllObjects(arr);
        return;
    }
    // Duplicates are matched one for one: A, A, B minus A leaves A, B.
    for (unsigned i = 0; i < minusArr->count; ++i) ccArrayRemoveObject(arr, minusArr->elements[i]);
}

void ccArrayMakeObjectsPerformSelector(ccArray* arr, SEL selector) {
    // The block is also read afresh at each step, so a selector that appends may move it without
    // upsetting the walk.
    for (unsigned i = 0; i < arr->count; ++i)
        if (NSObject* o = arr->elements[i]) o->performSelector(selector);
}

void ccArrayMakeObjectsPerformSelectorWithObject(ccArray* arr, SEL selector, NSObject* object) {
    for (unsigned i = 0; i < arr->count; ++i)
        if (NSObject* o = arr->elements[i]) o->performSelector(selector, NSArg(object));
}
