#pragma once
// How the process's heap gives memory back to the system. A page handed
// back is faulted in and zeroed again the next time a reply is decoded or a
// scene is built, and on a busy machine those faults cost more than the work
// itself (a 10 MB reply's graph took four times as long). An application
// calls this once at start-up: freed memory up to
// kKeptFreeBytes stays with the heap for reuse, and blocks below
// kLargestHeapBlock come from the heap rather than from mappings made and
// unmade for each of them.
#include <cstddef>

struct NSProcessHeap {
    static constexpr size_t kKeptFreeBytes = 64u << 20;
    static constexpr size_t kLargestHeapBlock = 32u << 20;
    static constexpr size_t kGrowthPad = 16u << 20;

    // False where the C library does not take the settings (the heap then
    // behaves as before).
    static bool keepFreedMemory();
};
