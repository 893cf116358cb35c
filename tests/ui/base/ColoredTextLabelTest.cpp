// The header-and-body label: the body indented by the header's width in
// spaces, the header laid over the indent, both copies of the template.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NSAutoreleasePool.h"
#include "OFColoredTextLabel.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIStringDrawing.h"
#include "ViewRendering.h"

namespace {

// Gives each test a template and a label with the same 200 by 120 box. Header and body get
// different colours, red and blue, so that the pixel test can tell whose ink it finds.
class ColoredTextLabelTest : public testing::Test {
protected:
    void SetUp() override {
        templ = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 120)); });
        templ->setFont(UIFont::fontWithName("Helvetica", 14));
        // Zero means no limit on lines; together with word wrap it lets the body run over several
        // lines.
        templ->setNumberOfLines(0);
        templ->setLineBreakMode(UILineBreakModeWordWrap);
        templ->setTextAlignment(UITextAlignmentLeft);
        templ->setBackgroundColor(UIColor::whiteColor());
        label = NSMakeAutoreleased<OFColoredTextLabel>(
            [](OFColoredTextLabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 120)); });
        label->setLabelTemplate(templ);
        label->setHeaderColor(UIColor::redColor());
        label->setBodyColor(UIColor::blueColor());
    }
    // The body is the first subview and the header, when there is one, the second. at() throws on
    // an empty list, so rebuild() with a template must have run.
    UILabel* body() const { return static_cast<UILabel*>(label->subviews().at(0)); }

    // Kept as a member because the template and the label are autoreleased: a pool local to SetUp
    // would release them before the test body ran.
    NSAutoreleasePool pool;
    UILabel* templ = nullptr;
    OFColoredTextLabel* label = nullptr;
};

TEST_F(ColoredTextLabelTest, NothingShowsUntilRebuilt) {
    // Setting a text changes nothing on screen by itself; the subviews are made in rebuild().
    label->setBodyText("body");
    EXPECT_TRUE(label->subviews().empty());
    label->rebuild();
    ASSERT_EQ(label->subviews().size(), 1u);  // no header: the body alone
    EXPECT_EQ(body()->text(), "body");
    EXPECT_TRUE(body()->textColor()->isEqual(UIColor::blueColor()));
    // Rebuilding replaces, never piles up.
    label->setHeaderText("Head");
    label->rebuild();
    label->rebuild();
    // One header and one body. Had the earlier subviews been kept, there would be five: the lone
    // body and two pairs.
    EXPECT_EQ(label->subviews().size(), 2u);
}

TEST_F(ColoredTextLabelTest, HeaderAsWideAsTenSpacesGivesTenSpacesAndOne) {
    // A header made of ten spaces is exactly ten spaces wide, which fixes the indent without
    // knowing the font: ten spaces, then one more that parts the body from the header.
    label->setHeaderText("          ");
    label->setBodyText("body");
    label->rebuild();
    EXPECT_EQ(body()->text(), std::string(10, ' ') + " body");

    // Otherwise the header's width in spaces, rounded up unless just over a whole space.
    UIFont* font = templ->font();
    // Measured over ten spaces and divided, which spreads any rounding of the measured width.
    const float space = sizeWithFont("          ", font, CGSizeMake(200, 120), UILineBreakModeWordWrap).width / 10;
    const float news = sizeWithFont("News:", font, CGSizeMake(200, 120), UILineBreakModeWordWrap).width;
    const int spaces = OFColoredTextLabel::spacesForHeader("News:", font, CGSizeMake(200, 120), UILineBreakModeWordWrap);
    // The two bounds pin the count. For a header 4.5 spaces wide, 4 fails here (4 is below 4.45),
    // 5 passes both, and 6 fails the next check (5 is not below 4.5). The 0.05 is the part of a
    // space that may be dropped.
    EXPECT_GE(static_cast<float>(spaces) * space, news - 0.05f * space);
    EXPECT_LT(static_cast<float>(spaces - 1) * space, news);
}

