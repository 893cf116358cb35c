#pragma once
#include <string>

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
};
