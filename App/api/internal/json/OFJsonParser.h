#pragma once
// yajl's events as delegate calls: nulls as NSNull, booleans as boolean
// NSNumbers, numbers as the NSString of their characters, strings and keys as
// NSStrings. Comments are allowed and strings must be UTF-8. Nesting deeper
// than kOFJsonMaxDepth stops the parse as an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"

class NSData;
class OFJsonParserDelegate;

constexpr int kOFJsonMaxDepth = 128;

class OFJsonParser : public NSObject {
    NS_CLASS(OFJsonParser, NSObject)

    // Declared here and defined apart so that `new OFJsonParser()` does not
    // zero the short-text table first.
    OFJsonParser();
    bool init() override;
    ~OFJsonParser() override;

    // Each answers false after logging (level 100) when the text is not JSON.
    bool parse(const std::string& text);
    bool parseData(const NSData* data);
    bool parseBytes(const void* bytes, std::size_t length);
    // Tells yajl the text has ended.
    bool finishParsing();

    OFJsonParserDelegate* delegate() const { return delegate_; }
    void setDelegate(OFJsonParserDelegate* delegate) { delegate_ = delegate; }

    // Used by the callbacks.
    int depth = 0;
    // Reused for every key a delegate takes as a std::string.
    std::string keyBuffer;
    // The two booleans, made once per parser: numbers are immutable, so a
    // document of many flags shares them.
    NSObject* booleanValue(bool b);
    // A new NSString of the bytes, owned by the caller; a short text met
    // earlier in this parse mostly gives the same immutable string again
    // (records repeat their flags, small numbers and names).
    Ref<NSObject> stringValue(const char* bytes, std::size_t length);

private:
    bool report(int status, const unsigned char* bytes, std::size_t length);

    static constexpr std::size_t kShortTextLength = 15;
    static constexpr std::size_t kShortTextSlots = 256;
    // Misses in a row per slot; the slot changes hands at kShortTextPatience.
    static constexpr unsigned char kShortTextPatience = 4;

    // A short text's bytes packed into two words, zero beyond its length:
    // hashed and compared without a loop or a call, and without touching the
    // string object, which in a large document has long left the cache.
    struct PackedText {
        std::uint64_t low;
        std::uint64_t high;
        bool operator==(const PackedText&) const = default;
    };
    static PackedText pack(const char* bytes, std::size_t length);

    // Short strings made so far, by a hash of their bytes; a later text in the
    // same slot takes it over after kShortTextPatience misses in a row. A
    // slot holds a reference to its string. Only the slots marked in
    // shortTextsUsed_ are initialised: a small reply does not pay for
    // clearing the whole table.
    struct ShortText {
        PackedText text;
        NSString* string;
        unsigned char length;
        unsigned char misses;
    };
    ShortText shortTexts_[kShortTextSlots];
    std::uint64_t shortTextsUsed_[kShortTextSlots / 64] = {};

    Ref<NSObject> booleans_[2];
    void* handle_ = nullptr;
    OFJsonParserDelegate* delegate_ = nullptr;
};
