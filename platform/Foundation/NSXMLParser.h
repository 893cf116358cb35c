#pragma once
// An event-driven XML parser over expat. The delegate (not retained) hears the
// document's start and end, elements with their namespace URI, local and
// qualified names and attributes, characters (in pieces, entities already
// replaced), CDATA blocks as bytes, and errors.
//
// Input is untrusted: no document type is loaded, no external entity is read,
// a document that declares entities is refused, and elements nest at most
// NSXMLParserMaxDepth deep. A delegate may stop the parse with abortParsing;
// parse then answers false with an error of NSXMLParserErrorDomain, code
// NSXMLParserInternalError (1).
#include <cstddef>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;
class NSDictionary;
class NSError;
class NSXMLParser;

extern const char* const NSXMLParserErrorDomain;

enum NSXMLParserError : long {
    NSXMLParserInternalError = 1,
    NSXMLParserOutOfMemoryError = 2,
    NSXMLParserEmptyDocumentError = 4,
    NSXMLParserPrematureDocumentEndError = 5,
    NSXMLParserInvalidCharacterError = 9,
    NSXMLParserUndeclaredEntityError = 26,
    NSXMLParserEntitiesNotAllowedError = 27,
    NSXMLParserGTRequiredError = 73,
    NSXMLParserTagNameMismatchError = 76,
    NSXMLParserNotWellBalancedError = 85,
    NSXMLParserEntityRefLoopError = 89,
    NSXMLParserNestingTooDeepError = 100,
    NSXMLParserDelegateAbortedParseError = 512,
};

constexpr unsigned NSXMLParserMaxDepth = 256;

// Every method is optional.
class NSXMLParserDelegate {
public:
    virtual ~NSXMLParserDelegate() = default;
    virtual void parserDidStartDocument(NSXMLParser*) {}
    virtual void parserDidEndDocument(NSXMLParser*) {}
    // Without namespace processing the namespace URI is "" and the qualified
    // name equals the element name. Attribute keys are qualified names.
    virtual void didStartElement(NSXMLParser*, const std::string& /*elementName*/,
                                 const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/,
                                 NSDictionary* /*attributes*/) {}
    virtual void didEndElement(NSXMLParser*, const std::string& /*elementName*/,
                               const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/) {}
    virtual void foundCharacters(NSXMLParser*, const std::string&) {}
    virtual void foundIgnorableWhitespace(NSXMLParser*, const std::string&) {}
    virtual void foundCDATA(NSXMLParser*, NSData*) {}
    virtual void parseErrorOccurred(NSXMLParser*, NSError*) {}
};

class NSXMLParser : public NSObject {
    NS_CLASS(NSXMLParser, NSObject)

    // The parser keeps a copy of the bytes; false for nullptr.
    bool initWithData(const NSData* data);
    ~NSXMLParser() override;

    NSXMLParserDelegate* delegate() const { return delegate_; }
    void setDelegate(NSXMLParserDelegate* d) { delegate_ = d; }
    void setShouldProcessNamespaces(bool v) { processNamespaces_ = v; }
    bool shouldProcessNamespaces() const { return processNamespaces_; }
    // External entities are never resolved; the setting is kept for callers that set it.
    void setShouldResolveExternalEntities(bool) {}

    // Runs the whole parse; false on a syntax error, a refused document or an abort.
    bool parse();
    // From a delegate callback: stops after the current event.
    void abortParsing();
    // nullptr after a successful parse.
    NSError* parserError() const { return error_; }
    // 1-based line and column of the event being reported.
    long lineNumber() const;
    long columnNumber() const;

private:
    struct Callbacks;
    friend struct Callbacks;
    void fail(long code, const std::string& message);

    std::vector<char> bytes_;
    NSXMLParserDelegate* delegate_ = nullptr;
    bool processNamespaces_ = false;
    void* expat_ = nullptr;  // while parsing
    bool aborted_ = false;
    bool failed_ = false;
    unsigned depth_ = 0;
    bool inCDATA_ = false;
    std::string cdata_;
    long lastLine_ = 0, lastColumn_ = 0;
    Ref<NSError> error_;
};
