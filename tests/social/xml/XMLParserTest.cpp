// The XML parser through its callbacks: events, every reachable error code
// with its text, namespaces, encodings and input split into blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XMLParser.h"

namespace {

// Turns the callbacks of one parse into strings, so a test can compare the whole sequence or a
// single index of it.
struct XMLParserRecorder {
    std::vector<std::string> events;
    std::string errorText;
    int errorCallbacks = 0;
    int abortOn = -1;  // abort at this event index

    // A handler's return value tells the parser whether to go on: 1 aborts, 0 continues. The index
    // is that of the event just stored, so abortOn 2 aborts at the third event, and the default -1
    // matches none.
    int add(std::string e) {
        events.push_back(std::move(e));
        return int(events.size()) - 1 == abortOn ? 1 : 0;
    }
};

XMLParserRecorder* rec(void* u) { return static_cast<XMLParserRecorder*>(u); }

// The recorder is reached only through userData, so it must outlive the parse. A null URI,
// identifier or declaration field is written as "-", which keeps it apart from an empty string.
void install(XMLParser* p, XMLParserRecorder* r) {
    p->userData = r;
    p->startDocumentHandler = [](void* u) { return rec(u)->add("startDoc"); };
    p->endDocumentHandler = [](void* u) { return rec(u)->add("endDoc"); };
    p->startCDATAHandler = [](void* u) { return rec(u)->add("startCDATA"); };
    p->endCDATAHandler = [](void* u) { return rec(u)->add("endCDATA"); };
    p->endDTDHandler = [](void* u) { return rec(u)->add("endDTD"); };
    p->charactersHandler = [](void* u, const char* b, int n) { return rec(u)->add("chars:" + std::string(b, n)); };
    p->ignorableWhitespaceHandler = [](void* u, const char* b, int n) {
        return rec(u)->add("ws:" + std::string(b, n));
    };
    p->commentHandler = [](void* u, const char* b, int n) { return rec(u)->add("comment:" + std::string(b, n)); };
    p->startElementHandler = [](void* u, const char* uri, const char* local, const char* q,
                                const XMLAttributeVector* atts) {
        // Written as qualified name, URI in braces, local name: with p bound to urn:p, the element
        // p:c gives "start:p:c{urn:p}c". Attributes follow in the parser's order, each after a
        // space.
        std::string e = std::string("start:") + q + "{" + (uri ? uri : "-") + "}" + local;
        for (std::size_t i = 0; i < atts->length; ++i) {
            const XMLAttribute& a = atts->items[i];
            e += std::string(" ") + a.qName + "{" + (a.uri ? a.uri : "-") + "}" + a.localName + "=" + a.value;
        }
        return rec(u)->add(e);
    };
    p->endElementHandler = [](void* u, const char* uri, const char*, const char* q) {
        return rec(u)->add(std::string("end:") + q + "{" + (uri ? uri : "-") + "}");
    };
    p->processingInstructionHandler = [](void* u, const char* t, const char* d) {
        return rec(u)->add(std::string("pi:") + t + "|" + d);
    };
    p->startDTDHandler = [](void* u, const char* n, const char* pub, const char* sys, int sub) {
        return rec(u)->add(std::string("dtd:") + n + "|" + (pub ? pub : "-") + "|" + (sys ? sys : "-") + "|" +
                           std::to_string(sub));
    };
    p->xmlDeclarationHandler = [](void* u, const char* v, const char* e, const char* s) {
        return rec(u)->add(std::string("decl:") + v + "|" + (e ? e : "-") + "|" + (s ? s : "-"));
    };
    p->errorHandler = [](XMLParser* parser) {
        auto* r = rec(parser->userData);
        r->errorCallbacks++;
        r->errorText = parser->errorString;
    };
}

// Holds copies only, since the parser and its strings are gone when a test reads it.
struct Result {
    int ok;
    int code;
    std::string message;
    int line, column;
    std::vector<std::string> events;
    int errorCallbacks;
};

Result parseXMLDocument(const std::string& doc, const char* encoding = nullptr, unsigned flags = kXMLFlagsAtCreation,
             int abortOn = -1) {
    XMLParser* p = nullptr;
    EXPECT_EQ(XMLParser_Create(&p), 1);
    p->flags = flags;
    XMLParserRecorder r;
    r.abortOn = abortOn;
    install(p, &r);
    XMLMemoryInput in{reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), 0};
    Result res;
    res.ok = XMLParser_Parse(p, XMLMemoryInputRead, &in, encoding);
    res.code = p->errorCode;
    res.message = p->errorString;
    res.line = p->errorLine;
    res.column = p->errorColumn;
    res.events = r.events;
    res.errorCallbacks = r.errorCallbacks;
    if (res.code) {
        EXPECT_EQ(r.errorText, res.message);
    }
    XMLParser_Free(p);
    return res;
}

