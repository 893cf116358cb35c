#pragma once
// What every handler of the feed parser's chain answers: taking the XML
// parser's events over, getting them back from a child, and passing an
// abort up to the root.
#include <optional>
#include <string>

#include "Foundation/NSXMLParser.h"

class FPXMLParserProtocol : public NSXMLParserDelegate {
public:
    virtual void resumeParsing(NSXMLParser* parser, FPXMLParserProtocol* child) = 0;
    // A message of nullopt means "no message".
    virtual void abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) = 0;
    virtual void acceptParsing(NSXMLParser* parser) = 0;
};
