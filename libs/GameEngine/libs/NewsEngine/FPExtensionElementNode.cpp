/*
 * Builds a tree of nodes from XML by passing the parser's delegate role down and up. When an
 * element opens, the current node adds a child and the child becomes the delegate; when it closes,
 * the child hands the role back to its parent. Text collects in currentText_ and becomes a text
 * child whenever an element starts or ends, so children stay in document order. Archiving covers
 * the finished tree, not the state used during parsing.
 */
#include "FPExtensionElementNode.h"

#include "FPExtensionTextNode.h"
#include "FPXMLParser.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(FPExtensionElementNode, FPExtensionNode)

bool FPExtensionElementNode::initWithElementName(const std::string& name, const std::string& namespaceURI,
                                                 const std::string& qualifiedName, NSDictionary* attributes) {
    name_ = name;
    namespaceURI_ = namespaceURI;
    qualifiedName_ = qualifiedName;
    // The copy keeps the node apart from later changes to the caller's dictionary. Without
    // attributes an empty dictionary is stored, so attributes_ is non-null, as isEqual needs.
    attributes_ = attributes ? Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(attributes->copy()))
                             : Ref<NSDictionary>(NSDictionary::dictionary());
    children_ = NSMutableArray::array();
    return true;
}

NSArray* FPExtensionElementNode::children() const { return children_; }

std::string FPExtensionElementNode::stringValue() const {
    // A single child answers directly, without the joining below. With text x, a child element
    // holding y, and text z, the loop gives xyz; with no children the result is empty.
    if (children_->count() == 1) return static_cast<FPExtensionNode*>(children_->objectAtIndex(0))->stringValue();
    std::string out;
    for (NSObject* o : *children_) out += static_cast<FPExtensionNode*>(o)->stringValue();
    return out;
}

void FPExtensionElementNode::acceptParsing(NSXMLParser* parser) {
    // Must run while the previous delegate is still set, since that is the parent to return to.
    // The parent is null if the delegate is of another type.
    parentParser_ = dynamic_cast<FPXMLParserProtocol*>(parser->delegate());
    parser->setDelegate(this);
}

void FPExtensionElementNode::abortParsing(NSXMLParser* parser, const std::optional<std::string>& message) {
    // The parent is taken into a local and the member cleared first, so this node no longer points
    // at it when the abort travels up. The node at the top of the chain, having no parent, stops
    // the parser itself.
    FPXMLParserProtocol* parent = parentParser_;
    parentParser_ = nullptr;
    currentText_.reset();
    if (!parent) {
        parser->setDelegate(nullptr);
        parser->abortParsing();
        return;
    }
    // Keeps this node alive until the autorelease pool drains, as the parent may drop the tree
    // that owns it while this method is still running.
    retain()->autorelease();
    parent->abortParsing(parser, message);
}

void FPExtensionElementNode::closeTextNode() {
    // Does nothing without pending text, so callers need not check first.
    if (!currentText_) return;
    auto node = Ref<FPExtensionTextNode>::adopt(
        NSMake<FPExtensionTextNode>([&](FPExtensionTextNode* t) { return t->initWithStringValue(*currentText_); }));
    children_->addObject(node);
    currentText_.reset();
}

void FPExtensionElementNode::didStartElement(NSXMLParser* parser, const std::string& elementName,
                                             const std::string& namespaceURI, const std::string& qualifiedName,
                                             NSDictionary* attributes) {
    // Pending text goes in before the new child, or it would end up behind an element that follows
    // it in the document.
    closeTextNode();
    auto child = Ref<FPExtensionElementNode>::adopt(NSMake<FPExtensionElementNode>([&](FPExtensionElementNode* n) {
        return n->initWithElementName(elementName, namespaceURI, qualifiedName, attributes);
    }));
    // children_ holds the child before it becomes the delegate, so it outlives the local
    // reference.
    children_->addObject(child);
    child->acceptParsing(parser);
}

void FPExtensionElementNode::didEndElement(NSXMLParser* parser, const std::string&, const std::string&,
                                           const std::string&) {
    closeTextNode();
    FPXMLParserProtocol* parent = parentParser_;
    parentParser_ = nullptr;
    // The parent is the delegate again before resumeParsing is called, so it can pass the role on
    // from there.
    parser->setDelegate(parent);
    if (parent) parent->resumeParsing(parser, this);
}

void FPExtensionElementNode::foundCharacters(NSXMLParser*, const std::string& text) {
    // Text may arrive in several pieces, which are joined until closeTextNode. Even an empty piece
    // starts a pending text and so yields an empty text child.
    if (!currentText_) currentText_.emplace();
    *currentText_ += text;
}

void FPExtensionElementNode::foundIgnorableWhitespace(NSXMLParser* parser, const std::string& text) {
    foundCharacters(parser, text);
}

void FPExtensionElementNode::foundCDATA(NSXMLParser* parser, NSData* block) {
    std::string_view bytes = block ? block->view() : std::string_view();
    // The bytes are checked before they join the text; a bad block aborts the whole parse and adds
    // nothing. A null block counts as empty.
    if (!FPIsValidUTF8(bytes)) {
        abortParsing(parser, NSFormat("Non-UTF8 data found in CDATA block at line %ld", parser->lineNumber()));
        return;
    }
    foundCharacters(parser, std::string(bytes));
}

void FPExtensionElementNode::parseErrorOccurred(NSXMLParser* parser, NSError*) { abortParsing(parser, std::nullopt); }

bool FPExtensionElementNode::isEqual(const NSObject* other) const {
    auto* n = NSCast<FPExtensionElementNode>(other);
    if (!n) return false;
    if (n == this) return true;
    // The parent and any pending text take no part in the comparison.
    return n->name_ == name_ && n->qualifiedName_ == qualifiedName_ && n->namespaceURI_ == namespaceURI_ &&
           attributes_->isEqual(n->attributes_) && children_->isEqual(n->children_);
}

std::string FPExtensionElementNode::description() const {
    return NSFormat("<%s: %p <%s>>", className(), static_cast<const void*>(this), qualifiedName_);
}

void FPExtensionElementNode::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(name_), "name");
    coder->encodeObject(NSString::stringWithString(qualifiedName_), "qualifiedName");
    coder->encodeObject(NSString::stringWithString(namespaceURI_), "namespaceURI");
    coder->encodeObject(attributes_, "attributes");
    coder->encodeObject(children_, "children");
}

bool FPExtensionElementNode::initWithCoder(NSCoder* coder) {
    if (!init()) return false;
    // A missing or non-string entry decodes as an empty string.
    auto str = [&](const char* key) {
        auto* s = NSCast<NSString>(coder->decodeObjectForKey(key));
        return s ? s->string() : std::string();
    };
    name_ = str("name");
    qualifiedName_ = str("qualifiedName");
    namespaceURI_ = str("namespaceURI");
    auto* attrs = NSCast<NSDictionary>(coder->decodeObjectForKey("attributes"));
    attributes_ = attrs ? attrs : NSDictionary::dictionary();
    auto* kids = NSCast<NSArray>(coder->decodeObjectForKey("children"));
    children_ = kids ? NSMutableArray::arrayWithArray(kids) : NSMutableArray::array();
    // stringValue() casts children without a check, so a child of any other class has to fail the
    // decode here.
    for (NSObject* k : *children_)
        if (!NSCast<FPExtensionNode>(k)) return false;
    return true;
}
