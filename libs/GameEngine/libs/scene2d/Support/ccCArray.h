#pragma once
// The plain growable array record behind CCArray, also used bare by the
// scheduler and the action manager for their per-target lists.
//
// Every reference stored in a slot is retained once per slot and released when
// it leaves. A slot may hold nullptr (a message to nil does nothing). Capacity
// never drops below 1 and grows only by doubling; it shrinks only through
// ccArrayShrink. Assertions fire before any state changes.
#include "Foundation/NSObject.h"
#include "Foundation/NSSelector.h"

struct ccArray {
    unsigned count;        // slots in use, 0..count-1 in order
    unsigned capacity;     // slots allocated
    NSObject** elements;   // heap block of `capacity` references
};

// A new record with count 0 and the given capacity (1 when 0).
ccArray* ccArrayNew(unsigned capacity);
// Releases every element, last first, then frees the block and the record.
// nullptr is ignored.
void ccArrayFree(ccArray* arr);

// Doubles the capacity until `extra` more references fit.
void ccArrayEnsureExtraCapacity(ccArray* arr, unsigned extra);
// Capacity = count (1 when empty); asserts "could not reallocate the memory"
// when the smaller block cannot be had.
void ccArrayShrink(ccArray* arr);

// First slot holding this very reference, or NSNotFound.
unsigned ccArrayGetIndexOfObject(const ccArray* arr, const NSObject* object);
bool ccArrayContainsObject(const ccArray* arr, const NSObject* object);

// Appends with a retain. Both forms grow by the doubling rule when full, so
// the record is never written past its capacity.
void ccArrayAppendObject(ccArray* arr, NSObject* object);
void ccArrayAppendObjectWithResize(ccArray* arr, NSObject* object);
// Appends every element of `plusArr` in order (growing once first in the
// WithResize form). Appending a record to itself doubles its contents.
void ccArrayAppendArray(ccArray* arr, const ccArray* plusArr);
void ccArrayAppendArrayWithResize(ccArray* arr, const ccArray* plusArr);

// Asserts index <= count ("Invalid index. Out of bounds"); index == count appends.
void ccArrayInsertObjectAtIndex(ccArray* arr, NSObject* object, unsigned index);
// Asserts both indexes < count ("(1) Invalid index. Out of bounds",
// "(2) Invalid index. Out of bounds").
void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned index1, unsigned index2);

// Releases every element from the last down; capacity is kept.
void ccArrayRemoveAllObjects(ccArray* arr);
// Ordered removal: later slots move down one. Asserts index < count.
void ccArrayRemoveObjectAtIndex(ccArray* arr, unsigned index);
// Fast removal: the last slot moves into the hole. Asserts index < count.
void ccArrayFastRemoveObjectAtIndex(ccArray* arr, unsigned index);
// First occurrence only; nothing when absent.
void ccArrayFastRemoveObject(ccArray* arr, NSObject* object);
void ccArrayRemoveObject(ccArray* arr, NSObject* object);
// Removes one occurrence of each element of `minusArr`, in its order.
// Removing a record from itself empties it.
void ccArrayRemoveArray(ccArray* arr, const ccArray* minusArr);

// Sends the selector to each element in index order; the count is read again
// before each step, so elements appended meanwhile are reached.
void ccArrayMakeObjectsPerformSelector(ccArray* arr, SEL selector);
void ccArrayMakeObjectsPerformSelectorWithObject(ccArray* arr, SEL selector, NSObject* object);
