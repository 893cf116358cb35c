/*
 * Feeds XML text to the parser and checks either the feed objects that come out or the error code
 * and message. Most tests go through parseFeed, whose ParseResult carries the feed on success and
 * the code and message on failure. The rest cover what surrounds parsing: the archive round trip
 * of a parsed feed, the RFC 822 date reader, and the equality, descriptions and escaping of the
 * small value types. The tests share helpers and the full.rss fixture but no state, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include "FPEnclosure.h"
#include "FPExtensionElementNode.h"
#include "FPExtensionTextNode.h"
#include "FPItem.h"
#include "FPLink.h"
#include "FPXMLPair.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "Foundation/NSString.h"
#include "NSDate_FeedParserExtensions.h"
#include "NSString_FeedParserExtensions.h"
#include "NewsTestSupport.h"

namespace {
// Neither helper checks the index or the element's type, so callers assert the count first.
FPItem* itemAt(FPFeed* feed, unsigned i) { return static_cast<FPItem*>(feed->items()->objectAtIndex(i)); }
FPLink* linkAt(NSArray* links, unsigned i) { return static_cast<FPLink*>(links->objectAtIndex(i)); }
}  // namespace

TEST(FeedParser, ReadsAFullRSSDocument) {
    ParseResult r = parseFeed(newsFixture("full.rss"));
    ASSERT_NE(r.feed, nullptr) << r.message;
    FPFeed* feed = r.feed;
    EXPECT_EQ(feed->title(), "Bird news");
    EXPECT_EQ(feed->feedDescription(), "What is new");
    ASSERT_NE(feed->pubDate(), nullptr);
    // This is 10 June 2003, 04:00 UTC, the same instant as the first row of the date table below.
    EXPECT_EQ(feed->pubDate()->timeIntervalSince1970(), 1055217600.0);
    // The Atom self link is kept but never the main link; the first RSS link is.
    ASSERT_EQ(feed->links()->count(), 3u);
    EXPECT_EQ(linkAt(feed->links(), 0)->rel(), "self");
    EXPECT_EQ(feed->link()->href(), "http://news.example/");
    // Foreign elements at channel level, in order, with their content.
    NSArray* ext = feed->extensionElements();
    ASSERT_EQ(ext->count(), 2u);
    auto* first = static_cast<FPExtensionElementNode*>(ext->objectAtIndex(0));
    auto* second = static_cast<FPExtensionElementNode*>(ext->objectAtIndex(1));
    EXPECT_EQ(first->qualifiedName(), "x:first");
    EXPECT_EQ(first->stringValue(), "one");
    EXPECT_EQ(first->attributes()->stringForKey("a"), "1");
    EXPECT_EQ(second->name(), "second");
    EXPECT_EQ(second->namespaceURI(), "urn:example:extra");
    EXPECT_EQ(second->children()->count(), 2u);
    // The element has two child nodes, yet stringValue() gives their text as one string.
    EXPECT_EQ(second->stringValue(), "two tail");
    EXPECT_EQ(feed->extensionElementsWithXMLNamespace("urn:example:extra", std::string("second"))->count(), 1u);

    ASSERT_EQ(feed->items()->count(), 2u);
    FPItem* sale = itemAt(feed, 0);
    EXPECT_EQ(sale->title(), "Sticky sale");
    EXPECT_EQ(sale->guid(), "sale-1");
    // Markup in a description is kept as literal text; it does not become child nodes.
    EXPECT_EQ(sale->description(), "<b>Half price</b>");
    EXPECT_EQ(sale->content(), "Full text");
    EXPECT_EQ(sale->creator(), "Ann");
    EXPECT_EQ(sale->pubDate(), nullptr);  // tolerated on an item
    ASSERT_EQ(sale->enclosures()->count(), 1u);  // the one without a length is dropped
    auto* enclosure = static_cast<FPEnclosure*>(sale->enclosures()->objectAtIndex(0));
    EXPECT_EQ(enclosure->length(), 1234u);
    EXPECT_EQ(enclosure->description(), "<FPEnclosure: http://news.example/sale.png (length=1234 type=\"image/png\")>");
    EXPECT_EQ(sale->SLSource()->stringForKey("value"), "Sticky");
    EXPECT_EQ(sale->SLSource()->stringForKey("urlString"), "http://elsewhere.example/feed");
    // Dublin Core, content and the foreign element all kept as extension nodes.
    EXPECT_EQ(sale->extensionElements()->count(), 3u);

    FPItem* plain = itemAt(feed, 1);
    EXPECT_EQ(plain->description(), "Plain & simple");
    // Here content() returns the same text as description(), whereas the first item has a
    // different text for each.
    EXPECT_EQ(plain->content(), "Plain & simple");
    EXPECT_EQ(plain->links()->count(), 2u);
    // With two links on the item, link() gives the one whose rel is "alternate".
    EXPECT_EQ(plain->link()->href(), "http://news.example/alt");
    EXPECT_EQ(plain->link()->rel(), "alternate");
}

// Code 1 marks a document whose structure breaks the feed rules, code 2 a well-formed one that
// holds no feed, here an rss element without a channel. An unknown element without a namespace is
// an error, although the foreign elements in full.rss are kept. A bad pubDate on the channel is
// also an error, although an item may have one.
TEST(FeedParser, VersionsRootsAndStructuralFaults) {
    struct Case {
        std::string xml;
        bool feed;
        long code;
        std::string message;
    } cases[] = {
        {rss("<title>a</title>", "2.0"), true, 0, ""},
        {rss("<title>a</title>", "0.92"), true, 0, ""},
        {rss("<title>a</title>", "0.91"), true, 0, ""},
        {rss("<title>a</title>", "1.0"), false, 1, "Invalid feed data at line 2"},
        {rss("<title>a</title>\n\n<unknown>b</unknown>"), false, 1, "Invalid feed data at line 6"},
        {newsFixture("rdf.xml"), false, 1, "Invalid feed data at line 2"},
        {"<?xml version=\"1.0\"?>\n<rss version=\"2.0\">\n</rss>", false, 2, "The XML document did not contain a feed"},
        {newsFixture("atom-title.xml"), false, 1, "Invalid feed data at line 3"},
        {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><link href=\"http://a/\"/></feed>", true, 0, ""},
        {rss("<item><description>a <b>bold</b> move</description></item>"), false, 1, "Invalid feed data at line 4"},
        {rss("<item><description><![CDATA[a <b>bold</b> move]]></description></item>"), true, 0, ""},
        {rss("<title>a</title> stray"), false, 1, "Invalid feed data at line 4: Unexpected text \" stray\" at line 4"},
        {rss("<pubDate>yesterday</pubDate>"), false, 1, "Invalid feed data at line 4: could not parse pubDate 'yesterday'"},
        {rss("<item xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>a<b/></dc:creator></item>"), false, 1,
         "Invalid feed data at line 4: Unexpected child elements in node <dc:creator>"},
        {rss("<channel/>"), false, 1, "Invalid feed data at line 4"},
    };
    for (auto& c : cases) {
        ParseResult r = parseFeed(c.xml);
        EXPECT_EQ(r.feed != nullptr, c.feed) << c.xml;
        EXPECT_EQ(r.code, c.code) << c.xml;
        EXPECT_EQ(r.message, c.message) << c.xml;
    }
    // A document in ISO Latin 1 reaches the handlers as UTF-8.
    ParseResult latin = parseFeed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss version=\"2.0\"><channel>"
                                  "<item><description><![CDATA[caf\xe9]]></description></item></channel></rss>");
    // The single byte E9 is é in Latin 1 and has to come out as the two UTF-8 bytes C3 A9.
    ASSERT_NE(latin.feed, nullptr);
    EXPECT_EQ(static_cast<FPItem*>(latin.feed->items()->objectAtIndex(0))->description(), "caf\xc3\xa9");
    ParseResult atom = parseFeed("<feed xmlns=\"http://www.w3.org/2005/Atom\"/>");
    // An Atom feed with no entries is valid, and its items() is an empty array rather than null.
    ASSERT_NE(atom.feed, nullptr);
    EXPECT_EQ(atom.feed->items()->count(), 0u);
}

TEST(FeedParser, MalformedXMLCarriesLineAndColumn) {
    ParseResult r = parseFeed("<rss version=\"2.0\">\n<channel>\n<title>a</titel>");
    EXPECT_EQ(r.feed, nullptr);
    // Code 1 is kept for structural faults, so a syntax error must carry some other code.
    EXPECT_NE(r.code, 1);
    // Matches just the start of the message: the line is fixed at 3, where the wrong closing tag
    // stands, while the column and the wording after it are left open.
    EXPECT_EQ(r.message.rfind("line 3, column ", 0), 0u) << r.message;
    ParseResult bomb = parseFeed("<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + rss("<title>&b;</title>"));
    EXPECT_EQ(bomb.feed, nullptr);
    ParseResult nothing = parseFeed("");
    EXPECT_EQ(nothing.feed, nullptr);
    // Starts as null, so the assertion below proves that the parser filled it in. Null data is
    // reported as code 1 through the out parameter.
    NSError* error = nullptr;
    EXPECT_EQ(FPParser::parsedFeedWithData(nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 1);
}

TEST(FeedParser, ArchivedFeedsComeBackEqualWithoutTheSource) {
    ParseResult r = parseFeed(newsFixture("full.rss"));
    ASSERT_NE(r.feed, nullptr);
    NSData* data = NSKeyedArchiver::archivedDataWithRootObject(r.feed);
    auto* back = NSCast<FPFeed>(NSKeyedUnarchiver::unarchiveObjectWithData(data));
    ASSERT_NE(back, nullptr);
    // Checked in both directions because equality must be symmetric. The copy has lost its
    // SLSource, as checked below, and still compares equal, so isEqual must not take that field
    // into account.
    EXPECT_TRUE(back->isEqual(r.feed));
    EXPECT_TRUE(r.feed->isEqual(back));
    EXPECT_EQ(back->extensionElements()->count(), 2u);
    EXPECT_EQ(static_cast<FPItem*>(back->items()->objectAtIndex(0))->SLSource(), nullptr);
    // And a changed title tells them apart.
    back->setTitle("other");
    EXPECT_FALSE(back->isEqual(r.feed));
}

TEST(FeedParser, RFC822Dates) {
    // NSDateSecondsFromFields counts from the start of 2001, and the constant moves the result to
    // 1970. For 10 June 2003, 04:00 that is 76910400 + 978307200 = 1055217600.
    auto utc = [](int y, int mo, int d, int h, int mi) {
        return double(NSDateSecondsFromFields({y, mo, d, h, mi, 0})) + NSTimeIntervalSince1970;
    };
    struct Case {
        const char* text;
        // An offset is subtracted to reach UTC: 04:00 +0200 is 02:00, and 04:00 -0130 is 05:30.
        // EST is five hours behind, giving 09:00, and a missing zone counts as UTC. The single
        // letters follow RFC 822, where A is one hour behind and N one hour ahead; J is not
        // assigned. The -1 cannot clash with a real result, since the valid dates here all lie
        // after 1970.
        double expected;  // seconds since 1970, or -1 for nil
    } cases[] = {
        {"Tue, 10 Jun 2003 04:00:00 GMT", utc(2003, 6, 10, 4, 0)},
        {"10 Jun 03 04:00 +0200", utc(2003, 6, 10, 2, 0)},
        {"10 Jun 2003 04:00:00 +02:00", utc(2003, 6, 10, 2, 0)},
        {"10 Jun 2003 04:00", utc(2003, 6, 10, 4, 0)},
        {"10 Jun 2003 04:00 EST", utc(2003, 6, 10, 9, 0)},
        {"10 Jun 2003 04:00 -0130", utc(2003, 6, 10, 5, 30)},
        {"10 Jun 2003 04:00 A", utc(2003, 6, 10, 5, 0)},
        {"10 Jun 2003 04:00 N", utc(2003, 6, 10, 3, 0)},
        {"\t10 Jun 2003 04:00 Z \t", utc(2003, 6, 10, 4, 0)},
        {"Tue 10 Jun 2003 04:00 GMT", -1},
        {"10 June 2003 04:00 GMT", -1},
        {"10 jun 2003 04:00 GMT", -1},
        {"10 Jun 2003 4:00 GMT", -1},
        {"10 Jun 2003 04:00 GMT junk", -1},
        {"10 Jun 2003 04:00 J", -1},
        {"10 Jun 2003 04:00 XYZ", -1},
        {"10 Jun 2003 04:00 +020", -1},
        {"Mon, 10 Jun 203 04:00 GMT", -1},
        {"", -1},
    };
    for (auto& c : cases) {
        NSDate* d = NSDate_FeedParserExtensions::dateWithRFC822(c.text);
        if (c.expected < 0) {
            EXPECT_EQ(d, nullptr) << c.text;
        } else {
            ASSERT_NE(d, nullptr) << c.text;
            // Exact comparison is fine because whole seconds of this size have an exact double
            // form.
            EXPECT_EQ(d->timeIntervalSince1970(), c.expected) << c.text;
        }
    }
    // Kept out of the table because a date before 1970 has a negative value, which the loop would
    // take for the nil mark. Two-digit years fall into two centuries: 03 above is 2003, while 69
    // is 1969.
    NSDate* sixtyNine = NSDate_FeedParserExtensions::dateWithRFC822("10 Jun 69 04:00 Z");
    ASSERT_NE(sixtyNine, nullptr);
    EXPECT_EQ(NSDateFieldsFromSeconds(int64_t(sixtyNine->timeIntervalSinceReferenceDate())).year, 1969);
}

TEST(FeedParser, PairsLinksAndEscapes) {
    auto* a = NSString::stringWithString("a");
    auto* b = NSString::stringWithString("b");
    FPXMLPair* p = FPXMLPair::pairWithFirst(a, b);
    // Built from new strings with the same letters, so equality has to come from the contents and
    // not from shared pointers.
    FPXMLPair* q = FPXMLPair::pairWithFirst(NSString::stringWithString("a"), NSString::stringWithString("b"));
    EXPECT_TRUE(p->isEqual(q));
    // Equal objects must have equal hashes, or sets and dictionaries would fail to find them.
    EXPECT_EQ(p->hash(), q->hash());
    // The order within a pair counts: (b, a) is not (a, b).
    EXPECT_FALSE(p->isEqual(FPXMLPair::pairWithFirst(b, a)));
    EXPECT_EQ(p->description(), "<FPXMLPair: (a, b)>");
    // An empty rel is shown as "alternate", and quotes inside the title are escaped so that the
    // quoted value stays readable.
    EXPECT_EQ(FPLink::linkWithHref("http://a/", "", "text/html", "Say \"hi\"")->description(),
              "<FPLink: http://a/ (rel=\"alternate\" type=\"text/html\" title=\"Say \\\"hi\\\"\")>");
    // Tab, line feed, carriage return, double quote and backslash are escaped; another control
    // character, here 01, passes through unchanged.
    EXPECT_EQ(NSString_FeedParserExtensions::fpEscapedString("a\tb\nc\rd\"e\\f\x01"), "a\\tb\\nc\\rd\\\"e\\\\f\x01");
}
