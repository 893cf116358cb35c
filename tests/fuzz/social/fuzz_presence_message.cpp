// What presence reads from a pushed message: the resources of its body, and,
// for the other direction, a request body turned into frame text. Neither
// may crash, and frame text never holds a zero byte or a byte that is not
// UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSStringUtilities.h"
#include "OFPaginatedSeries.h"
#include "OFPresenceService.h"
#include "OFResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (OFPaginatedSeries* series = OFPresenceService::readPushedResources(bytes)) {
        for (NSObject* o : *series->objects())
            if (!dynamic_cast<OFResource*>(o)) __builtin_trap();
    }
    std::string text = OFPresenceService::stringFromStreamData(NSData::dataWithBytes(data, size));
    if (size > 0 && text.empty()) __builtin_trap();
    if (!NSStr::isValidUTF8(text) || text.find('\0') != std::string::npos) __builtin_trap();
    return 0;
}
