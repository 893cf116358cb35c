#include "OFJsonCoder.h"

#include <yajl/yajl_gen.h>
#include <yajl/yajl_parse.h>

#include <cmath>
#include <map>
#include <mutex>
#include <typeinfo>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFDateFormatter.h"
#include "OFJsonCoding.h"
#include "OFJsonDocumentReader.h"
#include "OFJsonObjectContext.h"
#include "OFJsonObjectValue.h"
#include "OFJsonParser.h"
#include "OFJsonValueType.h"
#include "OFLogging.h"

NS_IMPLEMENT_CLASS(OFJsonCoder, NSObject)

namespace {
// Filled while the program starts, read afterwards.
std::map<std::string, OFJsonClassRecord, std::less<>>& codingClassRegistry() {
    static std::map<std::string, OFJsonClassRecord, std::less<>> r;
    return r;
}
yajl_gen gen(void* g) { return static_cast<yajl_gen>(g); }
}  // namespace

void OFJsonCoder::registerClass(NSClass* klass, const std::string& jsonClassName, NSMutableDictionary* valueMap) {
    auto& r = codingClassRegistry();
    if (r.count(jsonClassName)) return;
    r[jsonClassName] = OFJsonClassRecord{klass, valueMap};
}

const OFJsonClassRecord* OFJsonCoder::registeredClass(std::string_view jsonClassName) {
    auto& r = codingClassRegistry();
    auto it = r.find(jsonClassName);
    return it == r.end() ? nullptr : &it->second;
}

// The decoder's own event table: yajl calls the coder directly, with no
// stop at the parser and no virtual call per event (a document's events are
// most of a decode's calls). The same steps as the parser's own table.
namespace {
OFJsonCoder* coderOf(void* ctx) { return static_cast<OFJsonCoder*>(ctx); }

int decodeNull(void* ctx) {
    OFJsonCoder* c = coderOf(ctx);
    c->OFJsonCoder::jsonParserDidEncounterNull(c->parser());
    return 1;
}
int decodeBoolean(void* ctx, int b) {
    OFJsonCoder* c = coderOf(ctx);
    c->OFJsonCoder::jsonParserDidEncounterOwnedValue(c->parser(), Ref<NSObject>(c->parser()->booleanValue(b != 0)));
    return 1;
}
int decodeText(void* ctx, const char* s, size_t n) {
    OFJsonCoder* c = coderOf(ctx);
    c->OFJsonCoder::jsonParserDidEncounterOwnedValue(c->parser(), c->parser()->stringValue(s, n));
    return 1;
}
int decodeString(void* ctx, const unsigned char* s, size_t n) {
    return decodeText(ctx, reinterpret_cast<const char*>(s), n);
}
int decodeMapKey(void* ctx, const unsigned char* s, size_t n) {
    OFJsonCoder* c = coderOf(ctx);
    c->OFJsonCoder::jsonParserDidEncounterKeyText(c->parser(), std::string_view(reinterpret_cast<const char*>(s), n));
    return 1;
}
int decodeStartMap(void* ctx) {
    OFJsonCoder* c = coderOf(ctx);
    if (!c->parser()->enterLevel()) return 0;
    c->OFJsonCoder::jsonParserDidStartObject(c->parser());
    return 1;
}
int decodeEndMap(void* ctx) {
    OFJsonCoder* c = coderOf(ctx);
    c->parser()->leaveLevel();
    c->OFJsonCoder::jsonParserDidEndObject(c->parser());
    return 1;
}
int decodeStartArray(void* ctx) {
    OFJsonCoder* c = coderOf(ctx);
    if (!c->parser()->enterLevel()) return 0;
    c->OFJsonCoder::jsonParserDidStartArray(c->parser());
    return 1;
}
int decodeEndArray(void* ctx) {
    OFJsonCoder* c = coderOf(ctx);
    c->parser()->leaveLevel();
    c->OFJsonCoder::jsonParserDidEndArray(c->parser());
    return 1;
}
const yajl_callbacks kDecodeEvents{decodeNull,     decodeBoolean, nullptr,      nullptr,          decodeText,    decodeString,
                                   decodeStartMap, decodeMapKey,  decodeEndMap, decodeStartArray, decodeEndArray};
}  // namespace

