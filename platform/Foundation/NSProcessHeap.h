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

    // Hands every free page the heap holds back to the system at once, for a
    // moment when a large part of the program has just gone (a screen set
    // closed) and will not soon be built again: what it freed would otherwise
    // stay resident up to kKeptFreeBytes. Answers false where the C library
    // cannot (or the heap is not its own, as under a sanitizer).
    static bool returnFreedMemory();
    // Schedules returnFreedMemory on the main run loop's next turn, after the
    // objects the current turn lets go have been released. Calls made before
    // that turn come to one return.
    static void returnFreedMemorySoon();
    // How many times the heap was handed back through returnFreedMemorySoon.
    static unsigned returnedCount();
};
