#pragma once
// An event-driven XML 1.0 parser. It pulls bytes through an input callback in
// blocks, turns them into UTF-8, checks well-formedness as it goes, reports
// each construct to a callback and stops at the first error with a numbered
// code, a message, a line and a column. It resolves namespaces, the five
// predefined entities and character references; a DOCTYPE's name and
// identifiers are read, its declarations are not.
#include <cstddef>
#include <cstdint>

// Flag bits of XMLParser::flags.
constexpr unsigned kXMLFlagNamespaces = 1;
constexpr unsigned kXMLFlagNoAttributeNormalisation = 32;
constexpr unsigned kXMLFlagTextInPieces = 256;
constexpr unsigned kXMLFlagStopAfterStartDocument = 512;
constexpr unsigned kXMLFlagsAtCreation = 5;

// Text delivered in pieces once this much has gathered (with kXMLFlagTextInPieces).
constexpr std::size_t kXMLTextPieceSize = 4091;

enum XMLErrorCode {
    XMLERR_NONE = 0,
    XMLERR_NO_MEMORY = 1,
    XMLERR_FATAL = 2,
    XMLERR_INVALID_TOKEN = 3,
    XMLERR_INVALID_NAME = 4,
    XMLERR_UNEXPECTED_END_TAG = 5,
    XMLERR_UNDEFINED_ENTITY = 6,
    XMLERR_WHITESPACE_NOT_ALLOWED = 7,
    XMLERR_WHITESPACE_REQUIRED = 8,
    XMLERR_TAG_NOT_CLOSED = 9,
    XMLERR_EXPECTED_FOUND = 10,
    XMLERR_EXPECTED = 11,
    XMLERR_MULTIPLE_ROOTS = 12,
    XMLERR_INVALID_AT_TOP_LEVEL = 13,
    XMLERR_UNDEFINED_PREFIX = 14,
    XMLERR_DUPLICATE_ATTRIBUTE = 15,
    XMLERR_ENCODING = 16,
    XMLERR_UNSUPPORTED_ENCODING = 17,
    XMLERR_INVALID_DECLARATION = 18,
    XMLERR_INVALID_ATTRIBUTE_VALUE = 19,
    XMLERR_ABORTED = 20,
    XMLERR_ILLEGAL_CHARACTER = 21,
    XMLERR_RECURSIVE_ENTITY = 22,
    XMLERR_IO = 23,
    XMLERR_ENCODING_SWITCH = 24,
};

// The message format of an error code ("" for codes outside 1..24).
const char* XMLErrorFormat(int code);

// One attribute of a start tag; valid only during the start-element callback.
struct XMLAttribute {
    const char* qName;
    const char* value;
    const char* uri;        // nullptr when the attribute is in no namespace
    const char* localName;
};

struct XMLAttributeVector {
    std::size_t length;
    const XMLAttribute* items;
};

struct XMLParser;

// Every callback but the error callback answers 0 to go on, 1 to abort (error 20).
using XMLEventCallback = int (*)(void* userData);
using XMLTextCallback = int (*)(void* userData, const char* bytes, int length);
using XMLStartElementCallback = int (*)(void* userData, const char* uri, const char* localName, const char* qName,
                                        const XMLAttributeVector* attributes);
using XMLEndElementCallback = int (*)(void* userData, const char* uri, const char* localName, const char* qName);
using XMLProcessingInstructionCallback = int (*)(void* userData, const char* target, const char* data);
using XMLStartDTDCallback = int (*)(void* userData, const char* name, const char* publicId, const char* systemId,
                                    int hasInternalSubset);
using XMLDeclarationCallback = int (*)(void* userData, const char* version, const char* encoding,
                                       const char* standalone);
// Answers another encoding name to use instead, or nullptr.
using XMLEncodingAliasCallback = const char* (*)(void* userData, const char* name);
using XMLErrorCallback = void (*)(XMLParser* parser);

// Input results.
constexpr int kXMLInputMore = 0;
constexpr int kXMLInputEnd = 1;
constexpr int kXMLInputFailure = -36;
// Fills up to `wanted` bytes, stores the count in *delivered and answers
// kXMLInputMore, kXMLInputEnd (the bytes delivered with it still count) or
// kXMLInputFailure.
using XMLInputCallback = int (*)(uint8_t* buffer, int wanted, int* delivered, void* inputData);

struct XMLParserState;

struct XMLParser {
    XMLEventCallback startDocumentHandler = nullptr;
    XMLEventCallback endDocumentHandler = nullptr;
    XMLEventCallback startCDATAHandler = nullptr;
    XMLEventCallback endCDATAHandler = nullptr;
    XMLEventCallback endDTDHandler = nullptr;
    XMLTextCallback charactersHandler = nullptr;
    XMLTextCallback ignorableWhitespaceHandler = nullptr;
    XMLTextCallback commentHandler = nullptr;
    XMLEncodingAliasCallback encodingAliasHandler = nullptr;
    XMLStartElementCallback startElementHandler = nullptr;
    XMLEndElementCallback endElementHandler = nullptr;
    XMLProcessingInstructionCallback processingInstructionHandler = nullptr;
    XMLStartDTDCallback startDTDHandler = nullptr;
    XMLDeclarationCallback xmlDeclarationHandler = nullptr;
    XMLErrorCallback errorHandler = nullptr;

    void* userData = nullptr;
    unsigned flags = kXMLFlagsAtCreation;

    int errorCode = 0;
    int errorLine = 0;    // 1-based
    int errorColumn = 0;  // 1-based, in characters
    char errorString[128] = {};

    XMLParserState* state = nullptr;
};

// Answers a new parser in *out and 1, or 0 (and nothing) when memory runs out.
int XMLParser_Create(XMLParser** out);
// 1 when the document was well-formed and nothing aborted, else 0. Each call starts afresh.
int XMLParser_Parse(XMLParser* parser, XMLInputCallback input, void* inputData, const char* encoding);
// Nothing for nullptr.
void XMLParser_Free(XMLParser* parser);
// The document element's name after a parse, nullptr when none was started.
const char* XMLParser_DocumentElement(const XMLParser* parser);

// An input callback over a byte range held by an XMLMemoryInput.
struct XMLMemoryInput {
    const uint8_t* bytes;
    std::size_t length;
    std::size_t offset;
};
int XMLMemoryInputRead(uint8_t* buffer, int wanted, int* delivered, void* inputData);
