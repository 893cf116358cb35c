#include "OFJsonParserDelegate.h"

#include "Foundation/NSNull.h"
#include "OFJsonParser.h"

void OFJsonParserDelegate::jsonParserDidEncounterNull(OFJsonParser* parser) {
    jsonParserDidEncounterOwnedValue(parser, Ref<NSObject>(NSNull::null()));
}

void OFJsonParserDelegate::jsonParserDidEncounterKeyText(OFJsonParser* parser, std::string_view key) {
    // One buffer for every key: long keys cost no allocation each.
    parser->keyBuffer.assign(key.data(), key.size());
    jsonParserDidEncounterKey(parser, parser->keyBuffer);
}
