#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "Foundation/Ref.h"

class NSObject;
class OFJsonParser;

// Receives the parse events of an OFJsonParser.
class OFJsonParserDelegate {
public:
    virtual ~OFJsonParserDelegate() = default;
    virtual void jsonParserDidStartObject(OFJsonParser* parser) = 0;
    virtual void jsonParserDidEndObject(OFJsonParser* parser) = 0;
    virtual void jsonParserDidStartArray(OFJsonParser* parser) = 0;
    virtual void jsonParserDidEndArray(OFJsonParser* parser) = 0;
    virtual void jsonParserDidEncounterKey(OFJsonParser* parser, const std::string& key) = 0;
    virtual void jsonParserDidEncounterValue(OFJsonParser* parser, NSObject* value) = 0;

    // What the parser calls. A delegate that builds a graph overrides these to
    // take a key without copying it and a new value without retaining it
    // again; the defaults give the calls above.
    // `key` is valid during the call only.
    virtual void jsonParserDidEncounterKeyText(OFJsonParser* parser, std::string_view key);
    // The value the parser made (or a shared one, retained for the delegate).
    virtual void jsonParserDidEncounterOwnedValue(OFJsonParser* parser, Ref<NSObject>&& value) {
        jsonParserDidEncounterValue(parser, value.get());
    }
    // A null; the default gives the shared NSNull as a value.
    virtual void jsonParserDidEncounterNull(OFJsonParser* parser);
};