bool OFJsonCoder::init() {
    parser_ = Ref<OFJsonParser>::adopt(
        NSMake<OFJsonParser>([this](OFJsonParser* p) { return p->initWithCallbacks(&kDecodeEvents, this); }));
    if (!parser_) return false;
    parser_->setDelegate(this);
    null_ = NSNull::null();
    objectContextStack_.reserve(8);
    return true;
}

OFJsonCoder::~OFJsonCoder() {
    if (generator_) yajl_gen_free(gen(generator_));
    if (parser_) parser_->setDelegate(nullptr);
}

// --- encoding ------------------------------------------------------------------

std::string OFJsonCoder::encodeObject(NSObject* object) {
    OFJsonCoder* coder = NSCreate<OFJsonCoder>();
    coder->beginEncode();
    coder->internalEncodeObject(object);
    coder->finishEncode();
    return coder->encodedJson_;
}

NSData* OFJsonCoder::encodeObjectToData(NSObject* object) {
    OFJsonCoder* coder = NSCreate<OFJsonCoder>();
    coder->beginEncode();
    coder->internalEncodeObject(object);
    coder->finishEncodeData();
    return coder->encodedJsonData_;
}

void OFJsonCoder::beginEncode() {
    encodedJson_.clear();
    if (generator_) yajl_gen_free(gen(generator_));
    generator_ = yajl_gen_alloc(nullptr);
    yajl_gen_config(gen(generator_), yajl_gen_beautify, 0);
}

