// The element tree from untrusted replies: whatever was built is a sound tree.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSString.h"
#include "OFXmlElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    OFXmlElement* root = OFXmlElement::parseElementsFromData(data, size);
    if (!root) return 0;
    // An explicit stack instead of recursion, so a deeply nested reply cannot exhaust the
    // harness's own call stack.
    std::vector<OFXmlElement*> pending{root};
    while (!pending.empty()) {
        OFXmlElement* e = pending.back();
        pending.pop_back();
        if (e->name().empty()) __builtin_trap();
        // No element name may contain the control character U+0001, so this lookup has to miss; a
        // hit would mean names are matched loosely, for instance by prefix.
        if (e->getChildWithName(e->name() + "\x01") != nullptr) __builtin_trap();
        if (NSDictionary* a = e->attributes())
            for (auto [key, value] : *a)
                if (key.empty() || !NSCast<NSString>(value)) __builtin_trap();
        for (unsigned i = 0; i < e->children()->count(); ++i) pending.push_back(e->getChildAt(i));
    }
    return 0;
}