using Events = std::vector<std::string>;

}  // namespace

TEST(XMLParser, EventsOfAWellFormedDocument) {
    Result r = parseXMLDocument(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\n"
        "<!DOCTYPE doc PUBLIC \"-//P\" 'd.dtd'>\n"
        "<!-- c -->\n"
        "<doc a=\"1\" b='x &amp; y'>\n"
        "  <e/>text<?proc some data?><![CDATA[<raw>]]></doc>\n");
    ASSERT_EQ(r.ok, 1) << r.message;
    // The declaration comes before startDoc. Without a declaration or doctype, startDoc is event
    // 0, the root's start tag event 1 and its first content event 2, the indexes many tests below
    // rely on. Line ends between the items of the prolog bring no event, while whitespace inside
    // doc does, as "ws:".
    EXPECT_EQ(r.events, (Events{"decl:1.0|UTF-8|yes", "startDoc", "dtd:doc|-//P|d.dtd|0", "endDTD", "comment: c ",
                                "start:doc{-}doc a{-}a=1 b{-}b=x & y", "ws:\n  ", "start:e{-}e", "end:e{-}", "chars:text",
                                "pi:proc|some data", "startCDATA", "chars:<raw>", "endCDATA", "end:doc{-}",
                                "endDoc"}));
}

TEST(XMLParser, APublicIdentifierTakesEveryPubidChar) {
    // A carriage return arrives as a line feed, as everywhere in the document.
    const std::string pubid = "-'()+,./:=?;!*#@$_% azAZ09\n";
    // The literal stands in double quotes because pubid itself holds an apostrophe. It ends in a
    // line feed and then a carriage return, which are two line ends and not one pair, so the
    // expected text has two line feeds.
    Result r = parseXMLDocument("<!DOCTYPE doc PUBLIC \"" + pubid + "\r\" 'd.dtd'><doc/>");
    ASSERT_EQ(r.ok, 1) << r.message;
    EXPECT_EQ(r.events[1], "dtd:doc|" + pubid + "\n|d.dtd|0");
}

TEST(XMLParser, ReferencesAndLineEnds) {
    Result r = parseXMLDocument("<a>&#65;&amp;&foo;&#x42;&#x1F600;</a>");
    ASSERT_EQ(r.ok, 1) << r.message;
    // All five references come joined in one event. The undefined foo stays as written instead of
    // failing, and U+1F600 comes out as its four UTF-8 bytes.
    EXPECT_EQ(r.events[2], "chars:A&&foo;B\xF0\x9F\x98\x80");
    r = parseXMLDocument("<a>x\r\ny\rz</a>");
    EXPECT_EQ(r.events[2], "chars:x\ny\nz");
    r = parseXMLDocument("<a>   \n </a>");
    EXPECT_EQ(r.events[2], "ws:   \n ");
    // Attribute values: written whitespace becomes spaces; referenced whitespace stays.
    r = parseXMLDocument("<a v='x\ty\r\nz&#10;'/>");
    // The written pair of carriage return and line feed counts as one line end and so gives one
    // space, not two.
    EXPECT_EQ(r.events[1], "start:a{-}a v{-}v=x y z\n");
    r = parseXMLDocument("<a v='x\ty'/>", nullptr, kXMLFlagsAtCreation | kXMLFlagNoAttributeNormalisation);
    EXPECT_EQ(r.events[1], "start:a{-}a v{-}v=x\ty");
}

