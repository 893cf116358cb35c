/*
 * Holds the address, byte length and media type of an attached file, and compares, prints and
 * archives them. A value is filled either by initWithURL or from an archive by initWithCoder,
 * which reads back the same three keys that encodeWithCoder writes.
 */
#include "FPEnclosure.h"

#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(FPEnclosure, NSObject)

FPEnclosure* FPEnclosure::enclosureWithURL(const std::string& url, unsigned long length, const std::string& type) {
    return NSMakeAutoreleased<FPEnclosure>([&](FPEnclosure* e) { return e->initWithURL(url, length, type); });
}

bool FPEnclosure::initWithURL(const std::string& url, unsigned long length, const std::string& type) {
    url_ = url;
    length_ = length;
    type_ = type;
    return true;
}

bool FPEnclosure::isEqual(const NSObject* other) const {
    auto* e = NSCast<FPEnclosure>(other);
    // All three fields must match; the cheap length test comes last. An object that NSCast does
    // not accept as an enclosure is unequal.
    return e && e->url_ == url_ && e->type_ == type_ && e->length_ == length_;
}

std::string FPEnclosure::description() const {
    return NSFormat("<%s: %s (length=%lu type=\"%s\")>", className(), url_, length_, type_);
}

void FPEnclosure::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(url_), "url");
    coder->encodeObject(NSNumber::numberWithUnsignedLongLong(length_), "length");
    coder->encodeObject(NSString::stringWithString(type_), "type");
}

bool FPEnclosure::initWithCoder(NSCoder* coder) {
    if (!init()) return false;
    // A missing or non-string entry leaves the field empty and does not fail the decode; the same
    // goes for the type.
    if (auto* s = NSCast<NSString>(coder->decodeObjectForKey("url"))) url_ = s->string();
    length_ = static_cast<unsigned long>(coder->decodeUnsignedIntegerForKey("length"));
    if (auto* s = NSCast<NSString>(coder->decodeObjectForKey("type"))) type_ = s->string();
    return true;
}