void OFJsonCoder::writeString(std::string_view s) {
    yajl_gen_string(gen(generator_), reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

void OFJsonCoder::internalEncodeObject(NSObject* object) {
    if (!generator_) return;
    yajl_gen g = gen(generator_);
    if (object) {
        // The plain classes a decoded graph is made of, by exact type: a type
        // comparison costs a fraction of the casts below.
        const std::type_info& type = typeid(*object);
        if (type == typeid(NSString)) {
            writeString(static_cast<NSString*>(object)->view());
            return;
        }
        if (type == typeid(NSMutableDictionary) || type == typeid(NSDictionary)) {
            yajl_gen_map_open(g);
            for (auto [key, value] : *static_cast<NSDictionary*>(object)) encodeObject(value, key);
            yajl_gen_map_close(g);
            return;
        }
        if (type == typeid(NSMutableArray) || type == typeid(NSArray)) {
            yajl_gen_array_open(g);
            for (NSObject* element : *static_cast<NSArray*>(object)) internalEncodeObject(element);
            yajl_gen_array_close(g);
            return;
        }
    }
    // Leaves first: strings and numbers are most of a document, and nothing
    // derives from them, so they are never arrays, dictionaries or coding
    // objects; the cross-cast to OFJsonCoding is the dearest test and comes last.
    if (auto* string = NSCast<NSString>(object)) {
        writeString(string->view());
    } else if (auto* number = NSCast<NSNumber>(object)) {
        if (number->isBoolean()) {
            yajl_gen_bool(g, number->boolValue());
        } else if (number->isReal() && !std::isfinite(number->doubleValue())) {
            yajl_gen_null(g);  // JSON has no text for infinities and NaN
        } else {
            std::string digits = number->stringValue();
            yajl_gen_number(g, digits.data(), digits.size());
        }
    } else if (auto* array = NSCast<NSArray>(object)) {
        yajl_gen_array_open(g);
        for (NSObject* element : *array) internalEncodeObject(element);
        yajl_gen_array_close(g);
    } else if (auto* dict = NSCast<NSDictionary>(object)) {
        yajl_gen_map_open(g);
        for (auto [key, value] : *dict) encodeObject(value, key);
        yajl_gen_map_close(g);
    } else if (auto* coding = dynamic_cast<const OFJsonCoding*>(object)) {
        yajl_gen_map_open(g);
        writeString(coding->jsonClassName());
        yajl_gen_map_open(g);
        coding->encodeWithJsonCoder(this);
        yajl_gen_map_close(g);
        yajl_gen_map_close(g);
    } else if (!object || NSCast<NSNull>(object)) {
        yajl_gen_null(g);
    }
}

void OFJsonCoder::encodeObject(NSObject* value, const std::string& key) {
    writeString(key);
    internalEncodeObject(value);
}

void OFJsonCoder::encodeInteger(int value, const std::string& key) { encodeObject(NSNumber::numberWithInt(value), key); }

void OFJsonCoder::encodeInt64(int64_t value, const std::string& key) {
    encodeObject(NSNumber::numberWithLongLong(value), key);
}

void OFJsonCoder::encodeBool(bool value, const std::string& key) {
    writeString(key);
    if (generator_) yajl_gen_bool(gen(generator_), value);
}

void OFJsonCoder::encodeDate(const NSDate* value, const std::string& key) {
    encodeObject(NSString::stringWithString(OFDateFormatter::railsFormatter()->stringFromDate(value)), key);
}

void OFJsonCoder::encodeUrl(const NSURL* value, const std::string& key) {
    encodeObject(value ? NSString::stringWithString(value->absoluteString()) : nullptr, key);
}

void OFJsonCoder::finishEncode() {
    if (!generator_) return;
    const unsigned char* buf = nullptr;
    size_t len = 0;
    yajl_gen_status s = yajl_gen_get_buf(gen(generator_), &buf, &len);
    if (s == yajl_gen_status_ok || s == yajl_gen_generation_complete)
        encodedJson_.assign(reinterpret_cast<const char*>(buf), len);
    yajl_gen_free(gen(generator_));
    generator_ = nullptr;
}

void OFJsonCoder::finishEncodeData() {
    finishEncode();
    encodedJsonData_ = NSData::dataWithBytes(encodedJson_.data(), encodedJson_.size());
}

// --- decoding --------------------------------------------------------------------

NSObject* OFJsonCoder::decodeJson(const std::string& text) { return decodeWholeText(text.data(), text.size()); }

NSObject* OFJsonCoder::decodeJsonFromData(const NSData* data) {
    return data ? decodeWholeText(data->bytes(), data->length()) : nullptr;
}

// The whole text is at hand: it is read in one pass by the document reader,
// not fed to the incremental parser.
NSObject* OFJsonCoder::decodeWholeText(const void* bytes, std::size_t length) {
    OFJsonCoder* coder = NSCreate<OFJsonCoder>();
    if (!coder) return nullptr;
    coder->reserveDecodingStacks();
    {
        // The graph's objects (and whatever a delegate makes meanwhile) share
        // this decode's blocks.
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        OFJsonDocumentReader(*coder).read(static_cast<const char*>(bytes), length);
    }
    return NSAutorelease(NSRetain(coder->rootObject_.get()));
}

// Room for the members of a few open records: a small reply then never grows
// these stacks.
void OFJsonCoder::reserveDecodingStacks() {
    pendingElements_.reserve(32);
}

OFJsonObjectContext* OFJsonCoder::top() const {
    return openContexts_ == 0 ? nullptr : objectContextStack_[openContexts_ - 1].get();
}

// Contexts stay allocated when closed and are reset for the next container at
// their depth: a document costs as many contexts as it is deep.
OFJsonObjectContext* OFJsonCoder::push() {
    if (openContexts_ == objectContextStack_.size()) {
        objectContextStack_.push_back(
            Ref<OFJsonObjectContext>::adopt(NSMake<OFJsonObjectContext>([](OFJsonObjectContext* c) { return c->init(); })));
    } else {
        OFJsonObjectContext* c = objectContextStack_[openContexts_].get();
        c->shape = OFJsonObjectContext::Shape::Undecided;
        c->entries.clear();
        // The rest is set only by a registered class's record: a plain one
        // leaves nothing behind.
        if (c->klassInfo || c->object) [[unlikely]] {
            c->object = nullptr;
            c->unresolvedKey.clear();
            c->hasUnresolvedKey = false;
            c->klassInfo = nullptr;
            c->shouldIgnoreNextMapStart = c->shouldIgnoreNextMapEnd = false;
        }
    }
    return objectContextStack_[openContexts_++].get();
}

Ref<NSObject> OFJsonCoder::pop() {
    if (openContexts_ == 0) return nullptr;
    OFJsonObjectContext* c = objectContextStack_[--openContexts_].get();
    switch (c->shape) {
    case OFJsonObjectContext::Shape::Dictionary: {
        c->entriesHint = c->entries.size();
        Ref<NSObject> done = Ref<NSObject>::adopt(NSMake<NSMutableDictionary>(
            [&](NSMutableDictionary* d) { return d->initWithBuiltEntries(std::move(c->entries)); }));
        c->entries.clear();  // moved from: empty, but said so
        return done;
    }
    case OFJsonObjectContext::Shape::Array: {
        const std::size_t first = c->firstMember;
        Ref<NSObject> done = Ref<NSObject>::adopt(NSMake<NSMutableArray>([&](NSMutableArray* a) {
            return a->initWithMovedObjects(pendingElements_.data() + first, pendingElements_.size() - first);
        }));
        pendingElements_.resize(first);
        return done;
    }
    case OFJsonObjectContext::Shape::Undecided: break;
    }
    return std::move(c->object);
}

void OFJsonCoder::jsonParserDidStartObject(OFJsonParser*) {
    OFJsonObjectContext* t = top();
    if (t && t->shouldIgnoreNextMapStart) {
        t->shouldIgnoreNextMapStart = false;
        return;
    }
    push();
}

// The member waits for its value, its key made once where the dictionary
// will keep it; one a null leaves empty is dropped when the dictionary is made.
static void addPendingMember(OFJsonObjectContext* context, std::string_view key) {
    // Built in place: the key's bytes go straight into the entry's own
    // string, with no temporary entry moved in and dropped.
    context->entries.emplace_back().key.append(key.data(), key.size());
}

void OFJsonCoder::handleKey(OFJsonObjectContext* context, std::string_view key) {
    if (context->shape == OFJsonObjectContext::Shape::Dictionary) {
        addPendingMember(context, key);
        return;
    }
    if (!context->object && context->shape == OFJsonObjectContext::Shape::Undecided) {
        const bool knownPlain = context->hasPlainFirstKey && key == context->plainFirstKey;
        context->klassInfo = knownPlain ? nullptr : registeredClass(key);
        if (context->klassInfo) {
            context->object = context->klassInfo->klass->createInstance();
            context->shouldIgnoreNextMapStart = context->shouldIgnoreNextMapEnd = true;
            context->unresolvedKey.clear();
            context->hasUnresolvedKey = false;
        } else {
            if (!knownPlain) {
                context->plainFirstKey = key;
                context->hasPlainFirstKey = true;
            }
            context->shape = OFJsonObjectContext::Shape::Dictionary;
            context->hasUnresolvedKey = false;
            context->entries.reserve(context->entriesHint);
            addPendingMember(context, key);
            return;
        }
    } else {
        context->unresolvedKey = key;
        context->hasUnresolvedKey = true;
    }
    if (!context->klassInfo) return;
    auto* known = NSCast<OFJsonObjectValue>(context->klassInfo->valueMap->objectForKey(key));
    if (known && !known->objectKlass().empty() && registeredClass(known->objectKlass())) {
        OFJsonObjectContext* nested = push();
        handleKey(nested, known->objectKlass());
        nested->shouldIgnoreNextMapEnd = false;
    }
}

void OFJsonCoder::jsonParserDidEncounterKey(OFJsonParser*, const std::string& key) {
    if (OFJsonObjectContext* t = top()) handleKey(t, key);
}

void OFJsonCoder::jsonParserDidEncounterKeyText(OFJsonParser*, std::string_view key) {
    if (openContexts_ == 0) return;
    OFJsonObjectContext* t = objectContextStack_[openContexts_ - 1].get();
    // Most keys belong to a plain dictionary already under way.
    if (t->shape == OFJsonObjectContext::Shape::Dictionary) [[likely]]
        addPendingMember(t, key);
    else
        handleKey(t, key);
}

void OFJsonCoder::jsonParserDidEncounterValue(OFJsonParser*, NSObject* value) { receive(Ref<NSObject>(value)); }

void OFJsonCoder::jsonParserDidEncounterOwnedValue(OFJsonParser*, Ref<NSObject>&& value) {
    // Most values answer the last key of a plain dictionary under way.
    if (openContexts_ != 0 && value && value.get() != null_) [[likely]] {
        OFJsonObjectContext* t = objectContextStack_[openContexts_ - 1].get();
        if (t->shape == OFJsonObjectContext::Shape::Dictionary && !t->klassInfo && !t->entries.empty()) {
            t->entries.back().value = std::move(value);
            return;
        }
    }
    receive(std::move(value));
}

// A null leaves its member out, and a registered class's field awaiting its
// object gets an empty one. No value is made or counted for it.
void OFJsonCoder::jsonParserDidEncounterNull(OFJsonParser*) {
    OFJsonObjectContext* t = top();
    if (t && t->shouldIgnoreNextMapStart) {
        jsonParserDidStartObject(parser_);
        jsonParserDidEndObject(parser_);
    }
}

void OFJsonCoder::receive(Ref<NSObject>&& value) {
    // A null handed over as a value (a caller of the plain delegate calls).
    if (value.get() == null_) {
        jsonParserDidEncounterNull(parser_);
        return;
    }
    OFJsonObjectContext* t = top();
    if (!value) return;  // an empty object delivers nothing
    if (!t) {
        rootObject_ = std::move(value);
        return;
    }
    if (t->klassInfo) {
        if (!t->hasUnresolvedKey || !t->object) return;
        auto* type = NSCast<OFJsonValueType>(t->klassInfo->valueMap->objectForKey(t->unresolvedKey));
        if (!type) return;
        try {
            type->setValue(value.get(), t->object);
        } catch (const NSException& e) {
            // A server value of the wrong kind for the field: skipped.
            if (e.name() != NSInvalidArgumentException) throw;
            OFLog(kOFLogRankDiagnostic, "JSON value for '%s' does not fit its field: %s", t->unresolvedKey, e.reason());
        }
    } else if (t->shape == OFJsonObjectContext::Shape::Dictionary) {
        if (!t->entries.empty()) t->entries.back().value = std::move(value);
    } else if (t->shape == OFJsonObjectContext::Shape::Array) {
        pendingElements_.push_back(std::move(value));
    }
}

void OFJsonCoder::jsonParserDidStartArray(OFJsonParser*) {
    OFJsonObjectContext* c = push();
    c->shape = OFJsonObjectContext::Shape::Array;
    c->firstMember = pendingElements_.size();
}

void OFJsonCoder::jsonParserDidEndObject(OFJsonParser*) {
    OFJsonObjectContext* t = top();
    if (t && t->shouldIgnoreNextMapEnd) {
        t->shouldIgnoreNextMapEnd = false;
        return;
    }
    if (openContexts_ == 0) return;
    receive(pop());
}

void OFJsonCoder::jsonParserDidEndArray(OFJsonParser*) {
    if (openContexts_ == 0) return;
    receive(pop());
}
