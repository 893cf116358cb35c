/*
 * Runs the expat library over a private copy of a document and turns its C callbacks into delegate
 * calls. parse creates the expat parser, registers the static functions of Callbacks with this
 * object as user data, feeds the bytes and frees the parser. expat_ is set while the delegate is
 * called, which refuses a nested parse and lets the position getters ask expat directly. failed_
 * marks an error and aborted_ a requested stop; both end the parse early and make it return false.
 */
#include "Foundation/NSXMLParser.h"

#include <expat.h>

#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSString.h"

const char* const NSXMLParserErrorDomain = "NSXMLParserErrorDomain";

NS_IMPLEMENT_CLASS(NSXMLParser, NSObject)

namespace {
// Namespace-processed names arrive as "uri SEP local [SEP prefix]".
constexpr char kSep = '\x1F';

struct Name {
    std::string uri, local, qualified;
};

// With namespaces on, "u SEP item SEP x" gives uri "u", local "item" and qualified "x:item";
// without the prefix part, qualified is "item". A name with no separator is in no namespace and
// leaves uri empty. With namespaces off, "x:item" stays whole in both local and qualified.
Name splitName(const char* raw, bool namespaces) {
    Name n;
    std::string s(raw);
    if (!namespaces) {
        n.local = n.qualified = s;
        return n;
    }
    auto a = s.find(kSep);
    if (a == std::string::npos) {
        n.local = n.qualified = s;
        return n;
    }
    n.uri = s.substr(0, a);
    auto b = s.find(kSep, a + 1);
    n.local = s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    n.qualified = b == std::string::npos ? n.local : s.substr(b + 1) + ":" + n.local;
    return n;
}

long codeForExpat(XML_Error e) {
    switch (e) {
        case XML_ERROR_NO_MEMORY: return NSXMLParserOutOfMemoryError;
        case XML_ERROR_NO_ELEMENTS: return NSXMLParserEmptyDocumentError;
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_UNCLOSED_CDATA_SECTION: return NSXMLParserPrematureDocumentEndError;
        case XML_ERROR_INVALID_TOKEN:
        case XML_ERROR_BAD_CHAR_REF: return NSXMLParserInvalidCharacterError;
        case XML_ERROR_UNDEFINED_ENTITY: return NSXMLParserUndeclaredEntityError;
        case XML_ERROR_TAG_MISMATCH: return NSXMLParserTagNameMismatchError;
        case XML_ERROR_RECURSIVE_ENTITY_REF: return NSXMLParserEntityRefLoopError;
        case XML_ERROR_ABORTED: return NSXMLParserDelegateAbortedParseError;
        // Expat errors not listed above also end here, so this code does not prove that a tag is
        // missing.
        default: return NSXMLParserNotWellBalancedError;
    }
}
}  // namespace

// Static functions fit expat's C function pointers, and nesting gives them access to the parser's
// private fields.
struct NSXMLParser::Callbacks {
    static NSXMLParser* self(void* ud) { return static_cast<NSXMLParser*>(ud); }
    // Expat may still deliver some events after XML_StopParser, such as the end of an empty
    // element, so handlers test this before they reach the delegate.
    static bool live(NSXMLParser* p) { return !p->aborted_ && !p->failed_; }
    static void note(NSXMLParser* p) {
        auto* x = static_cast<XML_Parser>(p->expat_);
        p->lastLine_ = static_cast<long>(XML_GetCurrentLineNumber(x));
        // Expat counts columns from 0 but lines from 1, so only the column is raised by one.
        p->lastColumn_ = static_cast<long>(XML_GetCurrentColumnNumber(x)) + 1;
    }

