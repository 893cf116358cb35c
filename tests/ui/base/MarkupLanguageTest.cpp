// The markup of server texts: tags found, paired and removed, their looks
// on the text they enclose, what is logged, plain data that cannot open a
// tag, hostile parameters, and tens of thousands of tags in bounded time.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <string>

#include "CTParagraphStyle.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSStringUtilities.h"
#include "OFColor.h"
#include "OFFontMarkupAttribute.h"
#include "OFLinkLabel.h"
#include "OFLogging.h"
#include "OFMarkupLanguage.h"
#include "OFMarkupTagInfo.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "ZFont.h"

namespace {

class MarkupTest : public testing::Test {
protected:
    void SetUp() override {
        label = NSMakeAutoreleased<OFLinkLabel>([](OFLinkLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 40)); });
        label->setFont(UIFont::fontWithName("Helvetica", 17));
        label->setTextColor(UIColor::blackColor());
        previousLevel = OFLogging::loggingLevel();
        OFLogging::setLoggingLevel(100);
    }
    void TearDown() override { OFLogging::setLoggingLevel(previousLevel); }

    // "r" red, "k" black (the label's), per character.
    static std::string colours(ZAttributedString* s) {
        std::string out;
        for (size_t i = 0; i < s->length(); ++i) {
            auto* c = NSCast<UIColor>(s->attribute(kCTForegroundColorAttributeName, i, nullptr));
            out += !c ? '?' : c->isEqual(UIColor::colorWithRed(1, 0, 0, 1)) ? 'r' : c->isEqual(UIColor::blackColor()) ? 'k' : 'o';
        }
        return out;
    }
    // "u" underlined, "-" not, per character.
    static std::string underlines(ZAttributedString* s) {
        std::string out;
        for (size_t i = 0; i < s->length(); ++i) {
            auto* n = NSCast<NSNumber>(s->attribute(kCTUnderlineStyleAttributeName, i, nullptr));
            out += n && n->intValue() == 1 ? 'u' : '-';
        }
        return out;
    }
    static float pointSizeAt(ZAttributedString* s, size_t i) {
        auto* f = NSCast<ZFont>(s->attribute(kCTFontAttributeName, i, nullptr));
        return f ? f->pointSize() : -1;
    }

    NSAutoreleasePool pool;
    OFLinkLabel* label = nullptr;
    int previousLevel = 0;
};

TEST(OFColorTest, PrintsClampedBytes) {
    NSAutoreleasePool pool;
    EXPECT_EQ(OFColor::colorWithRed(1, 0, 0, 1)->toString(), "#FF0000FF");
    EXPECT_EQ(OFColor::colorWithRed(1.5f, -0.2f, 0.5f, 1)->toString(), "#FF007FFF");
    EXPECT_EQ(OFColor::colorWithRed(0, 1, 0)->description(), "#00FF00FF");
    EXPECT_EQ(OFColor::colorWithRed(0.999f, 0.0039f, 0.004f, 0)->toString(), "#FE0001" "00");
}

// Each case: the marked-up text, the text shown, its colours and underlines,
// and a line the diagnostics must hold ("" for none to check).
TEST_F(MarkupTest, TagsAsATable) {
    struct Case {
        const char* markup;
        const char* shown;
        const char* colours;
        const char* underlines;
        const char* logged;
    };
    const Case cases[] = {
        {"one <color=#FF0000FF>two</color> three", "one two three", "kkkkrrrkkkkkk", "-------------", ""},
        {"a <underline=double>b</underline> c", "a b c", "kkkkk", "--u--", ""},
        {"<font>x</font>", "x", "k", "-", ""},
        {"<color>x</color>", "x", "k", "-", "Color not correct format: (null)"},
        {"<bold>x</bold>", "<bold>x</bold>", "kkkkkkkkkkkkkk", "--------------", "Unknown attribute: bold"},
        {"<color=red>x</color>", "x", "k", "-", "Color not correct format: red"},
        // The space belongs to the name: not a colour tag.
        {"<color =#FF0000FF>x</color>", "<color =#FF0000FF>x</color>", "kkkkkkkkkkkkkkkkkkkkkkkkkkk",
         "---------------------------", ""},
        // Outer opening with inner closing, then inner opening with outer closing.
        {"<underline>a<underline>b</underline>c</underline>", "abc", "kkk", "uuu", ""},
        // An opening tag without its closing token stays; later tags are found.
        {"<color=#FF0000FF>x <underline>y</underline>", "<color=#FF0000FF>x y", "kkkkkkkkkkkkkkkkkkkk",
         "-------------------u", "No closing token for <color=#FF0000FF>x <underline>y</underline>"},
        // A "<" without ">" ends the search.
        {"a < b <color=#FF0000FF", "a < b <color=#FF0000FF", "kkkkkkkkkkkkkkkkkkkkkk", "----------------------", ""},
        {"<color=#FF0000>r</color><color=#00FF00FF>g</color>", "rg", "ro", "--", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        NSLogCapture log;
        ZMutableAttributedString* s = OFMarkupLanguage::attributedStringByParsingMarkup(c.markup, label);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->string(), c.shown);
        EXPECT_EQ(colours(s), c.colours);
        EXPECT_EQ(underlines(s), c.underlines);
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << testing::PrintToString(log.lines());
        }
        // Every character keeps the label's paragraph style.
        for (size_t i = 0; i < s->length(); ++i)
            EXPECT_NE(NSCast<CTParagraphStyle>(s->attribute(kCTParagraphStyleAttributeName, i, nullptr)), nullptr);
    }
}

