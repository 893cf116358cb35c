// Untrusted PVR texture files: the header and level split, then the upload of
// every level into a real GL texture (where the driver reads the file's bytes).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CCTexturePVR.h"
#include "FuzzGL.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "ccTextureConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    // Claim every optional format so that all table rows reach the upload.
    ccSetTextureDeviceFactsQuery([] {
        CCTextureDeviceFacts facts;
        facts.supportsPVRTC = true;
        facts.supportsBGRA8888 = true;
        return facts;
    });
    // An exact-size copy: reading past it is an error the sanitizer sees.
    std::vector<uint8_t> copy(data, data + size);
    Ref<CCTexturePVR> pvr = Ref<CCTexturePVR>::adopt(new CCTexturePVR());
    if (!pvr->unpackPVRData(copy.data(), copy.size())) return 0;

    // Every level lies inside the file, one after another.
    const uint8_t* expected = copy.data() + kCCPVRHeaderSize;
    for (int i = 0; i < pvr->numberOfMipmaps(); ++i) {
        const ccPVRMipmap level = pvr->mipmap(i);
        if (level.address != expected || level.len == 0) std::abort();
        expected += level.len;
    }
    if (expected > copy.data() + copy.size() || pvr->numberOfMipmaps() >= CC_PVRMIPMAP_MAX) std::abort();

    if (fuzz_gl::ensureContext()) pvr->createGLTexture();
    return 0;
}
