/*
 * Collects a feed's channel data while it is parsed, and compares and archives the result. The
 * handlers registered for the class tie element names to methods: simple elements deliver their
 * text, links are stored from text or attributes, and an item element passes the parser on to a
 * new FPItem. The two link helpers and FPSame are free functions because items use them too.
 */
#include "FPFeed.h"

#include <mutex>

#include "FPItem.h"
#include "FPLink.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "NSDate_FeedParserExtensions.h"

NS_IMPLEMENT_CLASS(FPFeed, FPXMLParser)

bool FPSame(const NSObject* a, const NSObject* b) { return a == b || (a && a->isEqual(b)); }

// The first link offered while main is empty becomes the main one; later ones only join the list.
void FPAddLink(FPLink* link, Ref<FPLink>& main, NSMutableArray* links) {
    if (!main) main = link;
    links->addObject(link);
}

void FPAddAtomLink(NSDictionary* attributes, Ref<FPLink>& main, NSMutableArray* links) {
    if (!attributes || !attributes->stringObjectForKey("href")) return;
    FPLink* link = FPLink::linkWithHref(attributes->stringForKey("href"), attributes->stringForKey("rel"),
                                        attributes->stringForKey("type"), attributes->stringForKey("title"));
    // Only an alternate link may become the main one. Given an Atom link with rel self, then an
    // Atom alternate, then an RSS link, main is the second and the list holds all three.
    if (!main && link->rel() == "alternate") main = link;
    links->addObject(link);
}

void FPFeed::registerClassHandlers() {
    static std::once_flag once;
    // The handlers belong to the class, not to one feed, so they are registered once however many
    // feeds are made.
    std::call_once(once, [] {
        registerRSSHandler<FPFeed>(&FPFeed::setTitle, "setTitle:", "title", FPXMLParserTextElementType);
        registerRSSHandler<FPFeed>(&FPFeed::rss_link, "rss_link:attributes:parser:", "link", FPXMLParserTextElementType);
        registerRSSHandler<FPFeed>(&FPFeed::setFeedDescription, "setFeedDescription:", "description",
                                   FPXMLParserTextElementType);
        registerRSSHandler<FPFeed>(&FPFeed::rss_pubDate, "rss_pubDate:attributes:parser:", "pubDate",
                                   FPXMLParserTextElementType);
        for (const char* skipped : {"language", "copyright", "managingEditor", "webMaster", "lastBuildDate", "category",
                                    "generator", "docs", "cloud", "ttl", "image", "rating", "textInput", "skipHours",
                                    "skipDays"})
            registerRSSHandler<FPFeed>(nullptr, nullptr, skipped, FPXMLParserSkipElementType);
        // A stream element: its handler gets the parser itself and lets the item read the content.
        registerRSSHandler<FPFeed>(&FPFeed::rss_item, "rss_item:parser:", "item", FPXMLParserStreamElementType);
        // An Atom link carries its data in attributes, so the content is skipped and the handler
        // still runs.
        registerAtomHandler<FPFeed>(&FPFeed::atom_link, "atom_link:parser:", "link", FPXMLParserSkipElementType);
    });
}

bool FPFeed::init() {
    if (!FPXMLParser::init()) return false;
    // Both arrays must exist before parsing, since the handlers add to them without a null check.
    links_ = NSMutableArray::array();
    items_ = NSMutableArray::array();
    return true;
}

NSArray* FPFeed::links() const { return NSArray::arrayWithArray(links_); }
// Unlike links(), this is the feed's own array, so items parsed later show up through a pointer
// fetched earlier.
NSArray* FPFeed::items() const { return items_; }
void FPFeed::setPubDate(NSDate* d) { pubDate_ = d; }

void FPFeed::rss_link(const std::string& text, NSDictionary*, NSXMLParser*) {
    FPAddLink(FPLink::linkWithHref(text, "alternate", "", ""), link_, links_);
}

void FPFeed::rss_pubDate(const std::string& text, NSDictionary*, NSXMLParser* parser) {
    NSDate* date = NSDate_FeedParserExtensions::dateWithRFC822(text);
    // An unreadable date is stored as null and then aborts the parse, whereas FPItem merely goes
    // without a date.
    setPubDate(date);
    if (!date) abortParsingWithFormat(parser, "could not parse pubDate '%s'", text);
}

void FPFeed::rss_item(NSDictionary*, NSXMLParser* parser) {
    auto item = Ref<FPItem>::adopt(NSMake<FPItem>([&](FPItem* i) { return i->initWithBaseNamespaceURI(baseNamespaceURI_.value_or("")); }));
    // The item becomes the delegate here and is added to the list before its content has been
    // read. Items therefore keep document order, and the last one may be incomplete if parsing
    // stops.
    item->acceptParsing(parser);
    items_->addObject(item);
}

void FPFeed::atom_link(NSDictionary* attributes, NSXMLParser*) { FPAddAtomLink(attributes, link_, links_); }

bool FPFeed::isEqual(const NSObject* other) const {
    auto* f = NSCast<FPFeed>(other);
    if (!f) return false;
    if (f == this) return true;
    // FPSame lets absent links and dates match each other: two nulls are equal, and a null left
    // side against an object is unequal without a call.
    return f->title_ == title_ && FPSame(link_, f->link_) && FPSame(links_, f->links_) &&
           f->feedDescription_ == feedDescription_ && FPSame(pubDate_, f->pubDate_) && FPSame(items_, f->items_);
}

void FPFeed::encodeWithCoder(NSCoder* coder) const {
    FPXMLParser::encodeWithCoder(coder);
    coder->encodeObject(NSString::stringWithString(title_), "title");
    coder->encodeObject(link_, "link");
    coder->encodeObject(links_, "links");
    coder->encodeObject(NSString::stringWithString(feedDescription_), "feedDescription");
    coder->encodeObject(pubDate_, "pubDate");
    coder->encodeObject(items_, "items");
}

bool FPFeed::initWithCoder(NSCoder* coder) {
    if (!FPXMLParser::initWithCoder(coder)) return false;
    auto str = [&](const char* key) {
        auto* s = NSCast<NSString>(coder->decodeObjectForKey(key));
        return s ? s->string() : std::string();
    };
    title_ = str("title");
    link_ = NSCast<FPLink>(coder->decodeObjectForKey("link"));
    auto* links = NSCast<NSArray>(coder->decodeObjectForKey("links"));
    // A missing list becomes an empty one, so the loops below and later readers have an array to
    // work on.
    links_ = links ? NSMutableArray::arrayWithArray(links) : NSMutableArray::array();
    feedDescription_ = str("feedDescription");
    pubDate_ = NSCast<NSDate>(coder->decodeObjectForKey("pubDate"));
    auto* items = NSCast<NSArray>(coder->decodeObjectForKey("items"));
    items_ = items ? NSMutableArray::arrayWithArray(items) : NSMutableArray::array();
    // One element of the wrong class fails the whole decode, in this list as in the items.
    for (NSObject* o : *links_)
        if (!NSCast<FPLink>(o)) return false;
    for (NSObject* o : *items_)
        if (!NSCast<FPItem>(o)) return false;
    return true;
}