TEST_F(MarkupTest, QuietBelowTheDiagnosticLevel) {
    OFLogging::setLoggingLevel(99);
    NSLogCapture log;
    OFMarkupLanguage::attributedStringByParsingMarkup("<bold>x</bold><color=red>y</color><font>z", label);
    EXPECT_TRUE(log.lines().empty()) << testing::PrintToString(log.lines());
}

TEST_F(MarkupTest, FontSizesAndNames) {
    struct Case {
        const char* markup;
        float size;  // of the first character
    };
    const Case cases[] = {
        {"<font=Helvetica@14.9>x</font>", 14},
        {"<font=Helvetica>x</font>", 17},
        {"<font=Helvetica@0>x</font>", 17},
        {"<font=Helvetica@0.5>x</font>", 17},
        {"<font=Helvetica@1.5>x</font>", 1},
        // Held to a sane size.
        {"<font=Helvetica@100000>x</font>", kOFMarkupMaxFontSize},
        {"<font=Helvetica@1e30>x</font>", kOFMarkupMaxFontSize},
        // Names are looked up in the catalogue only: paths and unknown names keep the label's font.
        {"<font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@30>x</font>", 17},
        {"<font=../resources/fonts/x@30>x</font>", 17},
        {"<font=NoSuchFontAnywhere@30>x</font>", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        ZMutableAttributedString* s = OFMarkupLanguage::attributedStringByParsingMarkup(c.markup, label);
        EXPECT_EQ(s->string(), "x");
        EXPECT_EQ(pointSizeAt(s, 0), c.size);
    }
    // Without a label the default size is 10.
    EXPECT_EQ(pointSizeAt(OFMarkupLanguage::attributedStringByParsingMarkup("<font=Helvetica>x</font>", nullptr), 0), 10);
}

TEST_F(MarkupTest, RemovingMarkupReportsTheFirstColouredSpan) {
    UIColor* color = nullptr;
    size_t start = 99, length = 99;
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText("one <color=#FF0000FF>two</color> three", &color, &start, &length),
              "one two three");
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->isEqual(UIColor::colorWithRed(1, 0, 0, 1)));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(length, 3u);

    // A tag that is no colour leaves room for a later one; earlier tags'
    // removal counts in the start; unknown names stay.
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText(
                  "a<color=red>b</color>c<x>y</x><color=#00FF00>dd</color><color=#0000FF>e</color>", &color, &start,
                  &length),
              "abc<x>y</x>dde");
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->isEqual(UIColor::colorWithRed(0, 1, 0, 1)));
    EXPECT_EQ(start, 11u);
    EXPECT_EQ(length, 2u);

    // Nested: the length is that of the tagged text when it was found.
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText("<color=#FF0000>a<underline>b</underline>c</color>", &color,
                                                     &start, &length),
              "abc");
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 26u);

    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText("no colour <underline>here</underline>", &color), "no colour here");
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText("<font=Helvetica@9>é</font>✓"), "é✓");
}

