#pragma once
// A parsed feed: title, links, description, publication date and items. While
// its channel is parsed it is the element handler of the channel.
#include "FPLink.h"
#include "FPXMLParser.h"
#include "Foundation/NSDate.h"

class FPItem;

class FPFeed : public FPXMLParser {
    NS_CLASS(FPFeed, FPXMLParser)

    // With empty links and items; initWithBaseNamespaceURI adds the namespace.
    bool init() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    // The first RSS link, or the first Atom link whose rel is "alternate".
    FPLink* link() const { return link_; }
    // Autoreleased copy; every link in document order.
    NSArray* links() const;
    const std::string& feedDescription() const { return feedDescription_; }
    void setFeedDescription(const std::string& d) { feedDescription_ = d; }
    NSDate* pubDate() const { return pubDate_; }
    void setPubDate(NSDate* d);
    NSArray* items() const;

    // Handlers.
    void rss_link(const std::string& text, NSDictionary* attributes, NSXMLParser* parser);
    void rss_pubDate(const std::string& text, NSDictionary* attributes, NSXMLParser* parser);
    void rss_item(NSDictionary* attributes, NSXMLParser* parser);
    void atom_link(NSDictionary* attributes, NSXMLParser* parser);

    bool isEqual(const NSObject* other) const override;
    void encodeWithCoder(NSCoder* coder) const override;
    bool initWithCoder(NSCoder* coder) override;

protected:
    void registerClassHandlers() override;

private:
    std::string title_;
    Ref<FPLink> link_;
    Ref<NSMutableArray> links_;
    std::string feedDescription_;
    Ref<NSDate> pubDate_;
    Ref<NSMutableArray> items_;
};

// Links: shared by feeds and items.
void FPAddLink(FPLink* link, Ref<FPLink>& main, NSMutableArray* links);
void FPAddAtomLink(NSDictionary* attributes, Ref<FPLink>& main, NSMutableArray* links);
// Equality of two possibly-nil objects.
bool FPSame(const NSObject* a, const NSObject* b);
