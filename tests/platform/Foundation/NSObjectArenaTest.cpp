#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"

namespace {

std::atomic<int> g_gone{0};

// A subclass of a given size whose payload is written whole, so that a piece
// carved too small, or shared with a neighbour, shows under the sanitizers.
template <std::size_t N>
class Sized : public NSObject {
public:
    explicit Sized(unsigned char fill) { std::memset(payload, fill, N); }
    ~Sized() override {
        for (unsigned char b : payload) EXPECT_EQ(b, payload[0]);
        ++g_gone;
    }
    unsigned char payload[N];
};

class alignas(64) Wide : public NSObject {
public:
    unsigned char line[64] = {};
};

class Refuses : public NSObject {
public:
    Refuses() { throw std::runtime_error("refused"); }
};

NSString* arenaStr(const char* s) { return NSString::stringWithString(s); }

std::uintptr_t blockOf(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(NSObjectArena::kBlockSize - 1);
}

}  // namespace

TEST(NSObjectArena, ObjectsComeFromTheScopeOnItsThreadOnlyAndOutliveIt) {
    NSObject* outside = new NSObject();
    EXPECT_FALSE(NSObjectArena::isCarved(outside));
    EXPECT_FALSE(NSObjectArena::isCarved(nullptr));

    std::vector<NSObject*> made;
    NSObject* fromOtherThread = nullptr;
    NSObject* big = nullptr;
    NSObject* wide = nullptr;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        for (int i = 0; i < 1000; ++i) made.push_back(new Sized<40>(static_cast<unsigned char>(i)));
        made.push_back(new Sized<3000>(7));  // a subclass much larger than its base
        std::thread([&] { fromOtherThread = new NSObject(); }).join();
        big = new Sized<NSObjectArena::kBlockSize>(3);  // larger than a quarter block: the heap
        wide = new Wide();                              // over-aligned: the heap
    }
    for (NSObject* o : made) EXPECT_TRUE(NSObjectArena::isCarved(o));
    for (NSObject* o : {fromOtherThread, big, wide}) EXPECT_FALSE(NSObjectArena::isCarved(o));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);

    // Objects made after the scope ended come from the heap again.
    NSObject* after = new NSObject();
    EXPECT_FALSE(NSObjectArena::isCarved(after));

    g_gone = 0;
    // Keep one from the middle of a block past all the others: the block
    // stays in use, the rest go back.
    NSObject* kept = made[500];
    made.erase(made.begin() + 500);
    for (NSObject* o : made) o->release();
    EXPECT_EQ(g_gone.load(), 1000);
    static_cast<Sized<40>*>(kept)->payload[39] = static_cast<unsigned char>(500);
    EXPECT_GE(NSObjectArena::blocksInUse(), 1u);
    kept->release();
    for (NSObject* o : {big, after, outside, fromOtherThread, wide}) o->release();
    EXPECT_EQ(g_gone.load(), 1002);
}

// A block whose last piece went is handed to the next arena without new
// pages; one still holding a piece is not.
TEST(NSObjectArena, BlocksGoBackWhenTheirLastPieceGoesAndAreReused) {
    const std::size_t before = NSObjectArena::blocksInUse();
    std::set<std::uintptr_t> firstBlocks;
    NSObject* kept = nullptr;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        std::vector<NSObject*> made;
        // Enough for several blocks.
        for (int i = 0; i < 2000; ++i) made.push_back(new Sized<48>(1));
        for (NSObject* o : made) firstBlocks.insert(blockOf(o));
        EXPECT_GE(firstBlocks.size(), 5u);
        EXPECT_EQ(NSObjectArena::blocksInUse(), before + firstBlocks.size());
        kept = made[0];
        for (std::size_t i = 1; i < made.size(); ++i) made[i]->release();
        // The arena still carves from its last block.
        EXPECT_EQ(NSObjectArena::blocksInUse(), before + 2);
    }
    EXPECT_EQ(NSObjectArena::blocksInUse(), before + 1);  // kept's block
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        NSObject* again = new Sized<48>(2);
        EXPECT_TRUE(firstBlocks.count(blockOf(again)));
        EXPECT_NE(blockOf(again), blockOf(kept));
        again->release();
    }
    kept->release();
    EXPECT_EQ(NSObjectArena::blocksInUse(), before);
}

