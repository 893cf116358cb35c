/*
 * Runs one XML document through a chain of element handlers and returns the feed or an error.
 * parseData makes this object the XML parser's delegate; the handlers below accept the root,
 * create the FPFeed and pass the delegate role to it. The feed hands the role back at its end tag.
 * A failure in a child travels up to abortParsing here, which drops the feed and leaves a message
 * for parseData to report.
 */
#include "FPParser.h"

#include <mutex>

#include "FPFeed.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSXMLParser.h"

const char* const FPParserErrorDomain = "FPParserErrorDomain";

NS_IMPLEMENT_CLASS(FPParser, FPXMLParser)

void FPParser::registerClassHandlers() {
    // Runs with each init, but the class's table must be filled once only, before its first
    // lookup; call_once also makes other threads wait until it is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        registerRSSHandler<FPParser>(&FPParser::rss_rss, "rss_rss:parser:", "rss", FPXMLParserStreamElementType);
        registerRSSHandler<FPParser>(&FPParser::rss_channel, "rss_channel:parser:", "channel",
                                     FPXMLParserStreamElementType);
        registerAtomHandler<FPParser>(&FPParser::atom_feed, "atom_feed:parser:", "feed", FPXMLParserStreamElementType);
    });
}

FPFeed* FPParser::parsedFeedWithData(const NSData* data, NSError** error) {
    // The parser dies on return; the feed outlives it because parseData hands it out autoreleased.
    auto parser = Ref<FPParser>::adopt(NSMake<FPParser>([](FPParser* p) { return p->init(); }));
    return parser->parseData(data, error);
}

namespace {
NSError* descriptionError(long code, const std::string& text) {
    return NSError::errorWithDomain(
        FPParserErrorDomain, code,
        NSDictionary::dictionaryWithObject(NSString::stringWithString(text), NSLocalizedDescriptionKey));
}
}  // namespace

FPFeed* FPParser::parseData(const NSData* data, NSError** error) {
    if (error) *error = nullptr;
    if (!data) {
        if (error) *error = NSError::errorWithDomain(FPParserErrorDomain, 1, nullptr);
        return nullptr;
    }
    auto xml = Ref<NSXMLParser>::adopt(NSMake<NSXMLParser>([&](NSXMLParser* x) { return x->initWithData(data); }));
    // The root starts at depth 1 with no start tag of its own, so a balanced document brings it
    // back to 1, not 0, and it does not give up the delegate role.
    parseDepth_ = 1;
    xml->setDelegate(this);
    xml->setShouldProcessNamespaces(true);
    bool ok;
    {
        // Handlers that abort keep themselves alive in this pool until the parse is over.
        NSAutoreleasePool pool;
        ok = xml->parse();
    }
    std::optional<std::string> message = std::move(errorString_);
    // Moving out of an optional leaves it engaged, so it is reset to keep an old message out of a
    // later parse.
    errorString_.reset();
    if (!ok) {
        feed_ = nullptr;
        if (error) {
            // Code 1 with the handlers' message, or a default text, serves when the XML parser has
            // no error or an internal one. Its other errors keep their code and gain line and
            // column.
            NSError* xmlError = xml->parserError();
            if (!xmlError) {
                *error = descriptionError(1, message.value_or("The feed could not be parsed"));
            } else if (xmlError->domain() != NSXMLParserErrorDomain) {
                *error = xmlError;
            } else if (xmlError->code() == NSXMLParserInternalError) {
                *error = descriptionError(1, message.value_or("The feed could not be parsed"));
            } else {
                // Works on a copy of the user info, so other keys survive while the description is
                // replaced.
                NSMutableDictionary* info = xmlError->userInfo()
                                                ? NSMutableDictionary::dictionaryWithDictionary(xmlError->userInfo())
                                                : NSMutableDictionary::dictionary();
                info->setObject(NSString::stringWithString(NSFormat("line %ld, column %ld: %s", xml->lineNumber(),
                                                                    xml->columnNumber(),
                                                                    xmlError->localizedDescription())),
                                NSLocalizedDescriptionKey);
                *error = NSError::errorWithDomain(FPParserErrorDomain, xmlError->code(), info);
            }
        }
        return nullptr;
    }
    if (feed_) {
        // Retained before feed_ lets go, or the count could reach zero here. The inner pool is
        // already gone, so the autorelease lands in the caller's pool.
        FPFeed* feed = NSRetain(feed_.get());
        feed_ = nullptr;
        return NSAutorelease(feed);
    }
    // Well-formed XML without a feed ends here, such as an rss element with version 2.0 and no
    // channel.
    if (error) *error = descriptionError(2, message.value_or("The XML document did not contain a feed"));
    return nullptr;
}

void FPParser::parserDidStartDocument(NSXMLParser*) {
    feed_ = nullptr;
    lookingForChannel_ = false;
}

// A missing version reads as "" and is refused like "1.0". An rss inside an accepted rss also
// aborts, since lookingForChannel_ is already set.
void FPParser::rss_rss(NSDictionary* attributes, NSXMLParser* parser) {
    std::string version = attributes ? attributes->stringForKey("version") : std::string();
    if (!feed_ && !lookingForChannel_ && (version == "2.0" || version == "0.92" || version == "0.91")) {
        lookingForChannel_ = true;
        return;
    }
    abortParsing(parser);
}

void FPParser::rss_channel(NSDictionary*, NSXMLParser* parser) {
    if (!feed_ && lookingForChannel_) {
        feed_ = Ref<FPFeed>::adopt(
            NSMake<FPFeed>([&](FPFeed* f) { return f->initWithBaseNamespaceURI(baseNamespaceURI_.value_or("")); }));
        // Must run while this object is still the delegate, because acceptParsing records the
        // current delegate as the parent to return to.
        feed_->acceptParsing(parser);
        // With the flag cleared and feed_ set, a second channel fails the test above and aborts
        // the whole parse.
        lookingForChannel_ = false;
        return;
    }
    abortParsing(parser);
}

void FPParser::atom_feed(NSDictionary*, NSXMLParser* parser) {
    // lookingForChannel_ is true inside an rss element, so an Atom feed nested there is refused.
    if (!feed_ && !lookingForChannel_) {
        feed_ = Ref<FPFeed>::adopt(
            NSMake<FPFeed>([&](FPFeed* f) { return f->initWithBaseNamespaceURI(baseNamespaceURI_.value_or("")); }));
        feed_->acceptParsing(parser);
        return;
    }
    abortParsing(parser);
}

// Reached from this class's handlers and, through the parent chain, from child elements. The
// message is stored before the base class stops the parser, so parseData can read it once parse
// returns.
void FPParser::abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) {
    feed_ = nullptr;
    if (message)
        errorString_ = NSFormat("Invalid feed data at line %ld: %s", parser->lineNumber(), *message);
    else
        errorString_ = NSFormat("Invalid feed data at line %ld", parser->lineNumber());
    FPXMLParser::abortParsing(parser, message);
}
