/*
 * Stores one run of text as a leaf of the extension tree. An element node creates it from its
 * collected text, and it can also be restored from an archive.
 */
#include "FPExtensionTextNode.h"

#include "Foundation/NSString.h"
#include "NSString_FeedParserExtensions.h"

NS_IMPLEMENT_CLASS(FPExtensionTextNode, FPExtensionNode)

bool FPExtensionTextNode::initWithStringValue(const std::string& text) {
    stringValue_ = text;
    return true;
}

bool FPExtensionTextNode::isEqual(const NSObject* other) const {
    auto* t = NSCast<FPExtensionTextNode>(other);
    // Compares text alone, so nodes from different places in a tree can be equal.
    return t && t->stringValue_ == stringValue_;
}

std::string FPExtensionTextNode::description() const {
    return NSFormat("<%s: %p \"%s\">", className(), static_cast<const void*>(this),
                    NSString_FeedParserExtensions::fpEscapedString(stringValue_));
}

void FPExtensionTextNode::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(stringValue_), "stringValue");
}

bool FPExtensionTextNode::initWithCoder(NSCoder* coder) {
    if (!init()) return false;
    // Without a stored string the text stays empty and decoding still succeeds.
    if (auto* s = NSCast<NSString>(coder->decodeObjectForKey("stringValue"))) stringValue_ = s->string();
    return true;
}
