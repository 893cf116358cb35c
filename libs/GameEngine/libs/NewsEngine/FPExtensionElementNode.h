/*
 * Declares a node that is both part of the finished tree and, for a time, a parser delegate. The
 * node interface reads the stored element, while the parsing interface fills it between
 * acceptParsing and didEndElement or abortParsing.
 */
#pragma once
// An element of a foreign namespace with its attributes and children; while
// its element is open it is the XML parser's delegate and gathers them.
#include "FPExtensionNode.h"
#include "FPXMLParserProtocol.h"
#include "Foundation/Ref.h"

class NSMutableArray;

class FPExtensionElementNode : public FPExtensionNode, public FPXMLParserProtocol {
    NS_CLASS(FPExtensionElementNode, FPExtensionNode)

    bool initWithElementName(const std::string& name, const std::string& namespaceURI,
                             const std::string& qualifiedName, NSDictionary* attributes);

    bool isElement() const override { return true; }
    std::string stringValue() const override;
    std::string name() const override { return name_; }
    std::string qualifiedName() const override { return qualifiedName_; }
    std::string namespaceURI() const override { return namespaceURI_; }
    NSDictionary* attributes() const override { return attributes_; }
    NSArray* children() const override;

    void acceptParsing(NSXMLParser* parser) override;
    void abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) override;
    // Nothing is left to do when a child element ends: didStartElement has already stored the
    // child, and the child has already given the delegate role back.
    void resumeParsing(NSXMLParser*, FPXMLParserProtocol*) override {}
    // Turns the pending text into a text child.
    void closeTextNode();

    void didStartElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                         const std::string& qualifiedName, NSDictionary* attributes) override;
    void didEndElement(NSXMLParser* parser, const std::string& elementName, const std::string& namespaceURI,
                       const std::string& qualifiedName) override;
    void foundCharacters(NSXMLParser* parser, const std::string& text) override;
    void foundIgnorableWhitespace(NSXMLParser* parser, const std::string& text) override;
    void foundCDATA(NSXMLParser* parser, NSData* block) override;
    void parseErrorOccurred(NSXMLParser* parser, NSError* error) override;

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    std::string name_, qualifiedName_, namespaceURI_;
    Ref<NSDictionary> attributes_;
    // Element and text nodes in document order; set by either initializer, and read without a null
    // check.
    Ref<NSMutableArray> children_;
    // Not owned. Set by acceptParsing and cleared when the element ends or parsing aborts.
    FPXMLParserProtocol* parentParser_ = nullptr;
    // No value means that no text is pending, which differs from a pending text that is empty.
    std::optional<std::string> currentText_;
};
