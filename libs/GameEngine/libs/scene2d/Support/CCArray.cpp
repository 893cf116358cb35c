/*
 * Wraps a heap-allocated record, reached through `data`, and passes nearly all storage work to the
 * ccArray functions, adding null checks, index arithmetic and search-then-act steps of its own. An
 * initialiser has to run before anything else, because methods such as objectAtIndex and
 * lastObject dereference `data` without testing it. arrayWithArray and copyWithZone both go
 * through initWithArray and on to initWithCapacity, which creates the record; the destructor frees
 * it.
 */
#include "CCArray.h"

#include <cstdlib>

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCArray, NSObject)

CCArray* CCArray::array() { return NSCreate<CCArray>(); }

CCArray* CCArray::arrayWithCapacity(unsigned capacity) {
    return NSMakeAutoreleased<CCArray>([&](CCArray* a) { return a->initWithCapacity(capacity); });
}

CCArray* CCArray::arrayWithArray(const CCArray* other) {
    return NSMakeAutoreleased<CCArray>([&](CCArray* a) { return a->initWithArray(other); });
}

CCArray::~CCArray() { ccArrayFree(data); }

bool CCArray::init() { return initWithCapacity(2); }

bool CCArray::initWithCapacity(unsigned capacity) {
    // Drops the record of an earlier initialisation, so calling an initialiser again replaces the
    // contents instead of leaking them.
    ccArrayFree(data);
    data = nullptr;
    data = ccArrayNew(capacity);
    return true;
}

bool CCArray::initWithArray(const CCArray* other) {
    if (!initWithCapacity(other ? other->count() : 0)) return false;
    addObjectsFromArray(other);
    return true;
}

NSObject* CCArray::copyWithZone(void*) const {
    // Allocating through getClass() keeps a subclass's type in the copy.
    auto* copy = NSCast<CCArray>(getClass()->alloc());
    if (!copy) return nullptr;
    if (!copy->initWithArray(this)) {
        copy->release();
        return nullptr;
    }
    // The copy is not autoreleased, so the caller has to release it.
    return copy;
}

unsigned CCArray::indexOfObject(const NSObject* object) const { return ccArrayGetIndexOfObject(data, object); }

bool CCArray::containsObject(const NSObject* object) const { return ccArrayContainsObject(data, object); }

NSObject* CCArray::objectAtIndex(unsigned index) const {
    NSAssert(index < data->count, "index out of range in objectAtIndex(%d), index %i", data->count, index);
    return data->elements[index];
}

NSObject* CCArray::lastObject() const { return data->count ? data->elements[data->count - 1] : nullptr; }

NSObject* CCArray::randomObject() const {
    if (data->count == 0) return nullptr;
    // random() runs from 0 to 2^31 − 1, so r is a fraction: with 3 elements and r = 0.5 the
    // product 1.5 truncates to index 1.
    const float r = static_cast<float>(random()) / 2147483648.0f;
    // random() near 2^31 rounds to 1.0f in single precision.
    unsigned index = static_cast<unsigned>(static_cast<float>(data->count) * r);
    if (index >= data->count) index = data->count - 1;
    return data->elements[index];
}

unsigned CCArray::countByEnumeratingWithState(CCArrayEnumerationState* state, NSObject**, unsigned) {
    if (state->state == 1) return 0;
    // itemsPtr is the live block and not a copy, so it must not be used after a change that
    // reallocates the elements.
    state->itemsPtr = data->elements;
    state->mutationsPtr = this;
    state->state = 1;
    return data->count;
}

void CCArray::addObject(NSObject* object) { ccArrayAppendObjectWithResize(data, object); }

void CCArray::addObjectsFromArray(const CCArray* other) {
    if (other) ccArrayAppendArrayWithResize(data, other->data);
}

void CCArray::insertObject(NSObject* object, unsigned index) { ccArrayInsertObjectAtIndex(data, object, index); }

void CCArray::removeObject(NSObject* object) { ccArrayRemoveObject(data, object); }

void CCArray::removeObjectAtIndex(unsigned index) { ccArrayRemoveObjectAtIndex(data, index); }

void CCArray::removeLastObject() {
    // The count is unsigned, so without this check an empty array would pass a wrapped, huge index
    // below.
    NSAssert(data->count > 0, "no objects added");
    ccArrayRemoveObjectAtIndex(data, data->count - 1);
}

void CCArray::removeObjectsInArray(const CCArray* other) {
    if (other) ccArrayRemoveArray(data, other->data);
}

void CCArray::removeAllObjects() { ccArrayRemoveAllObjects(data); }

void CCArray::fastRemoveObject(NSObject* object) { ccArrayFastRemoveObject(data, object); }

void CCArray::fastRemoveObjectAtIndex(unsigned index) { ccArrayFastRemoveObjectAtIndex(data, index); }

void CCArray::exchangeObject(NSObject* object1, NSObject* object2) {
    const unsigned index1 = ccArrayGetIndexOfObject(data, object1);
    // Both objects have to be found before anything moves; if either is absent the order stays as
    // it was.
    if (index1 == NSNotFound) return;
    const unsigned index2 = ccArrayGetIndexOfObject(data, object2);
    if (index2 == NSNotFound) return;
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned index1, unsigned index2) {
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::reverseObjects() {
    if (data->count <= 1) return;
    const unsigned last = data->count - 1;
    // Swaps inwards from both ends and leaves the middle of an odd count alone: 5 elements swap 0
    // with 4 and 1 with 3.
    for (unsigned i = 0; i < data->count / 2; ++i) ccArraySwapObjectsAtIndexes(data, i, last - i);
}

void CCArray::makeObjectsPerformSelector(SEL selector) { ccArrayMakeObjectsPerformSelector(data, selector); }

void CCArray::makeObjectsPerformSelector(SEL selector, NSObject* object) {
    ccArrayMakeObjectsPerformSelectorWithObject(data, selector, object);
}

void CCArray::reduceMemoryFootprint() { ccArrayShrink(data); }
