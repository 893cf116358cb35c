/*
 * Packs blobs with zlib behind a 12-byte header and unpacks them again. The object's state is a
 * pair: when uncompressedSize_ is 0, data_ holds plain bytes, otherwise data_ is a zlib stream
 * that should inflate to that many bytes. Writing goes through compress() and then
 * serializedData(); reading goes through dataWithSerializedData() and then uncompressedData().
 * inflateBounded() stands apart and serves streams that carry no size.
 */
#include "OFCompressableData.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Foundation/NSData.h"
#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFCompressableData, NSObject)

namespace {
// Atomic, so one thread can set the switches while others pack blobs without a lock.
std::atomic<bool> g_disable{false};
std::atomic<bool> g_verbose{false};
// An array without a terminating zero, so sizeof kMagic is exactly the 8 bytes compared and
// written.
constexpr char kMagic[8] = {'Z', 'A', 'R', 'I', 'R', 'A', 'R', '0'};
}  // namespace

void OFCompressableData::setDisableCompression(bool disable) { g_disable = disable; }
void OFCompressableData::setVerbose(bool verbose) { g_verbose = verbose; }
bool OFCompressableData::disableCompression() { return g_disable; }
bool OFCompressableData::verbose() { return g_verbose; }

OFCompressableData* OFCompressableData::dataWithBytes(const void* bytes, std::size_t length, bool compress) {
    auto* d = NSCreate<OFCompressableData>();
    d->data_ = NSData::dataWithBytes(bytes, length);
    if (compress) d->compress();
    return d;
}

// Null data gives an object with no bytes rather than nullptr.
OFCompressableData* OFCompressableData::dataWithNSData(NSData* data, bool compress) {
    return data ? dataWithBytes(data->bytes(), data->length(), compress) : dataWithBytes(nullptr, 0, compress);
}

// Null input gives an empty object; nullptr is kept for a refused size. The stream itself is not
// checked until it is inflated.
OFCompressableData* OFCompressableData::dataWithSerializedData(NSData* data) {
    auto* d = NSCreate<OFCompressableData>();
    if (!data) return d;
    const auto* p = static_cast<const uint8_t*>(data->bytes());
    // Shorter than a whole header: never headered, read as it stands.
    if (data->length() >= kHeaderSize && std::memcmp(p, kMagic, sizeof kMagic) == 0) {
        // Assembled byte by byte, so the host's byte order does not matter: 00 04 00 00 reads as
        // 1024.
        uint32_t raw = uint32_t(p[8]) | uint32_t(p[9]) << 8 | uint32_t(p[10]) << 16 | uint32_t(p[11]) << 24;
        int32_t size = static_cast<int32_t>(raw);
        // The signed view turns FF FF FF FF into -1, which is refused, as is anything above
        // 1048576.
        if (size < 0 || size > kMaxUncompressedSize) {
            OFLog(kOFLogRankDiagnostic, "ZLIB: Refusing a blob that claims %d bytes", size);
            return nullptr;
        }
        d->uncompressedSize_ = size;
        d->data_ = NSData::dataWithBytes(p + kHeaderSize, data->length() - kHeaderSize);
    } else {
        d->data_ = NSData::dataWithData(data);
    }
    return d;
}

void OFCompressableData::compress() {
    // A nonzero size means data_ is already a zlib stream; compressing it again would lose the
    // original length.
    if (g_disable || !data_ || data_->length() == 0 || uncompressedSize_ != 0) return;
    const uLong length = data_->length();
    // Larger blobs could not be read back under the size cap.
    if (length > uLong(kMaxUncompressedSize)) return;
    // compressBound gives the worst case, so the output fits; compress() then replaces this
    // capacity with the length actually written.
    uLongf compressedLength = compressBound(length);
    std::vector<Bytef> out(compressedLength);
    int rc = ::compress(out.data(), &compressedLength, static_cast<const Bytef*>(data_->bytes()), length);
    if (rc != Z_OK) {
        OFLog(kOFLogRankDiagnostic, "ZLIB: Failed to compress data, error code %d", rc);
        return;
    }
    const unsigned long stored = compressedLength + kHeaderSize;
    // The header counts against the gain: 1000 bytes packed to 980 are stored as 992 and kept, but
    // packed to 990 they would take 1002 and stay plain.
    if (stored < length) {
        if (g_verbose)
            OFLog(kOFLogRankDiagnostic, "ZLIB: Compression ratio for %lu/%d is %d%%", stored, int(length),
                  int(std::lround(double(stored) * 100.0 / double(length))));
        data_ = NSData::dataWithBytes(out.data(), compressedLength);
        uncompressedSize_ = static_cast<int32_t>(length);
    } else if (g_verbose) {
        OFLog(kOFLogRankDiagnostic, "ZLIB: Rejecting compression %lu/%d", stored, int(length));
    }
}

