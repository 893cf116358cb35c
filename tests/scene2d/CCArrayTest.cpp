/*
 * Checks the retaining object array and the plain C record beneath it: growth, order, ownership,
 * assertions and enumeration. The elements are probes that note their own dealloc and visits, and
 * a Probes set keeps one reference to each, so an element's expected retain count is one plus the
 * slots that hold it. Arrays are mostly autoreleased, which is why each test declares its pool
 * after its probes: the arrays must let go while the probes' death list still exists.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Support/CCArray.h"

namespace {

// An element that reports its dealloc and the messages it receives.
class ArrayProbe : public NSObject {
    NS_CLASS(ArrayProbe, NSObject)

    int id = 0;
    std::vector<int>* deaths = nullptr;
    std::vector<int>* visits = nullptr;
    // Borrowed and cleared after its one use, so a later visit does not append again.
    CCArray* growOnVisit = nullptr;  // appended to (once) when visited
    NSObject* lastArgument = nullptr;

    ~ArrayProbe() override {
        if (deaths) deaths->push_back(id);
    }
    void visit() {
        if (visits) visits->push_back(id);
        if (growOnVisit) {
            // The new probe gets id + 100, so probe 1 adds 101. It shares the visit list but has
            // no array to grow, which ends the chain after one addition.
            auto* extra = new ArrayProbe();
            extra->id = id + 100;
            extra->visits = visits;
            growOnVisit->addObject(extra);
            // Leaves the array as the only owner of the added probe.
            extra->release();
            growOnVisit = nullptr;
        }
    }
    void visitWith(NSObject* o) { lastArgument = o; }
    // Claims to equal everything, so identity searches can be told apart.
    bool isEqual(const NSObject*) const override { return true; }
};

// Adds nothing; it exists so that a copy can be told apart by class from a plain CCArray.
class ArraySubclass : public CCArray {
    NS_CLASS(ArraySubclass, CCArray)
};

}  // namespace

// Selectors are found by these registered names; the trailing colon belongs to the name of the one
// that takes an argument.
NS_IMPLEMENT_CLASS(ArrayProbe, NSObject, cls.method("visit", &ArrayProbe::visit);
                   cls.method("visitWith:", &ArrayProbe::visitWith);)
NS_IMPLEMENT_CLASS(ArraySubclass, CCArray)

namespace {

// A set of owned probes numbered 0..n-1, released when the fixture ends.
struct Probes {
    std::vector<int> deaths;
    std::vector<ArrayProbe*> items;
    explicit Probes(int n) {
        for (int i = 0; i < n; ++i) {
            auto* p = new ArrayProbe();
            p->id = i;
            // The set's own list is shared by its probes, so none of them may outlive the set.
            p->deaths = &deaths;
            items.push_back(p);
        }
    }
    ~Probes() {
        // A test that has already released its probes by hand must clear items first, or they
        // would be released twice here.
        for (auto* p : items) p->release();
    }
    ArrayProbe* operator[](int i) const { return items[size_t(i)]; }
};

// Casts without checking, so it suits only arrays that hold probes and no nil slots.
std::vector<int> ids(const CCArray* a) {
    std::vector<int> out;
    for (NSObject* o : *a) out.push_back(static_cast<ArrayProbe*>(o)->id);
    return out;
}

// Returns the exception by value so that name, reason, function and file can be checked in turn.
// When nothing is raised it records a failure and returns an empty exception, which lets the test
// carry on.
template <class F>
NSException assertionOf(F&& f) {
    try {
        f();
    } catch (const NSException& e) {
        return e;
    }
    ADD_FAILURE() << "no assertion raised";
    return NSException("", "");
}

// Assertions report one of these two paths, which tells whether the array class or the record
// functions under it refused the call.
const char* const kArrayFile = "libs/GameEngine/libs/scene2d/Support/CCArray";
const char* const kRecordFile = "libs/GameEngine/libs/scene2d/Support/ccCArray";

}  // namespace

TEST(CCArray, CapacityGrowsByDoubling) {
    Probes p(7);
    NSAutoreleasePool pool;  // drains before the probes go
    struct Case {
        const char* name;
        unsigned initial;  // 2 means plain init
        bool plainInit;
        int addOneByOne;
        int addAsArray;
        unsigned capacity;
    } cases[] = {
        {"capacity 0 gives 1", 0, false, 0, 0, 1},
        {"init gives 2", 2, true, 0, 0, 2},
        {"third add into 2 gives 4", 2, true, 3, 0, 4},
        {"one add into 1 keeps 1", 0, false, 1, 0, 1},
        {"second add into 1 gives 2", 0, false, 2, 0, 2},
        {"7 at once into 2 gives 8", 2, true, 0, 7, 8},
        {"5 more into 2 holding 0 gives 8 (not 4 twice)", 2, true, 0, 5, 8},
        {"7 at once into 1 gives 8", 0, false, 0, 7, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The initial field is ignored for plain init; otherwise a requested 0 is raised to 1,
        // since doubling 0 would never grow.
        CCArray* a = c.plainInit ? CCArray::array() : CCArray::arrayWithCapacity(c.initial);
        for (int i = 0; i < c.addOneByOne; ++i) a->addObject(p[i]);
        if (c.addAsArray) {
            CCArray* other = CCArray::arrayWithCapacity(7);
            for (int i = 0; i < c.addAsArray; ++i) other->addObject(p[i]);
            // Capacity doubles until the whole batch fits: five into 2 goes 2, 4, 8, and seven
            // into 1 goes 1, 2, 4, 8.
            a->addObjectsFromArray(other);
        }
        EXPECT_EQ(a->capacity(), c.capacity);
        EXPECT_EQ(a->count(), unsigned(c.addOneByOne + c.addAsArray));
    }
}

TEST(CCArray, RetainsOncePerSlotAndReleasesLastFirstOnDealloc) {
    Probes p(3);
    NSAutoreleasePool pool;  // drains before the probes go
    {
        // Owned by the test and not by a pool, so that the release further down is what
        // deallocates it.
        CCArray* a = NSMake<CCArray>([](CCArray* o) { return o->init(); });
        a->addObject(p[0]);
        a->addObject(p[1]);
        a->addObject(p[0]);
        a->insertObject(p[2], 1);
        // One reference from the set and one for each of its two slots. The contents are now 0, 2,
        // 1, 0.
        EXPECT_EQ(p[0]->retainCount(), 3u);
        EXPECT_EQ(p[1]->retainCount(), 2u);
        a->removeObject(p[0]);  // first occurrence only
        EXPECT_EQ(p[0]->retainCount(), 2u);
        EXPECT_EQ(ids(a), (std::vector<int>{2, 1, 0}));

        // The array holds the last reference: dealloc frees them last first.
        for (auto*& item : p.items) {
            item->release();
            item = nullptr;
        }
        // Takes the pointers away from the set, whose destructor would otherwise call release on
        // null.
        p.items.clear();
        EXPECT_TRUE(p.deaths.empty());
        // The slots hold 2, 1, 0 and are released from the end, so the deaths read 0, 1, 2.
        a->release();
    }
    EXPECT_EQ(p.deaths, (std::vector<int>{0, 1, 2}));
}

TEST(CCArray, RemovalReleasesAndKeepsOrderAsDocumented) {
    Probes p(5);
    NSAutoreleasePool pool;  // drains before the probes go
    auto fill = [&](int n) {
        CCArray* a = CCArray::array();
        for (int i = 0; i < n; ++i) a->addObject(p[i]);
        return a;
    };

    {
        // Each block has its own pool, so its array is gone before the next block counts
        // references. Without it the retain counts expected later would be too high.
        NSAutoreleasePool section;
        CCArray* a = fill(3);
        // The last element fills the hole instead of the tail moving down: 0, 1, 2 becomes 2, 1.
        // Use it only where order does not matter.
        a->fastRemoveObjectAtIndex(0);
        EXPECT_EQ(ids(a), (std::vector<int>{2, 1}));
        a->fastRemoveObject(p[2]);
        EXPECT_EQ(ids(a), (std::vector<int>{1}));
        a->fastRemoveObject(p[4]);  // absent: nothing
        EXPECT_EQ(ids(a), (std::vector<int>{1}));
        EXPECT_EQ(p[0]->retainCount(), 1u);
        EXPECT_EQ(p[2]->retainCount(), 1u);
    }
    {
        NSAutoreleasePool section;
        CCArray* a = fill(5);
        a->removeObjectAtIndex(1);
        EXPECT_EQ(ids(a), (std::vector<int>{0, 2, 3, 4}));
        EXPECT_EQ(p[1]->retainCount(), 1u);
        a->removeLastObject();
        EXPECT_EQ(ids(a), (std::vector<int>{0, 2, 3}));
        a->removeAllObjects();
        EXPECT_EQ(a->count(), 0u);
        // Five adds took the capacity from 2 through 4 to 8, and emptying the array does not
        // shrink it.
        EXPECT_EQ(a->capacity(), 8u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i]->retainCount(), 1u) << i;
    }
    {
        // One occurrence per element of the other array, in its order.
        NSAutoreleasePool section;
        CCArray* a = fill(3);
        a->addObject(p[0]);
        CCArray* minus = CCArray::array();
        minus->addObject(p[0]);
        minus->addObject(p[2]);
        minus->addObject(p[4]);
        // From 0, 1, 2, 0 the first 0 goes, then 2, and 4 is not there; the second 0 stays because
        // minus names it once.
        a->removeObjectsInArray(minus);
        EXPECT_EQ(ids(a), (std::vector<int>{1, 0}));
    }
    {
        // Removing an array from itself empties it instead of skipping elements.
        NSAutoreleasePool section;
        CCArray* a = fill(4);
        // A plain forward walk would remove 0, find 2 at index 1 and so pass over 1.
        a->removeObjectsInArray(a);
        EXPECT_EQ(a->count(), 0u);
        EXPECT_EQ(p[1]->retainCount(), 1u);
    }
    {
        // Adding an array to itself doubles it and ends.
        NSAutoreleasePool section;
        CCArray* a = fill(3);
        // The number of elements to add has to be fixed before the first one goes in, or the loop
        // would chase its own additions.
        a->addObjectsFromArray(a);
        EXPECT_EQ(ids(a), (std::vector<int>{0, 1, 2, 0, 1, 2}));
        EXPECT_EQ(p[1]->retainCount(), 3u);
    }
}

TEST(CCArray, QueriesUseIdentity) {
    Probes p(3);
    NSAutoreleasePool pool;  // drains before the probes go
    CCArray* a = CCArray::array();
    // On an empty array these queries return null, while removing the last object raises.
    EXPECT_EQ(a->lastObject(), nullptr);
    EXPECT_EQ(a->randomObject(), nullptr);
    a->addObject(p[0]);
    a->addObject(p[1]);
    a->addObject(p[0]);
    EXPECT_EQ(a->indexOfObject(p[0]), 0u);
    EXPECT_EQ(a->indexOfObject(p[1]), 1u);
    // p[2] "equals" everything but is not in the array.
    EXPECT_EQ(a->indexOfObject(p[2]), 0x7FFFFFFFu);
    EXPECT_FALSE(a->containsObject(p[2]));
    EXPECT_TRUE(a->containsObject(p[1]));
    EXPECT_EQ(a->lastObject(), p[0]);
    EXPECT_EQ(a->objectAtIndex(1), p[1]);

    // A fixed seed makes draws from random() repeat between runs. The loop checks that each result
    // is an element, not how evenly they are spread.
    srandom(7);
    for (int i = 0; i < 200; ++i) {
        NSObject* r = a->randomObject();
        EXPECT_TRUE(r == p[0] || r == p[1]);
    }
}

TEST(CCArray, AssertionsCarryTheirMessagesAndChangeNothing) {
    Probes p(3);
    NSAutoreleasePool pool;  // drains before the probes go
    CCArray* a = CCArray::array();
    a->addObject(p[0]);
    a->addObject(p[1]);

    // The array holds two elements, so index 2 is already out of range except for an insert, where
    // it means append; hence the insert case uses 3. The (1) and (2) in the swap reasons tell
    // which argument was wrong.
    struct Case {
        const char* reason;
        const char* function;
        const char* file;
        std::function<void()> call;
    } cases[] = {
        {"index out of range in objectAtIndex(2), index 5", "objectAtIndex", kArrayFile,
         [&] { a->objectAtIndex(5); }},
        {"Invalid index. Out of bounds", "ccArrayInsertObjectAtIndex", kRecordFile,
         [&] { a->insertObject(p[2], 3); }},
        {"(1) Invalid index. Out of bounds", "ccArraySwapObjectsAtIndexes", kRecordFile,
         [&] { a->exchangeObjectAtIndex(2, 0); }},
        {"(2) Invalid index. Out of bounds", "ccArraySwapObjectsAtIndexes", kRecordFile,
         [&] { a->exchangeObjectAtIndex(0, 2); }},
        {"Invalid index. Out of bounds", "ccArrayRemoveObjectAtIndex", kRecordFile,
         [&] { a->removeObjectAtIndex(2); }},
        {"Invalid index. Out of bounds", "ccArrayFastRemoveObjectAtIndex", kRecordFile,
         [&] { a->fastRemoveObjectAtIndex(7); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        NSException e = assertionOf(c.call);
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reason(), c.reason);
        EXPECT_EQ(e.function(), c.function);
        EXPECT_EQ(e.file(), c.file);
        EXPECT_EQ(ids(a), (std::vector<int>{0, 1}));
        // A refused insert must check its index before retaining, or the probe would leak a
        // reference.
        EXPECT_EQ(p[2]->retainCount(), 1u);
    }

    CCArray* empty = CCArray::array();
    NSException e = assertionOf([&] { empty->removeLastObject(); });
    EXPECT_EQ(e.reason(), "no objects added");
    EXPECT_EQ(e.file(), kArrayFile);

    // Inserting at the count appends; inside shifts the tail up.
    a->insertObject(p[2], 2);
    a->insertObject(p[2], 0);
    EXPECT_EQ(ids(a), (std::vector<int>{2, 0, 1, 2}));
}

TEST(CCArray, ReorderingAndShrinking) {
    Probes p(5);
    NSAutoreleasePool pool;  // drains before the probes go
    struct ReverseCase {
        int n;
        std::vector<int> expected;
    } reverses[] = {{0, {}}, {1, {0}}, {4, {3, 2, 1, 0}}, {5, {4, 3, 2, 1, 0}}};
    // Lengths 0 and 1 leave nothing to swap, and in the odd length 5 the middle element stays
    // where it is.
    for (const auto& c : reverses) {
        CCArray* a = CCArray::array();
        for (int i = 0; i < c.n; ++i) a->addObject(p[i]);
        a->reverseObjects();
        EXPECT_EQ(ids(a), c.expected) << c.n;
    }

    CCArray* a = CCArray::array();
    for (int i = 0; i < 3; ++i) a->addObject(p[i]);
    a->exchangeObject(p[0], p[2]);
    EXPECT_EQ(ids(a), (std::vector<int>{2, 1, 0}));
    a->exchangeObject(p[0], p[4]);  // one absent: nothing
    a->exchangeObject(p[4], p[0]);
    EXPECT_EQ(ids(a), (std::vector<int>{2, 1, 0}));
    a->exchangeObjectAtIndex(0, 1);
    EXPECT_EQ(ids(a), (std::vector<int>{1, 2, 0}));

    // Capacity drops to the count but not below 1, because a capacity of 0 could not grow by
    // doubling.
    struct ShrinkCase {
        unsigned capacity;
        int count;
        unsigned after;
    } shrinks[] = {{1, 0, 1}, {8, 0, 1}, {8, 3, 3}, {4, 4, 4}, {2, 1, 1}};
    for (const auto& c : shrinks) {
        CCArray* s = CCArray::arrayWithCapacity(c.capacity);
        for (int i = 0; i < c.count; ++i) s->addObject(p[i]);
        s->reduceMemoryFootprint();
        EXPECT_EQ(s->capacity(), c.after) << c.capacity << "/" << c.count;
        EXPECT_EQ(s->count(), unsigned(c.count));
        // After shrinking, the arrays that hold elements are full, so this add has to enlarge them
        // again.
        s->addObject(p[4]);  // still grows afterwards
        EXPECT_EQ(s->lastObject(), p[4]);
    }
}

TEST(CCArray, MessagesReachElementsAppendedDuringTheLoop) {
    std::vector<int> visits;
    Probes p(2);
    NSAutoreleasePool pool;  // drains before the probes go
    CCArray* a = CCArray::arrayWithCapacity(2);
    for (int i = 0; i < 2; ++i) {
        p[i]->visits = &visits;
        a->addObject(p[i]);
    }
    p[1]->growOnVisit = a;  // forces a reallocation mid-loop
    a->addObject(nullptr);  // a nil slot is passed over, as a message to nil
    a->makeObjectsPerformSelector(sel("visit"));
    // The slots are 0, 1 and nil when the loop starts, and 101 is appended behind the nil while 1
    // is visited. Reaching it means the loop reads the count afresh on each round.
    EXPECT_EQ(visits, (std::vector<int>{0, 1, 101}));

    a->makeObjectsPerformSelector(sel("visitWith:"), p[0]);
    EXPECT_EQ(p[1]->lastArgument, p[0]);
}

TEST(CCArray, CopyKeepsTheClassAndSharesElements) {
    Probes p(3);
    NSAutoreleasePool pool;  // drains before the probes go
    auto* a = NSCreate<ArraySubclass>();
    for (int i = 0; i < 3; ++i) a->addObject(p[i]);
    NSObject* copy = a->copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getClass(), ArraySubclass::staticClass());
    auto* c = NSCast<CCArray>(copy);
    EXPECT_EQ(ids(c), (std::vector<int>{0, 1, 2}));
    // The copy is sized by the number of elements, not by the capacity of its source.
    EXPECT_EQ(c->capacity(), 3u);
    // The set, the source and the copy hold one reference each: elements are shared and retained,
    // not cloned.
    EXPECT_EQ(p[0]->retainCount(), 3u);
    copy->release();
    EXPECT_EQ(p[0]->retainCount(), 2u);

    // Unlike copy, this builds a plain CCArray whatever the class of its source.
    CCArray* same = CCArray::arrayWithArray(a);
    EXPECT_EQ(same->getClass(), CCArray::staticClass());
    EXPECT_EQ(ids(same), (std::vector<int>{0, 1, 2}));
}

TEST(CCArray, FastEnumerationHandsOutTheBlockOnce) {
    Probes p(3);
    NSAutoreleasePool pool;  // drains before the probes go
    CCArray* a = CCArray::array();
    for (int i = 0; i < 3; ++i) a->addObject(p[i]);
    CCArrayEnumerationState state;
    NSObject* buffer[16];
    // The first call hands out the whole array at once and ignores the caller's buffer, though it
    // holds 16. Since itemsPtr is the array's own storage, the array must not grow while the block
    // is in use.
    EXPECT_EQ(a->countByEnumeratingWithState(&state, buffer, 16), 3u);
    EXPECT_EQ(state.itemsPtr, a->data->elements);
    EXPECT_EQ(state.mutationsPtr, a);
    EXPECT_EQ(state.state, 1u);
    EXPECT_EQ(a->countByEnumeratingWithState(&state, buffer, 16), 0u);
}

TEST(ccArrayRecord, BareRecordOperations) {
    Probes p(4);
    NSAutoreleasePool pool;  // drains before the probes go
    // A bare record belongs to no pool, so it must be freed by hand with ccArrayFree.
    ccArray* arr = ccArrayNew(0);
    EXPECT_EQ(arr->capacity, 1u);
    for (int i = 0; i < 4; ++i) ccArrayAppendObject(arr, p[i]);  // grows even without WithResize
    EXPECT_EQ(arr->capacity, 4u);
    EXPECT_EQ(ccArrayGetIndexOfObject(arr, p[3]), 3u);
    // The fast removal turns 0, 1, 2, 3 into 3, 1, 2, and the ordered one below then drops the 3
    // and shifts the rest down to 1, 2.
    ccArrayFastRemoveObjectAtIndex(arr, 0);
    ccArrayRemoveObjectAtIndex(arr, 0);
    ASSERT_EQ(arr->count, 2u);
    EXPECT_EQ(arr->elements[0], p[1]);
    EXPECT_EQ(arr->elements[1], p[2]);
    EXPECT_EQ(p[3]->retainCount(), 1u);
    EXPECT_EQ(p[0]->retainCount(), 1u);

    // Probes 0 and 3 die here, as this was their last reference; 1 and 2 live on in the record
    // until it is freed.
    for (auto* item : p.items) item->release();
    p.items.clear();
    ccArrayFree(arr);
    // 0 and 3 left the record earlier; the record frees 2, then 1.
    EXPECT_EQ(p.deaths, (std::vector<int>{0, 3, 2, 1}));
    // Freeing a null record is allowed and does nothing that needs checking.
    ccArrayFree(nullptr);
}
