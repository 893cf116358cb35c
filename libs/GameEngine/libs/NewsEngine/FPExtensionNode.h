#pragma once
// An element or a piece of text of a namespace the feed model does not know,
// kept as it was found.
#include <string>

#include "Foundation/NSCoder.h"
#include "Foundation/NSObject.h"

class NSArray;
class NSDictionary;

class FPExtensionNode : public NSObject, public NSCoding {
    NS_CLASS(FPExtensionNode, NSObject)

    virtual bool isElement() const { return false; }
    virtual bool isTextNode() const { return false; }
    // "" where the original answers nil.
    virtual std::string stringValue() const { return ""; }
    virtual std::string name() const { return ""; }
    virtual std::string qualifiedName() const { return ""; }
    virtual std::string namespaceURI() const { return ""; }
    // nullptr for a text node.
    virtual NSDictionary* attributes() const { return nullptr; }
    virtual NSArray* children() const { return nullptr; }

    void encodeWithCoder(NSCoder*) const override {}
    bool initWithCoder(NSCoder*) override { return init(); }
};
