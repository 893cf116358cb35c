#include "OFJsonParser.h"

#include <yajl/yajl_parse.h>

#include <cstdint>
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

Ref<NSObject> OFJsonParser::stringValue(const char* bytes, std::size_t length) {
    auto make = [&] {
        return Ref<NSString>::adopt(NSMake<NSString>([&](NSString* str) { return str->initWithBytes(bytes, length); }));
    };
    if (length > kShortTextLength) return Ref<NSObject>::adopt(make().detach());
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    const std::size_t at = (h ^ (h >> 16)) & (kShortTextSlots - 1);
    Ref<NSString>& slot = shortTexts_[at];
    if (slot && slot->string() == std::string_view(bytes, length)) {
        shortTextMisses_[at] = 0;
        return Ref<NSObject>(slot.get());
    }
    // A slot is taken over only after a run of misses: a column of distinct
    // values (ids, counts) then mostly makes plain owned strings, whose
    // counts no other reference touches, instead of trading the slot's hold
    // on every value.
    if (slot && ++shortTextMisses_[at] < kShortTextPatience) return Ref<NSObject>::adopt(make().detach());
    shortTextMisses_[at] = 0;
    slot = make();
    return Ref<NSObject>(slot.get());
}

bool OFJsonParser::init() {
    auto* cb = new yajl_callbacks{onNull, onBoolean, nullptr, nullptr, onNumber, onString,
                                  onStartMap, onMapKey, onEndMap, onStartArray, onEndArray};
    callbacks_ = cb;
    yajl_handle h = yajl_alloc(cb, nullptr, this);
    if (!h) return false;
    yajl_config(h, yajl_allow_comments, 1);
    handle_ = h;
    return true;
}

OFJsonParser::~OFJsonParser() {
    if (handle_) yajl_free(static_cast<yajl_handle>(handle_));
    delete static_cast<yajl_callbacks*>(callbacks_);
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
