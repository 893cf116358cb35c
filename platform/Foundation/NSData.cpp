/*
 * Implements an immutable byte block together with the Base64 codec it uses. The factories create
 * an object and run the matching init method, whose false result means the object could not be
 * built. File reading and writing are handed to the file helpers, while equality, hashing and the
 * hexadecimal description work directly on the byte vector. The two Base64 functions are
 * free-standing, so callers with plain bytes can use them without an object.
 */
#include "Foundation/NSData.h"

#include <cstring>

#include "Foundation/NSFileIO.h"
#include "Foundation/NSMutableData.h"

NS_IMPLEMENT_CLASS(NSData, NSObject)

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // The decoder relies on a negative value to reject a character, since 0 is the valid value of
    // 'A'.
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string NSBase64Encode(const void* bytes, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits, read off as four 6-bit indexes: "Man" is 0x4D616E, which gives
        // 19, 22, 5, 46 and so "TWFu".
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (length - i == 1) {
        // One leftover byte fills two characters, the low four bits of the second being zero: "M"
        // becomes "TQ==".
        uint32_t v = uint32_t(p[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        // Two leftover bytes fill three characters, the last with two zero bits: "Ma" becomes
        // "TWE=".
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool NSBase64Decode(std::string_view text, std::vector<uint8_t>& out) {
    // Earlier contents are dropped even if decoding fails, and on failure the bytes decoded so far
    // may remain in out.
    out.clear();
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int inGroup = 0;  // characters of the current group of four
    int padding = 0;
    for (unsigned char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding may only complete a group that holds 2 or 3 characters.
            if (inGroup + padding < 2) return false;
            ++padding;
            if (inGroup + padding > 4) return false;
            continue;
        }
        if (padding) return false;  // data after padding
        int v = base64Value(c);
        if (v < 0) return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        if (++inGroup == 4) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
            inGroup = 0;
        }
    }
    // Padding may be left out, but once begun it must complete the group: "TQ" and "TQ==" pass,
    // "TQ=" fails.
    if (padding && inGroup + padding != 4) return false;
    switch (inGroup) {
        case 0: break;
        case 1: return false;  // six bits cannot make a byte
        // Two characters hold 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4
        // is 77, the byte 'M'.
        case 2: out.push_back(static_cast<uint8_t>(acc >> 4)); break;
        case 3:
            // Three characters hold 18 bits, so the two bytes lie above 2 filler bits.
            out.push_back(static_cast<uint8_t>(acc >> 10));
            out.push_back(static_cast<uint8_t>(acc >> 2));
            break;
    }
    return true;
}

NSData* NSData::data() { return NSCreate<NSData>(); }

NSData* NSData::dataWithBytes(const void* bytes, std::size_t length) {
    return NSMakeAutoreleased<NSData>([&](NSData* d) { return d->initWithBytes(bytes, length); });
}

NSData* NSData::dataWithData(const NSData* other) {
    return NSMakeAutoreleased<NSData>([&](NSData* d) { return d->initWithData(other); });
}

NSData* NSData::dataWithContentsOfFile(const std::string& path) {
    return NSMakeAutoreleased<NSData>([&](NSData* d) { return d->initWithContentsOfFile(path); });
}

NSData* NSData::dataWithBase64EncodedString(const std::string& text) {
    return NSMakeAutoreleased<NSData>([&](NSData* d) { return d->initWithBase64EncodedString(text); });
}

bool NSData::initWithBytes(const void* bytes, std::size_t length) {
    // A null pointer is accepted with length 0 and gives empty data.
    if (length && !bytes) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    bytes_.assign(p, p + length);
    return true;
}

bool NSData::initWithData(const NSData* other) {
    // A null source is no failure: the new object simply stays empty.
    if (other) bytes_ = other->bytes_;
    return true;
}

bool NSData::initWithContentsOfFile(const std::string& path) {
    std::string content;
    if (!NSReadWholeFile(path, content)) return false;
    bytes_.assign(content.begin(), content.end());
    return true;
}

bool NSData::initWithBase64EncodedString(const std::string& text) { return NSBase64Decode(text, bytes_); }

std::string NSData::base64EncodedString() const { return NSBase64Encode(bytes_.data(), bytes_.size()); }

bool NSData::writeToFile(const std::string& path, bool atomically) const {
    return atomically ? NSWriteFileAtomically(path, bytes_.data(), bytes_.size())
                      : NSWriteFile(path, bytes_.data(), bytes_.size());
}

bool NSData::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* d = NSCast<NSData>(other);
    return d && d->bytes_ == bytes_;
}

std::size_t NSData::hash() const {
    // FNV-1a over the length and at most the first 80 bytes: cheap for large
    // blocks, and equal data still hashes alike.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    // The length goes in byte by byte, low byte first, so blocks with the same beginning but
    // different lengths feed different input to the hash.
    for (std::size_t n = bytes_.size(), i = 0; i < sizeof n; ++i) mix(static_cast<uint8_t>(n >> (8 * i)));
    // Equal-length blocks that differ only after byte 80 share a hash, and isEqual has to tell
    // them apart.
    for (std::size_t i = 0; i < bytes_.size() && i < 80; ++i) mix(bytes_[i]);
    return static_cast<std::size_t>(h);
}

std::string NSData::description() const {
    static const char hex[] = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i && i % 4 == 0) out += ' ';
        out += hex[bytes_[i] >> 4];
        out += hex[bytes_[i] & 15];
    }
    out += '>';
    return out;
}

// The bytes do not change, so a copy can be the same object with one more reference, which the
// caller must release.
NSObject* NSData::copyWithZone(void*) const { return const_cast<NSData*>(this)->retain(); }

NSObject* NSData::mutableCopyWithZone(void*) const {
    return NSMake<NSMutableData>([&](NSMutableData* d) { return d->initWithData(this); });
}
