#pragma once
// An immutable boxed string, so that text can live in object collections.
// The text is UTF-8, as every string of the system.
#include <string>

#include "Foundation/NSObject.h"

class NSString : public NSObject {
    NS_CLASS(NSString, NSObject)

    // Autoreleased.
    static NSString* stringWithString(const std::string& text);
    bool initWithString(const std::string& text);

    const std::string& string() const { return text_; }
    bool isEqualToString(const std::string& text) const { return text_ == text; }

    // Equal to any NSString of the same bytes.
    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override;
    std::string description() const override { return text_; }
    // Immutable: a copy is the same object.
    NSObject* copyWithZone(void*) const override;

private:
    std::string text_;
};
