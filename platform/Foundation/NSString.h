#pragma once
// An immutable boxed string, so that text can live in object collections.
// The text is UTF-8, as every string of the system.
#include <cstddef>
#include <string>

#include "Foundation/NSObject.h"

class NSString : public NSObject {
    NS_CLASS(NSString, NSObject)

    // Autoreleased.
    static NSString* stringWithString(const std::string& text);
    bool initWithString(const std::string& text);
    bool initWithString(std::string&& text);
    // `length` UTF-8 bytes, copied once (a parser's view of its input).
    bool initWithBytes(const char* bytes, std::size_t length);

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
