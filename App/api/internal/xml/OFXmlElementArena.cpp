/*
 * Hands out memory for XML elements by moving an offset through a block or, for large pieces and
 * when no Scope is open on the thread, from malloc. The prefix before a piece holds its block's
 * address or null, which is how deallocate() chooses between drop() and free() without looking at
 * the current arena. A Scope puts back the arena it replaced, so nested ones must end in reverse
 * order on the thread that opened them.
 */
#include "OFXmlElementArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define OF_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OF_ARENA_ASAN 1
#endif
#endif
#if defined(OF_ARENA_ASAN)
#include <sanitizer/asan_interface.h>
// Pieces not handed out, and pieces given back, stay poisoned: a use after
// release is caught even while the rest of the block lives.
#define OF_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define OF_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define OF_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define OF_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

thread_local OFXmlElementArena* t_current = nullptr;

// Rounds up to a multiple of 16 to keep pieces aligned: 1 gives 16, 16 stays 16, 17 gives 32.
constexpr std::size_t roundUp(std::size_t n) { return (n + 15) & ~std::size_t(15); }

}  // namespace

OFXmlElementArena::~OFXmlElementArena() {
    if (block_) drop(block_);
}

OFXmlElementArena::Scope::Scope(OFXmlElementArena& arena) : previous_(t_current) { t_current = &arena; }

OFXmlElementArena::Scope::~Scope() { t_current = previous_; }

void* OFXmlElementArena::allocate(std::size_t size) {
    if (size > SIZE_MAX - 2 * kPrefix) throw std::bad_alloc();
    // A piece may take a quarter of a block, 4096 bytes with its prefix, so 4080 bytes are carved
    // and 4081 go to malloc. This limits what is wasted at a block's end.
    if (OFXmlElementArena* arena = t_current; arena && roundUp(size) + kPrefix <= kBlockSize / 4)
        return arena->carve(size);
    void* raw = std::malloc(kPrefix + size);
    if (!raw) throw std::bad_alloc();
    *static_cast<Block**>(raw) = nullptr;
    return static_cast<char*>(raw) + kPrefix;
}

void* OFXmlElementArena::carve(std::size_t size) {
    const std::size_t need = kPrefix + roundUp(size);
    if (!block_ || used_ + need > kBlockSize) {
        void* raw = std::malloc(kBlockSize);
        if (!raw) throw std::bad_alloc();
        Block* fresh = new (raw) Block{{1}};  // the arena's hold
        OF_ARENA_POISON(static_cast<char*>(raw) + kBlockHeader, kBlockSize - kBlockHeader);
        // The old block is let go once the new one exists, so a failed malloc leaves the arena as
        // it was.
        if (block_) drop(block_);
        block_ = fresh;
        used_ = kBlockHeader;
    }
    char* piece = reinterpret_cast<char*>(block_) + used_;
    OF_ARENA_UNPOISON(piece, need);
    used_ += need;
    // Relaxed is enough, as the arena's own hold keeps the count above zero here.
    block_->live.fetch_add(1, std::memory_order_relaxed);
    *reinterpret_cast<Block**>(piece) = block_;
    return piece + kPrefix;
}

void OFXmlElementArena::deallocate(void* p, std::size_t size) noexcept {
    if (!p) return;
    char* piece = static_cast<char*>(p) - kPrefix;
    Block* block = *reinterpret_cast<Block**>(piece);
    if (!block) {
        (void)size;
        std::free(piece);
        return;
    }
    // Must come before drop(), which may free the block.
    OF_ARENA_POISON(piece, kPrefix + roundUp(size));
    drop(block);
}

void OFXmlElementArena::drop(Block* block) noexcept {
    // Release order: every write to the block's pieces happens before the free.
    if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        OF_ARENA_UNPOISON(block, kBlockSize);
        std::free(block);
    }
}
