/*
 * Gathers the fields of one feed item during parsing, and compares and archives them. FPFeed
 * creates the item and gives it the parser; the registered handlers then store text directly or
 * turn attributes into links, enclosures and a source dictionary. Incomplete enclosures and
 * unreadable dates are passed over without stopping the parse. Links follow the same rules as in
 * the feed, through its shared helpers.
 */
#include "FPItem.h"

#include <cstdlib>
#include <mutex>

#include "FPEnclosure.h"
#include "FPFeed.h"
#include "FPLink.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "NSDate_FeedParserExtensions.h"

NS_IMPLEMENT_CLASS(FPItem, FPXMLParser)

void FPItem::registerClassHandlers() {
    static std::once_flag once;
    // Registered once for the class, as in FPFeed, with a separate set of handlers for items.
    std::call_once(once, [] {
        registerRSSHandler<FPItem>(&FPItem::setTitle, "setTitle:", "title", FPXMLParserTextElementType);
        registerRSSHandler<FPItem>(&FPItem::setAuthor, "setAuthor:", "author", FPXMLParserTextElementType);
        registerRSSHandler<FPItem>(&FPItem::rss_link, "rss_link:attributes:parser:", "link", FPXMLParserTextElementType);
        registerRSSHandler<FPItem>(&FPItem::setGuid, "setGuid:", "guid", FPXMLParserTextElementType);
        registerRSSHandler<FPItem>(&FPItem::setDescription, "setDescription:", "description",
                                   FPXMLParserTextElementType);
        registerRSSHandler<FPItem>(&FPItem::rss_pubDate, "rss_pubDate:attributes:parser:", "pubDate",
                                   FPXMLParserTextElementType);
        // Skipped content with a handler: an enclosure's data is all in its attributes.
        registerRSSHandler<FPItem>(&FPItem::rss_enclosure, "rss_enclosure:parser:", "enclosure",
                                   FPXMLParserSkipElementType);
        registerRSSHandler<FPItem>(&FPItem::rss_source, "rss_source:attributes:parser:", "source",
                                   FPXMLParserTextElementType);
        // Known elements that are not kept: they have no handler, and their content is skipped.
        registerRSSHandler<FPItem>(nullptr, nullptr, "category", FPXMLParserSkipElementType);
        registerRSSHandler<FPItem>(nullptr, nullptr, "comments", FPXMLParserSkipElementType);
        registerAtomHandler<FPItem>(&FPItem::atom_link, "atom_link:parser:", "link", FPXMLParserSkipElementType);
        // These two are matched by namespace as well as name. The creator is stored apart from the
        // RSS author, and the encoded content apart from the description.
        registerTextHandler<FPItem>(&FPItem::setCreator, "setCreator:", "creator", kFPXMLParserDublinCoreNamespaceURI);
        registerTextHandler<FPItem>(&FPItem::setContent, "setContent:", "encoded", kFPXMLParserContentNamespaceURI);
    });
}

bool FPItem::init() {
    if (!FPXMLParser::init()) return false;
    // The handlers add to both arrays without a null check, so they have to exist before parsing
    // starts.
    links_ = NSMutableArray::array();
    enclosures_ = NSMutableArray::array();
    return true;
}

// Both list getters answer a copy, so a caller's array does not change as parsing goes on.
NSArray* FPItem::links() const { return NSArray::arrayWithArray(links_); }
NSArray* FPItem::enclosures() const { return NSArray::arrayWithArray(enclosures_); }
void FPItem::setPubDate(NSDate* d) { pubDate_ = d; }

void FPItem::rss_link(const std::string& text, NSDictionary*, NSXMLParser*) {
    FPAddLink(FPLink::linkWithHref(text, "alternate", "", ""), link_, links_);
}

void FPItem::rss_pubDate(const std::string& text, NSDictionary*, NSXMLParser*) {
    // A date that cannot be parsed leaves pubDate_ null, and the rest of the item is still read.
    setPubDate(NSDate_FeedParserExtensions::dateWithRFC822(text));
}

