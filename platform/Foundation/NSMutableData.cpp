/*
 * Sizes and extends the byte vector inherited from NSData. Both append methods end in appendBytes,
 * which copes with a source inside the buffer that is about to grow.
 */
#include "Foundation/NSMutableData.h"

#include <cstring>

NS_IMPLEMENT_CLASS(NSMutableData, NSData)

NSMutableData* NSMutableData::data() { return NSCreate<NSMutableData>(); }

NSMutableData* NSMutableData::dataWithBytes(const void* bytes, std::size_t length) {
    return NSMakeAutoreleased<NSMutableData>([&](NSMutableData* d) { return d->initWithBytes(bytes, length); });
}

NSMutableData* NSMutableData::dataWithData(const NSData* other) {
    return NSMakeAutoreleased<NSMutableData>([&](NSMutableData* d) { return d->initWithData(other); });
}

NSMutableData* NSMutableData::dataWithLength(std::size_t length) {
    return NSMakeAutoreleased<NSMutableData>([&](NSMutableData* d) { return d->initWithLength(length); });
}

NSMutableData* NSMutableData::dataWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSMutableData>([&](NSMutableData* d) { return d->initWithContentsOfFile(path); });
}

bool NSMutableData::initWithLength(std::size_t length) {
    // Replaces whatever was there, so the result is exactly length zero bytes.
    bytes_.assign(length, 0);
    return true;
}

void NSMutableData::appendBytes(const void* bytes, std::size_t length) {
    // A null source appends nothing, even with a nonzero length.
    if (!length || !bytes) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::size_t old = bytes_.size();
    // Growing may move the buffer the bytes come from, so note where they lie first.
    bool inside = !bytes_.empty() && p >= bytes_.data() && p < bytes_.data() + old;
    // An offset stays valid when the buffer moves, a pointer does not. With 4 bytes held,
    // appending the 2 at offset 1 resizes to 6 and copies from the new data() + 1 to offset 4.
    std::size_t offset = inside ? static_cast<std::size_t>(p - bytes_.data()) : 0;
    bytes_.resize(old + length);
    std::memmove(bytes_.data() + old, inside ? bytes_.data() + offset : p, length);
}

void NSMutableData::appendData(const NSData* other) {
    // The pointer and length are read before the buffer grows, so data can be appended to itself.
    if (other) appendBytes(other->bytes(), other->length());
}

NSObject* NSMutableData::copyWithZone(void*) const {
    return NSMake<NSData>([&](NSData* d) { return d->initWithData(this); });
}
