#pragma once
// Blobs stored on the server in the client's serialized form: either the
// bytes themselves, or "ZARIRAR0", the inflated size (signed 32-bit,
// little-endian) and a zlib stream. Serialized bytes come from the server
// and are untrusted: a size claim that is negative or above kMaxUncompressedSize
// is refused before anything is allocated for it. Plain bytes that begin
// with the magic are stored behind a header of size 0, so they read back
// as they were.
#include <cstddef>
#include <cstdint>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "Foundation/NSData.h"

class OFCompressableData : public NSObject {
    NS_CLASS(OFCompressableData, NSObject)

    // Four times what one upload may hold: more is never a blob of ours.
    static constexpr int32_t kMaxUncompressedSize = 4 * 262144;
    static constexpr std::size_t kHeaderSize = 12;

    // Autoreleased; a copy of the bytes, compressed when asked and worth it.
    static OFCompressableData* dataWithBytes(const void* bytes, std::size_t length, bool compress);
    static OFCompressableData* dataWithNSData(NSData* data, bool compress);
    // Reads the header when there is one; nullptr when its size claim is refused.
    static OFCompressableData* dataWithSerializedData(NSData* data);
    static NSData* serializedDataFromData(NSData* data);
    // nullptr when the blob cannot be read (a refused size, a broken stream).
    static NSData* uncompressedDataFromSerializedData(NSData* data);

    void compress();
    // Inflates in place; nothing changes when inflation fails.
    void uncompress();
    // nullptr when inflation fails.
    NSData* uncompressedData() const;
    NSData* serializedData() const;
    std::size_t length() const;

    NSData* data() const { return data_; }
    void setData(NSData* data) { data_ = data; }
    // 0: data is stored as it stands.
    int32_t uncompressedSize() const { return uncompressedSize_; }

    // Process-wide switches, set by the client's start-up.
    static void setDisableCompression(bool disable);
    static void setVerbose(bool verbose);
    static bool disableCompression();
    static bool verbose();

    // A bare zlib stream (the legacy headerless format) inflated to at most
    // kMaxUncompressedSize bytes; nullptr when it is broken or larger.
    static NSData* inflateBounded(const void* bytes, std::size_t length);

private:
    Ref<NSData> data_;
    int32_t uncompressedSize_ = 0;
};
