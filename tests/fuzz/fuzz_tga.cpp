// Untrusted TGA images (tile maps).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Support/TGAlib.h"

// Read by nobody; keeps the pixel walk from being optimised away.
volatile unsigned g_pixelSum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> copy(data, data + size);
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    if (!f) return 0;
    sImageTGA* info = tgaLoadFromStream(f);
    std::fclose(f);
    if (!info) return 0;
    if (info->status == TGA_OK) {
        const size_t bytes = size_t(info->pixelDepth / 8) * size_t(info->width) * size_t(info->height);
        if (!info->imageData || bytes == 0 || info->flipped) std::abort();
        // Every pixel lies inside the block.
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum += info->imageData[i];
        g_pixelSum = sum;
    }
    tgaDestroy(info);
    return 0;
}
