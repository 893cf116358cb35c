// Zip archives from the server, unpacked into a folder: whatever the bytes,
// nothing appears beside that folder, and the unpack stays within its bounds.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "../FuzzScratch.h"
#include "OFZipArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    namespace fs = std::filesystem;
    static const std::string scratch = fuzzScratchDir("fuzz_zip_archive");
    static const bool bounded = [] {
        OFZipArchive::setUnzipLimits(256, 4u << 20);
        return true;
    }();
    (void)bounded;
    const std::string zip = scratch + "/in.zip", out = scratch + "/out/target";
    std::error_code ec;
    fs::remove_all(scratch + "/out", ec);
    fs::create_directories(out, ec);
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    OFZipArchive* archive = NSCreate<OFZipArchive>();
    if (archive->UnzipOpenFile(zip)) archive->UnzipFileTo(out, size % 2 == 0);
    archive->UnzipCloseFile();
    // Only the archive and the target folder may be there.
    for (const auto& entry : fs::directory_iterator(scratch)) {
        std::string name = entry.path().filename().string();
        if (name != "in.zip" && name != "out") __builtin_trap();
    }
    for (const auto& entry : fs::directory_iterator(scratch + "/out"))
        if (entry.path().filename() != "target") __builtin_trap();
    return 0;
}
