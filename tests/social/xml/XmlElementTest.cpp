// The element tree built from replies, including what a broken reply leaves.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "OFLogging.h"
#include "OFXmlElement.h"

TEST(OFXmlElement, TreeOfADocument) {
    OFXmlElement* root = OFXmlElement::elementWithString(
        "<reply kind='user' id=\"7\">before<user>Ann</user> middle <user>Bob</user>after<empty/>\n  <blank>  \n </blank></reply>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "reply");
    // Text around the children is joined in order: "before", " middle " and "after". The line end
    // and spaces before blank are whitespace only and add nothing.
    EXPECT_EQ(*root->value(), "before middle after");
    ASSERT_NE(root->attributes(), nullptr);
    EXPECT_EQ(root->attributes()->stringForKey("kind"), "user");
    EXPECT_EQ(root->attributes()->stringForKey("id"), "7");
    ASSERT_EQ(root->children()->count(), 4u);
    EXPECT_EQ(*root->getChildWithName("user")->value(), "Ann");  // the first of two
    OFXmlElement* empty = root->getChildAt(2);
    // A closed element without text has an empty value, not a missing one.
    EXPECT_EQ(*empty->value(), "");
    EXPECT_EQ(empty->attributes(), nullptr);
    EXPECT_FALSE(empty->hasChildren());
    EXPECT_EQ(*root->getChildWithName("blank")->value(), "");  // whitespace only is dropped
    EXPECT_EQ(root->getChildWithName("none"), nullptr);
    EXPECT_NE(root->description().find("name: reply\nvalue: before middle after\nparams:\n"), std::string::npos);
}

TEST(OFXmlElement, BrokenRepliesKeepWhatWasBuilt) {
    // The level is raised for the parse alone, so the complaint reaches the capture, and is put
    // back before an assertion can end the test early.
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    OFXmlElement* root = OFXmlElement::elementWithString("<list><item>1</item><item>2</ite");
    OFLogging::setLoggingLevel(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "list");
    // The input breaks off inside the second end tag; that item had its text already and counts as
    // a child.
    ASSERT_EQ(root->children()->count(), 2u);
    EXPECT_EQ(*root->getChildAt(0)->value(), "1");
    EXPECT_FALSE(root->value().has_value());  // never closed, never given text
    EXPECT_TRUE(log.contains("Error parsing XML: "));

    // Cut off two levels down: every open element keeps the children read so far.
    OFLogging::setLoggingLevel(100);
    root = OFXmlElement::elementWithString("<a><b><c>1</c><c>2</c><c>3");
    OFLogging::setLoggingLevel(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children()->count(), 1u);
    OFXmlElement* b = root->getChildAt(0);
    ASSERT_EQ(b->children()->count(), 3u);
    EXPECT_EQ(*b->getChildAt(1)->value(), "2");
    // The last c was never closed, yet the text read up to the cut became its value.
    EXPECT_EQ(*b->getChildAt(2)->value(), "3");

    // Without a root element there is no tree to keep, so the result is null.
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
    // Walked with a loop, as recursion 50000 deep could exhaust the stack. The count starts at 1
    // for the root, so 49999 steps down give 50000.
    for (OFXmlElement* e = root; e->hasChildren(); e = e->getChildAt(0)) ++depth;
    EXPECT_EQ(depth, 50000);
    // Released with the test's pool: freeing must not recurse once per level.
}

TEST(OFXmlElement, ParsedAttributesAreMadeOnceAndCanBeReplaced) {
    OFXmlElement* root =
        OFXmlElement::elementWithString("<r a='1' b='two &amp; three' xmlns:p='urn:x' p:c=''><s/></r>");
    ASSERT_NE(root, nullptr);
    NSDictionary* first = root->attributes();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(root->attributes(), first);  // made once, then the same dictionary
    // Keys keep document order, and namespace declarations count as attributes.
    EXPECT_EQ(first->allKeys(), (std::vector<std::string>{"a", "b", "xmlns:p", "p:c"}));
    EXPECT_EQ(first->stringForKey("b"), "two & three");
    EXPECT_EQ(first->stringForKey("xmlns:p"), "urn:x");
    // The object is asked for first because an empty value and a missing key could look alike in
    // the string.
    ASSERT_NE(first->stringObjectForKey("p:c"), nullptr);
    EXPECT_EQ(first->stringForKey("p:c"), "");
    EXPECT_EQ(root->getChildAt(0)->attributes(), nullptr);

    auto replacement = NSMutableDictionary::dictionaryWithObject(NSString::stringWithString("y"), "x");
    root->setAttributes(replacement);
    EXPECT_EQ(root->attributes(), replacement);
    root->setAttributes(nullptr);
    EXPECT_EQ(root->attributes(), nullptr);  // the parsed ones do not come back
    EXPECT_EQ(root->description().find("params:"), std::string::npos);

    // Threads asking a fresh element at once all get one dictionary.
    for (int round = 0; round < 20; ++round) {
        // Releases the round's element at the end of the round, not with the whole test.
        NSAutoreleasePool pool;
        OFXmlElement* e = OFXmlElement::elementWithString("<e k='v' n='1'/>");
        ASSERT_NE(e, nullptr);
        std::atomic<int> ready{0};
        std::vector<NSDictionary*> seen(6, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Spinning until all six have arrived makes the calls to attributes fall close
                // together, which is what could bring out two dictionaries. Each thread writes its
                // own slot, and the slots are read after the joins, so seen needs no lock.
                while (ready.load() < int(seen.size())) {
                }
                seen[t] = e->attributes();
            });
        for (auto& t : threads) t.join();
        for (NSDictionary* d : seen) EXPECT_EQ(d, seen[0]);
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0]->stringForKey("k"), "v");
    }
}

TEST(OFXmlElement, AnElementOutlivesItsDocument) {
    // Elements of a parse share blocks: one kept after the rest of the tree
    // went must stay whole, and may go last on another thread.
    std::string doc = "<list>";
    for (int i = 0; i < 3000; ++i) doc += "<item n='" + std::to_string(i) + "'>v" + std::to_string(i) + "</item>";
    doc += "</list>";
    // Both are held outside the pool below, so they survive when it lets the tree go.
    Ref<OFXmlElement> kept;
    Ref<OFXmlElement> made = Ref<OFXmlElement>::adopt(
        NSMake<OFXmlElement>([](OFXmlElement* e) { return e->initWithName("made"); }));
    {
        NSAutoreleasePool pool;
        OFXmlElement* root = OFXmlElement::elementWithString(doc);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->children()->count(), 3000u);
        kept = root->getChildAt(1500);
        root->getChildAt(2999)->addChild(made);  // made outside any parse
    }
    // Only kept still holds the item; the reference its parent had went with the tree. Name, value
    // and attributes must not depend on the freed root.
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_EQ(kept->name(), "item");
    EXPECT_EQ(*kept->value(), "v1500");
    ASSERT_NE(kept->attributes(), nullptr);
    EXPECT_EQ(kept->attributes()->stringForKey("n"), "1500");
    EXPECT_EQ(made->retainCount(), 1u);
    EXPECT_EQ(made->name(), "made");
    // Moving leaves kept null at once, and the thread drops the last reference, so the item and
    // whatever it still shares with its parse are freed there, not on the thread that built it.
    std::thread([moved = std::move(kept)]() mutable { moved = nullptr; }).join();
    EXPECT_EQ(kept.get(), nullptr);
}
