/*
 * Declares the leaf node that overrides only the text side of the base class, so its names,
 * attributes and children keep the base answers.
 */
#pragma once
// The text between the elements of an extension element.
#include "FPExtensionNode.h"

class FPExtensionTextNode : public FPExtensionNode {
    NS_CLASS(FPExtensionTextNode, FPExtensionNode)

    bool initWithStringValue(const std::string& text);

    bool isTextNode() const override { return true; }
    std::string stringValue() const override { return stringValue_; }

    bool isEqual(const NSObject* other) const override;
    std::string description() const override;
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

private:
    // Set by an initializer and not changed by any other method here.
    std::string stringValue_;
};
