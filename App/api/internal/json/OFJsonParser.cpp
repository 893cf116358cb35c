#include "OFJsonParser.h"

#include <yajl/yajl_parse.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "Foundation/NSData.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "OFJsonParserDelegate.h"
#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFJsonParser, NSObject)

namespace {

OFJsonParser* parserOf(void* ctx) { return static_cast<OFJsonParser*>(ctx); }

// A shared value (null, the booleans): the delegate gets its own reference.
void sharedValue(void* ctx, NSObject* v) {
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidEncounterOwnedValue(parserOf(ctx), Ref<NSObject>(v));
}

// Values are made owned and handed over: a delegate keeps what it takes, and
// a document of a million values does not fill the autorelease pool.
void ownedString(void* ctx, const void* s, size_t n) {
    OFJsonParser* p = parserOf(ctx);
    if (auto* d = p->delegate()) d->jsonParserDidEncounterOwnedValue(p, p->stringValue(static_cast<const char*>(s), n));
}

int onNull(void* ctx) {
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidEncounterNull(parserOf(ctx));
    return 1;
}
int onBoolean(void* ctx, int b) {
    sharedValue(ctx, parserOf(ctx)->booleanValue(b != 0));
    return 1;
}
int onNumber(void* ctx, const char* s, size_t n) {
    ownedString(ctx, s, n);
    return 1;
}
int onString(void* ctx, const unsigned char* s, size_t n) {
    ownedString(ctx, s, n);
    return 1;
}
int onMapKey(void* ctx, const unsigned char* s, size_t n) {
    OFJsonParser* p = parserOf(ctx);
    if (auto* d = p->delegate()) d->jsonParserDidEncounterKeyText(p, std::string_view(reinterpret_cast<const char*>(s), n));
    return 1;
}
int onStartMap(void* ctx) {
    if (++parserOf(ctx)->depth > kOFJsonMaxDepth) return 0;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidStartObject(parserOf(ctx));
    return 1;
}
int onEndMap(void* ctx) {
    --parserOf(ctx)->depth;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidEndObject(parserOf(ctx));
    return 1;
}
int onStartArray(void* ctx) {
    if (++parserOf(ctx)->depth > kOFJsonMaxDepth) return 0;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidStartArray(parserOf(ctx));
    return 1;
}
int onEndArray(void* ctx) {
    --parserOf(ctx)->depth;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidEndArray(parserOf(ctx));
    return 1;
}

}  // namespace

NSObject* OFJsonParser::booleanValue(bool b) {
    Ref<NSObject>& slot = booleans_[b ? 1 : 0];
    if (!slot) slot = Ref<NSObject>::adopt(NSMake<NSNumber>([&](NSNumber* num) { return num->initWithBool(b); }));
    return slot.get();
}

OFJsonParser::PackedText OFJsonParser::pack(const char* bytes, std::size_t length) {
    // Overlapping loads cover every length with no byte read outside the text;
    // the overlap repeats bytes at their own places, so OR-ing them is exact.
    auto load8 = [](const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    auto load4 = [](const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return std::uint64_t(v);
    };
    PackedText t{0, 0};
    if (length >= 8) {
        t.low = load8(bytes);
        if (length > 8) t.high = load8(bytes + length - 8) >> (8 * (16 - length));
    } else if (length >= 4) {
        t.low = load4(bytes) | (load4(bytes + length - 4) << (8 * (length - 4)));
    } else if (length > 0) {
        const auto byte = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i); };
        t.low = byte(0) | byte(length / 2) | byte(length - 1);
    }
    return t;
}

Ref<NSObject> OFJsonParser::stringValue(const char* bytes, std::size_t length) {
    auto make = [&] {
        return Ref<NSString>::adopt(NSMake<NSString>([&](NSString* str) { return str->initWithBytes(bytes, length); }));
    };
    if (length > kShortTextLength) return Ref<NSObject>::adopt(make().detach());
    const PackedText text = pack(bytes, length);
    // The top bits of a product depend on every bit of the word.
    const std::uint64_t h = text.low * 0x9E3779B97F4A7C15ull + (text.high ^ length) * 0xC2B2AE3D27D4EB4Full;
    static_assert(kShortTextSlots == 256, "the slot is the hash's top 8 bits");
    const std::size_t at = h >> (64 - 8);
    ShortText& slot = shortTexts_[at];
    std::uint64_t& used = shortTextsUsed_[at / 64];
    const std::uint64_t bit = std::uint64_t(1) << (at % 64);
    if (used & bit) {
        if (slot.length == length && slot.text == text) {
            slot.misses = 0;
            return Ref<NSObject>(slot.string);
        }
        // A slot is taken over only after a run of misses: a column of
        // distinct values (ids, counts) then mostly makes plain owned strings,
        // whose counts no other reference touches, instead of trading the
        // slot's hold on every value.
        if (++slot.misses < kShortTextPatience) return Ref<NSObject>::adopt(make().detach());
    }
    // Made before the slot changes: a failure leaves the table as it was.
    NSString* made = make().detach();
    if (used & bit) slot.string->release();
    used |= bit;
    slot.text = text;
    slot.string = made;
    slot.length = static_cast<unsigned char>(length);
    slot.misses = 0;
    return Ref<NSObject>(made);
}

OFJsonParser::OFJsonParser() = default;

namespace {
// One table for every parser: the callbacks reach their parser through yajl's context.
const yajl_callbacks kCallbacks{onNull,     onBoolean, nullptr,  nullptr,      onNumber,  onString,
                                onStartMap, onMapKey,  onEndMap, onStartArray, onEndArray};
}  // namespace

bool OFJsonParser::init() {
    yajl_handle h = yajl_alloc(&kCallbacks, nullptr, this);
    if (!h) return false;
    yajl_config(h, yajl_allow_comments, 1);
    handle_ = h;
    return true;
}

OFJsonParser::~OFJsonParser() {
    for (std::size_t word = 0; word < kShortTextSlots / 64; ++word) {
        for (std::uint64_t bits = shortTextsUsed_[word]; bits; bits &= bits - 1)
            shortTexts_[word * 64 + std::size_t(__builtin_ctzll(bits))].string->release();
    }
    if (handle_) yajl_free(static_cast<yajl_handle>(handle_));
}

bool OFJsonParser::report(int status, const unsigned char* bytes, std::size_t length) {
    if (status == yajl_status_ok) return true;
    auto h = static_cast<yajl_handle>(handle_);
    if (OFLogging::shouldLog(kOFLogRankDiagnostic)) {
        unsigned char* text = yajl_get_error(h, bytes ? 1 : 0, bytes, length);
        NSLog("Could not parse JSON data: %s", reinterpret_cast<const char*>(text));
        yajl_free_error(h, text);
    }
    return false;
}

bool OFJsonParser::parseBytes(const void* bytes, std::size_t length) {
    if (!handle_) return false;
    auto* b = static_cast<const unsigned char*>(bytes);
    return report(yajl_parse(static_cast<yajl_handle>(handle_), b, length), b, length);
}

bool OFJsonParser::parse(const std::string& text) { return parseBytes(text.data(), text.size()); }

bool OFJsonParser::parseData(const NSData* data) {
    return data ? parseBytes(data->bytes(), data->length()) : parseBytes("", 0);
}

bool OFJsonParser::finishParsing() {
    if (!handle_) return false;
    return report(yajl_complete_parse(static_cast<yajl_handle>(handle_)), nullptr, 0);
}
