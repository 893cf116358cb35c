#pragma once
// One item of a feed. While its element is parsed it is the element handler.
// Text fields are "" where the original has nil.
#include "FPLink.h"
#include "FPXMLParser.h"
#include "Foundation/NSDate.h"


class FPItem : public FPXMLParser {
    NS_CLASS(FPItem, FPXMLParser)

    // With empty links and enclosures; initWithBaseNamespaceURI adds the namespace.
    bool init() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& v) { title_ = v; }
    FPLink* link() const { return link_; }
    NSArray* links() const;
    const std::string& guid() const { return guid_; }
    void setGuid(const std::string& v) { guid_ = v; }
    // The item's description text (in place of the debugging description).
    std::string description() const override { return description_; }
    void setDescription(const std::string& v) { description_ = v; }
    // The description when no content was set.
    const std::string& content() const { return content_.empty() ? description_ : content_; }
    void setContent(const std::string& v) { content_ = v; }
    NSDate* pubDate() const { return pubDate_; }
    void setPubDate(NSDate* d);
    const std::string& creator() const { return creator_; }
    void setCreator(const std::string& v) { creator_ = v; }
    const std::string& author() const { return author_; }
    void setAuthor(const std::string& v) { author_ = v; }
    NSArray* enclosures() const;
    // "value": the source element's text; "urlString": its url attribute.
    NSDictionary* SLSource() const { return SLSource_; }

    // Handlers.
    void rss_link(const std::string& text, NSDictionary* attributes, NSXMLParser* parser);
    void rss_pubDate(const std::string& text, NSDictionary* attributes, NSXMLParser* parser);
    void rss_enclosure(NSDictionary* attributes, NSXMLParser* parser);
    void rss_source(const std::string& text, NSDictionary* attributes, NSXMLParser* parser);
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
    std::string guid_, description_, content_;
    Ref<NSDate> pubDate_;
    std::string creator_, author_;
    Ref<NSMutableArray> enclosures_;
    Ref<NSDictionary> SLSource_;
};
