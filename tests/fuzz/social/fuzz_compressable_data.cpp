// Stored blobs from the server read back: whatever the bytes, the reader
// answers nothing or at most the capped size, never allocating what a header
// claims beyond it; the legacy headerless inflation obeys the same cap.
#include <cstddef>
#include <cstdint>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "OFCompressableData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSData* input = NSData::dataWithBytes(data, size);
    OFCompressableData* read = OFCompressableData::dataWithSerializedData(input);
    NSData* plain = OFCompressableData::uncompressedDataFromSerializedData(input);
    const std::size_t cap = OFCompressableData::kMaxUncompressedSize;
    if (plain && plain->length() > cap && plain->length() != size) __builtin_trap();
    if (read && read->uncompressedSize() > 0 && plain && plain->length() > std::size_t(read->uncompressedSize()))
        __builtin_trap();
    if (read && read->uncompressedSize() == 0 && plain && size >= 12 && plain->length() + 12 != size &&
        plain->length() != size)
        __builtin_trap();
    NSData* legacy = OFCompressableData::inflateBounded(data, size);
    if (legacy && legacy->length() > cap) __builtin_trap();
    // What is read writes back to bytes that read the same.
    if (plain) {
        NSData* again = OFCompressableData::serializedDataFromData(plain);
        NSData* back = OFCompressableData::uncompressedDataFromSerializedData(again);
        if (!back || !back->isEqualToData(plain)) __builtin_trap();
    }
    return 0;
}
