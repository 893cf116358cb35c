#pragma once
// A growable block of bytes.
#include "Foundation/NSData.h"

class NSMutableData : public NSData {
    NS_CLASS(NSMutableData, NSData)

    // Autoreleased.
    static NSMutableData* data();
    static NSMutableData* dataWithBytes(const void* bytes, std::size_t length);
    static NSMutableData* dataWithData(const NSData* other);
    // `length` zero bytes.
    static NSMutableData* dataWithLength(std::size_t length);
    static NSMutableData* dataWithContentsOfFile(const std::string& path);

    bool initWithLength(std::size_t length);

    // nullptr for empty data.
    void* mutableBytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
    // The bytes may lie inside this data itself.
    void appendBytes(const void* bytes, std::size_t length);
    void appendData(const NSData* other);
    // Grows with zero bytes or cuts.
    void setLength(std::size_t length) { bytes_.resize(length); }
    void increaseLengthBy(std::size_t extra) { bytes_.resize(bytes_.size() + extra); }
    // Room for this many bytes in all, so appending up to it never moves them.
    void reserveCapacity(std::size_t capacity) { bytes_.reserve(capacity); }

    // A copy is immutable.
    NSObject* copyWithZone(void*) const override;
};