    static void start(void* ud, const XML_Char* name, const XML_Char** atts) {
        NSXMLParser* p = self(ud);
        if (!live(p)) return;
        // An element at exactly the maximum depth passes; the next level fails before the delegate
        // hears of it.
        if (++p->depth_ > NSXMLParserMaxDepth) {
            p->fail(NSXMLParserNestingTooDeepError, "elements nest too deeply");
            return;
        }
        note(p);
        Name n = splitName(name, p->processNamespaces_);
        std::vector<std::pair<std::string, Ref<NSObject>>> entries;
        // Names and values alternate up to a null, so {"id", "7", null} makes one entry.
        for (int i = 0; atts[i]; i += 2) {
            Name an = splitName(atts[i], p->processNamespaces_);
            // Keyed by the qualified name, so x:id and y:id stay apart.
            entries.emplace_back(an.qualified, NSString::stringWithString(atts[i + 1]));
        }
        Ref<NSDictionary> attributes = Ref<NSDictionary>::adopt(NSMake<NSDictionary>(
            [&](NSDictionary* d) { return d->initWithEntryVector(std::move(entries)); }));
        if (p->delegate_) p->delegate_->didStartElement(p, n.local, n.uri, n.qualified, attributes);
    }

    static void end(void* ud, const XML_Char* name) {
        NSXMLParser* p = self(ud);
        if (!live(p)) return;
        if (p->depth_ > 0) --p->depth_;
        note(p);
        Name n = splitName(name, p->processNamespaces_);
        if (p->delegate_) p->delegate_->didEndElement(p, n.local, n.uri, n.qualified);
    }

    // Expat may split one run of text over several calls, so a delegate has to join the pieces.
    // The text has no terminating null, hence the length. Inside CDATA the pieces are collected
    // and endCDATA hands them over as one block.
    static void text(void* ud, const XML_Char* s, int len) {
        NSXMLParser* p = self(ud);
        if (!live(p)) return;
        if (p->inCDATA_) {
            p->cdata_.append(s, static_cast<size_t>(len));
            return;
        }
        note(p);
        if (p->delegate_) p->delegate_->foundCharacters(p, std::string(s, static_cast<size_t>(len)));
    }

    static void startCDATA(void* ud) {
        NSXMLParser* p = self(ud);
        p->inCDATA_ = true;
        p->cdata_.clear();
    }

    static void endCDATA(void* ud) {
        NSXMLParser* p = self(ud);
        p->inCDATA_ = false;
        if (!live(p)) return;
        note(p);
        if (p->delegate_) p->delegate_->foundCDATA(p, NSData::dataWithBytes(p->cdata_.data(), p->cdata_.size()));
        p->cdata_.clear();
    }

    // Entity declarations are how expansion attacks start; documents of the
    // network have no use for them.
    static void entityDecl(void* ud, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
        NSXMLParser* p = self(ud);
        if (!live(p)) return;
        note(p);
        p->fail(NSXMLParserEntitiesNotAllowedError, "entity declarations are not allowed");
    }
};

NSXMLParser::~NSXMLParser() = default;

// The bytes are copied, so later changes to data do not matter. Empty data is accepted here and
// fails in parse as an empty document.
bool NSXMLParser::initWithData(const NSData* data) {
    if (!data) return false;
    auto v = data->view();
    bytes_.assign(v.begin(), v.end());
    return true;
}

// Records the error and stops expat for good (XML_FALSE means it cannot be resumed); parse tells
// the delegate afterwards. expat_ is null when parse itself reports a failure.
void NSXMLParser::fail(long code, const std::string& message) {
    failed_ = true;
    error_ = NSError::errorWithDomain(
        NSXMLParserErrorDomain, code,
        NSDictionary::dictionaryWithObject(NSString::stringWithString(message), NSLocalizedDescriptionKey));
    if (expat_) XML_StopParser(static_cast<XML_Parser>(expat_), XML_FALSE);
}

// Has no effect outside a parse or on a second call. From parserDidEndDocument it comes too late
// to change the result.
void NSXMLParser::abortParsing() {
    if (!expat_ || aborted_) return;
    aborted_ = true;
    XML_StopParser(static_cast<XML_Parser>(expat_), XML_FALSE);
}

long NSXMLParser::lineNumber() const {
    if (expat_) return static_cast<long>(XML_GetCurrentLineNumber(static_cast<XML_Parser>(expat_)));
    return lastLine_;
}

