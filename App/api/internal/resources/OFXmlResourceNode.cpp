/*
 * Writes a tree of keyed nodes as XML text, each node appending its opening tag, its content and
 * its closing tag to one shared string and recursing through appendXmlToString for its children.
 */
#include "OFXmlResourceNode.h"

#include "Foundation/NSArray.h"

NS_IMPLEMENT_CLASS(OFXmlResourceNode, NSObject)

OFXmlResourceNode::~OFXmlResourceNode() = default;

OFXmlResourceNode* OFXmlResourceNode::nodeWithKey(const std::string& key, std::optional<std::string> value) {
    auto* node = NSCreate<OFXmlResourceNode>();
    node->mKey = key;
    node->mValue = std::move(value);
    return node;
}

OFXmlResourceNode* OFXmlResourceNode::nodeWithKey(const std::string& key, NSArray* children) {
    auto* node = NSCreate<OFXmlResourceNode>();
    node->mKey = key;
    node->mChildren = children;
    return node;
}

std::string OFXmlResourceNode::toXmlString() const {
    // The declaration may stand just once, at the very start of a document, so children go through
    // appendXmlToString instead.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    appendXmlToString(out);
    return out;
}

void OFXmlResourceNode::appendXmlToString(std::string& out) const {
    openScope(out);
    writeContent(out);
    closeScope(out);
}

void OFXmlResourceNode::openScope(std::string& out) const { out += "<" + mKey + ">"; }
void OFXmlResourceNode::closeScope(std::string& out) const { out += "</" + mKey + ">"; }

void OFXmlResourceNode::writeContent(std::string& out) const {
    // A text, even an empty one, wins over children; with neither, the element stays empty.
    // Escaping goes byte by byte, so the & of an escape just written isn't escaped again, and
    // UTF-8 sequences pass unchanged.
    if (mValue) {
        for (char c : *mValue) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                default: out += c;
            }
        }
        return;
    }
    if (!mChildren) return;
    for (NSObject* child : *mChildren) {
        if (auto* node = dynamic_cast<OFXmlResourceNode*>(child)) node->appendXmlToString(out);
    }
}