TEST(NSObjectArena, ScopesNestAndUnwindOnExceptions) {
    NSObjectArena outer, inner;
    NSObject* a = nullptr;
    NSObject* b = nullptr;
    NSObject* c = nullptr;
    const std::size_t before = NSObjectArena::blocksInUse();
    {
        NSObjectArena::Scope s1(outer);
        a = new NSObject();
        {
            NSObjectArena::Scope s2(inner);
            b = new NSObject();
            // A constructor that throws gives its piece back.
            EXPECT_THROW(delete new Refuses(), std::runtime_error);
        }
        c = new NSObject();
    }
    for (NSObject* o : {a, b, c}) EXPECT_TRUE(NSObjectArena::isCarved(o));
    // Pieces of one arena lie in its block, the inner arena's in another.
    EXPECT_EQ(blockOf(a), blockOf(c));
    EXPECT_NE(blockOf(a), blockOf(b));

    try {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        Ref<NSObject> held = Ref<NSObject>::adopt(new NSObject());
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    NSObject* d = new NSObject();
    EXPECT_FALSE(NSObjectArena::isCarved(d));
    for (NSObject* o : {a, b, c, d}) o->release();
    // The arenas still hold their blocks until they end.
    EXPECT_EQ(NSObjectArena::blocksInUse(), before + 2);
}

// The last release of a block's pieces may happen on any thread, many at
// once, while other threads carve from their own arenas.
TEST(NSObjectArena, PiecesReleasedAndCarvedAcrossThreads) {
    constexpr int kThreads = 4, kEach = 3000;
    const std::size_t before = NSObjectArena::blocksInUse();
    std::vector<NSObject*> made;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        NSAutoreleasePool pool;
        for (int i = 0; i < kThreads * kEach; ++i)
            made.push_back(i % 2 ? static_cast<NSObject*>(arenaStr("piece")->retain()) : new Sized<24>(1));
    }
    g_gone = 0;
    std::vector<std::thread> threads;
    // Interleaved: neighbours in a block go on different threads, which also
    // carve and release objects of their own.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            NSObjectArena own;
            NSObjectArena::Scope scope(own);
            for (int i = t; i < kThreads * kEach; i += kThreads) {
                made[i]->release();
                (new Sized<32>(static_cast<unsigned char>(t)))->release();
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(g_gone.load(), kThreads * kEach / 2 + kThreads * kEach);
    EXPECT_EQ(NSObjectArena::blocksInUse(), before);
}

// Dropping a graph counts its pieces per block and settles each block's
// count when the next piece lies elsewhere and when the last release returns:
// pieces alternating between two arenas' blocks, and some still held
// elsewhere, must leave exactly the blocks of the held ones in use.
TEST(NSObjectArena, ADroppedGraphGivesItsBlocksBackByTheTimeItsLastReleaseReturns) {
    constexpr int kPieces = 3000;
    const std::size_t before = NSObjectArena::blocksInUse();
    NSMutableArray* root = nullptr;
    std::vector<NSObject*> held;
    {
        NSObjectArena a, b;
        {
            NSObjectArena::Scope scope(a);
            root = NSMake<NSMutableArray>([](NSMutableArray* r) { return r->init(); });
        }
        for (int i = 0; i < kPieces; ++i) {
            NSObjectArena::Scope scope(i % 2 ? a : b);
            NSObject* o = new Sized<40>(static_cast<unsigned char>(i));
            root->addObject(o);
            if (i % 500 == 7) held.push_back(o->retain());
            o->release();
        }
    }
    EXPECT_GT(NSObjectArena::blocksInUse(), before + 4);
    std::set<std::uintptr_t> heldBlocks;
    for (NSObject* o : held) heldBlocks.insert(blockOf(o));
    g_gone = 0;
    root->release();
    EXPECT_EQ(g_gone.load(), kPieces - int(held.size()));
    EXPECT_EQ(NSObjectArena::blocksInUse(), before + heldBlocks.size());
    for (NSObject* o : held) {
        EXPECT_EQ(o->retainCount(), 1u);
        o->release();
    }
    EXPECT_EQ(NSObjectArena::blocksInUse(), before);
}

// A mutable container made in a scope and grown after it: the new members
// and its grown storage are the heap's, and everything goes back where it
// came from.
TEST(NSObjectArena, ContainersGrowAfterTheScopeOnTheHeap) {
    NSMutableArray* list = nullptr;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        NSAutoreleasePool pool;
        list = NSMutableArray::array();
        list->retain();
        list->addObject(arenaStr("first"));
    }
    EXPECT_TRUE(NSObjectArena::isCarved(list));
    for (int i = 0; i < 500; ++i) list->addObject(NSNumber::numberWithInt(i));
    EXPECT_FALSE(NSObjectArena::isCarved(list->lastObject()));
    EXPECT_TRUE(NSObjectArena::isCarved(list->objectAtIndex(0)));
    list->removeObjectAtIndex(0);
    EXPECT_EQ(list->count(), 500u);
    list->release();
}

