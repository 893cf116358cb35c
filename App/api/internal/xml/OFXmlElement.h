#pragma once
// One element of a parsed XML reply: qualified name, own text, attributes and
// child elements.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSData;
struct XMLAttribute;

class OFXmlElement : public NSObject {
    NS_CLASS(OFXmlElement, NSObject)

    static OFXmlElement* elementWithName(const std::string& name);
    bool initWithName(const std::string& name);
    // The root of a UTF-8 document (autoreleased): what was built before an
    // error stays; nullptr when the document had no element.
    static OFXmlElement* elementWithData(const NSData* data);
    static OFXmlElement* elementWithString(const std::string& text);
    static OFXmlElement* parseElementsFromData(const void* bytes, std::size_t length);
    // The root of a document only when the whole document is well-formed
    // (autoreleased); nullptr otherwise. For replies that must be taken whole.
    static OFXmlElement* wellFormedElementFromData(const void* bytes, std::size_t length);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // The element's own text; nullopt while none came, "" once closed without text.
    const std::optional<std::string>& value() const { return value_; }
    void setValue(std::optional<std::string> value) { value_ = std::move(value); }
    void appendValue(const char* bytes, std::size_t length);
    // Qualified name to value; nullptr when the element has no attributes.
    // The attributes a parse read are kept as bytes and made into this
    // dictionary when first asked for (from any thread): most elements of a
    // reply are never asked.
    NSDictionary* attributes() const;
    void setAttributes(NSDictionary* attributes);
    // Keeps a copy of the attributes of a start tag (names unique) in place
    // of any attributes the element had.
    void takeParsedAttributes(const XMLAttribute* items, std::size_t count);
    // Made when first asked for: most elements of a reply are leaves.
    NSMutableArray* children() const;

    bool hasChildren() const { return children_ && children_->count() > 0; }
    OFXmlElement* getChildAt(unsigned index) const;
    void addChild(OFXmlElement* child) { children()->addObject(child); }
    // Appends these elements as children (none may be nullptr); the parser
    // hands over an element's children at once when it closes.
    void adoptChildren(std::vector<Ref<NSObject>>&& children);
    // The first child of that name, nullptr when none.
    OFXmlElement* getChildWithName(const std::string& name) const;

    std::string description() const override;
    ~OFXmlElement() override;

private:
    static OFXmlElement* parse(const void* bytes, std::size_t length, bool wholeOnly);

    void dropParsedAttributes();

    std::string name_;
    std::optional<std::string> value_;
    // Owned (+1); set once by attributes() from the parsed bytes, or by setAttributes.
    mutable std::atomic<NSDictionary*> attributes_{nullptr};
    // The parsed attributes, laid out as OFXmlElement.cpp describes; nullptr when none.
    char* parsedAttributes_ = nullptr;
    mutable Ref<NSMutableArray> children_;
};