TEST(XMLParser, Namespaces) {
    Result r = parseXMLDocument(
        "<r xmlns='urn:d' xmlns:p='urn:p' p:at='1' plain='2' xml:space='preserve'>"
        "<p:c/><n xmlns=''/></r>");
    ASSERT_EQ(r.ok, 1) << r.message;
    // The default namespace covers the element r but not its unprefixed attribute plain, which
    // stays without a URI. The xmlns attributes are reported like the others, and the prefix xml
    // is bound without a declaration.
    EXPECT_EQ(r.events[1],
              "start:r{urn:d}r xmlns{http://www.w3.org/2000/xmlns/}xmlns=urn:d "
              "xmlns:p{http://www.w3.org/2000/xmlns/}p=urn:p p:at{urn:p}at=1 plain{-}plain=2 "
              "xml:space{http://www.w3.org/XML/1998/namespace}space=preserve");
    EXPECT_EQ(r.events[2], "start:p:c{urn:p}c");
    // Index 3 is the end of p:c, so n starts at 4. Its empty xmlns takes the default away, hence
    // "-" where r had urn:d.
    EXPECT_EQ(r.events[4], "start:n{-}n xmlns{http://www.w3.org/2000/xmlns/}xmlns=");
    // Bindings end with their element.
    r = parseXMLDocument("<r><a xmlns:q='urn:q'/><q:b/></r>");
    EXPECT_EQ(r.code, 14);
    EXPECT_EQ(r.message, "Undefined namespace prefix 'q'");
    // Without namespace processing the prefix is only part of the name.
    r = parseXMLDocument("<q:b/>", nullptr, 4);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.events[1], "start:q:b{-}q:b");
}

