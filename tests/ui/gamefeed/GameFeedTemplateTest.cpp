// The feed's templates over server data: curly and square placeholders,
// escaping, unclosed and stray braces, values that are not strings, player
// data that holds markup, the rect and size arrays, and names of files
// inside a folder.
#include <gtest/gtest.h>

#include <string>

#include "CTParagraphStyle.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFGameFeedTemplate.h"
#include "OFLinkLabel.h"
#include "OFMarkupLanguage.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "ZMutableAttributedString.h"

namespace {

// Pins down how the feed's templates turn server data into text, colours, images, rects, sizes and
// file paths. Most tests run a table of inputs through one OFGameFeedTemplate function and compare
// the results, with dictionaries built from str() and, in two tests, from sampleData(). Values are
// looked up by dotted key path, and one of the wrong type is treated much like a missing one. What
// happens then depends on the function: text loses the placeholder, parsed text keeps it, colours
// take the fallback, and rects and sizes refuse a wrong count but read a bad entry as 0.
NSString* str(const char* s) { return NSString::stringWithString(s); }

// Holds one value for each case the tests need: nested strings for key paths, numbers that must
// not be inserted as text, "x&y" to make escaping visible, and one colour that parses beside one
// that does not.
NSDictionary* sampleData() {
    return NSDictionary::dictionaryWithEntries({
        {"user", NSDictionary::dictionaryWithEntries({{"name", str("Ann")}, {"score", NSNumber::numberWithInt(7)}})},
        {"b", str("x&y")},
        {"n", NSNumber::numberWithInt(42)},
        {"custom", NSDictionary::dictionaryWithEntries({{"title_color", str("#FF0000")}, {"bad", str("red")}})},
    });
}

// Curly placeholders insert the value as it is, while square ones percent-escape it when escape is
// set: "{b}{b}[b]" gives x&y twice and then x%26y. A key runs up to the closing brace of its own
// kind, so "{a[b}" looks up "a[b", finds nothing and leaves an empty string.
TEST(GameFeedTemplate, InterpolatesPlaceholders) {
    NSAutoreleasePool pool;
    NSDictionary* data = sampleData();
    struct Case {
        const char* text;
        bool ignoreSquare, escape;
        const char* expected;
    } cases[] = {
        {"Hi {user.name}!", false, true, "Hi Ann!"},
        {"Hi {user.nickname}!", false, true, "Hi !"},     // missing key: the placeholder vanishes
        {"Hi {nobody.name}!", false, true, "Hi !"},       // a missing step on the way too
        {"a[b]c", false, true, "ax%26yc"},
        {"a[b]c", false, false, "ax&yc"},
        {"a[b]c", true, true, "a[b]c"},                   // square braces ignored: ordinary text
        {"x{open", false, true, "x{open"},                // unclosed: copied with its brace
        {"x[open", false, true, "x[open"},
        {"x}", false, true, "x}"},                        // a lone closing brace is text
        {"x]y", false, true, "x]y"},
        {"<{n}>", false, true, "<>"},                     // a number inserts nothing
        {"<{user.score}>", false, true, "<>"},
        {"<{user}>", false, true, "<>"},                  // nor does a dictionary
        {"{a[b}", false, true, ""},                       // "[" inside a curly placeholder is key text
        {"[{b]", false, true, ""},
        {"{b}{b}[b]", false, true, "x&yx&yx%26y"},
        {"", false, true, ""},
        {"{}", false, true, ""},
    };
    // The failing template is printed, as the table has no other label.
    for (const Case& c : cases)
        EXPECT_EQ(OFGameFeedTemplate::interpolate(c.text, data, c.ignoreSquare, c.escape), c.expected) << c.text;
    // Null data is allowed and acts as if the key were missing.
    EXPECT_EQ(OFGameFeedTemplate::interpolate("{user.name}", nullptr), "");
}

TEST(GameFeedTemplate, PercentEscapesAsURLEscapingWithAmpersandAndEquals) {
    // The slash, question mark and colon stay as they are, while the space, ampersand, equals
    // sign, hash and percent sign are escaped.
    EXPECT_EQ(OFGameFeedTemplate::stringWithPercentEscapes("a b&c=d/e?f:g#h%i"), "a%20b%26c%3Dd/e?f:g%23h%25i");
    // Works on UTF-8 bytes, so the one letter C3 A9 becomes two escapes; the marks - _ . ~ pass
    // through.
    EXPECT_EQ(OFGameFeedTemplate::stringWithPercentEscapes("\xC3\xA9-_.~"), "%C3%A9-_.~");
}

// A player named "<color=#FF0000FF>x" shows those characters, unstyled; the
// template's own markup still applies around it.
TEST(GameFeedTemplate, InsertedValuesArePlainTextInMarkup) {
    NSAutoreleasePool pool;
    const std::string name = "<color=#FF0000FF>x";
    // The second value is a closing tag, to show that data can neither open nor close a style.
    NSDictionary* data = NSDictionary::dictionaryWithEntries(
        {{"user", NSDictionary::dictionaryWithEntries({{"name", str(name.c_str())}})}, {"tail", str("</color>")}});
    OFLinkLabel* label = NSMakeAutoreleased<OFLinkLabel>([](OFLinkLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 40)); });
    label->setFont(UIFont::fontWithName("Helvetica", 12));
    label->setTextColor(UIColor::blackColor());

    // Returns an OFMarkupText rather than a plain string, and both the parser and the markup
    // remover below take it in that form. A plain string would have lost which characters came
    // from the data.
    OFMarkupText text = OFGameFeedTemplate::interpolateMarkup("Hi {user.name}{tail} <color=#00FF00FF>!</color>", data, true);
    ZMutableAttributedString* s = OFMarkupLanguage::attributedStringByParsingMarkup(text, label);
    // The template's own tags are gone and the inserted ones remain as visible characters.
    EXPECT_EQ(s->string(), "Hi " + name + "</color> !");
    // Covers each character but the last, which is the "!" that the template colours green.
    // Writing i + 1 < length avoids the wrap-around that length - 1 would have on an empty string.
    for (size_t i = 0; i + 1 < s->length(); ++i)
        EXPECT_TRUE(NSCast<UIColor>(s->attribute(kCTForegroundColorAttributeName, i, nullptr))->isEqual(UIColor::blackColor())) << i;
    EXPECT_TRUE(NSCast<UIColor>(s->attribute(kCTForegroundColorAttributeName, s->length() - 1, nullptr))
                    ->isEqual(UIColor::colorWithRed(0, 1, 0, 1)));
    // Removing markup follows the same rule as parsing it: inserted tags count as text and stay.
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText(text), "Hi " + name + "</color> !");
}

