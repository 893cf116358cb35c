/*
 * Exercises the immutable value classes (strings, numbers, null, data and dates) by building the
 * same value in different ways and demanding that the results agree in content, equality and hash.
 * Objects from class factories such as stringWithString() are used here without a release, whereas
 * NSMake(), newWithBytes() and copy() hand over a reference that the tests adopt into a Ref or
 * release themselves. The date test depends on a manual clock being in place before it asks for
 * the current date. The conversion, ordering and Base64 rules are largely held in tables, so a new
 * edge case is usually a new row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <atomic>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSException.h"
#include "Foundation/NSMutableData.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "TestPaths.h"

// Two strings with equal text are distinct objects, so pointer comparison is no test of equality.
// isEqual() looks at content, is case-sensitive, and answers false for an object of another class.
TEST(NSString, EqualityByContentAndCopyIsSelf) {
    NSString* a = NSString::stringWithString("seeds");
    NSString* b = NSString::stringWithString("seeds");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(NSString::stringWithString("Seeds")));
    EXPECT_FALSE(a->isEqual(NSNumber::numberWithInt(1)));
    EXPECT_EQ(a->description(), "seeds");
    NSObject* c = a->copy();
    EXPECT_EQ(c, a);
    // copy() gives back the same object with one more reference: one from the factory and one from
    // the copy make 2, and the release below drops the second.
    EXPECT_EQ(a->retainCount(), 2u);
    c->release();
}

// Strings made from a parser's bytes: every length round the string's own
// room, zero bytes included, equal (and hashed alike) to the same text made
// any other way; an initialiser run again leaves only its own bytes.
TEST(NSString, FromBytesAtEveryLengthRoundTheInlineRoom) {
    // Stepping by one from 14 to 17 exposes an off-by-one where storage changes form; 64 is well
    // past it.
    for (std::size_t length : {0u, 1u, 14u, 15u, 16u, 17u, 64u}) {
        std::string text(length, 'b');
        // A zero byte in the middle (index 7 of 14) proves that the length comes from the
        // argument. Code that looked for a terminator would keep 7 bytes.
        if (length > 2) text[length / 2] = '\0';
        Ref<NSString> made = Ref<NSString>::adopt(
            NSMake<NSString>([&](NSString* str) { return str->initWithBytes(text.data(), text.size()); }));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(made->string(), text) << length;
        NSString* same = NSString::stringWithString(text);
        EXPECT_TRUE(made->isEqual(same)) << length;
        EXPECT_EQ(made->hash(), same->hash()) << length;
        // Initialising again with 2 of the 3 bytes must leave "xy", even when the object held 64
        // bytes a moment before; neither the old tail nor the uncounted "z" may show.
        EXPECT_TRUE(made->initWithBytes("xyz", 2));
        EXPECT_EQ(made->string(), "xy") << length;
    }
}

// A parser's string (in a std::string up to its own room, its bytes inline in
// the object's piece past it) behaves as any other: equal both ways and hashed
// alike, found in a set made of the other kind, its std::string made once and
// whole, its copy itself; carved in an arena or on the heap (the sanitizer
// checks each piece goes back at its own size).
TEST(NSString, InlineStringsAreEqualToAnyOtherOfTheSameBytes) {
    std::vector<std::string> texts{"", "1", "seeds"};
    for (std::size_t length : {15u, 16u, 17u, 23u, 24u, 25u, 300u, 5000u}) {
        std::string t(length, 'q');
        // One odd byte, at index 5 of 15 for instance, makes a shifted or partial copy differ; a
        // run of one letter would hide it.
        t[length / 3] = 'r';
        texts.push_back(t);
    }
    // The explicit length is needed: built from the literal alone, the std::string would end at
    // the zero byte and hold just "nul".
    texts.push_back(std::string("nul\0inside", 10));
    texts.push_back(std::string("\0", 1));
    for (bool carved : {false, true}) {
        NSObjectArena arena;
        // Declared after the arena so that it is destroyed before it. The Refs made in the inner
        // loop are gone earlier still, so the carved strings are released while their arena
        // exists.
        std::optional<NSObjectArena::Scope> scope;
        if (carved) scope.emplace(arena);
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << "length " << text.size() << (carved ? " carved" : " heap"));
            Ref<NSString> in = Ref<NSString>::adopt(NSString::newWithBytes(text.data(), text.size()));
            // The reference object for the comparisons below: same bytes, but made through
            // initWithString() instead of newWithBytes().
            Ref<NSString> plain = Ref<NSString>::adopt(NSMake<NSString>([&](NSString* s) { return s->initWithString(text); }));
            EXPECT_EQ(in->view(), text);
            EXPECT_EQ(in->length(), text.size());
            EXPECT_TRUE(in->isEqualToString(text));
            EXPECT_TRUE(in->isEqual(plain.get()));
            EXPECT_TRUE(plain->isEqual(in.get()));
            EXPECT_EQ(in->hash(), plain->hash());
            EXPECT_EQ(in->description(), text);
            EXPECT_EQ(NSStr::substring16(in->view(), 1, 3), NSStr::substring16(text, 1, 3));
            // Holding the reference across a second call checks that string() keeps one
            // std::string per object. Callers can then hold on to the result while the object
            // lives.
            const std::string& made = in->string();
            EXPECT_EQ(made, text);
            EXPECT_EQ(&in->string(), &made);  // made once
            NSObject* copy = in->copy();
            EXPECT_EQ(copy, in.get());
            copy->release();
            NSSet* set = NSSet::setWithObjects({plain.get()});
            EXPECT_TRUE(set->containsObject(in.get()));
            // One byte more or less is another string.
            const std::string longer = text + "x";
            // The extra byte can also change the storage form, as when 15 bytes become 16, so
            // inequality is tested across that border too.
            Ref<NSString> other = Ref<NSString>::adopt(NSString::newWithBytes(longer.data(), longer.size()));
            EXPECT_FALSE(in->isEqual(other.get()));
            EXPECT_FALSE(other->isEqual(plain.get()));
            EXPECT_FALSE(in->isEqualToString(longer));
        }
    }
}

// Threads that first ask for an inline string's std::string at the same
// moment all get the one string, whole.
TEST(NSString, ConcurrentFirstCallsOfStringAllSeeOneWholeText) {
    constexpr int kThreads = 6;
    constexpr int kStrings = 300;
    std::vector<Ref<NSString>> strings;
    std::vector<std::string> texts;
    for (int i = 0; i < kStrings; ++i) {
        texts.push_back("a decoded value past the short room, number " + std::to_string(i));
        strings.push_back(Ref<NSString>::adopt(NSString::newWithBytes(texts.back().data(), texts.back().size())));
    }
    // Sized in full before the threads start, with a row per thread: no two threads write the same
    // element and nothing reallocates, so the table needs no lock.
    std::vector<std::vector<const std::string*>> seen(kThreads, std::vector<const std::string*>(kStrings));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A starting gate: each thread counts itself in and then spins until all six have
            // arrived. Without it the first thread could finish all the strings before the last
            // one began, and no first calls would collide.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            for (int i = 0; i < kStrings; ++i) {
                // Half the threads walk backwards, so pairs meet on every string.
                const int k = t % 2 ? kStrings - 1 - i : i;
                seen[t][k] = &strings[k]->string();
            }
        });
    }
    // Joining makes the threads' writes to the table visible here, so the checks below can read it
    // without atomics.
    for (auto& th : threads) th.join();
    for (int i = 0; i < kStrings; ++i) {
        // Equal addresses show that one std::string was kept for all callers; the content check
        // after it shows that it was complete.
        for (int t = 0; t < kThreads; ++t) ASSERT_EQ(seen[t][i], seen[0][i]) << "string " << i << " thread " << t;
        EXPECT_EQ(*seen[0][i], texts[i]);
    }
}

TEST(NSNumber, KindsAndConversions) {
    EXPECT_TRUE(NSNumber::numberWithBool(true)->isBoolean());
    EXPECT_TRUE(NSNumber::numberWithInt(-3)->isInteger());
    EXPECT_TRUE(NSNumber::numberWithUnsignedLongLong(ULLONG_MAX)->isInteger());
    EXPECT_TRUE(NSNumber::numberWithFloat(0.5f)->isReal());
    EXPECT_TRUE(NSNumber::numberWithDouble(0.5)->isReal());

    // The largest unsigned value shares its bits with -1 in a signed 64-bit integer, so the number
    // has to remember that it was unsigned to print and return it correctly.
    NSNumber* big = NSNumber::numberWithUnsignedLongLong(ULLONG_MAX);
    EXPECT_EQ(big->unsignedLongLongValue(), ULLONG_MAX);
    EXPECT_EQ(big->stringValue(), "18446744073709551615");
    EXPECT_EQ(NSNumber::numberWithLongLong(LLONG_MIN)->stringValue(), "-9223372036854775808");
    EXPECT_EQ(NSNumber::numberWithBool(true)->stringValue(), "1");
    // The text has to be the shortest for a float. Widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(NSNumber::numberWithFloat(0.1f)->stringValue(), "0.1");
    EXPECT_EQ(NSNumber::numberWithDouble(0.1)->stringValue(), "0.1");
    EXPECT_EQ(NSNumber::numberWithDouble(2.5)->intValue(), 2);
    // Truncation goes toward zero: rounding down would give -3.
    EXPECT_EQ(NSNumber::numberWithDouble(-2.5)->intValue(), -2);
    EXPECT_FLOAT_EQ(NSNumber::numberWithInt(7)->floatValue(), 7.0f);
    // Truth is tested on the real value; going through an integer first would turn 0.25 into 0 and
    // so false.
    EXPECT_TRUE(NSNumber::numberWithDouble(0.25)->boolValue());
    EXPECT_FALSE(NSNumber::numberWithInt(0)->boolValue());
    // Narrowing an integer truncates as a C cast does.
    EXPECT_EQ(NSNumber::numberWithLongLong(0x100000001LL)->intValue(), 1);
}

// In C++ a cast from a double outside the integer's range is undefined, so these conversions clamp
// to the nearest limit and map NaN to 0. This differs from integer narrowing, which drops the high
// bits.
TEST(NSNumber, RealToIntegerSaturatesInsteadOfUndefinedBehaviour) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(NSNumber::numberWithDouble(1e20)->intValue(), INT_MAX);
    EXPECT_EQ(NSNumber::numberWithDouble(-1e20)->intValue(), INT_MIN);
    EXPECT_EQ(NSNumber::numberWithDouble(nan)->intValue(), 0);
    EXPECT_EQ(NSNumber::numberWithDouble(inf)->longLongValue(), LLONG_MAX);
    EXPECT_EQ(NSNumber::numberWithDouble(-1.0)->unsignedIntValue(), 0u);
    EXPECT_EQ(NSNumber::numberWithDouble(1e30)->unsignedLongLongValue(), ULLONG_MAX);
    // The largest unsigned 32-bit value is in range and exact as a double, so the clamp must let
    // it through unchanged.
    EXPECT_EQ(NSNumber::numberWithDouble(4294967295.0)->unsignedIntValue(), 4294967295u);
}

// Comparison has to be exact across integer and real kinds. NaN equals itself and sorts below the
// number it meets here, which gives it a fixed place in an ordering, and -0.0 equals 0 although
// their bits differ. ULLONG_MAX against 2^64 must be ascending: converted to double, the integer
// would round up to 2^64 and look equal.
TEST(NSNumber, EqualityIsNumericAndExactWithConsistentHash) {
    struct Case {
        NSNumber* a;
        NSNumber* b;
        NSComparisonResult order;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {NSNumber::numberWithInt(1), NSNumber::numberWithDouble(1.0), NSOrderedSame},
        {NSNumber::numberWithBool(true), NSNumber::numberWithInt(1), NSOrderedSame},
        {NSNumber::numberWithUnsignedInt(5), NSNumber::numberWithLongLong(5), NSOrderedSame},
        {NSNumber::numberWithFloat(0.5f), NSNumber::numberWithDouble(0.5), NSOrderedSame},
        {NSNumber::numberWithDouble(-0.0), NSNumber::numberWithInt(0), NSOrderedSame},
        {NSNumber::numberWithDouble(nan), NSNumber::numberWithDouble(nan), NSOrderedSame},
        {NSNumber::numberWithDouble(nan), NSNumber::numberWithInt(-5), NSOrderedAscending},
        // 2^53 + 1 has no double; converting the integer would call these equal.
        {NSNumber::numberWithLongLong((1LL << 53) + 1), NSNumber::numberWithDouble(9007199254740992.0),
         NSOrderedDescending},
        {NSNumber::numberWithUnsignedLongLong(ULLONG_MAX), NSNumber::numberWithLongLong(-1), NSOrderedDescending},
        {NSNumber::numberWithUnsignedLongLong(ULLONG_MAX), NSNumber::numberWithDouble(18446744073709551616.0),
         NSOrderedAscending},
        {NSNumber::numberWithUnsignedLongLong(1ULL << 63), NSNumber::numberWithDouble(9223372036854775808.0),
         NSOrderedSame},
        {NSNumber::numberWithLongLong(3), NSNumber::numberWithDouble(3.5), NSOrderedAscending},
        {NSNumber::numberWithLongLong(-4), NSNumber::numberWithDouble(-3.5), NSOrderedAscending},
        {NSNumber::numberWithLongLong(LLONG_MIN), NSNumber::numberWithDouble(-1e300), NSOrderedDescending},
        {NSNumber::numberWithDouble(1.5), NSNumber::numberWithDouble(2.5), NSOrderedAscending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a->stringValue() + " vs " + c.b->stringValue());
        EXPECT_EQ(c.a->compare(c.b), c.order);
        // Swapping the operands must flip the answer. The negation works because ascending, same
        // and descending are -1, 0 and 1.
        EXPECT_EQ(c.b->compare(c.a), static_cast<NSComparisonResult>(-c.order));
        EXPECT_EQ(c.a->isEqual(c.b), c.order == NSOrderedSame);
        // Equal numbers must hash alike whatever their kind, or a hashed collection would miss
        // them. Unequal numbers may collide, so nothing is asked of their hashes.
        if (c.order == NSOrderedSame) {
            EXPECT_EQ(c.a->hash(), c.b->hash());
        }
    }
}

TEST(NSNull, SingletonThatSurvivesReleases) {
    // The same pointer comes back from each call here, and a balanced retain and release leaves it
    // usable.
    NSNull* n = NSNull::null();
    EXPECT_EQ(n, NSNull::null());
    n->retain();
    n->release();
    EXPECT_EQ(NSNull::null()->description(), "<null>");
    EXPECT_TRUE(n->isEqual(NSNull::null()));
}

// Four characters carry 6 bits each and make three bytes. A last group of two characters (12 bits)
// yields one byte and one of three (18 bits) yields two, with or without padding; a single
// character has too few bits for a byte and is refused.
TEST(NSData, Base64Table) {
    struct Case {
        const char* text;
        // False means that decoding must return null; the expected bytes are then not looked at.
        bool ok;
        const char* bytes;
    };
    const Case cases[] = {
        {"TWFu", true, "Man"},
        {"TWE=", true, "Ma"},
        {"TQ==", true, "M"},
        {"TWE", true, "Ma"},  // unpadded
        {"TQ", true, "M"},
        {"", true, ""},
        {"  TW\nFu\t", true, "Man"},  // whitespace skipped anywhere
        {"T", false, ""},             // a dangling character
        {"TWFuT", false, ""},
        {"TQ=", false, ""},     // padding not completing the group
        {"T===", false, ""},
        {"TQ==TQ==", false, ""},  // data after padding
        {"TW!u", false, ""},
        {"TWFu\x80", false, ""},
        {"=", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NSData* d = NSData::dataWithBase64EncodedString(c.text);
        ASSERT_EQ(d != nullptr, c.ok);
        if (d) {
            EXPECT_EQ(d->view(), std::string_view(c.bytes));
        }
    }
    // These lengths leave remainders 0, 1 and 2 when divided by three, so encoding with no
    // padding, two signs and one sign is read back.
    for (std::string s : {"", "M", "Ma", "Man", "Many hands make light work."}) {
        NSData* d = NSData::dataWithBytes(s.data(), s.size());
        NSData* back = NSData::dataWithBase64EncodedString(d->base64EncodedString());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEqual(d));
    }
    EXPECT_EQ(NSData::dataWithBytes("Ma", 2)->base64EncodedString(), "TWE=");
}

TEST(NSData, MutableAppendFromItselfAndCopies) {
    NSMutableData* m = NSMutableData::dataWithBytes("abc", 3);
    // The source pointer lies inside the buffer that is about to grow, so the append must cope
    // with its own storage moving. Six doublings take 3 bytes to 192.
    for (int i = 0; i < 6; ++i) m->appendBytes(m->bytes(), m->length());  // forces reallocation
    EXPECT_EQ(m->length(), 3u * 64);
    EXPECT_EQ(m->view().substr(0, 9), "abcabcabc");
    // Shrinking to 2 and growing to 4 must give zeros, not the "ca" that stood there before the
    // cut.
    m->setLength(2);
    m->setLength(4);
    EXPECT_EQ(m->view(), std::string_view("ab\0\0", 4));
    EXPECT_EQ(m->description(), "<61620000>");

    // Copying mutable data takes a snapshot of an immutable class. Copying that snapshot then
    // returns the same object with another reference, hence two releases at the end.
    NSObject* c = m->copy();
    EXPECT_NE(c, m);
    EXPECT_EQ(c->className(), "NSData");
    EXPECT_TRUE(c->isEqual(m));
    m->appendBytes("x", 1);
    EXPECT_FALSE(c->isEqual(m));  // the copy does not follow
    NSObject* again = c->copy();
    EXPECT_EQ(again, c);
    again->release();
    c->release();
}

TEST(NSData, FileRoundTripAndMissingFile) {
    ScratchDir dir;
    // A leading zero and a 0xff byte show that the file is handled as binary, with no stop at a
    // terminator.
    NSData* d = NSData::dataWithBytes("\x00\x01\xff", 3);
    ASSERT_TRUE(d->writeToFile(dir.file("d.bin"), true));
    NSData* back = NSData::dataWithContentsOfFile(dir.file("d.bin"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(d));
    EXPECT_EQ(NSData::dataWithContentsOfFile(dir.file("missing")), nullptr);
    // Writing does not create missing parent directories; it reports failure through its result.
    EXPECT_FALSE(d->writeToFile(dir.file("no/such/dir/x"), false));
}

TEST(NSDate, ReferenceDateClockAndOrder) {
    // Must come before the first date is asked for: NSDate::date() reads this clock, which stands
    // at 100 seconds past the reference date.
    NSManualClock clock(NSTimeIntervalSince1970 + 100.0);
    NSDate* now = NSDate::date();
    EXPECT_DOUBLE_EQ(now->timeIntervalSinceReferenceDate(), 100.0);
    EXPECT_DOUBLE_EQ(now->timeIntervalSince1970(), NSTimeIntervalSince1970 + 100.0);
    NSDate* later = NSDate::dateWithTimeIntervalSinceNow(30);
    // The later date is fixed at 130 seconds. With the clock moved from 100 to 110 it is 20
    // seconds from now, yet still 30 from the earlier date.
    clock.advance(10);
    EXPECT_DOUBLE_EQ(later->timeIntervalSinceNow(), 20.0);
    EXPECT_DOUBLE_EQ(later->timeIntervalSinceDate(now), 30.0);
    EXPECT_EQ(now->compare(later), NSOrderedAscending);
    EXPECT_EQ(now->earlierDate(later), now);
    EXPECT_EQ(now->laterDate(later), later);
    EXPECT_TRUE(NSDate::dateWithTimeIntervalSince1970(0)->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(-NSTimeIntervalSince1970)));
    EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(0)->description(), "1970-01-01 00:00:00 +0000");
    // Half a second before 2001 belongs to the last second of 2000: the fraction is rounded down,
    // since cutting toward zero would print midnight of the new year.
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(-0.5)->description(), "2000-12-31 23:59:59 +0000");
    EXPECT_EQ(NSDate::distantPast()->description(), "0001-01-01 00:00:00 +0000");
    // A leap day.
    EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(951782400)->description(), "2000-02-29 00:00:00 +0000");
}
