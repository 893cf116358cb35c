#pragma once
// An immutable block of bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSObject.h"

class NSData : public NSObject {
    NS_CLASS(NSData, NSObject)

    // Autoreleased; the file and Base64 factories answer nullptr on failure.
    static NSData* data();
    static NSData* dataWithBytes(const void* bytes, std::size_t length);
    static NSData* dataWithData(const NSData* other);
    static NSData* dataWithContentsOfFile(const std::string& path);
    static NSData* dataWithBase64EncodedString(const std::string& text);

    bool initWithBytes(const void* bytes, std::size_t length);
    bool initWithData(const NSData* other);
    // False when the file cannot be read.
    bool initWithContentsOfFile(const std::string& path);
    // Standard Base64 ("+", "/", "=" padding). Whitespace anywhere is skipped;
    // unpadded input is accepted when its length leaves 2 or 3 characters in
    // the last group. Fails on any other character, on padding that is not at
    // the end or not completing a group, and on a dangling single character.
    bool initWithBase64EncodedString(const std::string& text);

    // nullptr for empty data.
    const void* bytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::size_t length() const { return bytes_.size(); }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }
    bool isEqualToData(const NSData* other) const { return other && other->bytes_ == bytes_; }

    // Standard Base64 with padding, on one line.
    std::string base64EncodedString() const;

    // Atomically: through a temporary file renamed over the target.
    bool writeToFile(const std::string& path, bool atomically) const;

    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    // Hexadecimal in groups of four bytes: "<0001feff 10>".
    std::string description() const override;
    NSObject* copyWithZone(void*) const override;
    NSObject* mutableCopyWithZone(void*) const override;

protected:
    std::vector<uint8_t> bytes_;
};

// Encodes and decodes Base64 for callers that hold plain bytes.
std::string NSBase64Encode(const void* bytes, std::size_t length);
// False on malformed input (see initWithBase64EncodedString).
bool NSBase64Decode(std::string_view text, std::vector<uint8_t>& out);
