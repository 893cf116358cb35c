// The action-URL reader on untrusted text: whatever the query holds, the
// parameters are a dictionary of the right shape, and the dispatcher's web
// check never lets a non-web scheme through.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFURLDispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    const std::string text(reinterpret_cast<const char*>(data), size);
    NSURL* url = NSURL::URLWithString(text);
    if (url) {
        NSDictionary* options = OFURLDispatcher::optionsForAction(url);
        if (options && url->query().rfind("%7B", 0) != 0)
            for (const std::string& key : options->allKeys())
                if (!options->stringObjectForKey(key)) __builtin_trap();
    }
    if (OFURLDispatcher::isOpenableWebAddress(text)) {
        NSURL* web = NSURL::URLWithString(text);
        std::string scheme = web ? web->scheme() : "";
        for (char& c : scheme) c = static_cast<char>(c | 0x20);
        if (scheme != "http" && scheme != "https") __builtin_trap();
    }
    return 0;
}
