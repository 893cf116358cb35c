// News manifests from untrusted entry texts: a dictionary or nothing, and the
// touch areas read from whatever strings it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "GameEngineNewsFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSDictionary* manifest =
        GameEngineNewsFeed::manifestFromText(std::string(reinterpret_cast<const char*>(data), size));
    if (!manifest) return 0;
    (void)manifest->intForKey("Version");
    (void)manifest->intForKey("ShowDelay");
    CGRect buy = CGRectFromString(manifest->stringForKey("TouchAreaBuy"));
    CGRect back = CGRectFromString(manifest->stringForKey("TouchAreaBack"));
    (void)CGRectContainsPoint(buy, CGPointMake(1, 1));
    (void)CGRectContainsPoint(back, CGPointMake(1, 1));
    return 0;
}
