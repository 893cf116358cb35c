/*
 * Value object for one link, built by the factory or from an archive, then compared, printed and
 * stored by its four strings. An empty string means that the part is absent, and both printing and
 * archiving leave out an empty type or title.
 */
#include "FPLink.h"

#include "Foundation/NSString.h"
#include "NSString_FeedParserExtensions.h"

NS_IMPLEMENT_CLASS(FPLink, NSObject)

FPLink* FPLink::linkWithHref(const std::string& href, const std::string& rel, const std::string& type,
                             const std::string& title) {
    return NSMakeAutoreleased<FPLink>([&](FPLink* l) { return l->initWithHref(href, rel, type, title); });
}

bool FPLink::initWithHref(const std::string& href, const std::string& rel, const std::string& type,
                          const std::string& title) {
    href_ = href;
    rel_ = rel.empty() ? "alternate" : rel;
    type_ = type;
    title_ = title;
    return true;
}

bool FPLink::isEqual(const NSObject* other) const {
    auto* l = NSCast<FPLink>(other);
    return l && l->href_ == href_ && l->rel_ == rel_ && l->type_ == type_ && l->title_ == title_;
}

// Empty parts are skipped and a space goes in only once something precedes it, so an empty type
// leaves rel and title one space apart. Values are escaped because they stand between quotes.
std::string FPLink::description() const {
    std::string parts;
    auto add = [&](const char* name, const std::string& v) {
        if (v.empty()) return;
        if (!parts.empty()) parts += " ";
        parts += std::string(name) + "=\"" + NSString_FeedParserExtensions::fpEscapedString(v) + "\"";
    };
    add("rel", rel_);
    add("type", type_);
    add("title", title_);
    return NSFormat("<%s: %s (%s)>", className(), href_, parts);
}

void FPLink::encodeWithCoder(NSCoder* coder) const {
    coder->encodeObject(NSString::stringWithString(href_), "href");
    coder->encodeObject(NSString::stringWithString(rel_), "rel");
    if (!type_.empty()) coder->encodeObject(NSString::stringWithString(type_), "type");
    if (!title_.empty()) coder->encodeObject(NSString::stringWithString(title_), "title");
}

// A missing key, or one holding something other than a string, becomes "". The "alternate" default
// is not applied again here: rel comes back exactly as stored.
bool FPLink::initWithCoder(NSCoder* coder) {
    if (!init()) return false;
    auto str = [&](const char* key) {
        auto* s = NSCast<NSString>(coder->decodeObjectForKey(key));
        return s ? s->string() : std::string();
    };
    href_ = str("href");
    rel_ = str("rel");
    type_ = str("type");
    title_ = str("title");
    return true;
}