TEST_F(MarkupTest, FindsTheFirstCompleteTag) {
    OFMarkupTagInfo* tag = OFMarkupLanguage::findFirstMarkupTag("ab<color=#FF0000FF>cd</color>", NSMakeRange(0, 29));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->attributeName, "color");
    EXPECT_EQ(tag->paramValue, std::optional<std::string>("#FF0000FF"));
    EXPECT_EQ(tag->rangeOfOpeningTokenLocation, 2u);
    EXPECT_EQ(tag->rangeOfOpeningTokenLength, 17u);
    EXPECT_EQ(tag->rangeOfClosingTokenLocation, 21u);
    EXPECT_EQ(tag->rangeOfClosingTokenLength, 8u);

    // A second "=" belongs to the parameter; the name is taken as written.
    tag = OFMarkupLanguage::findFirstMarkupTag("<a=b=c>x</a>", NSMakeRange(0, 12));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->attributeName, "a");
    EXPECT_EQ(tag->paramValue, std::optional<std::string>("b=c"));
    tag = OFMarkupLanguage::findFirstMarkupTag("<u>a<u>b</u>c</u>", NSMakeRange(0, 17));
    ASSERT_NE(tag, nullptr);
    EXPECT_FALSE(tag->paramValue.has_value());
    EXPECT_EQ(tag->rangeOfClosingTokenLocation, 8u);
    // The closing token must end inside the range; an unclosed tag is passed over.
    EXPECT_EQ(OFMarkupLanguage::findFirstMarkupTag("<u>a</u>", NSMakeRange(0, 7)), nullptr);
    tag = OFMarkupLanguage::findFirstMarkupTag("<v>a<u>b</u>", NSMakeRange(0, 12));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->attributeName, "u");
    EXPECT_EQ(OFMarkupLanguage::findFirstMarkupTag("<u>a</u>", NSMakeRange(1, 7)), nullptr);
    EXPECT_EQ(OFMarkupLanguage::findFirstMarkupTag("<u>a</u>", NSMakeRange(50, 7)), nullptr);

    EXPECT_NE(OFMarkupLanguage::markupAttributeNamed("font"), nullptr);
    EXPECT_NE(OFMarkupLanguage::markupAttributeNamed("underline"), nullptr);
    EXPECT_EQ(OFMarkupLanguage::markupAttributeNamed("Font"), nullptr);
    EXPECT_EQ(OFMarkupLanguage::markupAttributeNamed("color "), nullptr);
}

// A player's name that holds markup shows its characters; it can neither
// open a tag nor close one of the template's.
TEST_F(MarkupTest, PlainDataCannotOpenOrCloseATag) {
    const std::string name = "<color=#FF0000FF>x</color>";
    OFMarkupText text;
    text.appendMarkup("Hi ").appendPlainText(name).appendMarkup(" <underline>!</underline>");
    ZMutableAttributedString* s = OFMarkupLanguage::attributedStringByParsingMarkup(text, label);
    EXPECT_EQ(s->string(), "Hi " + name + " !");
    EXPECT_EQ(colours(s), std::string(s->length(), 'k'));
    EXPECT_EQ(underlines(s), std::string(s->length() - 1, '-') + "u");
    EXPECT_EQ(OFMarkupLanguage::removeMarkupFromText(text), "Hi " + name + " !");

    // Inside a template's tag it is shown in that tag's look.
    OFMarkupText inside;
    inside.appendMarkup("<color=#FF0000FF>").appendPlainText("</color>bob").appendMarkup("</color>!");
    s = OFMarkupLanguage::attributedStringByParsingMarkup(inside, label);
    EXPECT_EQ(s->string(), "</color>bob!");
    EXPECT_EQ(colours(s), "rrrrrrrrrrrk");

    // Plain "<", ">" and "=" delimit nothing.
    OFMarkupText delimiters;
    delimiters.appendMarkup("<underline").appendPlainText("=>").appendMarkup(">a</underline>");
    s = OFMarkupLanguage::attributedStringByParsingMarkup(delimiters, label);
    EXPECT_EQ(s->string(), "<underline=>>a</underline>");
}

// Ten thousand tags of each kind, closed, unclosed and nested, parse into the
// text they mark up within a bound of the thread's own processor time (which
// a busy machine does not stretch, as it does the wall clock's): a parse that
// moved the rest of the text for every tag it removes, or rescanned the tags
// still open, would take many times the bound. How the time grows with the
// text is measured by bench_markup.
TEST_F(MarkupTest, TensOfThousandsOfTagsParseInBoundedProcessorTime) {
    OFLogging::setLoggingLevel(0);
    constexpr size_t n = 10000;
    std::string text;
    for (size_t i = 0; i < n; ++i) text += "<font=Helvetica@12>";  // never closed
    for (size_t i = 0; i < n; ++i) text += "<underline>";
    text += std::string(n, 'x');
    for (size_t i = 0; i < n; ++i) text += "</underline>";
    for (size_t i = 0; i < n; ++i) text += "a<color=#FF0000FF>b</color><x>c</x>";
    auto processorSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double t0 = processorSeconds();
    ZMutableAttributedString* s = OFMarkupLanguage::attributedStringByParsingMarkup(text, label);
    const double spent = processorSeconds() - t0;
    // The unclosed font tags stay as text; the underline tags go, and only the x's between them are underlined.
    EXPECT_EQ(NSStr::length16(s->string()), n * 19 + n + n * 10);
    const std::string u = underlines(s);
    EXPECT_EQ(u.find('u'), n * 19);
    EXPECT_EQ(u.find('-', n * 19), n * 20);
    EXPECT_EQ(u.find('u', n * 20), std::string::npos);
    EXPECT_LT(spent, 15.0) << "processor seconds for " << n << " tags of each kind";
}

}  // namespace