NSData* OFCompressableData::uncompressedData() const {
    if (uncompressedSize_ == 0) return data_ ? NSData::dataWithData(data_) : NSData::data();
    if (uncompressedSize_ < 0 || uncompressedSize_ > kMaxUncompressedSize) return nullptr;
    std::vector<Bytef> out(static_cast<std::size_t>(uncompressedSize_));
    // Capacity going in, real count coming out. A stream longer than its claimed size fails; a
    // complete one that is shorter yields just its own bytes.
    uLongf produced = out.size();
    int rc = ::uncompress(out.data(), &produced, data_ ? static_cast<const Bytef*>(data_->bytes()) : nullptr,
                          data_ ? data_->length() : 0);
    if (rc != Z_OK) {
        OFLog(kOFLogRankDiagnostic, "ZLIB: Failed to uncompress data, error code %d", rc);
        return nullptr;
    }
    return NSData::dataWithBytes(out.data(), produced);
}

void OFCompressableData::uncompress() {
    if (uncompressedSize_ == 0) return;
    if (NSData* plain = uncompressedData()) {
        // Bytes and size change together, since size 0 is what marks data_ as plain.
        data_ = plain;
        uncompressedSize_ = 0;
    }
}

NSData* OFCompressableData::serializedData() const {
    const bool looksHeadered = data_ && data_->length() >= kHeaderSize &&
                               std::memcmp(data_->bytes(), kMagic, sizeof kMagic) == 0;
    // Plain bytes that begin like a header would be misread: they go behind
    // a header of size 0, which reads back as the bytes that follow it.
    if (uncompressedSize_ < 1 && !looksHeadered) return data_ ? data_.get() : NSData::data();
    std::vector<uint8_t> out(kHeaderSize + data_->length());
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    // Plain bytes that look headered get size 0 here. The loop below writes the low byte first:
    // 70000 becomes 70 11 01 00.
    uint32_t size = static_cast<uint32_t>(std::max<int32_t>(uncompressedSize_, 0));
    for (int i = 0; i < 4; ++i) out[8 + i] = uint8_t(size >> (8 * i));
    if (data_->length()) std::memcpy(out.data() + kHeaderSize, data_->bytes(), data_->length());
    return NSData::dataWithBytes(out.data(), out.size());
}

// Counts the blob's bytes once inflated, not the bytes held in data_.
std::size_t OFCompressableData::length() const {
    return uncompressedSize_ != 0 ? std::size_t(uncompressedSize_) : (data_ ? data_->length() : 0);
}

NSData* OFCompressableData::serializedDataFromData(NSData* data) {
    if (g_disable) return data;
    return dataWithNSData(data, true)->serializedData();
}

// With compression disabled a header is not stripped either, so the writer and the reader must use
// the same setting.
NSData* OFCompressableData::uncompressedDataFromSerializedData(NSData* data) {
    if (g_disable) return data;
    OFCompressableData* d = dataWithSerializedData(data);
    return d ? d->uncompressedData() : nullptr;
}

NSData* OFCompressableData::inflateBounded(const void* bytes, std::size_t length) {
    if (!bytes || length == 0) return nullptr;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        OFLog(kOFLogRankDiagnostic, "Error decompressing blob");
        return nullptr;
    }
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(bytes));
    stream.avail_in = static_cast<uInt>(length);
    std::vector<Bytef> out;
    // The stream does not tell its inflated size, so the buffer grows in steps: 100 input bytes
    // give room for 200, then 300, 400 and so on. The floor of 64 spares tiny inputs many rounds.
    std::size_t grow = std::max<std::size_t>(length, 64);
    out.resize(std::min<std::size_t>(2 * length, std::size_t(kMaxUncompressedSize)));
    int rc = Z_OK;
    bool tooLarge = false;
    for (;;) {
        if (stream.total_out == out.size()) {
            // The buffer is full at the cap and the stream has not ended, so it is given up
            // instead of growing further.
            if (out.size() >= std::size_t(kMaxUncompressedSize)) {
                tooLarge = true;
                break;
            }
            out.resize(std::min(out.size() + grow, std::size_t(kMaxUncompressedSize)));
        }
        // Worked out anew each round, because resize() may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        rc = inflate(&stream, Z_SYNC_FLUSH);
        if (rc != Z_OK) break;
        if (stream.avail_in == 0 && stream.avail_out != 0) break;  // truncated stream: no more input
    }
    std::size_t produced = stream.total_out;
    // The loop leaves by break, never by return, so zlib's state is freed on failure too.
    inflateEnd(&stream);
    // A truncated stream leaves the loop with Z_OK, so only Z_STREAM_END counts as complete.
    if (tooLarge || rc != Z_STREAM_END) return nullptr;
    return NSData::dataWithBytes(out.data(), produced);
}
