#include "Foundation/NSProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
