// XML property lists from untrusted bytes: parse, then write and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "PlistRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string error;
    NSObject* root = NSPropertyListSerialization::propertyListWithData(data, size, &error);
    if (!root) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    plist_fuzz::checkRoundTrip(root);
    // The mutable reading gives the same graph.
    NSObject* m = NSPropertyListSerialization::propertyListWithData(data, size, &error, NSPropertyListMutableContainers);
    if (!m || !m->isEqual(root)) __builtin_trap();
    return 0;
}
