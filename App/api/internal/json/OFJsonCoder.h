#pragma once
// JSON text to object graphs and back. Plain JSON becomes mutable
// dictionaries and arrays, strings, and boolean numbers; numbers stay the
// strings of their digits and nulls are dropped. An object {"name": {...}}
// whose name is registered becomes an instance of that class, its fields set
// through value types. Encoding writes dictionaries, arrays, strings, numbers
// and OFJsonCoding objects (wrapped as {"name": {fields}}), compactly.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/NSClass.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "OFJsonParserDelegate.h"

class NSData;
class NSDate;
class NSURL;
class OFJsonObjectContext;
class OFJsonParser;

// A registered class: how to make an instance, and its JSON key -> value type map.
struct OFJsonClassRecord {
    NSClass* klass = nullptr;
    Ref<NSMutableDictionary> valueMap;
};

class OFJsonCoder : public NSObject, public OFJsonParserDelegate {
    NS_CLASS(OFJsonCoder, NSObject)

    // Files the map under the name unless the name is taken (the first wins).
    static void registerClass(NSClass* klass, const std::string& jsonClassName, NSMutableDictionary* valueMap);
    // For a class T with static classNameForJsonCoding() and
    // registerJsonValueTypesForDecoding(NSMutableDictionary*).
    template <class T>
    static void registerCodingClass() {
        auto* map = NSMutableDictionary::dictionaryWithCapacity(8);
        T::registerJsonValueTypesForDecoding(map);
        registerClass(T::staticClass(), T::classNameForJsonCoding(), map);
    }
    // nullptr when the name is not registered.
    static const OFJsonClassRecord* registeredClass(std::string_view jsonClassName);

    static std::string encodeObject(NSObject* object);
    static NSData* encodeObjectToData(NSObject* object);
    // Autoreleased result; nullptr when nothing complete was decoded.
    static NSObject* decodeJson(const std::string& text);
    static NSObject* decodeJsonFromData(const NSData* data);

    bool init() override;
    ~OFJsonCoder() override;

    // For encodeWithJsonCoder implementations: each writes the key, then the value.
    virtual void encodeObject(NSObject* value, const std::string& key);
    void encodeInteger(int value, const std::string& key);
    void encodeInt64(int64_t value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeDate(const NSDate* value, const std::string& key);
    void encodeUrl(const NSURL* value, const std::string& key);

    void beginEncode();
    void internalEncodeObject(NSObject* object);
    void finishEncode();
    void finishEncodeData();

    NSObject* rootObject() const { return rootObject_; }
    const std::string& encodedJson() const { return encodedJson_; }
    NSData* encodedJsonData() const { return encodedJsonData_; }
    OFJsonParser* parser() const { return parser_; }

    // OFJsonParserDelegate
    void jsonParserDidStartObject(OFJsonParser* parser) override;
    void jsonParserDidEndObject(OFJsonParser* parser) override;
    void jsonParserDidStartArray(OFJsonParser* parser) override;
    void jsonParserDidEndArray(OFJsonParser* parser) override;
    void jsonParserDidEncounterKey(OFJsonParser* parser, const std::string& key) override;
    void jsonParserDidEncounterValue(OFJsonParser* parser, NSObject* value) override;
    void jsonParserDidEncounterKeyText(OFJsonParser* parser, std::string_view key) override;
    void jsonParserDidEncounterOwnedValue(OFJsonParser* parser, Ref<NSObject>&& value) override;
    void jsonParserDidEncounterNull(OFJsonParser* parser) override;

private:
    static NSObject* decodeWholeText(const void* bytes, std::size_t length);
    void reserveDecodingStacks();
    OFJsonObjectContext* top() const;
    OFJsonObjectContext* push();
    // The closed container's object.
    Ref<NSObject> pop();
    void handleKey(OFJsonObjectContext* context, std::string_view key);
    // Files a finished value in the open container (or as the root); the
    // graph takes the reference.
    void receive(Ref<NSObject>&& value);
    void writeString(std::string_view s);

    Ref<NSObject> rootObject_;
    std::vector<Ref<OFJsonObjectContext>> objectContextStack_;
    // Elements of the open plain arrays, innermost last.
    std::vector<Ref<NSObject>> pendingElements_;
    // The shared null, looked up once per decode.
    NSObject* null_ = nullptr;
    std::size_t openContexts_ = 0;
    Ref<OFJsonParser> parser_;
    void* generator_ = nullptr;
    std::string encodedJson_;
    Ref<NSData> encodedJsonData_;
};