void FPItem::rss_enclosure(NSDictionary* attributes, NSXMLParser*) {
    if (!attributes) return;
    auto* url = attributes->stringObjectForKey("url");
    auto* type = attributes->stringObjectForKey("type");
    auto* length = attributes->stringObjectForKey("length");
    // All three attributes are required; if one is missing the enclosure is dropped and parsing
    // continues.
    if (!url || !type || !length) return;
    // Reads leading decimal digits only: 1024 gives 1024, 12kb gives 12, and text without a
    // leading number gives 0. A value too large for the type becomes ULONG_MAX.
    unsigned long n = std::strtoul(length->string().c_str(), nullptr, 10);
    enclosures_->addObject(FPEnclosure::enclosureWithURL(url->string(), n, type->string()));
}

void FPItem::rss_source(const std::string& text, NSDictionary* attributes, NSXMLParser*) {
    // Built in a mutable dictionary because the address is optional, then stored as an immutable
    // one. The text is always present under value, while urlString exists only when the element
    // has a url attribute. A second source element replaces the first.
    NSMutableDictionary* source = NSMutableDictionary::dictionary();
    source->setObject(NSString::stringWithString(text), "value");
    if (attributes && attributes->stringObjectForKey("url")) source->setObject(attributes->stringObjectForKey("url"), "urlString");
    SLSource_ = NSDictionary::dictionaryWithDictionary(source);
}

void FPItem::atom_link(NSDictionary* attributes, NSXMLParser*) { FPAddAtomLink(attributes, link_, links_); }

bool FPItem::isEqual(const NSObject* other) const {
    auto* i = NSCast<FPItem>(other);
    if (!i) return false;
    if (i == this) return true;
    // SLSource_ is not compared, so items that differ only in their source are equal. It is not
    // archived either.
    return i->title_ == title_ && FPSame(link_, i->link_) && FPSame(links_, i->links_) && i->guid_ == guid_ &&
           i->description_ == description_ && i->content_ == content_ && FPSame(pubDate_, i->pubDate_) &&
           i->creator_ == creator_ && i->author_ == author_ && FPSame(enclosures_, i->enclosures_);
}

void FPItem::encodeWithCoder(NSCoder* coder) const {
    FPXMLParser::encodeWithCoder(coder);
    auto str = [&](const std::string& v, const char* key) {
        // Empty strings are left out of the archive. initWithCoder reads a missing key as an empty
        // string, so the value comes back the same.
        if (!v.empty()) coder->encodeObject(NSString::stringWithString(v), key);
    };
    str(title_, "title");
    coder->encodeObject(link_, "link");
    coder->encodeObject(links_, "links");
    str(guid_, "guid");
    str(description_, "description");
    str(content_, "content");
    coder->encodeObject(pubDate_, "pubDate");
    str(creator_, "creator");
    str(author_, "author");
    coder->encodeObject(enclosures_, "enclosures");
}

bool FPItem::initWithCoder(NSCoder* coder) {
    if (!FPXMLParser::initWithCoder(coder)) return false;
    auto str = [&](const char* key) {
        auto* s = NSCast<NSString>(coder->decodeObjectForKey(key));
        return s ? s->string() : std::string();
    };
    title_ = str("title");
    link_ = NSCast<FPLink>(coder->decodeObjectForKey("link"));
    // Replaced only if the archive holds an array; the checks below read links_ and enclosures_
    // either way, so both must be non-null by then.
    if (auto* a = NSCast<NSArray>(coder->decodeObjectForKey("links"))) links_ = NSMutableArray::arrayWithArray(a);
    guid_ = str("guid");
    description_ = str("description");
    content_ = str("content");
    pubDate_ = NSCast<NSDate>(coder->decodeObjectForKey("pubDate"));
    creator_ = str("creator");
    author_ = str("author");
    if (auto* a = NSCast<NSArray>(coder->decodeObjectForKey("enclosures")))
        enclosures_ = NSMutableArray::arrayWithArray(a);
    // A foreign object in either list fails the decode, so readers can count on the element types.
    for (NSObject* o : *links_)
        if (!NSCast<FPLink>(o)) return false;
    for (NSObject* o : *enclosures_)
        if (!NSCast<FPEnclosure>(o)) return false;
    return true;
}
