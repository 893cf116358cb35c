#pragma once
// Blocks from which the objects made during one parse or decode are carved,
// so that a document costs one allocation per 16 KB block rather than one per
// object, and its objects lie side by side in memory.
//
// Every block lies in one range of address space reserved at first use, and
// is aligned to its size: whether a pointer was carved is a compare against
// the range, and its block's header is found by masking the pointer, so a
// piece carries no prefix and an object made on the heap pays one compare at
// delete. A block counts its live pieces plus the arena's own hold while the
// arena carves from it; whichever release brings the count to zero hands the
// block back to a shared free list (on any thread), from which the next
// arena takes it without faulting fresh pages in. An object kept after the
// rest of its document went keeps its whole block (16 KB), not the document.
//
// What is made while a scope is open on this thread comes from its arena
// whoever makes it (a delegate's objects too); other threads keep using the
// heap. Pieces larger than a quarter block, over-aligned objects, and
// everything once the range is used up, come from the heap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define NS_ARENA_CHECKED_PIECES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NS_ARENA_CHECKED_PIECES 1
#endif
#endif

class NSObjectArena {
public:
    NSObjectArena() = default;
    ~NSObjectArena();
    NSObjectArena(const NSObjectArena&) = delete;
    NSObjectArena& operator=(const NSObjectArena&) = delete;

    static constexpr std::size_t kBlockSize = 16 * 1024;
    static constexpr std::size_t kLargestPiece = kBlockSize / 4;

    // Memory for `size` bytes: carved from this thread's open arena when
    // there is one, else ::operator new. Throws std::bad_alloc.
    static void* allocate(std::size_t size) {
        if (NSObjectArena* arena = current_; arena && size <= kLargestPiece) [[unlikely]]
            return arena->carve(size);
        return ::operator new(size);
    }
    // Gives back what allocate(size) answered, wherever it came from;
    // nothing for nullptr.
    static void deallocate(void* p, std::size_t size) noexcept {
        if (isCarved(p)) [[unlikely]]
            release(p, size);
        else
            heapDelete(p, size);
    }
    static void heapDelete(void* p, [[maybe_unused]] std::size_t size) noexcept {
#if defined(__cpp_sized_deallocation)
        ::operator delete(p, size);
#else
        ::operator delete(p);
#endif
    }
    static void heapDelete(void* p, [[maybe_unused]] std::size_t size, std::align_val_t align) noexcept {
#if defined(__cpp_sized_deallocation)
        ::operator delete(p, size, align);
#else
        ::operator delete(p, align);
#endif
    }

    // While one lives on a thread, pieces that thread gives back are counted
    // against their block there and taken off the block's shared count once
    // per run of pieces from the same block, when the block changes and when
    // the outermost batch ends: dropping a graph laid out block by block
    // then costs one locked step per block, not one per object.
    class BatchedReleases {
    public:
        BatchedReleases() noexcept { ++batching_; }
        ~BatchedReleases() {
            if (--batching_ == 0) flushBatch();
        }
        BatchedReleases(const BatchedReleases&) = delete;
        BatchedReleases& operator=(const BatchedReleases&) = delete;
    };

    // Whether `p` lies in a block (was carved), not on the heap.
    static bool isCarved(const void* p) noexcept {
        const std::uintptr_t size = rangeSize_.load(std::memory_order_acquire);
        return reinterpret_cast<std::uintptr_t>(p) - rangeBase_.load(std::memory_order_relaxed) < size;
    }

    // While a Scope lives, allocate() on its thread carves from `arena`; an
    // inner scope hides an outer one until it ends.
    class Scope {
    public:
        explicit Scope(NSObjectArena& arena) : previous_(current_) { current_ = &arena; }
        ~Scope() { current_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        NSObjectArena* previous_;
    };

    // For a container's storage: carved when made inside a scope (a vector
    // made at its final size during a decode), else the heap; growth after
    // the scope goes to the heap, and each buffer goes back where it came from.
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() noexcept = default;
        template <class U>
        Allocator(const Allocator<U>&) noexcept {}
        T* allocate(std::size_t n) {
            if (n > SIZE_MAX / 2 / sizeof(T)) throw std::bad_array_new_length();
            return static_cast<T*>(NSObjectArena::allocate(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n) noexcept { NSObjectArena::deallocate(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const Allocator<U>&) const noexcept {
            return true;
        }
    };

    // Blocks handed to arenas and not yet back on the free list.
    static std::size_t blocksInUse() noexcept;

private:
    struct Block;
    struct Pool;

    static Pool& pool();
    static bool reserve(Pool& pool);
    static Block* takeBlock();
    static void giveBack(Block* block) noexcept;

    // The common case inline: room left in the current block. With no block
    // used_ is kBlockSize, so the test fails and a block is taken. Under
    // AddressSanitizer every piece takes the road that unpoisons it.
    void* carve(std::size_t size) {
#if !defined(NS_ARENA_CHECKED_PIECES)
        const std::size_t need = size <= 16 ? 16 : (size + 15) & ~std::size_t(15);
        if (used_ + need <= kBlockSize) [[likely]] {
            char* piece = reinterpret_cast<char*>(block_) + used_;
            used_ += need;
            ++pieces_;
            return piece;
        }
#endif
        return carveChecked(size);
    }
    void* carveChecked(std::size_t size);
    void retire() noexcept;
    static void release(void* p, std::size_t size) noexcept;
    static void drop(Block* block) noexcept;
    static void flushBatch() noexcept;

    static inline thread_local NSObjectArena* current_ = nullptr;
    // The open batches on this thread, and the block whose given-back
    // pieces are counted here and not yet taken off its count.
    static inline thread_local unsigned batching_ = 0;
    static inline thread_local Block* batchBlock_ = nullptr;
    static inline thread_local std::uint32_t batchPieces_ = 0;
    static inline std::atomic<std::uintptr_t> rangeBase_{0};
    static inline std::atomic<std::uintptr_t> rangeSize_{0};

    Block* block_ = nullptr;
    std::size_t used_ = kBlockSize;
    std::size_t pieces_ = 0;
};
