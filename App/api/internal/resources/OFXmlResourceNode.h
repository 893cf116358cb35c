#pragma once
// One element of a resource written out as XML: a key and either a text or
// child nodes.
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;

class OFXmlResourceNode : public NSObject {
    NS_CLASS(OFXmlResourceNode, NSObject)

    // Autoreleased.
    static OFXmlResourceNode* nodeWithKey(const std::string& key, std::optional<std::string> value);
    static OFXmlResourceNode* nodeWithKey(const std::string& key, NSArray* children);

    const std::string& key() const { return mKey; }
    const std::optional<std::string>& value() const { return mValue; }
    NSArray* children() const { return mChildren; }

    // The declaration, then this node.
    std::string toXmlString() const;
    void appendXmlToString(std::string& out) const;
    void openScope(std::string& out) const;
    // The text with & < > " ' escaped (other text as it stands), else the children.
    void writeContent(std::string& out) const;
    void closeScope(std::string& out) const;

    ~OFXmlResourceNode() override;

private:
    std::string mKey;
    std::optional<std::string> mValue;
    Ref<NSArray> mChildren;
};