TEST(XMLParser, EveryReachableErrorHasItsCodeAndText) {
    struct Case {
        const char* doc;
        int code;
        const char* message;
    };
    // Codes 16 and 21 part bad bytes from bad characters. C0 AF is an overlong form of a slash and
    // C3 alone is cut short, so both are 16; ED A0 80 has the right shape but names the surrogate
    // U+D800, and F4 90 80 80 names U+110000, past the last code point, so both are 21. Code 18
    // has two spellings, "XML" for the declaration's own errors and "xml" for a processing
    // instruction with that reserved target.
    const Case cases[] = {
        {"<a>&#x;</a>", 3, "Invalid token"},
        {"<a>&#12a;</a>", 3, "Invalid token"},
        {"<a>&#65</a>", 3, "Invalid token"},
        {"<a>]]></a>", 3, "Invalid token"},
        {"<a b='<'/>", 3, "Invalid token"},
        {"<a><!foo></a>", 3, "Invalid token"},
        {"<a", 3, "Invalid token"},
        {"<a/><!DOCTYPE a>", 3, "Invalid token"},
        {"<1a/>", 4, "Invalid name"},
        {"<a 1='x'/>", 4, "Invalid name"},
        {"</a>", 5, "End tag 'a' was not expected here"},
        {"< a/>", 7, "Whitespace not allowed here"},
        {"<a/ >", 7, "Whitespace not allowed here"},
        {"<a><!-- x -- ></a>", 7, "Whitespace not allowed here"},
        {"<?xml version='1.0'? ><a/>", 7, "Whitespace not allowed here"},
        {"<a b='1'c='2'/>", 8, "Whitespace required"},
        {"<?xml version='1.0'encoding='UTF-8'?><a/>", 8, "Whitespace required"},
        {"<!DOCTYPEa><a/>", 8, "Whitespace required"},
        {"<a><b></b>", 9, "Tag 'a' was not closed"},
        {"<a></b>", 10, "Expected 'a', found 'b'"},
        {"", 11, "Expected 'document element'"},
        {"  <!-- only -->  ", 11, "Expected 'document element'"},
        {"<a b 'x'/>", 11, "Expected '='"},
        {"<a b='x", 11, "Expected 'String'"},
        {"<a><!-- x", 11, "Expected '-->'"},
        {"<a><!-- x --y --></a>", 11, "Expected '>'"},
        {"<a><![CDATA[x</a>", 11, "Expected ']]>'"},
        {"<a><?p x</a>", 11, "Expected '?>'"},
        {"<!DOCTYPE a OTHER 'x'><a/>", 11, "Expected 'PUBLIC or SYSTEM'"},
        {"<a/><b/>", 12, "Only one top level element is allowed"},
        {"text<a/>", 13, "Invalid at the top level of the document"},
        {"<a/>&amp;", 13, "Invalid at the top level of the document"},
        {"<![CDATA[x]]><a/>", 13, "Invalid at the top level of the document"},
        {"<p:a/>", 14, "Undefined namespace prefix 'p'"},
        {"<a p:b='1'/>", 14, "Undefined namespace prefix 'p'"},
        {"<a b='1' b='2'/>", 15, "Duplicate attribute 'b'"},
        {"<a>\xC3</a>", 16, "Encoding error"},
        {"<a>\xC0\xAF</a>", 16, "Encoding error"},
        {"<a>\xFF</a>", 16, "Encoding error"},
        {"<a>\xE2\x82</a>", 16, "Encoding error"},
        {"<a>\xE2\x82", 16, "Encoding error"},
        {"\xFE\xFF\0<\0a\0/\0>", 17, "Unsupported encoding 'UTF-16'"},
        {"<?xml version='1.0' encoding='EBCDIC'?><a/>", 17, "Unsupported encoding 'EBCDIC'"},
        {"<?xml version='1.1'?><a/>", 18, "Invalid XML declaration"},
        {"<?xml encoding='UTF-8'?><a/>", 18, "Invalid XML declaration"},
        {"<?xml version='1.0' standalone='maybe'?><a/>", 18, "Invalid XML declaration"},
        {"<a><?XmL x?></a>", 18, "Invalid xml declaration"},
        {"<!DOCTYPE a SYSTEM><a/>", 18, "Invalid doctype declaration"},
        // A public identifier holds only the characters XML 1.0 [13] allows.
        {"<!DOCTYPE doc PUBLIC \"[\" \"x\"><doc/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE doc PUBLIC '\"' 'x'><doc/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE doc PUBLIC \"a\tb\" 'x'><doc/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE doc PUBLIC \"&lt;\" 'x'><doc/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE doc PUBLIC \"caf\xC3\xA9\" 'x'><doc/>", 18, "Invalid doctype declaration"},
        {"<!DOCTYPE doc PUBLIC \"{}\" 'x'><doc/>", 18, "Invalid doctype declaration"},
        {"<a xmlns:p=''/>", 19, "Invalid value for attribute 'xmlns:p'"},
        {"<a xml:space='keep'/>", 19, "Invalid value for attribute 'xml:space'"},
        {"<a>\x01</a>", 21, "Illegal character"},
        {"<a>&#0;</a>", 21, "Illegal character"},
        {"<a>&#xD800;</a>", 21, "Illegal character"},
        {"<a>\xED\xA0\x80</a>", 21, "Illegal character"},
        {"<a>\xEF\xBF\xBF</a>", 21, "Illegal character"},
        {"<a>\xF4\x90\x80\x80</a>", 21, "Illegal character"},
        {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 24,
         "Switch from encoding 'UTF-8' to 'ISO-8859-1' is not supported"},
    };
    for (const Case& c : cases) {
        // The UTF-16 case holds zero bytes, where strlen would stop after two, so its length of 10
        // is given by hand: two bytes of byte order mark and four characters of two bytes each.
        Result r = parseXMLDocument(std::string(c.doc, c.doc[0] == '\xFE' ? 10 : std::strlen(c.doc)));
        EXPECT_EQ(r.ok, 0) << c.doc;
        EXPECT_EQ(r.code, c.code) << c.doc << " -> " << r.message;
        EXPECT_EQ(r.message, c.message) << c.doc;
        EXPECT_EQ(r.errorCallbacks, 1) << c.doc;
    }
}

