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
    if (!parserOf(ctx)->enterLevel()) return 0;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidStartObject(parserOf(ctx));
    return 1;
}
int onEndMap(void* ctx) {
    parserOf(ctx)->leaveLevel();
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidEndObject(parserOf(ctx));
    return 1;
}
int onStartArray(void* ctx) {
    if (!parserOf(ctx)->enterLevel()) return 0;
    if (auto* d = parserOf(ctx)->delegate()) d->jsonParserDidStartArray(parserOf(ctx));
    return 1;
}
int onEndArray(void* ctx) {
    parserOf(ctx)->leaveLevel();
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
    // Each value its own string, never one shared across the document: a
    // shared string costs a locked count change on every record that holds
    // it and again when the graph goes, dearer than making the string.
    // Its bytes share the object's piece: one allocation, one copy.
    return Ref<NSObject>::adopt(NSString::newWithBytes(bytes, length));
}

OFJsonParser::OFJsonParser() = default;

namespace {
// One table for every parser: the callbacks reach their parser through yajl's context.
const yajl_callbacks kCallbacks{onNull,     onBoolean, nullptr,  nullptr,      onNumber,  onString,
                                onStartMap, onMapKey,  onEndMap, onStartArray, onEndArray};
}  // namespace

bool OFJsonParser::init() { return initWithCallbacks(&kCallbacks, this); }

bool OFJsonParser::initWithCallbacks(const void* yajlCallbacks, void* context) {
    if (callbacks_ || !yajlCallbacks) return false;
    callbacks_ = yajlCallbacks;
    context_ = context;
    return true;
}

// yajl's handle is made for the first piece of text: a coder that reads
// whole texts with its own reader never needs one, and a decode of a small
// reply would pay for making and freeing it.
bool OFJsonParser::makeHandle() {
    if (handle_) return true;
    if (!callbacks_) return false;
    yajl_handle h = yajl_alloc(static_cast<const yajl_callbacks*>(callbacks_), nullptr, context_);
    if (!h) return false;
    yajl_config(h, yajl_allow_comments, 1);
    handle_ = h;
    return true;
}

OFJsonParser::~OFJsonParser() {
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
    if (!makeHandle()) return false;
    auto* b = static_cast<const unsigned char*>(bytes);
    return report(yajl_parse(static_cast<yajl_handle>(handle_), b, length), b, length);
}

bool OFJsonParser::parse(const std::string& text) { return parseBytes(text.data(), text.size()); }

bool OFJsonParser::parseData(const NSData* data) {
    return data ? parseBytes(data->bytes(), data->length()) : parseBytes("", 0);
}

bool OFJsonParser::finishParsing() {
    if (!makeHandle()) return false;
    return report(yajl_complete_parse(static_cast<yajl_handle>(handle_)), nullptr, 0);
}
