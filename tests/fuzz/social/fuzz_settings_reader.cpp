// The settings file reader on untrusted bytes: keys and values are text.
#include <cstddef>
#include <cstdint>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "OFSettingsParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFSettingsParser* p = OFSettingsParser::parserWithData(NSData::dataWithBytes(data, size));
    if (!p || !p->keys()) __builtin_trap();
    for (auto [key, value] : *p->keys())
        if (key.empty() || !NSCast<NSString>(value)) __builtin_trap();
    return 0;
}
