#pragma once
// Blocks from which the elements of one parse are carved, so that a document
// costs one allocation per block rather than one per element, and its
// elements lie side by side in memory.
//
// Every piece carries a 16-byte prefix naming its block (none for a piece
// made outside a parse). A block counts its live pieces plus the arena's own
// hold while the arena carves from it; whichever release brings the count to
// zero frees it, on any thread. An element kept after the rest of its
// document went keeps only its own block.
#include <atomic>
#include <cstddef>
#include <cstdint>

class OFXmlElementArena {
public:
    OFXmlElementArena() = default;
    ~OFXmlElementArena();
    OFXmlElementArena(const OFXmlElementArena&) = delete;
    OFXmlElementArena& operator=(const OFXmlElementArena&) = delete;

    // Memory for an object of `size` bytes: from this thread's open arena
    // when there is one, else from the heap. Throws std::bad_alloc.
    static void* allocate(std::size_t size);
    // Gives back what allocate(size) answered; nothing for nullptr.
    static void deallocate(void* p, std::size_t size) noexcept;

    // While a Scope lives, allocate() on its thread carves from `arena`.
    class Scope {
    public:
        explicit Scope(OFXmlElementArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OFXmlElementArena* previous_;
    };

    static constexpr std::size_t kBlockSize = 16 * 1024;
    static constexpr std::size_t kPrefix = 16;

private:
    struct Block {
        std::atomic<std::uint32_t> live;
    };
    static constexpr std::size_t kBlockHeader = 16;

    void* carve(std::size_t size);
    static void drop(Block* block) noexcept;

    Block* block_ = nullptr;
    std::size_t used_ = 0;
};
