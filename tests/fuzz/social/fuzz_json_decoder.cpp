// The JSON decoder on untrusted bytes. What it decodes encodes to JSON that
// decodes again; without empty objects (which decode to nothing) the text is
// then stable. A whole text, read in one pass, gives the graph the
// incremental parser gives when fed the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "OFJsonCoder.h"
#include "OFJsonObjectContext.h"
#include "OFJsonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSObject* decoded = OFJsonCoder::decodeJsonFromData(NSData::dataWithBytes(data, size));
    auto* fed = NSCreate<OFJsonCoder>();
    fed->parser()->parseBytes(data, size);
    if (!decoded != !fed->rootObject()) __builtin_trap();
    if (!decoded) return 0;
    std::string once = OFJsonCoder::encodeObject(decoded);
    if (OFJsonCoder::encodeObject(fed->rootObject()) != once) __builtin_trap();
    NSObject* again = OFJsonCoder::decodeJson(once);
    if (!again) {
        if (once != "{}") __builtin_trap();
        return 0;
    }
    if (once.find("{}") == std::string::npos && OFJsonCoder::encodeObject(again) != once) __builtin_trap();
    return 0;
}
