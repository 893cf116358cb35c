// Untrusted particle property lists (XML or binary): the loader with every
// setting, the texture by name or from embedded Base64 gzip/zlib image data,
// then a few updates emitting and moving particles and a draw by the quad
// renderer. A bad file must give nil (with a log line), never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CCParticleSystemQuad.h"
#include "CCScheduler.h"
#include "CCTextureCache.h"
#include "CoreGraphics/CGImage.h"
#include "FuzzGL.h"
#include "FuzzScratch.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Support/CGPointExtension.h"

namespace {

// A scratch bundle holding "blob.png" (8 × 8, white), for textures by name.
void prepareBundle() {
    static const bool done = [] {
        const std::string templ = fuzzScratchDir("fuzz_particle");
        const std::vector<uint8_t> white(8 * 8 * 4, 255);
        Ref<CGImage> image = Ref<CGImage>::adopt(
            CGImageCreateWithRGBA(8, 8, white.data(), kCGImageAlphaLast, CGColorSpace::deviceRGB(), 8));
        std::vector<uint8_t> png;
        if (!CGImageWritePNGData(image.get(), png) || !NSWriteFileAtomically(templ + "/blob.png", png.data(), png.size()))
            std::abort();
        NSBundle::setMainBundlePath(templ);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    if (!fuzz_gl::ensureContext()) return 0;
    prepareBundle();
    auto* dict = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(data, size, nullptr));
    if (!dict) return 0;
    // Texture names are bundle resources: a path out of the bundle (a device
    // file, say) is not this loader's input.
    const std::string name = dict->stringForKey("textureFileName");
    if (name.find('/') != std::string::npos) return 0;

    CCParticleSystemQuad* system = NSMakeAutoreleased<CCParticleSystemQuad>(
        [&](CCParticleSystemQuad* s) { return s->initWithDictionary(dict); });
    if (system) {
        if (!system->texture()) std::abort();
        CCNode* parent = CCNode::node();
        parent->addChild(system);
        for (int i = 0; i < 8; ++i) {
            system->update(i % 2 ? 1.0f / 60 : 0.25f);
            if (system->particleIdx() != system->particleCount()) std::abort();
            system->visit();
        }
        system->resetSystem();
        system->update(0);
        system->cleanup();  // off the scheduler
    } else if (quiet.lines().empty()) {
        std::abort();  // refused without saying why
    }
    CCTextureCache::purgeSharedTextureCache();
    CCScheduler::purgeSharedScheduler();
    return 0;
}