// Works in place on an attributed string, and unlike interpolate() it leaves a placeholder
// standing when there is no string for it: "[n]" stays because n is a number. Inserted text is
// skipped by the search; otherwise the value "<b>[who]" would be expanded again and again.
TEST(GameFeedTemplate, FillsSquarePlaceholdersOfParsedText) {
    NSAutoreleasePool pool;
    NSDictionary* data = NSDictionary::dictionaryWithEntries({{"who", str("<b>[who]")}, {"n", NSNumber::numberWithInt(1)}});
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Hi [who]!", "Hi <b>[who]!"},       // the value is not searched again
        {"[n] and [who]", "[n] and <b>[who]"},  // a missing string stays in place
        {"a[b", "a[b"},
        {"[[who]", "[[who]"},               // key "[who" is missing
        {"", ""},
    };
    for (const Case& c : cases) {
        auto* s = NSMakeAutoreleased<ZMutableAttributedString>([&](auto* m) { return m->initWithString(c.text); });
        OFGameFeedTemplate::interpolateAttributedString(s, data);
        EXPECT_EQ(s->string(), c.expected) << c.text;
    }
}

TEST(GameFeedTemplate, ColoursAndImagesByKeyPath) {
    NSAutoreleasePool pool;
    NSDictionary* data = sampleData();
    UIColor* fallback = UIColor::grayColor();
    // Six hex digits give an opaque colour.
    EXPECT_TRUE(OFGameFeedTemplate::interpolateColor("custom.title_color", data, fallback)->isEqual(UIColor::colorWithRed(1, 0, 0, 1)));
    // Compares pointers: a value that does not parse, or is not a string, must give back the very
    // fallback object passed in.
    EXPECT_EQ(OFGameFeedTemplate::interpolateColor("custom.bad", data, fallback), fallback);
    EXPECT_EQ(OFGameFeedTemplate::interpolateColor("n", data, fallback), fallback);
    // A null fallback is passed through, so a caller that gives one must expect null.
    EXPECT_EQ(OFGameFeedTemplate::interpolateColor("custom.none", data, nullptr), nullptr);
    // A string is not an image, and this lookup has no fallback.
    EXPECT_EQ(OFGameFeedTemplate::interpolateImage("user.name", data), nullptr);
}