TEST(XMLParser, ErrorsOfTheEncodingArgumentAndCallbacks) {
    Result r = parseXMLDocument("<a/>", "KOI8-R");
    EXPECT_EQ(r.code, 17);
    EXPECT_EQ(r.message, "Unsupported encoding 'KOI8-R'");
    EXPECT_TRUE(r.events.empty());  // nothing started
    // A callback that aborts ends the parse with error 20; the end of the document still comes.
    r = parseXMLDocument("<a><b/></a>", nullptr, kXMLFlagsAtCreation, 2);
    // Event 0 is startDoc, 1 the start of a and 2 the start of b, so the parse is aborted at b.
    EXPECT_EQ(r.code, 20);
    EXPECT_EQ(r.message, "Parsing aborted");
    EXPECT_EQ(r.events.back(), "endDoc");
    // Input failure.
    XMLParser* p;
    ASSERT_EQ(XMLParser_Create(&p), 1);
    // The read function delivers nothing and reports failure, which must end as error 23 and not
    // as an empty document, error 11. No handlers are installed, so the result is read from the
    // parser's fields.
    int ok = XMLParser_Parse(
        p, [](uint8_t*, int, int* n, void*) { *n = 0; return kXMLInputFailure; }, nullptr, nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(p->errorCode, 23);
    EXPECT_STREQ(p->errorString, "I/O error");
    XMLParser_Free(p);
    XMLParser_Free(nullptr);
}

TEST(XMLParser, ErrorPositionIsLineAndCharacterColumn) {
    Result r = parseXMLDocument("<a>\n  <b>\xC3\xA9\xC3\xA9</c></a>");
    EXPECT_EQ(r.code, 10);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.column, 12);  // after "  <b>éé</c>"
}

TEST(XMLParser, Latin1AndUtf8ByteOrderMark) {
    Result r = parseXMLDocument("<?xml version='1.0' encoding='iso-8859-1'?><a v='\xE9'>caf\xE9</a>");
    ASSERT_EQ(r.ok, 1) << r.message;
    // The declaration takes event 0, so the element is at 2 here. Byte E9 is é in Latin-1 and
    // arrives as UTF-8, C3 A9, in attribute values and in text alike.
    EXPECT_EQ(r.events[2], "start:a{-}a v{-}v=\xC3\xA9");
    EXPECT_EQ(r.events[3], "chars:caf\xC3\xA9");
    r = parseXMLDocument("<a>caf\xE9</a>", "US-ASCII");
    // US-ASCII as the argument lets the byte above 7F through as Latin-1 instead of refusing it.
    EXPECT_EQ(r.events[2], "chars:caf\xC3\xA9");
    r = parseXMLDocument("\xEF\xBB\xBF<a>x</a>");
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.events[1], "start:a{-}a");
}

TEST(XMLParser, MultiByteCharacterSplitAcrossBlocks) {
    // The three-byte euro sign straddles the 512-byte block boundary in every position.
    for (int shift = 0; shift < 3; ++shift) {
        // The tag takes 3 bytes, so the sign starts at byte 512, 511 or 510: first wholly in the
        // second block, then with one byte in the first, then with two.
        std::string doc = "<a>" + std::string(size_t(509 - shift), 'x') + "\xE2\x82\xAC" + "</a>";
        Result r = parseXMLDocument(doc);
        ASSERT_EQ(r.ok, 1) << shift << r.message;
        EXPECT_EQ(r.events[2].substr(r.events[2].size() - 3), "\xE2\x82\xAC");
    }
    // Invalid UTF-8 split across blocks is still refused.
    std::string bad = "<a>" + std::string(508, 'x') + "\xE2\x82" + "x</a>";
    EXPECT_EQ(parseXMLDocument(bad).code, 16);
}

