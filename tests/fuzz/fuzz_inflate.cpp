// Untrusted compressed resources: zlib/gzip streams, CCZ files and gzip files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Support/ZipUtils.h"

namespace {
// A bound well below the real one keeps each run fast; the code path is the same.
constexpr size_t kBound = size_t(8) << 20;

int memoryFile() {
    static int fd = memfd_create("fuzz_inflate", 0);
    return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const unsigned length = inflateToMemory(data, unsigned(size), &out, kBound);
    if ((length == 0) != (out == nullptr) || length > kBound) std::abort();
    if (length) out[length - 1] ^= 1;  // the whole block is writable
    std::free(out);

    out = nullptr;
    const int cczLength = ccInflateCCZData(data, size, &out, kBound);
    if ((cczLength < 0) != (out == nullptr) || cczLength == 0) std::abort();
    if (cczLength > 0) out[cczLength - 1] ^= 1;
    std::free(out);

    // The gzip reader works on files: feed it an in-memory one.
    const int fd = memoryFile();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    out = nullptr;
    const int gzLength = ccInflateGZipFile(path.c_str(), &out, kBound);
    if ((gzLength < 0) != (out == nullptr) || gzLength > int(kBound)) std::abort();
    if (gzLength > 0) out[gzLength - 1] ^= 1;
    std::free(out);
    return 0;
}
