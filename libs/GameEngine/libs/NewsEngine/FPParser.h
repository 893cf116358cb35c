#pragma once
// The root element handler: finds the feed (an RSS 2.0, 0.92 or 0.91 channel,
// or an Atom feed root) and turns the XML parser's outcome into the result or
// an error of "FPParserErrorDomain".
#include <optional>

#include "FPFeed.h"
#include "FPXMLParser.h"

class FPFeed;
class NSData;
class NSError;

extern const char* const FPParserErrorDomain;

class FPParser : public FPXMLParser {
    NS_CLASS(FPParser, FPXMLParser)

    // The feed (autoreleased), or nullptr with `error` (when given) set.
    static FPFeed* parsedFeedWithData(const NSData* data, NSError** error);
    FPFeed* parseData(const NSData* data, NSError** error);

    void parserDidStartDocument(NSXMLParser* parser) override;
    void rss_rss(NSDictionary* attributes, NSXMLParser* parser);
    void rss_channel(NSDictionary* attributes, NSXMLParser* parser);
    void atom_feed(NSDictionary* attributes, NSXMLParser* parser);
    using FPXMLParser::abortParsing;
    void abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) override;

protected:
    void registerClassHandlers() override;

private:
    Ref<FPFeed> feed_;
    std::optional<std::string> errorString_;
    bool lookingForChannel_ = false;
};
