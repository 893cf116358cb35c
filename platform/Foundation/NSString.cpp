#include "Foundation/NSString.h"

#include <functional>

NS_IMPLEMENT_CLASS(NSString, NSObject)

NSString* NSString::stringWithString(const std::string& text) {
    return NSMakeAutoreleased<NSString>([&](NSString* s) { return s->initWithString(text); });
}

bool NSString::initWithString(const std::string& text) {
    text_ = text;
    return true;
}

bool NSString::initWithString(std::string&& text) {
    text_ = std::move(text);
    return true;
}

bool NSString::initWithBytes(const char* bytes, std::size_t length) {
    // Appended to the empty text: a short one is copied into the string's
    // own room without the general replacement's checks.
    if (text_.empty()) text_.append(bytes, length);
    else text_.assign(bytes, length);
    return true;
}

bool NSString::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* s = NSCast<NSString>(other);
    return s && s->text_ == text_;
}

std::size_t NSString::hash() const { return std::hash<std::string>()(text_); }

NSObject* NSString::copyWithZone(void*) const { return const_cast<NSString*>(this)->retain(); }
