/*
 * Event-driven base for objects that parse one XML element each. Subclasses register handlers by
 * element name and namespace; didStartElement looks them up and sets currentElementType_, which
 * decides how the following text, child and end events are treated. Nested objects form a chain:
 * acceptParsing takes the delegate role and remembers the previous holder, abdicateParsing returns
 * it at the end tag, and abortParsing climbs to the top and stops the parser. Handler tables are
 * shared by the instances of a class, while depth counters, collected text and the pending handler
 * belong to one instance.
 */
#include "FPXMLParser.h"

#include <mutex>

#include "FPExtensionElementNode.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"

const char* const kFPXMLParserAtomNamespaceURI = "http://www.w3.org/2005/Atom";
const char* const kFPXMLParserDublinCoreNamespaceURI = "http://purl.org/dc/elements/1.1/";
const char* const kFPXMLParserContentNamespaceURI = "http://purl.org/rss/1.0/modules/content/";

NS_IMPLEMENT_CLASS(FPXMLParser, NSObject)

namespace {
std::mutex& registryLock() {
    static std::mutex m;
    return m;
}
// Tables by class; node-based maps, so a table never moves once made.
std::map<const NSClass*, FPHandlerTable>& registry() {
    // Allocated and not deleted, so table pointers kept by parser objects stay valid even during
    // program exit.
    static auto* r = new std::map<const NSClass*, FPHandlerTable>();
    return *r;
}

bool isBlank(const std::string& s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// ISO Latin 1 to UTF-8: every byte is its own code point.
std::string latin1ToUTF8(std::string_view bytes) {
    // Bytes from 0x80 up become two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
}  // namespace

// n is the number of continuation bytes and cp gathers the payload bits: E2 82 AC has n = 2 and
// builds 0x2, 0x82, then 0x20AC. An empty string is valid.
bool FPIsValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        // i + n is the index of the sequence's last byte, so a sequence cut off by the end of the
        // input fails before it is read.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects overlong forms (C0 80 would decode to 0), values above the Unicode range and
        // UTF-16 surrogates.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

void FPXMLParser::registerHandler(const NSClass* cls, const char* selector, FPHandler handler,
                                  const std::string& element, const std::string& namespaceURI, int type) {
    std::lock_guard<std::mutex> g(registryLock());
    FPHandlerEntry entry;
    entry.selector = selector ? NSSelectorFromString(selector) : nullptr;
    entry.type = type;
    entry.handler = std::move(handler);
    // Registering the same element and namespace again for a class replaces the earlier entry.
    registry()[cls][{element, namespaceURI}] = std::move(entry);
}

// The lock covers just the lookup. Callers read the returned table without it, so a class must
// finish registering before its instances parse.
const FPHandlerTable* FPXMLParser::handlersForClass(const NSClass* cls) {
    std::lock_guard<std::mutex> g(registryLock());
    auto it = registry().find(cls);
    return it == registry().end() ? nullptr : &it->second;
}

bool FPXMLParser::init() {
    // Must come before the table lookup below, or the first instance of a class would find no
    // table and keep a null handlers_.
    registerClassHandlers();
    extensionElements_ = NSMutableArray::array();
    // Looks up the object's own class alone; handlers registered for a base class are not merged
    // in.
    handlers_ = handlersForClass(getClass());
    currentElementType_ = FPXMLParserStreamElementType;
    // Counts the element this object stands for, whose start tag its parent has already received.
    parseDepth_ = 1;
    return true;
}

bool FPXMLParser::initWithBaseNamespaceURI(const std::string& namespaceURI) {
    if (!init()) return false;
    baseNamespaceURI_ = namespaceURI;
    return true;
}

NSArray* FPXMLParser::extensionElements() const { return extensionElements_; }

NSArray* FPXMLParser::extensionElementsWithXMLNamespace(const std::optional<std::string>& namespaceURI) const {
    // No namespace means no filter: the caller gets a separate array of the collected elements.
    if (!namespaceURI) return NSArray::arrayWithArray(extensionElements_);
    return extensionElementsWithXMLNamespace(*namespaceURI, std::nullopt);
}

NSArray* FPXMLParser::extensionElementsWithXMLNamespace(const std::string& namespaceURI,
                                                        const std::optional<std::string>& elementName) const {
    NSMutableArray* out = NSMutableArray::array();
    for (NSObject* o : *extensionElements_) {
        auto* node = NSCast<FPExtensionNode>(o);
        if (!node || node->namespaceURI() != namespaceURI) continue;
        // Without an element name, each node of the namespace matches.
        if (elementName && node->name() != *elementName) continue;
        out->addObject(node);
    }
    return out;
}

bool FPXMLParser::isDelegateOf(NSXMLParser* parser) const {
    return parser->delegate() == static_cast<const NSXMLParserDelegate*>(this);
}

void FPXMLParser::acceptParsing(NSXMLParser* parser) {
    // A delegate that is not part of the handler chain gives a null parent, which makes this
    // object the top of the chain for aborts.
    parentParser_ = dynamic_cast<FPXMLParserProtocol*>(parser->delegate());
    parser->setDelegate(this);
}

// The delegate is switched back before resumeParsing, so the parent is already in charge when its
// handler runs. The parent is copied first because the field is cleared on the way.
void FPXMLParser::abdicateParsing(NSXMLParser* parser) {
    FPXMLParserProtocol* parent = parentParser_;
    parser->setDelegate(parent);
    parentParser_ = nullptr;
    if (parent) parent->resumeParsing(parser, this);
}

void FPXMLParser::resumeParsing(NSXMLParser* parser, FPXMLParserProtocol* child) {
    // Only a registered extension element has a handler waiting for its finished node. After
    // stream children and unregistered extension nodes there is nothing to do.
    if (currentElementType_ != FPXMLParserExtensionElementType &&
        currentElementType_ != FPXMLParserTextExtensionElementType)
        return;
    auto* node = dynamic_cast<FPExtensionElementNode*>(child);
    NSAssert(node != nullptr, "resumeParsing: called with unexpected child");
    const FPHandlerEntry* entry = currentHandlerSelector_;
    if (currentElementType_ == FPXMLParserTextExtensionElementType) {
        NSArray* children = node->children();
        // A text extension may hold nothing or a single text node; anything else aborts instead of
        // losing markup.
        bool plain = children->count() == 0 ||
                     (children->count() == 1 && static_cast<FPExtensionNode*>(children->objectAtIndex(0))->isTextNode());
        if (!plain) {
            abortParsingWithFormat(parser, "Unexpected child elements in node <%s>", node->qualifiedName());
            return;
        }
        std::string text = node->stringValue();
        FPHandlerCall call;
        call.text = &text;
        call.attributes = node->attributes();
        call.parser = parser;
        if (entry && entry->handler) entry->handler(this, call);
    } else {
        FPHandlerCall call;
        call.node = node;
        call.parser = parser;
        if (entry && entry->handler) entry->handler(this, call);
    }
    // The child consumed the end tag, so the state returns to stream mode here and not in
    // didEndElement.
    currentHandlerSelector_ = nullptr;
    currentElementType_ = FPXMLParserStreamElementType;
}

void FPXMLParser::abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) {
    // Top of the chain: the delegate is removed first so that stopping the parser sends no further
    // events to this object.
    if (!parentParser_) {
        parser->setDelegate(nullptr);
        parser->abortParsing();
        return;
    }
    // The parent may drop this object; it stays alive until the pool drains.
    retain()->autorelease();
    // The link is cut before the call upwards, so this object no longer refers to a parent that
    // has given up on it.
    FPXMLParserProtocol* parent = parentParser_;
    parentParser_ = nullptr;
    parent->abortParsing(parser, message);
}

void FPXMLParser::didStartElement(NSXMLParser* parser, const std::string& elementName,
                                  const std::string& namespaceURI, const std::string& qualifiedName,
                                  NSDictionary* attributes) {
    // The first element seen fixes the base namespace unless init set one: "" for a plain rss
    // root, the Atom address for an Atom root.
    if (!baseNamespaceURI_) baseNamespaceURI_ = namespaceURI;
    switch (currentElementType_) {
        // A text element may hold only text, so a nested start tag ends the parse.
        case FPXMLParserTextElementType:
            abortParsing(parser);
            return;
        case FPXMLParserSkipElementType:
            // Nested tags inside a skipped element are only counted, to find the matching end tag.
            ++skipDepth_;
            return;
        case FPXMLParserExtensionElementType:
        case FPXMLParserTextExtensionElementType:
            NSAssert(false, "Encountered FPXMLParserExtensionElementType on generic FPXMLParser");
            return;
        default:
            break;
    }
    const FPHandlerEntry* entry = nullptr;
    if (handlers_) {
        auto it = handlers_->find({elementName, namespaceURI});
        if (it != handlers_->end()) entry = &it->second;
    }
    if (entry) {
        // Set before the handler runs; the cases below correct it if the handler passes the
        // delegate role to a child.
        currentElementType_ = entry->type;
        FPHandlerCall call;
        call.attributes = attributes;
        call.parser = parser;
        switch (entry->type) {
            case FPXMLParserTextElementType:
                currentTextValue_.clear();
                // The handler has to wait for the end tag, when the text is complete, so
                // attributes and entry are kept until then.
                currentAttributeDict_ = attributes;
                currentHandlerSelector_ = entry;
                break;
            case FPXMLParserStreamElementType:
                if (entry->handler) entry->handler(this, call);
                // If a child took over, it receives the end tag, so this depth must not rise. In
                // FPParser an accepted rss raises 1 to 2, while channel passes to the feed and
                // leaves it at 2.
                if (isDelegateOf(parser)) ++parseDepth_;
                break;
            case FPXMLParserSkipElementType:
                if (entry->handler) entry->handler(this, call);
                // The handler passed the element on or aborted, so no end tag will arrive here to
                // finish the skip.
                if (!isDelegateOf(parser)) {
                    currentElementType_ = FPXMLParserStreamElementType;
                } else {
                    skipDepth_ = 1;
                }
                break;
            case FPXMLParserExtensionElementType:
            case FPXMLParserTextExtensionElementType: {
                currentHandlerSelector_ = entry;
                auto node = Ref<FPExtensionElementNode>::adopt(NSMake<FPExtensionElementNode>([&](FPExtensionElementNode* n) {
                    return n->initWithElementName(elementName, namespaceURI, qualifiedName, attributes);
                }));
                extensionElements_->addObject(node);
                // The node gathers the element's content; resumeParsing calls the registered
                // handler when it is done.
                node->acceptParsing(parser);
                break;
            }
            default:
                break;
        }
        return;
    }
    // Order matters: an unknown element of the feed's own namespace aborts, so the skip below
    // applies to Atom elements only in feeds with another base namespace.
    if (baseNamespaceURI_ && namespaceURI == *baseNamespaceURI_) {
        abortParsing(parser);
    } else if (namespaceURI == kFPXMLParserAtomNamespaceURI || namespaceURI.empty()) {
        currentElementType_ = FPXMLParserSkipElementType;
        skipDepth_ = 1;
    } else {
        // Unknown elements of other namespaces are kept as nodes for later queries. The state
        // stays in stream mode, so no handler is called for them.
        auto node = Ref<FPExtensionElementNode>::adopt(NSMake<FPExtensionElementNode>([&](FPExtensionElementNode* n) {
            return n->initWithElementName(elementName, namespaceURI, qualifiedName, attributes);
        }));
        extensionElements_->addObject(node);
        node->acceptParsing(parser);
    }
}

void FPXMLParser::didEndElement(NSXMLParser* parser, const std::string&, const std::string&, const std::string&) {
    switch (currentElementType_) {
        case FPXMLParserSkipElementType:
            // For a skipped element with one child the count runs 1, 2, 1, 0, and parsing resumes
            // at 0.
            if (skipDepth_ > 0) --skipDepth_;
            if (skipDepth_ == 0) currentElementType_ = FPXMLParserStreamElementType;
            break;
        case FPXMLParserStreamElementType:
            if (parseDepth_ > 0) --parseDepth_;
            // Depth 0 means that this object's own end tag has arrived, so control goes back to
            // the parent.
            if (parseDepth_ == 0) abdicateParsing(parser);
            break;
        case FPXMLParserTextElementType: {
            const FPHandlerEntry* entry = currentHandlerSelector_;
            // Text and attributes move into locals and the state is reset before the call, so the
            // handler runs with the parser already back in stream mode.
            std::string text = std::move(currentTextValue_);
            Ref<NSDictionary> attributes = std::move(currentAttributeDict_);
            currentHandlerSelector_ = nullptr;
            currentTextValue_.clear();
            currentAttributeDict_ = nullptr;
            currentElementType_ = FPXMLParserStreamElementType;
            FPHandlerCall call;
            call.text = &text;
            call.attributes = attributes;
            call.parser = parser;
            if (entry && entry->handler) entry->handler(this, call);
            break;
        }
        default:
            break;
    }
}

// Text can arrive in several pieces, hence the appending. Between elements only whitespace is
// accepted; inside skipped elements text is ignored.
void FPXMLParser::foundCharacters(NSXMLParser* parser, const std::string& text) {
    if (currentElementType_ == FPXMLParserTextElementType) {
        currentTextValue_ += text;
    } else if (currentElementType_ == FPXMLParserStreamElementType && !isBlank(text)) {
        abortParsingWithFormat(parser, "Unexpected text \"%s\" at line %ld", text, parser->lineNumber());
    }
}

void FPXMLParser::foundIgnorableWhitespace(NSXMLParser*, const std::string& text) {
    if (currentElementType_ == FPXMLParserTextElementType) currentTextValue_ += text;
}

void FPXMLParser::foundCDATA(NSXMLParser* parser, NSData* block) {
    if (currentElementType_ == FPXMLParserTextElementType) {
        std::string_view bytes = block ? block->view() : std::string_view();
        // CDATA arrives as raw bytes; those that are not valid UTF-8 are read as Latin 1, so the
        // stored text is UTF-8 either way.
        currentTextValue_ += FPIsValidUTF8(bytes) ? std::string(bytes) : latin1ToUTF8(bytes);
    } else if (currentElementType_ == FPXMLParserStreamElementType) {
        // Unlike plain text, CDATA between elements aborts even when it is blank.
        abortParsingWithFormat(parser, "Unexpected CDATA at line %ld", parser->lineNumber());
    }
}

// Takes the same route as a handler's abort, so the parents drop their partial results too.
void FPXMLParser::parseErrorOccurred(NSXMLParser* parser, NSError*) { abortParsing(parser); }

// Stores results only; depth, mode and pending handler are not archived.
void FPXMLParser::encodeWithCoder(NSCoder* coder) const {
    if (baseNamespaceURI_) coder->encodeObject(NSString::stringWithString(*baseNamespaceURI_), "baseNamespaceURI");
    coder->encodeObject(extensionElements_, "extensionElements");
}

bool FPXMLParser::initWithCoder(NSCoder* coder) {
    // init supplies the handler table and an empty extension list, which remains if the archive
    // has none.
    if (!init()) return false;
    if (auto* ns = NSCast<NSString>(coder->decodeObjectForKey("baseNamespaceURI"))) baseNamespaceURI_ = ns->string();
    if (auto* a = NSCast<NSArray>(coder->decodeObjectForKey("extensionElements")))
        extensionElements_ = NSMutableArray::arrayWithArray(a);
    return true;
}
