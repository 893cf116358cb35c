/*
 * Feeds small XML documents to NSXMLParser and compares what it reports with a list of expected
 * lines. A recording delegate turns callbacks into strings in the order they arrive, so one vector
 * comparison checks order, names, attributes and text together. The delegate has to be set before
 * parse(), which delivers the events before it returns; the parser's error and line number are
 * then read from the same object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSXMLParser.h"

namespace {
// Records every event as one line.
struct Recorder : NSXMLParserDelegate {
    std::vector<std::string> events;
    // Left unset by tests that do not abort.
    std::string abortAt;  // element whose start aborts the parse
    void parserDidStartDocument(NSXMLParser*) override { events.push_back("start-doc"); }
    void parserDidEndDocument(NSXMLParser*) override { events.push_back("end-doc"); }
    void didStartElement(NSXMLParser* p, const std::string& name, const std::string& ns, const std::string& qname,
                         NSDictionary* attrs) override {
        // The line reads name, namespace, qualified name and line number, as in "<e|urn:b|b:e@3",
        // followed by the attributes in the dictionary's iteration order. Expected strings rely on
        // that order.
        std::string e = "<" + name + "|" + ns + "|" + qname + "@" + std::to_string(p->lineNumber());
        for (auto [k, v] : *attrs) e += " " + k + "=" + v->description();
        events.push_back(e);
        // Recorded first, then aborted, so the element that triggers the abort still appears in
        // the list.
        if (name == abortAt) p->abortParsing();
    }
    void didEndElement(NSXMLParser*, const std::string& name, const std::string&, const std::string&) override {
        events.push_back("</" + name);
    }
    void foundCharacters(NSXMLParser*, const std::string& t) override {
        // A parser may split text, for instance around "&amp;", so a piece that follows another
        // text event is appended to it. Expectations then hold however the text was cut.
        if (!events.empty() && events.back().rfind("T:", 0) == 0)
            events.back() += t;  // pieces joined
        else
            events.push_back("T:" + t);
    }
    // The separate prefix keeps CDATA apart from text, and text after it starts a new entry.
    void foundCDATA(NSXMLParser*, NSData* d) override { events.push_back("C:" + std::string(d->view())); }
    void parseErrorOccurred(NSXMLParser*, NSError* e) override { events.push_back("error " + std::to_string(e->code())); }
};

// The tags are left unclosed, so the depth limit has to be what stops the parse before the input
// runs out.
std::string deep(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<a>";
    return s;
}

Ref<NSXMLParser> parserFor(const std::string& xml) {
    return Ref<NSXMLParser>::adopt(NSMake<NSXMLParser>(
        [&](NSXMLParser* p) { return p->initWithData(NSData::dataWithBytes(xml.data(), xml.size())); }));
}
}  // namespace

// With namespaces on, the element name loses its prefix and the xmlns declarations vanish from the
// attributes, while "b:q" keeps its prefix. The whitespace before the inner element is reported as
// text.
TEST(NSXMLParser, NamespacesAttributesTextAndCDATA) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<r xmlns=\"urn:a\" xmlns:b=\"urn:b\">\n"
        "  <b:e k=\"v\" b:q=\"w\">x &amp; y</b:e><![CDATA[<raw>]]></r>";
    Recorder r;
    auto p = parserFor(xml);
    p->setDelegate(&r);
    p->setShouldProcessNamespaces(true);
    ASSERT_TRUE(p->parse());
    std::vector<std::string> want = {"start-doc", "<r|urn:a|r@2", "T:\n  ", "<e|urn:b|b:e@3 k=v b:q=w", "T:x & y",
                                     "</e", "C:<raw>", "</r", "end-doc"};
    EXPECT_EQ(r.events, want);
    EXPECT_EQ(p->parserError(), nullptr);
}

TEST(NSXMLParser, WithoutNamespaceProcessingNamesStayQualified) {
    Recorder r;
    auto p = parserFor("<a:r xmlns:a=\"urn:a\"/>");
    p->setDelegate(&r);
    ASSERT_TRUE(p->parse());
    // Entry 0 is the document start. With namespaces off, the namespace field is empty and the
    // declaration shows up as an ordinary attribute.
    EXPECT_EQ(r.events[1], "<a:r||a:r@1 xmlns:a=urn:a");
}

TEST(NSXMLParser, AbortFromTheDelegateIsCodeOneAndStopsEvents) {
    Recorder r;
    r.abortAt = "stop";
    auto p = parserFor("<r><stop/><after/></r>");
    p->setDelegate(&r);
    EXPECT_FALSE(p->parse());
    ASSERT_NE(p->parserError(), nullptr);
    EXPECT_EQ(p->parserError()->domain(), NSXMLParserErrorDomain);
    EXPECT_EQ(p->parserError()->code(), NSXMLParserInternalError);
    // Nothing that follows the aborting element may reach the delegate.
    for (auto& e : r.events) EXPECT_EQ(e.find("after"), std::string::npos) << e;
}

// The rows cover a mismatched tag, missing content, nested entity definitions (where "&b;" would
// grow to twelve letters), an undeclared entity and a thousand nested elements. In each the line
// number stays readable after the failure.
TEST(NSXMLParser, BadAndHostileDocumentsFailWithTheirLine) {
    struct Case {
        std::string xml;
        long code;
        long line;
    } cases[] = {
        {"<r>\n<a></b></r>", NSXMLParserTagNameMismatchError, 2},
        {"", NSXMLParserEmptyDocumentError, 1},
        {"<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><r>&b;</r>", NSXMLParserEntitiesNotAllowedError, 1},
        {"<r>&ext;</r>", NSXMLParserUndeclaredEntityError, 1},
        {deep(1000), NSXMLParserNestingTooDeepError, 1},
    };
    for (auto& c : cases) {
        Recorder r;
        auto p = parserFor(c.xml);
        p->setDelegate(&r);
        EXPECT_FALSE(p->parse()) << c.xml.substr(0, 60);
        ASSERT_NE(p->parserError(), nullptr);
        EXPECT_EQ(p->parserError()->code(), c.code) << c.xml.substr(0, 60);
        EXPECT_EQ(p->lineNumber(), c.line) << c.xml.substr(0, 60);
        // The error is the last event, so a failed parse sends no document end after it.
        EXPECT_EQ(r.events.back(), "error " + std::to_string(c.code));
    }
}

// The undeclared reference that fails in the table above is accepted here, because a document
// naming an external type may have declared it there. It is dropped without a text event.
TEST(NSXMLParser, ExternalDocumentTypesAreNeverRead) {
    Recorder r;
    auto p = parserFor("<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r>&ext;</r>");
    p->setDelegate(&r);
    EXPECT_TRUE(p->parse());
    EXPECT_EQ(r.events, (std::vector<std::string>{"start-doc", "<r||r@1", "</r", "end-doc"}));
}
