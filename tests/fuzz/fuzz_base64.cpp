// Untrusted Base64 text (particle files carry their images in it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const int length = base64Decode(data, unsigned(size), &out);
    if ((length == 0) != (out == nullptr) || size_t(length) > size * 3 / 4) std::abort();
    if (length) out[length - 1] ^= 1;
    std::free(out);

    // The documented buffer size, exactly, so an overrun is caught.
    auto* exact = static_cast<unsigned char*>(std::malloc(size * 3 / 4 + 1));
    unsigned written = 0;
    base64DecodeInto(data, unsigned(size), exact, &written);
    if (written > size * 3 / 4) std::abort();
    std::free(exact);
    return 0;
}
