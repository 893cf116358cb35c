#include "Foundation/NSProcessHeap.h"

#include <atomic>

#include "Foundation/NSRunLoop.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BIRD_HEAP_IS_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BIRD_HEAP_IS_SANITIZERS 1
#endif
#endif

namespace {
std::atomic<bool> g_returnScheduled{false};
std::atomic<unsigned> g_returned{0};
}  // namespace

bool NSProcessHeap::keepFreedMemory() {
#if defined(__GLIBC__)
    // The order matters little, but each call must succeed for the heap to
    // behave as described; a fixed mapping threshold also stops glibc from
    // moving it (and the trim threshold with it) as large blocks come and go.
    bool ok = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock)) == 1;
    ok = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeBytes)) == 1 && ok;
    ok = mallopt(M_TOP_PAD, static_cast<int>(kGrowthPad)) == 1 && ok;
    return ok;
#else
    return false;
#endif
}

bool NSProcessHeap::returnFreedMemory() {
#if defined(__GLIBC__) && !defined(BIRD_HEAP_IS_SANITIZERS)
    // Also gives back the free pages inside the heap, not only its top.
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

void NSProcessHeap::returnFreedMemorySoon() {
    if (g_returnScheduled.exchange(true)) return;
    NSRunLoop::mainRunLoop()->perform([] {
        g_returnScheduled = false;
        returnFreedMemory();
        ++g_returned;
    });
}

unsigned NSProcessHeap::returnedCount() { return g_returned.load(); }
