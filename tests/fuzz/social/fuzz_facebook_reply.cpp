// The Facebook REST reply reader on untrusted bodies: either an error or a
// value made only of strings, NSNull, dictionaries and arrays.
#include <cstddef>
#include <cstdint>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSString.h"
#include "OFFBRequest.h"

namespace {
// Depth-first over the value; traps on any other kind.
void check(NSObject* value, unsigned depth) {
    if (depth > 300) __builtin_trap();
    if (NSCast<NSString>(value) || NSCast<NSNull>(value)) return;
    if (auto* array = NSCast<NSArray>(value)) {
        for (NSObject* item : *array) check(item, depth + 1);
        return;
    }
    if (auto* dictionary = NSCast<NSDictionary>(value)) {
        for (auto [key, item] : *dictionary) check(item, depth + 1);
        return;
    }
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSError* error = nullptr;
    NSObject* value = OFFBRequest::parseXMLResponse(NSData::dataWithBytes(data, size), &error);
    if ((value == nullptr) == (error == nullptr)) __builtin_trap();
    if (value) check(value, 0);
    return 0;
}
