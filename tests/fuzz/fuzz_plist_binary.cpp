// Binary property lists from untrusted bytes: parse, then write as XML and
// read back. Inputs are given the binary header, so that every run exercises
// the binary reader rather than the XML one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "PlistRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.compare(0, 8, "bplist00") != 0) input = "bplist00" + input;
    std::string error;
    NSObject* root = NSPropertyListSerialization::propertyListWithData(input.data(), input.size(), &error);
    if (!root) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    plist_fuzz::checkRoundTrip(root);
    NSObject* m = NSPropertyListSerialization::propertyListWithData(input.data(), input.size(), &error,
                                                                    NSPropertyListMutableContainers);
    if (!m || !m->isEqual(root)) __builtin_trap();
    return 0;
}