TEST(XMLParser, ASpecialByteAnywhereInALongPlainRun) {
    // Plain text is decoded and scanned many bytes at a time; a byte that needs
    // attention must be seen at every offset of such a stride, near both ends.
    struct Case {
        const char* insert;
        int code;           // 0: well-formed
        const char* text;   // what replaces the insert in the characters callback
    };
    const Case cases[] = {
        {"\r\n", 0, "\n"},          {"\r", 0, "\n"},    {"\t", 0, "\t"},
        {"\xC3\xA9", 0, "\xC3\xA9"}, {"&amp;", 0, "&"},    {"]", 0, "]"},
        {"\x01", 21, nullptr},         {"\x7F", 0, "\x7F"}, {"\xC3", 16, nullptr},
        {"\xED\xA0\x80", 21, nullptr}, {"]]>", 3, nullptr}, {"\x80", 16, nullptr},
    };
    for (const Case& c : cases) {
        for (std::size_t at = 0; at < 40; ++at) {
            const std::string before(at, 'a'), after(40 - at, 'b');
            const std::string doc = "<root>\n" + before + c.insert + after + "</root>";
            Result r = parseXMLDocument(doc);
            SCOPED_TRACE(std::string("insert ") + c.insert + " at " + std::to_string(at));
            if (c.code == 0) {
                ASSERT_EQ(r.ok, 1) << r.message;
                EXPECT_EQ(r.events[2], "chars:\n" + before + c.text + after);
            } else {
                EXPECT_EQ(r.code, c.code);
                EXPECT_EQ(r.line, 2);
                // Characters, not bytes: the error stands at or after the insert.
                EXPECT_GE(r.column, int(at) + 1);
                // With at 5 the insert begins in column 6 and columns 6 to 9 pass: a
                // three-character insert such as ]]> may be noticed only after its last character.
                EXPECT_LE(r.column, int(at) + 4);
            }
        }
    }
}

TEST(XMLParser, LargeDocumentsAndPieces) {
    std::string doc = "<r>";
    for (int i = 0; i < 20000; ++i) doc += "<item id='" + std::to_string(i) + "'>v&lt;" + std::to_string(i) + "</item>";
    doc += "</r>";
    Result r = parseXMLDocument(doc);
    ASSERT_EQ(r.ok, 1) << r.message;
    // startDoc and the start of r, then start, text and end for each item, then the end of r and
    // endDoc: 2 + 60000 + 2. A split at the reference in each item would raise the count.
    EXPECT_EQ(r.events.size(), 2u + 3u * 20000u + 2u);
    EXPECT_EQ(r.events[r.events.size() - 4], "chars:v<19999");

    std::string big = "<a>" + std::string(10000, 'y') + "</a>";
    r = parseXMLDocument(big, nullptr, kXMLFlagsAtCreation | kXMLFlagTextInPieces);
    ASSERT_EQ(r.ok, 1);
    std::size_t total = 0, pieces = 0;
    for (const auto& e : r.events)
        if (e.rfind("chars:", 0) == 0) total += e.size() - 6, ++pieces;
    EXPECT_EQ(total, 10000u);
    EXPECT_GE(pieces, 2u);

    // Deep nesting is bounded by the input, not the call stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    r = parseXMLDocument(deep);
    EXPECT_EQ(r.code, 9);
    EXPECT_EQ(r.message, "Tag 'd' was not closed");
}

TEST(XMLParser, StopAfterStartDocumentAndReuse) {
    Result r = parseXMLDocument("<a>", nullptr, kXMLFlagsAtCreation | kXMLFlagStopAfterStartDocument);
    // The element is never closed, so success shows that the parse got no further than startDoc.
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.events, (Events{"startDoc"}));

    XMLParser* p;
    ASSERT_EQ(XMLParser_Create(&p), 1);
    std::string bad = "<a><b></a>", good = "<c/>";
    XMLMemoryInput in1{reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), 0};
    EXPECT_EQ(XMLParser_Parse(p, XMLMemoryInputRead, &in1, nullptr), 0);
    XMLMemoryInput in2{reinterpret_cast<const uint8_t*>(good.data()), good.size(), 0};
    // The same parser is used right after a failure with elements still open. The second parse
    // must start from an empty element stack and a cleared error, or c would not be accepted as
    // the document element.
    EXPECT_EQ(XMLParser_Parse(p, XMLMemoryInputRead, &in2, nullptr), 1);
    EXPECT_EQ(p->errorCode, 0);
    EXPECT_STREQ(XMLParser_DocumentElement(p), "c");
    XMLParser_Free(p);
}
