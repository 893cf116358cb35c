#pragma once
// The base element handler of the feed parser. Each subclass registers, once
// per class, a table from (element name, namespace URI) to a handler and an
// element kind; an object uses exactly its own class's table. Objects hand
// the XML parser's event stream to children (items, extension nodes) and
// take it back when the child's element ends; anything unexpected aborts the
// whole parse from the root.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "FPXMLParserProtocol.h"
#include "Foundation/NSCoder.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class FPExtensionElementNode;
class FPXMLParser;
class NSArray;
class NSDictionary;
class NSMutableArray;

extern const char* const kFPXMLParserAtomNamespaceURI;
extern const char* const kFPXMLParserDublinCoreNamespaceURI;
extern const char* const kFPXMLParserContentNamespaceURI;

enum FPXMLParserElementType {
    FPXMLParserTextElementType = 1,
    FPXMLParserStreamElementType = 2,
    FPXMLParserSkipElementType = 3,
    FPXMLParserExtensionElementType = 4,
    FPXMLParserTextExtensionElementType = 5,
};

// What a handler is called with; each kind fills what it passes.
struct FPHandlerCall {
    const std::string* text = nullptr;
    NSDictionary* attributes = nullptr;
    NSXMLParser* parser = nullptr;
    FPExtensionElementNode* node = nullptr;
};
using FPHandler = std::function<void(FPXMLParser* self, const FPHandlerCall& call)>;

struct FPHandlerEntry {
    SEL selector = nullptr;  // nullptr: a kind without a handler
    int type = FPXMLParserStreamElementType;
    FPHandler handler;
};
using FPHandlerTable = std::map<std::pair<std::string, std::string>, FPHandlerEntry>;

class FPXMLParser : public NSObject, public FPXMLParserProtocol, public NSCoding {
    NS_CLASS(FPXMLParser, NSObject)

    // --- class registration (from a class's one-time registration) ---------
    static void registerHandler(const NSClass* cls, const char* selector, FPHandler handler,
                                const std::string& element, const std::string& namespaceURI, int type);
    // Handlers by kind of member: a plain setter takes the text only.
    template <class C>
    static FPHandler handler(void (C::*m)(const std::string&)) {
        return [m](FPXMLParser* s, const FPHandlerCall& c) { (static_cast<C*>(s)->*m)(c.text ? *c.text : std::string()); };
    }
    template <class C>
    static FPHandler handler(void (C::*m)(const std::string&, NSDictionary*, NSXMLParser*)) {
        return [m](FPXMLParser* s, const FPHandlerCall& c) {
            (static_cast<C*>(s)->*m)(c.text ? *c.text : std::string(), c.attributes, c.parser);
        };
    }
    template <class C>
    static FPHandler handler(void (C::*m)(NSDictionary*, NSXMLParser*)) {
        return [m](FPXMLParser* s, const FPHandlerCall& c) { (static_cast<C*>(s)->*m)(c.attributes, c.parser); };
    }
    template <class C>
    static FPHandler handler(void (C::*m)(FPExtensionElementNode*, NSXMLParser*)) {
        return [m](FPXMLParser* s, const FPHandlerCall& c) { (static_cast<C*>(s)->*m)(c.node, c.parser); };
    }
    // `m` may be nullptr for a kind that needs no handler.
    template <class C, class M>
    static FPHandler handlerOrNone(M m) {
        if constexpr (std::is_null_pointer_v<M>) return FPHandler();
        else return handler<C>(m);
    }
    template <class C, class M>
    static void registerRSSHandler(M m, const char* selector, const std::string& element, int type) {
        registerHandler(C::staticClass(), selector, handlerOrNone<C>(m), element, "", type);
    }
    template <class C, class M>
    static void registerAtomHandler(M m, const char* selector, const std::string& element, int type) {
        registerHandler(C::staticClass(), selector, handlerOrNone<C>(m), element, kFPXMLParserAtomNamespaceURI, type);
    }
    // Kind 4 (extension) and kind 5 (text extension).
    template <class C, class M>
    static void registerExtensionHandler(M m, const char* selector, const std::string& element,
                                         const std::string& namespaceURI) {
        registerHandler(C::staticClass(), selector, handler<C>(m), element, namespaceURI,
                        FPXMLParserExtensionElementType);
    }
    template <class C, class M>
    static void registerTextHandler(M m, const char* selector, const std::string& element,
                                    const std::string& namespaceURI) {
        registerHandler(C::staticClass(), selector, handler<C>(m), element, namespaceURI,
                        FPXMLParserTextExtensionElementType);
    }
    // The table registered for a class; nullptr when it registered nothing.
    static const FPHandlerTable* handlersForClass(const NSClass* cls);

    bool init() override;
    bool initWithBaseNamespaceURI(const std::string& namespaceURI);

    // Extension element nodes collected by this object, in document order.
    NSArray* extensionElements() const;
    // All for nullopt; else the nodes of that namespace (and name, when given).
    NSArray* extensionElementsWithXMLNamespace(const std::optional<std::string>& namespaceURI) const;
    NSArray* extensionElementsWithXMLNamespace(const std::string& namespaceURI,
                                               const std::optional<std::string>& elementName) const;
    const std::optional<std::string>& baseNamespaceURI() const { return baseNamespaceURI_; }

    // --- the handler chain ---------------------------------------------------
    void acceptParsing(NSXMLParser* parser) override;
    void abdicateParsing(NSXMLParser* parser);
    void resumeParsing(NSXMLParser* parser, FPXMLParserProtocol* child) override;
    void abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) override;
    void abortParsing(NSXMLParser* parser) { abortParsing(parser, std::nullopt); }
    template <class... A>
    void abortParsingWithFormat(NSXMLParser* parser, const char* fmt, const A&... args) {
        abortParsing(parser, NSFormat(fmt, args...));
    }

    // --- XML parser events -----------------------------------------------------
    void didStartElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                         const std::string& qualifiedName, NSDictionary* attributes) override;
    void didEndElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                       const std::string& qualifiedName) override;
    void foundCharacters(NSXMLParser* parser, const std::string& text) override;
    void foundIgnorableWhitespace(NSXMLParser* parser, const std::string& text) override;
    void foundCDATA(NSXMLParser* parser, NSData* block) override;
    void parseErrorOccurred(NSXMLParser* parser, NSError* error) override;

    // --- keyed coding ----------------------------------------------------------
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

protected:
    // Registers the class's table once; each class with a table overrides it.
    virtual void registerClassHandlers() {}
    bool isDelegateOf(NSXMLParser* parser) const;

    Ref<NSMutableArray> extensionElements_;
    FPXMLParserProtocol* parentParser_ = nullptr;
    std::optional<std::string> baseNamespaceURI_;
    const FPHandlerTable* handlers_ = nullptr;
    std::string currentTextValue_;
    Ref<NSDictionary> currentAttributeDict_;
    int currentElementType_ = FPXMLParserStreamElementType;
    unsigned skipDepth_ = 0;
    unsigned parseDepth_ = 1;
    const FPHandlerEntry* currentHandlerSelector_ = nullptr;
};

// Whether the bytes are well-formed UTF-8.
bool FPIsValidUTF8(std::string_view bytes);