TEST_F(ColoredTextLabelTest, ClonesTheTemplatesLook) {
    // These changes come after SetUp handed the template over, so the clone has to read the
    // template as it is now and not a copy of its earlier look.
    templ->setTextAlignment(UITextAlignmentCenter);
    templ->setMinimumFontSize(9);
    templ->setAdjustsFontSizeToFitWidth(true);
    templ->setBaselineAdjustment(UIBaselineAdjustmentAlignCenters);
    UILabel* clone = label->cloneLabel();
    // Compares pointers: the clone shares the template's font object.
    EXPECT_EQ(clone->font(), templ->font());
    EXPECT_EQ(clone->textAlignment(), UITextAlignmentCenter);
    EXPECT_EQ(clone->lineBreakMode(), UILineBreakModeWordWrap);
    EXPECT_EQ(clone->numberOfLines(), 0);
    EXPECT_EQ(clone->minimumFontSize(), 9);
    EXPECT_TRUE(clone->adjustsFontSizeToFitWidth());
    EXPECT_EQ(clone->baselineAdjustment(), UIBaselineAdjustmentAlignCenters);
    EXPECT_EQ(clone->frame(), templ->frame());
    EXPECT_TRUE(clone->backgroundColor()->isEqual(UIColor::whiteColor()));
    // Without a template nothing is shown.
    label->setLabelTemplate(nullptr);
    label->setBodyText("x");
    label->rebuild();
    EXPECT_TRUE(label->subviews().empty());
}

// Pixels: the header in its colour where the body's first line is indented,
// the body's words after it and on the next lines from the left edge.
TEST_F(ColoredTextLabelTest, HeaderCoversTheIndent) {
    label->setHeaderText("News:");
    label->setBodyText("the body text runs on over several lines of this label, three at least");
    label->rebuild();
    ASSERT_EQ(label->subviews().size(), 2u);
    // Later subviews are drawn above earlier ones, so the header lies over the body.
    UILabel* header = static_cast<UILabel*>(label->subviews()[1]);
    // A clone starts with the template's white background; kept on the header, it would paint over
    // whatever part of the body lies beneath.
    EXPECT_TRUE(header->backgroundColor()->isEqual(UIColor::clearColor()));
    const float lineHeight = templ->font()->lineHeight();
    // More than two lines high, so the scan below has a full second line to look at.
    EXPECT_GT(body()->frame().size.height, lineHeight * 2);  // the body wraps
    EXPECT_EQ(header->frame().size.height, lineHeight);

    ViewRendering r(200, 120);
    r.draw(label);
    const int headerWidth = static_cast<int>(sizeWithFont("News:", templ->font()).width);
    // The limits leave out pale edge pixels: one half red on white is about (255, 128, 128) and
    // counts as neither colour.
    auto isRed = [](RenderedPixel p) { return p.r > 150 && p.g < 90 && p.b < 90; };
    auto isBlue = [](RenderedPixel p) { return p.b > 150 && p.r < 90 && p.g < 90; };
    int redInHeader = 0, blueInHeader = 0, blueAfter = 0, blueSecondLine = 0;
    for (int y = 0; y < static_cast<int>(lineHeight); ++y)
        for (int x = 0; x < 200; ++x) {
            const RenderedPixel p = r.at(x, y);
            // Splits the first line at the header's width. Left of it there must be red and no
            // blue; right of it blue and no red.
            if (x < headerWidth) {
                redInHeader += isRed(p);
                blueInHeader += isBlue(p);
            } else {
                blueAfter += isBlue(p);
                EXPECT_FALSE(isRed(p)) << x << "," << y;
            }
        }
    // Looks at the second line in the header's columns. Blue there shows that the indent belongs
    // to the first line alone.
    for (int y = static_cast<int>(lineHeight); y < static_cast<int>(lineHeight * 2); ++y)
        for (int x = 0; x < headerWidth; ++x) blueSecondLine += isBlue(r.at(x, y));
    EXPECT_GT(redInHeader, 20);
    EXPECT_EQ(blueInHeader, 0);
    EXPECT_GT(blueAfter, 20);
    EXPECT_GT(blueSecondLine, 20);
}

}  // namespace