TEST(GameFeedTemplate, RectsAndSizesNeedExactCounts) {
    NSAutoreleasePool pool;
    NSDictionary* d = NSDictionary::dictionaryWithEntries({
        {"four", NSArray::arrayWithObjects({str("1"), str("2.5"), str("30"), NSNumber::numberWithInt(9)})},
        {"three", NSArray::arrayWithObjects({str("1"), str("2"), str("3")})},
        {"two", NSArray::arrayWithObjects({str("4"), str("x")})},
        {"text", str("1,2,3,4")},
    });
    // Distinct starting values make it visible that the three refused calls leave the rect
    // untouched.
    CGRect r = CGRectMake(5, 6, 7, 8);
    EXPECT_FALSE(OFGameFeedTemplate::makeRectFromDictionary(d, "three", &r));
    // The value must be an array; a string listing four numbers is refused.
    EXPECT_FALSE(OFGameFeedTemplate::makeRectFromDictionary(d, "text", &r));
    EXPECT_FALSE(OFGameFeedTemplate::makeRectFromDictionary(d, "missing", &r));
    EXPECT_EQ(r, CGRectMake(5, 6, 7, 8));
    EXPECT_TRUE(OFGameFeedTemplate::makeRectFromDictionary(d, "four", &r));
    EXPECT_EQ(r, CGRectMake(1, 2.5f, 30, 0));  // an entry that is not a string counts as 0
    CGSize s{9, 9};
    // The count must match exactly, so four entries are too many for a size and are not cut down
    // to the first two.
    EXPECT_FALSE(OFGameFeedTemplate::makeSizeFromDictionary(d, "four", &s));
    EXPECT_TRUE(OFGameFeedTemplate::makeSizeFromDictionary(d, "two", &s));
    // The "x" does not parse as a number and counts as 0, yet the call succeeds, because the count
    // is what decides.
    EXPECT_EQ(s, (CGSize{4, 0}));
}

// An accepted name is joined to the folder with a slash, so "images/a.png" under "/f" becomes
// "/f/images/a.png". Names are refused, not tidied up: an empty, "." or ".." part, a leading or
// trailing slash or a backslash form gives no path, even where the result could be resolved, as
// with "./a.png".
TEST(GameFeedTemplate, FileNamesStayInsideTheirFolder) {
    struct Case {
        const char* name;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"images/a.png", "/f/images/a.png"},
        {"a.png", "/f/a.png"},
        {"../x.png", nullptr},
        {"a/../../x.png", nullptr},
        {"/etc/passwd", nullptr},
        {"a//b.png", nullptr},
        {"./a.png", nullptr},
        {"a\\..\\b", nullptr},
        {"", nullptr},
        {"a/", nullptr},
    };
    for (const Case& c : cases) {
        auto path = OFGameFeedTemplate::pathInsideFolder("/f", c.name);
        // The null check comes first because a std::string must not be built from a null pointer.
        if (c.expected) EXPECT_EQ(path, std::optional<std::string>(c.expected)) << c.name;
        else EXPECT_EQ(path, std::nullopt) << c.name;
    }
}

}  // namespace