// A dictionary's entries and index made in a scope, then grown past both,
// shrunk and copied outside it: every buffer is freed by its own origin.
TEST(NSObjectArena, DictionaryStorageFollowsItsOrigin) {
    std::vector<int, NSObjectArena::Allocator<int>> numbers;
    NSMutableDictionary* dict = nullptr;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        NSAutoreleasePool pool;
        numbers.reserve(100);
        dict = NSMutableDictionary::dictionaryWithCapacity(40);
        dict->retain();
        for (int i = 0; i < 40; ++i) dict->setObject(NSNumber::numberWithInt(i), "key" + std::to_string(i));
    }
    EXPECT_TRUE(NSObjectArena::isCarved(numbers.data()));
    for (int i = 0; i < 1000; ++i) numbers.push_back(i);
    EXPECT_FALSE(NSObjectArena::isCarved(numbers.data()));
    EXPECT_EQ(numbers[999], 999);

    NSAutoreleasePool pool;
    for (int i = 40; i < 600; ++i) dict->setObject(NSNumber::numberWithInt(i), "key" + std::to_string(i));
    for (int i = 0; i < 500; ++i) dict->removeObjectForKey("key" + std::to_string(i));
    ASSERT_EQ(dict->count(), 100u);
    for (int i = 500; i < 600; ++i) {
        auto* n = NSCast<NSNumber>(dict->objectForKey("key" + std::to_string(i)));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->intValue(), i);
    }
    NSMutableDictionary* copy = nullptr;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        copy = NSMutableDictionary::dictionaryWithDictionary(dict);
        copy->retain();
    }
    dict->release();
    EXPECT_EQ(NSCast<NSNumber>(copy->objectForKey("key599"))->intValue(), 599);
    copy->release();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
TEST(NSObjectArenaDeathTest, UseAfterReleaseIsCaughtWhileTheBlockLives) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NSObjectArena arena;
            NSObjectArena::Scope scope(arena);
            auto* keep = new Sized<16>(1);
            auto* gone = new Sized<16>(2);
            gone->release();
            volatile unsigned char b = reinterpret_cast<volatile unsigned char*>(gone)[20];
            (void)b;
            keep->release();
        },
        "use-after-poison");
}

TEST(NSObjectArenaDeathTest, ReadingPastAPieceIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NSObjectArena arena;
            NSObjectArena::Scope scope(arena);
            auto* piece = static_cast<unsigned char*>(NSObjectArena::allocate(40));
            volatile unsigned char b = piece[44];  // in the piece's padding
            (void)b;
            NSObjectArena::deallocate(piece, 40);
        },
        "use-after-poison");
}
#endif
#endif
