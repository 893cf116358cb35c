#include "Foundation/NSObjectArena.h"

#include <sys/mman.h>

#include <cstring>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define NS_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NS_ARENA_ASAN 1
#endif
#endif
#if defined(NS_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// Pieces not handed out, and pieces given back, stay poisoned: a use after
// release is caught even while the rest of the block lives.
#define NS_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define NS_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define NS_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define NS_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct NSObjectArena::Block {
    // Live pieces plus the carving arena's hold.
    std::atomic<std::uint32_t> live;
    std::uint32_t unused;
    // The next block on a free list.
    Block* next;
};

namespace {

constexpr std::size_t kArenaBlockHeader = 16;
// The arena's hold while it carves from a block: more than the pieces a block
// can hold, so that pieces released meanwhile never bring the count to zero,
// and carving needs no atomic step per piece.
constexpr std::uint32_t kHold = 1u << 20;
static_assert(NSObjectArena::kBlockSize / 16 < kHold);
// Address space reserved at first use (pages are committed a chunk at a
// time); smaller reservations are tried when a large one is refused.
constexpr std::size_t kReservations[] = {std::size_t(4) << 30, std::size_t(1) << 30, std::size_t(256) << 20};
constexpr std::size_t kCommitChunk = 64 * NSObjectArena::kBlockSize;
// Free blocks kept with their pages; beyond this, a returned block's pages go
// back to the system (the block stays on a list to be faulted in again).
constexpr std::size_t kKeptWarmBlocks = (std::size_t(64) << 20) / NSObjectArena::kBlockSize;

constexpr std::size_t pieceSize(std::size_t n) { return n <= 16 ? 16 : (n + 15) & ~std::size_t(15); }

}  // namespace

struct NSObjectArena::Pool {
    std::mutex lock;
    bool reserved = false;
    char* fresh = nullptr;      // the first block never handed out
    char* committed = nullptr;  // end of the pages made writable
    char* end = nullptr;        // end of the reservation
    NSObjectArena::Block* warm = nullptr;
    NSObjectArena::Block* cold = nullptr;
    std::size_t warmCount = 0;
    std::atomic<std::size_t> inUse{0};
};

NSObjectArena::Pool& NSObjectArena::pool() {
    static Pool* p = new Pool;  // never destroyed: blocks are released during exit too
    return *p;
}

// The range is published with its size last: a reader that sees the size sees
// the base too, and one that sees no size sees an empty range.
bool NSObjectArena::reserve(Pool& p) {
    p.reserved = true;
    for (std::size_t size : kReservations) {
        void* raw = mmap(nullptr, size + kBlockSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) continue;
        const auto base = (reinterpret_cast<std::uintptr_t>(raw) + kBlockSize - 1) & ~std::uintptr_t(kBlockSize - 1);
        p.fresh = p.committed = reinterpret_cast<char*>(base);
        p.end = p.fresh + size;
#if defined(NS_ARENA_ASAN)
        // Objects on the heap held only by carved objects are not leaks.
        __lsan_register_root_region(p.fresh, size);
#endif
        rangeBase_.store(base, std::memory_order_relaxed);
        rangeSize_.store(size, std::memory_order_release);
        return true;
    }
    return false;
}

NSObjectArena::Block* NSObjectArena::takeBlock() {
    Pool& p = pool();
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        if (p.warm) {
            block = std::exchange(p.warm, p.warm->next);
            --p.warmCount;
        } else if (p.cold) {
            block = std::exchange(p.cold, p.cold->next);
        } else {
            if (!p.reserved && !reserve(p)) return nullptr;
            if (p.fresh == p.committed) {
                if (p.committed == p.end) return nullptr;
                if (mprotect(p.committed, kCommitChunk, PROT_READ | PROT_WRITE) != 0) return nullptr;
                p.committed += kCommitChunk;
            }
            block = reinterpret_cast<Block*>(p.fresh);
            p.fresh += kBlockSize;
        }
    }
    p.inUse.fetch_add(1, std::memory_order_relaxed);
    NS_ARENA_UNPOISON(block, kArenaBlockHeader);
    NS_ARENA_POISON(reinterpret_cast<char*>(block) + kArenaBlockHeader, kBlockSize - kArenaBlockHeader);
    block->live.store(kHold, std::memory_order_relaxed);
    block->next = nullptr;
    return block;
}

void NSObjectArena::giveBack(Block* block) noexcept {
    Pool& p = pool();
#if defined(NS_ARENA_ASAN)
    // Stale pointers in a free block would hide leaks from the leak checker.
    NS_ARENA_UNPOISON(block, kBlockSize);
    std::memset(reinterpret_cast<char*>(block) + kArenaBlockHeader, 0, kBlockSize - kArenaBlockHeader);
    NS_ARENA_POISON(reinterpret_cast<char*>(block) + kArenaBlockHeader, kBlockSize - kArenaBlockHeader);
#endif
    p.inUse.fetch_sub(1, std::memory_order_relaxed);
    bool keepPages;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        keepPages = p.warmCount < kKeptWarmBlocks;
        if (keepPages) {
            block->next = p.warm;
            p.warm = block;
            ++p.warmCount;
            return;
        }
    }
    // The header lives on the page handed back: link the block after.
    madvise(block, kBlockSize, MADV_DONTNEED);
    std::lock_guard<std::mutex> guard(p.lock);
    block->next = p.cold;
    p.cold = block;
}

std::size_t NSObjectArena::blocksInUse() noexcept { return pool().inUse.load(std::memory_order_relaxed); }

NSObjectArena::~NSObjectArena() { retire(); }

void NSObjectArena::retire() noexcept {
    if (!block_) return;
    Block* block = std::exchange(block_, nullptr);
    used_ = kBlockSize;
    const std::uint32_t hold = kHold - std::uint32_t(pieces_);
    // Release order: every write to the block's pieces happens before reuse.
    if (block->live.fetch_sub(hold, std::memory_order_acq_rel) == hold) giveBack(block);
}

void* NSObjectArena::carveChecked(std::size_t size) {
    const std::size_t need = pieceSize(size);
    if (!block_ || used_ + need > kBlockSize) {
        Block* fresh = takeBlock();
        if (!fresh) return ::operator new(size);  // no address space left: the heap
        retire();
        block_ = fresh;
        used_ = kArenaBlockHeader;
        pieces_ = 0;
    }
    char* piece = reinterpret_cast<char*>(block_) + used_;
    used_ += need;
    ++pieces_;
    NS_ARENA_UNPOISON(piece, size);
    return piece;
}

void NSObjectArena::release(void* p, std::size_t size) noexcept {
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kBlockSize - 1));
#if defined(NS_ARENA_ASAN)
    NS_ARENA_UNPOISON(p, size);
    std::memset(p, 0, size);
#endif
    NS_ARENA_POISON(p, pieceSize(size));
    if (batching_ == 0) {
        drop(block);
        return;
    }
    // The block cannot go while pieces counted here are still on its count.
    if (block == batchBlock_) {
        ++batchPieces_;
        return;
    }
    flushBatch();
    batchBlock_ = block;
    batchPieces_ = 1;
}

void NSObjectArena::drop(Block* block) noexcept {
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) giveBack(block);
}

void NSObjectArena::flushBatch() noexcept {
    Block* block = std::exchange(batchBlock_, nullptr);
    if (!block) return;
    const std::uint32_t pieces = std::exchange(batchPieces_, 0);
    if (block->live.fetch_sub(pieces, std::memory_order_acq_rel) == pieces) giveBack(block);
}
