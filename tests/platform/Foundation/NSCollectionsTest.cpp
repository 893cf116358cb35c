/*
 * Checks the array, dictionary and set classes, their mutable forms and the converting getters
 * through their public calls: contents, order, retain counts, exact exception texts, and behaviour
 * when a collection changes at an awkward moment. Small helpers build strings and numbers, flatten
 * an array to ints and turn a raised NSException into text that can be compared. Two helper
 * classes call back into the array that holds them, one from its destructor and one from a
 * message. Objects made with new start with one reference owned by the test and are released by
 * hand, while results of the class factories are not released here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSMutableSet.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSData.h"
#include "Foundation/NSValueConversions.h"
#include "Foundation/NSAutoreleasePool.h"

namespace {

NSString* collStr(const std::string& s) { return NSString::stringWithString(s); }
NSNumber* collNum(int v) { return NSNumber::numberWithInt(v); }

// Casts each element to NSNumber, so it fits arrays of numbers only. Order is kept, so comparing
// the result checks values and positions at once.
std::vector<int> ints(const NSArray* a) {
    std::vector<int> out;
    for (NSObject* o : *a) out.push_back(NSCast<NSNumber>(o)->intValue());
    return out;
}

// Runs f and returns the reason of the NSException it raises, storing the exception's name in
// *name when a pointer is given. If nothing is raised it returns a marker text and leaves *name
// untouched, so a reused variable may still hold the name from an earlier call. Other exception
// types pass through.
template <class F>
std::string raisedReason(F f, std::string* name = nullptr) {
    try {
        f();
    } catch (const NSException& e) {
        if (name) *name = e.name();
        return e.reason();
    }
    return "(nothing raised)";
}

// An element whose dealloc looks at the array it was in.
int g_seenCount = -1;
// The destructor records the array's count in g_seenCount and touches each remaining element, so a
// removal that releases before it has unlinked the slot shows up as a wrong count or a dead
// object. watched is a plain pointer: retaining the array from one of its own elements would form
// a cycle. While it is null, the destructor records nothing.
class Watcher : public NSObject {
    NS_CLASS(Watcher, NSObject)
    NSArray* watched = nullptr;
    ~Watcher() override {
        if (watched) {
            g_seenCount = static_cast<int>(watched->count());
            for (NSObject* o : *watched) (void)o->retainCount();  // must all be live
        }
    }
};

// Leaves the array it is told about when it gets the message.
class Leaver : public NSObject {
    NS_CLASS(Leaver, NSObject)
    int calls = 0;
    // Raises calls first, since the removal makes the array drop its reference to this object.
    void leave(NSObject* from) {
        ++calls;
        NSCast<NSMutableArray>(from)->removeObjectIdenticalTo(this);
    }
};

}  // namespace

// Leaver registers its method under the selector "leave:", which is how makeObjectsPerformSelector
// reaches it. Watcher is only ever destroyed, so it registers no methods.
NS_IMPLEMENT_CLASS(Watcher, NSObject)
NS_IMPLEMENT_CLASS(Leaver, NSObject, cls.method("leave:", &Leaver::leave);)

TEST(NSArray, MakeObjectsPerformSelectorReachesEveryElementEvenWhenTheyLeave) {
    NSMutableArray* a = NSMutableArray::array();
    std::vector<Leaver*> leavers;
    for (int i = 0; i < 4; ++i) {
        leavers.push_back(NSCreate<Leaver>());
        a->addObject(leavers.back());
    }
    // The array passes itself as the argument, so each leaver removes itself from the very array
    // being walked. A plain index walk over the live slots would reach only leavers 0 and 2: once
    // 0 is gone, 1 slides into slot 0 and the walk goes on at slot 1.
    a->makeObjectsPerformSelector(sel("leave:"), a);
    EXPECT_EQ(a->count(), 0u);
    // Exactly one call each: zero would mean skipped, two would mean visited again.
    for (Leaver* l : leavers) EXPECT_EQ(l->calls, 1);
}

TEST(NSArray, ElementsAreRetainedPerSlotAndReleasedOnRemoval) {
    auto* o = new NSObject();
    NSMutableArray* a = NSMutableArray::array();
    a->addObject(o);
    // One reference from new and one from the slot. The second addObject below adds another, since
    // retains are counted per slot and not per distinct object.
    EXPECT_EQ(o->retainCount(), 2u);
    a->addObject(o);
    EXPECT_EQ(o->retainCount(), 3u);
    a->removeObjectIdenticalTo(o);  // every occurrence
    EXPECT_EQ(o->retainCount(), 1u);
    EXPECT_EQ(a->count(), 0u);

    a->addObject(o);
    a->insertObject(o, 0);
    a->replaceObjectAtIndex(1, collStr("x"));
    // Two slots held the object before the replacement, making 3; slot 1 now holds the string,
    // which leaves slot 0 and the test's own reference.
    EXPECT_EQ(o->retainCount(), 2u);
    a->removeAllObjects();
    EXPECT_EQ(o->retainCount(), 1u);
    o->release();
}

TEST(NSArray, RemovalReleasesOnlyAfterTheArrayIsConsistent) {
    struct Step {
        const char* name;
        void (*remove)(NSMutableArray*, NSObject*);
    };
    // The watcher sits at index 1 between two numbers, and each entry gets it out by a different
    // call. The removeLastObject entry drops index 2 first, so that the watcher becomes the last
    // element.
    const Step steps[] = {
        {"removeObjectAtIndex", [](NSMutableArray* a, NSObject*) { a->removeObjectAtIndex(1); }},
        {"removeObject", [](NSMutableArray* a, NSObject* w) { a->removeObject(w); }},
        {"removeObjectIdenticalTo", [](NSMutableArray* a, NSObject* w) { a->removeObjectIdenticalTo(w); }},
        {"replaceObjectAtIndex", [](NSMutableArray* a, NSObject*) { a->replaceObjectAtIndex(1, collNum(9)); }},
        {"removeLastObject", [](NSMutableArray* a, NSObject*) { a->removeObjectAtIndex(2); a->removeLastObject(); }},
        {"removeAllObjects", [](NSMutableArray* a, NSObject*) { a->removeAllObjects(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        NSMutableArray* a = NSMutableArray::arrayWithObjects({collNum(1)});
        auto* w = new Watcher();
        w->watched = a;
        a->addObject(w);
        a->addObject(collNum(2));
        w->release();  // the array holds the only reference
        // Reset for each step, so that a destructor that did not run cannot pass on the count left
        // by the step before.
        g_seenCount = -1;
        s.remove(a, w);
        EXPECT_GE(g_seenCount, 0);  // dealloc ran and saw a whole array
        // The destructor must see the finished state: count 2 after a single removal, 3 after the
        // replacement, 1 after removeLastObject and 0 after removeAllObjects.
        EXPECT_EQ(static_cast<unsigned>(g_seenCount), a->count());
    }
}

TEST(NSArray, BoundsAndNilAreRaisedWithClearReasons) {
    NSMutableArray* a = NSMutableArray::arrayWithObjects({collNum(1), collNum(2), collNum(3)});
    std::string name;
    // The text names the receiver's own class, so the same method reports NSMutableArray here and
    // NSArray below. The range shown is that of valid indexes, 0 to count minus 1, with a wording
    // of its own for an empty array.
    EXPECT_EQ(raisedReason([&] { a->objectAtIndex(3); }, &name),
              "*** -[NSMutableArray objectAtIndex:]: index 3 beyond bounds [0 .. 2]");
    EXPECT_EQ(name, "NSRangeException");
    EXPECT_EQ(raisedReason([&] { NSArray::array()->objectAtIndex(0); }),
              "*** -[NSArray objectAtIndex:]: index 0 beyond bounds for empty array");
    EXPECT_EQ(raisedReason([&] { a->addObject(nullptr); }, &name),
              "*** -[NSMutableArray addObject:]: object cannot be nil");
    EXPECT_EQ(name, "NSInvalidArgumentException");
    // The reason gives the position of the nil among the arguments, counted from 0.
    EXPECT_EQ(raisedReason([&] { NSArray::arrayWithObjects({collNum(1), nullptr}); }),
              "*** -[NSArray initWithObjects:]: attempt to insert nil object at objects[1]");
    // An insert may go one past the last element, so with three elements the range reads 0 to 3
    // rather than 0 to 2.
    EXPECT_EQ(raisedReason([&] { a->insertObject(collNum(4), 5); }),
              "*** -[NSMutableArray insertObject:atIndex:]: index 5 beyond bounds [0 .. 3]");
    a->insertObject(collNum(4), 3);  // at count is allowed
    EXPECT_EQ(ints(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(raisedReason([&] { NSMutableArray::array()->removeLastObject(); }, &name),
              "*** -[NSMutableArray removeLastObject]: array is empty");
    // The array has grown to four elements by now, so index 4 is the first one out of range.
    EXPECT_EQ(raisedReason([&] { a->exchangeObjectAtIndex(0, 4); }),
              "*** -[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]: index 4 beyond bounds [0 .. 3]");
}

TEST(NSArray, SearchEditingAndOrder) {
    NSMutableArray* a = NSMutableArray::array();
    // Asking an empty array for its first or last object answers nullptr, unlike objectAtIndex and
    // removeLastObject, which raise.
    EXPECT_EQ(a->firstObject(), nullptr);
    EXPECT_EQ(a->lastObject(), nullptr);
    NSString* b = collStr("b");
    // Two separate strings read "b", at 1 and 3. Searching must stop at the first one, and
    // removing by equality must take both.
    a->addObjectsFromArray(NSArray::arrayWithObjects({collStr("a"), b, collStr("c"), collStr("b")}));
    EXPECT_EQ(a->indexOfObject(collStr("b")), 1u);  // by isEqual
    // The argument is a new string, equal to the element but not the same object, so the search by
    // identity misses it.
    EXPECT_EQ(a->indexOfObjectIdenticalTo(collStr("b")), NSNotFound);
    EXPECT_EQ(a->indexOfObjectIdenticalTo(b), 1u);
    EXPECT_EQ(a->indexOfObject(collStr("z")), NSNotFound);
    EXPECT_EQ(a->indexOfObject(nullptr), NSNotFound);
    a->removeObject(collStr("b"));  // every equal element
    EXPECT_EQ(a->description(), "(\n    a,\n    c\n)");
    // Source and target are the same array, so a loop bounded by the live count would never end.
    // The result must be a, c, a, c, and swapping 0 with 3 then gives c, c, a, a.
    a->addObjectsFromArray(a);  // from itself
    a->exchangeObjectAtIndex(0, 3);
    EXPECT_EQ(a->description(), "(\n    c,\n    c,\n    a,\n    a\n)");
}

TEST(NSArray, SortIsStableAndSurvivesBadComparators) {
    NSMutableArray* a = NSMutableArray::array();
    for (int i = 0; i < 40; ++i) a->addObject(collNum(i));
    // By tens digit only: equal keys must keep their order.
    a->sortUsingComparator([](NSObject* x, NSObject* y) {
        // y minus x puts higher tens first: 30 against 5 gives 0 - 3 = -3, so 30 goes ahead. 31
        // against 35 gives 0, and only a stable sort keeps those two in their old order.
        return NSCast<NSNumber>(y)->intValue() / 10 - NSCast<NSNumber>(x)->intValue() / 10;
    });
    std::vector<int> got = ints(a), want;
    // The expected order is 30 to 39, 20 to 29, 10 to 19, then 0 to 9.
    for (int t = 3; t >= 0; --t)
        for (int i = 0; i < 10; ++i) want.push_back(t * 10 + i);
    EXPECT_EQ(got, want);

    // A comparison that is no order at all only permutes.
    unsigned seed = 1;
    // Ignores both elements. The shift leaves 0 to 65535, so the cast stays non-negative and the
    // result is -1, 0 or 1. The fixed seed makes the sequence of answers repeat from run to run.
    a->sortUsingComparator([&](NSObject*, NSObject*) { return static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 3 - 1; });
    EXPECT_EQ(a->count(), 40u);
    // A set drops equal members, so 40 of them prove that no number was lost and another doubled,
    // which the array's count alone would not show.
    NSSet* all = NSSet::setWithArray(a);
    EXPECT_EQ(all->count(), 40u);

    // One that throws leaves the array as it was.
    std::vector<int> before = ints(a);
    // An exception from the comparator that is not an NSException must come out with its own type.
    // The array is in scrambled order here, so a partly done sort would differ from before.
    EXPECT_THROW(a->sortUsingComparator([](NSObject*, NSObject*) -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(ints(a), before);

    int direction = 1;
    // direction travels to the comparison through the void pointer: 1 sorts upwards, and -1 would
    // turn the order round.
    a->sortUsingFunction(
        [](NSObject* x, NSObject* y, void* ctx) {
            return *static_cast<int*>(ctx) * NSCast<NSNumber>(x)->compare(NSCast<NSNumber>(y));
        },
        &direction);
    want.clear();
    for (int i = 0; i < 40; ++i) want.push_back(i);
    EXPECT_EQ(ints(a), want);
}

TEST(Collections, MutationWhileIteratingRaisesInsteadOfReadingFreedMemory) {
    NSMutableArray* a = NSMutableArray::arrayWithObjects({collNum(1), collNum(2), collNum(3)});
    std::string name;
    std::string reason = raisedReason(
        [&] {
            // The first pass removes an element while the loop still uses its iterator. The change
            // has to surface as an NSGenericException rather than let the loop run on over moved
            // or released slots.
            for (NSObject* o : *a) a->removeObject(o);
        },
        &name);
    EXPECT_EQ(name, "NSGenericException");
    EXPECT_NE(reason.find("was mutated while being enumerated"), std::string::npos);

    NSMutableDictionary* d = NSMutableDictionary::dictionaryWithEntries({{"a", collNum(1)}, {"b", collNum(2)}});
    EXPECT_THROW(
        {
            for (auto [k, v] : *d) d->removeObjectForKey(k);
        },
        NSException);
    NSMutableSet* s = NSMutableSet::setWithObjects({collNum(1), collNum(2)});
    // The number added is 5 or 6, neither of them in the set of 1 and 2, so the first pass really
    // changes the set. Adding an equal member need not count as a change.
    EXPECT_THROW(
        {
            for (NSObject* o : *s) s->addObject(collNum(o->hash() == 1 ? 5 : 6));
        },
        NSException);
    // Iterating without changing is fine, and so is changing after the loop.
    int sum = 0;
    for (NSObject* o : *a) sum += NSCast<NSNumber>(o)->intValue();
    a->removeAllObjects();
    // The loop at the top removed at least one element before it raised, so the sum is only
    // checked to be positive, with no exact value.
    EXPECT_GT(sum, 0);
}

TEST(Collections, CopyAndMutableCopySemantics) {
    // This one string sits in all six collections below, so its retain count tells how many
    // collections hold it.
    NSString* shared = collStr("shared");
    NSArray* imm = NSArray::arrayWithObjects({shared, collNum(1)});
    NSMutableArray* mut = NSMutableArray::arrayWithArray(imm);
    NSDictionary* dimm = NSDictionary::dictionaryWithObject(shared, "k");
    NSMutableDictionary* dmut = NSMutableDictionary::dictionaryWithDictionary(dimm);
    NSSet* simm = NSSet::setWithObjects({shared});
    NSMutableSet* smut = NSMutableSet::setWithSet(simm);

    struct Case {
        NSObject* original;
        const char* copyClass;
        const char* mutableCopyClass;
        bool copyIsSame;
    };
    // An immutable collection answers copy with itself, since nobody can change it. A mutable one
    // has to give a separate immutable object.
    const Case cases[] = {
        {imm, "NSArray", "NSMutableArray", true},        {mut, "NSArray", "NSMutableArray", false},
        {dimm, "NSDictionary", "NSMutableDictionary", true}, {dmut, "NSDictionary", "NSMutableDictionary", false},
        {simm, "NSSet", "NSMutableSet", true},           {smut, "NSSet", "NSMutableSet", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original->className());
        // Taken afresh for each case as a base line, because the originals already hold references
        // to the string.
        unsigned sharedBefore = shared->retainCount();
        NSObject* cp = c.original->copy();
        NSObject* mcp = c.original->mutableCopy();
        EXPECT_EQ(cp == c.original, c.copyIsSame);
        EXPECT_EQ(cp->className(), c.copyClass);
        EXPECT_EQ(mcp->className(), c.mutableCopyClass);
        EXPECT_NE(mcp, c.original);
        EXPECT_TRUE(cp->isEqual(c.original));
        EXPECT_TRUE(mcp->isEqual(c.original));
        // Shallow: the element is shared, retained once more by each new collection.
        unsigned newCollections = (cp != c.original) + 1;
        // For an immutable original cp is the original, so only mutableCopy adds a retain, making
        // 1. For a mutable original both calls make a collection, making 2.
        EXPECT_EQ(shared->retainCount(), sharedBefore + newCollections);
        // This holds even when cp is the original itself: copy handed out a reference, and the
        // release gives it back without ending the original.
        cp->release();
        mcp->release();
        EXPECT_EQ(shared->retainCount(), sharedBefore);
    }

    // The mutable copy changes on its own.
    auto* m = static_cast<NSMutableArray*>(imm->mutableCopy());
    m->addObject(collNum(2));
    EXPECT_EQ(imm->count(), 2u);
    m->release();
}

TEST(Collections, DeepEquality) {
    // Puts leaf inside a dictionary, inside an array, inside a dictionary, so equality has to go
    // down through both kinds. Each call builds new collections, so comparing pointers cannot
    // settle the answer.
    auto make = [](int leaf) {
        return NSDictionary::dictionaryWithEntries(
            {{"list", NSArray::arrayWithObjects({collNum(1), NSDictionary::dictionaryWithObject(collNum(leaf), "x")})},
             {"name", collStr("n")}});
    };
    EXPECT_TRUE(make(1)->isEqual(make(1)));
    EXPECT_FALSE(make(1)->isEqual(make(2)));
    // Order of keys does not matter for equality.
    NSDictionary* ab = NSDictionary::dictionaryWithEntries({{"a", collNum(1)}, {"b", collNum(2)}});
    NSDictionary* ba = NSDictionary::dictionaryWithEntries({{"b", collNum(2)}, {"a", collNum(1)}});
    EXPECT_TRUE(ab->isEqual(ba));
    // Having all its entries in common is not enough: the key b is on one side only.
    EXPECT_FALSE(ab->isEqual(NSDictionary::dictionaryWithEntries({{"a", collNum(1)}})));
    // Order of elements does for arrays; numbers compare by value.
    EXPECT_TRUE(NSArray::arrayWithObjects({collNum(1), collNum(2)})->isEqual(
        NSArray::arrayWithObjects({NSNumber::numberWithDouble(1.0), NSNumber::numberWithLongLong(2)})));
    EXPECT_FALSE(NSArray::arrayWithObjects({collNum(1), collNum(2)})->isEqual(NSArray::arrayWithObjects({collNum(2), collNum(1)})));
    // Both are empty, yet collections of different kinds are not equal.
    EXPECT_FALSE(NSArray::array()->isEqual(NSDictionary::dictionary()));
    // The repeated 1 collapses, so both sets have two members.
    EXPECT_TRUE(NSSet::setWithObjects({collNum(1), collNum(2)})->isEqual(NSSet::setWithObjects({collNum(2), collNum(1), collNum(1)})));
}

TEST(NSDictionary, InsertionOrderReplaceAndRemoval) {
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    // Each value is a string equal to its key, so the output shows at once which entries were
    // replaced later.
    for (const char* k : {"zeta", "alpha", "mid", "beta"}) d->setObject(collStr(k), k);
    d->setObject(collNum(7), "alpha");  // keeps its place
    d->removeObjectForKey("mid");
    // Removing a key that is not there changes nothing and raises nothing.
    d->removeObjectForKey("absent");
    d->setObject(collStr("again"), "mid");  // a removed key comes back at the end
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"zeta", "alpha", "beta", "mid"}));
    std::vector<std::string> seen;
    for (auto [key, value] : *d) seen.push_back(key + "=" + value->description());
    EXPECT_EQ(seen, (std::vector<std::string>{"zeta=zeta", "alpha=7", "beta=beta", "mid=again"}));
    EXPECT_EQ(d->allValues()->count(), 4u);
    EXPECT_EQ(d->description(), "{\n    zeta = zeta;\n    alpha = 7;\n    beta = beta;\n    mid = again;\n}");

    NSMutableDictionary* more = NSMutableDictionary::dictionaryWithEntries({{"beta", collNum(2)}, {"new", collNum(3)}});
    // beta is known, so it takes the value 2 and stays in third place; new is unknown and goes to
    // the end.
    d->addEntriesFromDictionary(more);
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"zeta", "alpha", "beta", "mid", "new"}));
    EXPECT_EQ(d->numberForKey("beta")->intValue(), 2);

    std::string name;
    EXPECT_EQ(raisedReason([&] { d->setObject(nullptr, "k"); }, &name),
              "*** -[NSMutableDictionary setObject:forKey:]: object cannot be nil (key: k)");
    EXPECT_EQ(name, "NSInvalidArgumentException");
}

TEST(NSDictionary, TypedGettersAnswerNothingForMissingOrOtherClass) {
    NSDictionary* d = NSDictionary::dictionaryWithEntries({{"s", collStr("text")},
                                                           {"n", collNum(3)},
                                                           {"a", NSArray::array()},
                                                           {"d", NSDictionary::dictionary()}});
    EXPECT_EQ(d->stringForKey("s"), "text");
    // A value of another class is treated like a missing key and is not converted: the number 3
    // does not read as "3". stringForKey answers an empty string in both cases, while the getters
    // that return objects answer nullptr.
    EXPECT_EQ(d->stringForKey("n"), "");
    EXPECT_EQ(d->stringForKey("none"), "");
    EXPECT_EQ(d->numberForKey("n")->intValue(), 3);
    EXPECT_EQ(d->numberForKey("s"), nullptr);
    EXPECT_NE(d->arrayForKey("a"), nullptr);
    EXPECT_EQ(d->arrayForKey("d"), nullptr);
    EXPECT_NE(d->dictionaryForKey("d"), nullptr);
    EXPECT_EQ(d->dictionaryForKey("a"), nullptr);
    EXPECT_EQ(d->dataForKey("s"), nullptr);
    EXPECT_EQ(d->dateForKey("n"), nullptr);
    EXPECT_EQ(d->objectForKey("none"), nullptr);
}

TEST(NSDictionary, ValuesRetainedAndManyKeysStayFast) {
    auto* o = new NSObject();
    NSMutableDictionary* d = NSMutableDictionary::dictionary();
    d->setObject(o, "a");
    d->setObject(o, "b");
    // One object under two keys is retained once per key, on top of the test's own reference.
    // Replacing the value under "a" gives one of them back.
    EXPECT_EQ(o->retainCount(), 3u);
    d->setObject(collNum(1), "a");
    EXPECT_EQ(o->retainCount(), 2u);
    d->removeAllObjects();
    EXPECT_EQ(o->retainCount(), 1u);
    o->release();

    // 200000 keys: quadratic lookup or removal would take minutes.
    const int n = 200000;
    for (int i = 0; i < n; ++i) d->setObject(collNum(i), "key" + std::to_string(i));
    // Takes out key0, key2 and so on. That leaves 100000 odd keys, so key199999 survives,
    // key199998 is gone and key1 moves up to first.
    for (int i = 0; i < n; i += 2) d->removeObjectForKey("key" + std::to_string(i));
    EXPECT_EQ(d->count(), static_cast<unsigned>(n / 2));
    EXPECT_EQ(d->numberForKey("key199999")->intValue(), 199999);
    EXPECT_EQ(d->objectForKey("key199998"), nullptr);
    EXPECT_EQ(d->allKeys().front(), "key1");
}

// Random edits checked step by step against a plain model (ordered keys and a
// map): the small-dictionary scan, the switch to an index past a handful of
// keys, removals from the middle of probe runs and the compaction that
// follows many removals must all keep order, count and lookups.
TEST(NSDictionary, RandomEditsAgreeWithAModelAcrossEverySize) {
    // Takes in the temporary objects made over the 20000 steps and drains when the test ends.
    NSAutoreleasePool pool;
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
        // low bits of such a generator repeat quickly, so the lowest 8 are dropped and the next 16
        // used.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    // keySpace caps how many entries can exist at once. A small one also makes repeated sets and
    // removals of the same key frequent.
    for (int keySpace : {4, 9, 17, 40, 300}) {
        SCOPED_TRACE(keySpace);
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        // order lists the keys as insertion should leave them, and model holds the latest value of
        // each. Both are needed, since std::map sorts its keys.
        std::vector<std::string> order;
        std::map<std::string, int> model;
        for (int step = 0; step < 4000; ++step) {
            const std::string key = "k" + std::to_string(next() % unsigned(keySpace));
            const int op = int(next() % 10);
            // op runs from 0 to 9: six in ten steps set a key, three remove one and one clears
            // everything.
            if (op < 6) {
                const int v = int(next());
                d->setObject(collNum(v), key);
                // Has to come before the assignment to model[key]. After it the key would count as
                // known, and order would miss it.
                if (!model.count(key)) order.push_back(key);
                model[key] = v;
            } else if (op < 9) {
                d->removeObjectForKey(key);
                // erase returns 0 for an absent key, so order is searched only when the key is in
                // it and find cannot return end().
                if (model.erase(key)) order.erase(std::find(order.begin(), order.end(), key));
            } else {
                // order has to be cleared after this call, as it is the list of keys to remove. It
                // may be empty, in which case nothing goes.
                d->removeObjectsForKeys(order);  // everything, sometimes
                order.clear();
                model.clear();
            }
            ASSERT_EQ(d->count(), model.size());
            // The full check looks up each key in the space, so larger spaces get it at steps 0,
            // 97, 194 and so on, and spaces 4 and 9 at each step.
            if (step % 97 == 0 || keySpace <= 9) {
                ASSERT_EQ(d->allKeys(), order);
                // Goes through the whole key space and not just the keys present, so that a
                // removed key which can still be found is caught.
                for (int k = 0; k < keySpace; ++k) {
                    const std::string probe = "k" + std::to_string(k);
                    auto found = model.find(probe);
                    NSNumber* n = d->numberForKey(probe);
                    ASSERT_EQ(n != nullptr, found != model.end()) << probe;
                    // found may be dereferenced here, since the check above has tied a non-null
                    // number to a key present in the model.
                    if (n) {
                        ASSERT_EQ(n->intValue(), found->second) << probe;
                    }
                }
                // Copies keep the order and answer the same.
                auto* copy = static_cast<NSDictionary*>(d->copy());
                EXPECT_EQ(copy->allKeys(), order);
                EXPECT_TRUE(copy->isEqual(d));
                // back() is undefined on an empty vector, which is what order is right after a
                // clearing step.
                if (!order.empty()) {
                    EXPECT_NE(copy->objectForKey(order.back()), nullptr);
                }
                copy->release();
            }
        }
        std::vector<std::string> iterated;
        for (auto [key, value] : *d) iterated.push_back(key);
        EXPECT_EQ(iterated, order);
    }
}

TEST(NSSet, MembershipByEqualityInInsertionOrder) {
    NSString* first = collStr("a");
    // Four objects go in, but the two strings reading "a" are equal, so three members remain.
    NSMutableSet* s = NSMutableSet::setWithArray(NSArray::arrayWithObjects({first, collStr("b"), collStr("a"), collNum(1)}));
    EXPECT_EQ(s->count(), 3u);
    EXPECT_EQ(s->member(collStr("a")), first);  // the first of equal objects is kept
    // Membership goes by value, so the double 1.0 finds the member made from the int 1.
    EXPECT_TRUE(s->containsObject(NSNumber::numberWithDouble(1.0)));
    EXPECT_EQ(s->anyObject(), first);
    s->removeObject(collStr("a"));
    EXPECT_FALSE(s->containsObject(first));
    s->addObject(collStr("c"));
    // Taking out the first member leaves the others in their order, and the new one goes to the
    // end.
    EXPECT_EQ(s->allObjects()->description(), "(\n    b,\n    1,\n    c\n)");
    EXPECT_EQ(NSMutableSet::set()->anyObject(), nullptr);
    EXPECT_THROW(s->addObject(nullptr), NSException);
    EXPECT_TRUE(NSSet::setWithObjects({collStr("b")})->isSubsetOfSet(s));
}

TEST(NSValueConversions, NumbersAndNumericStringsReadAlike) {
    NSAutoreleasePool pool;
    NSDictionary* d = NSDictionary::dictionaryWithEntries({
        {"n", NSNumber::numberWithDouble(2.75)},
        {"s", NSString::stringWithString("  -3.5xyz")},
        {"yes", NSString::stringWithString("YES")},
        {"data", NSData::dataWithBytes("1", 1)},
    });
    // Conversion to int cuts towards zero: 2.75 gives 2, and the string below gives -3 rather than
    // -4.
    EXPECT_EQ(d->intForKey("n"), 2);
    EXPECT_EQ(d->floatForKey("n"), 2.75f);
    // Leading blanks are skipped and reading stops at the first character that cannot belong to
    // the number, so "xyz" does no harm.
    EXPECT_EQ(d->intForKey("s"), -3);
    EXPECT_EQ(d->doubleForKey("s"), -3.5);
    EXPECT_TRUE(d->boolForKey("yes"));
    EXPECT_EQ(d->intForKey("data"), 0);  // neither a number nor a string
    EXPECT_EQ(d->intForKey("missing"), 0);
    EXPECT_FALSE(d->boolForKey("missing"));
    // Unlike stringForKey, which answers an empty string for a number, this function turns the
    // number into text.
    EXPECT_EQ(NSStringValue(d->objectForKey("n")), "2.75");
}