long NSXMLParser::columnNumber() const {
    if (expat_) return static_cast<long>(XML_GetCurrentColumnNumber(static_cast<XML_Parser>(expat_))) + 1;
    return lastColumn_;
}

bool NSXMLParser::parse() {
    if (expat_) return false;  // no re-entry from a callback
    // Keeps this object alive if a delegate drops the last other reference during a callback.
    Ref<NSXMLParser> keep(this);
    // Clears the previous run's state, so the same bytes can be parsed again.
    aborted_ = failed_ = inCDATA_ = false;
    depth_ = 0;
    error_ = nullptr;
    XML_Parser x = processNamespaces_ ? XML_ParserCreateNS(nullptr, kSep) : XML_ParserCreate(nullptr);
    if (!x) {
        fail(NSXMLParserOutOfMemoryError, "out of memory");
        return false;
    }
    // Makes expat add the prefix as a third part; without it splitName could not rebuild "x:item".
    if (processNamespaces_) XML_SetReturnNSTriplet(x, 1);
    XML_SetUserData(x, this);
    XML_SetElementHandler(x, &Callbacks::start, &Callbacks::end);
    XML_SetCharacterDataHandler(x, &Callbacks::text);
    XML_SetCdataSectionHandler(x, &Callbacks::startCDATA, &Callbacks::endCDATA);
    XML_SetEntityDeclHandler(x, &Callbacks::entityDecl);
    XML_SetParamEntityParsing(x, XML_PARAM_ENTITY_PARSING_NEVER);
    expat_ = x;

    if (delegate_) delegate_->parserDidStartDocument(this);
    XML_Status status = XML_STATUS_OK;
    // The delegate may already have aborted in parserDidStartDocument, and then no bytes are fed.
    if (!aborted_ && !failed_) {
        // Fed in slices so that a stop takes effect without scanning the rest.
        constexpr size_t kSlice = 64 * 1024;
        size_t at = 0;
        do {
            // 150000 bytes go in as 65536, 65536 and 18928, the last one flagged as final. Empty
            // input still makes one final call with length 0, which lets expat report the missing
            // root element.
            size_t n = std::min(kSlice, bytes_.size() - at);
            bool last = at + n == bytes_.size();
            status = XML_Parse(x, bytes_.data() + at, static_cast<int>(n), last);
            at += n;
            if (status != XML_STATUS_OK || last) break;
        } while (true);
    }
    // Read before the parser is freed, because the getters fall back on these values afterwards.
    lastLine_ = static_cast<long>(XML_GetCurrentLineNumber(x));
    lastColumn_ = static_cast<long>(XML_GetCurrentColumnNumber(x)) + 1;
    bool ok = status == XML_STATUS_OK && !aborted_ && !failed_;
    if (!ok && !aborted_ && !failed_) {
        XML_Error e = XML_GetErrorCode(x);
        std::string message = XML_ErrorString(e) ? XML_ErrorString(e) : "syntax error";
        // Hidden for a moment so that fail does not stop a parser that has already ended with an
        // error; restored so the delegate can still ask for the position.
        expat_ = nullptr;
        fail(codeForExpat(e), message);
        expat_ = x;
        if (delegate_) delegate_->parseErrorOccurred(this, error_);
    } else if (failed_) {
        // The error was raised inside a callback and is reported only now that XML_Parse has
        // returned.
        if (delegate_) delegate_->parseErrorOccurred(this, error_);
    } else if (aborted_) {
        // An abort leaves an error to read but makes no parseErrorOccurred call.
        error_ = NSError::errorWithDomain(
            NSXMLParserErrorDomain, NSXMLParserInternalError,
            NSDictionary::dictionaryWithObject(NSString::stringWithString("the parse was aborted"),
                                               NSLocalizedDescriptionKey));
    }
    if (ok && delegate_) delegate_->parserDidEndDocument(this);
    expat_ = nullptr;
    XML_ParserFree(x);
    return ok;
}
