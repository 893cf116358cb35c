// The element tree built from replies, including what a broken reply leaves.
#include <gtest/gtest.h>

#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "OFLogging.h"
#include "OFXmlElement.h"

TEST(OFXmlElement, TreeOfADocument) {
    OFXmlElement* root = OFXmlElement::elementWithString(
        "<reply kind='user' id=\"7\">before<user>Ann</user> middle <user>Bob</user>after<empty/>\n  <blank>  \n </blank></reply>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "reply");
    EXPECT_EQ(*root->value(), "before middle after");
    ASSERT_NE(root->attributes(), nullptr);
    EXPECT_EQ(root->attributes()->stringForKey("kind"), "user");
    EXPECT_EQ(root->attributes()->stringForKey("id"), "7");
    ASSERT_EQ(root->children()->count(), 4u);
    EXPECT_EQ(*root->getChildWithName("user")->value(), "Ann");  // the first of two
    OFXmlElement* empty = root->getChildAt(2);
    EXPECT_EQ(*empty->value(), "");
    EXPECT_EQ(empty->attributes(), nullptr);
    EXPECT_FALSE(empty->hasChildren());
    EXPECT_EQ(*root->getChildWithName("blank")->value(), "");  // whitespace only is dropped
    EXPECT_EQ(root->getChildWithName("none"), nullptr);
    EXPECT_NE(root->description().find("name: reply\nvalue: before middle after\nparams:\n"), std::string::npos);
}

TEST(OFXmlElement, BrokenRepliesKeepWhatWasBuilt) {
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    OFXmlElement* root = OFXmlElement::elementWithString("<list><item>1</item><item>2</ite");
    OFLogging::setLoggingLevel(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "list");
    ASSERT_EQ(root->children()->count(), 2u);
    EXPECT_EQ(*root->getChildAt(0)->value(), "1");
    EXPECT_FALSE(root->value().has_value());  // never closed, never given text
    EXPECT_TRUE(log.contains("Error parsing XML: "));

    EXPECT_EQ(OFXmlElement::elementWithString(""), nullptr);
    EXPECT_EQ(OFXmlElement::elementWithString("<!-- nothing -->"), nullptr);
    EXPECT_EQ(OFXmlElement::elementWithData(nullptr), nullptr);
}

TEST(OFXmlElement, DeepTreesAreBuiltAndFreed) {
    std::string doc;
    for (int i = 0; i < 50000; ++i) doc += "<d>";
    doc += "x";
    for (int i = 0; i < 50000; ++i) doc += "</d>";
    OFXmlElement* root = OFXmlElement::elementWithString(doc);
    ASSERT_NE(root, nullptr);
    int depth = 1;
    for (OFXmlElement* e = root; e->hasChildren(); e = e->getChildAt(0)) ++depth;
    EXPECT_EQ(depth, 50000);
    // Released with the test's pool: freeing must not recurse once per level.
}
