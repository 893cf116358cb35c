// The web-UI manifest text from the server: every item it keeps names a file
// under the cache folder, every global path is an item, and the items are
// filed under their own paths.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFWebViewManifestData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFWebViewManifestData* manifest = NSMakeAutoreleased<OFWebViewManifestData>([](auto* d) { return d->init(); });
    manifest->populateWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& [path, item] : manifest->objects()) {
        if (!OFWebViewManifestData::isSafePath(path) || item->path() != path) __builtin_trap();
        if (path.find('\n') != std::string::npos || item->serverHash().find(' ') != std::string::npos) __builtin_trap();
    }
    for (const auto& g : manifest->globalObjects())
        if (!manifest->itemForPath(g)) __builtin_trap();
    return 0;
}
