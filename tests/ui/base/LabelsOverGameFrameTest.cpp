// The labels as the game feed shows them: a header-and-body label and a link
// label with markup, an underlined link and a shadow, composited by the view
// layer over a GL frame of the game's look and read back. With
// BIRD_WRITE_REVIEW set the frame is written to tests/ui/review/labels-over-game.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "Foundation/NSNumber.h"
#include "OFColoredTextLabel.h"
#include "OFLinkLabel.h"
#include "OFMarkupLanguage.h"
#include "UIKit/UIFont.h"
#include "StandInGameFrame.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr int kW = 480, kH = 320;

struct LabelPixel {
    int r, g, b;
};

}  // namespace

TEST(LabelsOverGameFrame, ComposedAndReadBack) {
    GLTestContext gl(kW, kH);
    ASSERT_TRUE(gl.ok());
    NSAutoreleasePool pool;
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->makeVisible();
    UIView* game = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, kW, kH)); });
    window->addSubview(game);

    // The feed's strip: a dark panel with the two labels.
    UIView* panel = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(60, 70, 360, 150)); });
    panel->setBackgroundColor(UIColor::colorWithRed(0.08f, 0.1f, 0.16f, 0.85f));
    window->addSubview(panel);

    UILabel* templ = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(12, 10, 336, 60)); });
    templ->setFont(UIFont::fontWithName("Helvetica", 15));
    templ->setNumberOfLines(0);
    templ->setLineBreakMode(UILineBreakModeWordWrap);
    OFColoredTextLabel* news = NSMakeAutoreleased<OFColoredTextLabel>(
        [](OFColoredTextLabel* l) { return l->initWithFrame(CGRectMake(12, 10, 336, 60)); });
    news->setLabelTemplate(templ);
    templ->setFrame(CGRectMake(0, 0, 336, 60));
    news->setHeaderText("Robin:");
    news->setHeaderColor(UIColor::colorWithRed(1, 0.6f, 0.1f, 1));
    news->setBodyText("flew 1 204 metres through the Deep Cave and beat your best run by 85 metres!");
    news->setBodyColor(UIColor::whiteColor());
    news->rebuild();
    panel->addSubview(news);

    OFLinkLabel* link = NSMakeAutoreleased<OFLinkLabel>([](OFLinkLabel* l) { return l->initWithFrame(CGRectMake(12, 82, 336, 60)); });
    link->setFont(UIFont::fontWithName("Helvetica", 15));
    link->setTextColor(UIColor::colorWithRed(0.9f, 0.92f, 0.95f, 1));
    link->setNumberOfLines(0);
    link->setLineBreakMode(UILineBreakModeWordWrap);
    link->setDataDetectorTypes(UIDataDetectorTypeLink);
    link->setLinkAttributes(NSDictionary::dictionaryWithEntries({
        {"ZForegroundColorAttributeName", UIColor::colorWithRed(0.45f, 0.75f, 1, 1)},
        {"ZUnderlineStyleAttributeName", NSNumber::numberWithBool(true)},
    }));
    OFMarkupText text;
    text.appendMarkup("<font=Helvetica-Bold@15>").appendPlainText("<Sky Cup>").appendMarkup(
        "</font> starts today: <color=#FFD24AFF>three new caves</color>. Sign up at www.example.org/cup");
    link->setShadowColor(UIColor::blackColor());
    link->setShadowOffset(CGSizeMake(1, 1));
    link->setText(OFMarkupLanguage::attributedStringByParsingMarkup(text, link));
    panel->addSubview(link);

    drawStandInGameFrame();
    UIViewCompositor::shared().compositeOver(game, kW, kH);
    std::vector<uint8_t> rows(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> frame(rows.size());
    for (int y = 0; y < kH; ++y)
        std::copy_n(&rows[static_cast<size_t>(kH - 1 - y) * kW * 4], kW * 4, &frame[static_cast<size_t>(y) * kW * 4]);
    if (getenv("BIRD_WRITE_REVIEW")) {
        const std::string dir = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/";
        EXPECT_TRUE(writeRGBAPNG(dir + "labels-over-game.png", frame.data(), kW, kH));
        // The link label three times as large, to see its shadow and underline.
        const int cx = 66, cy = 148, cw = 280, ch = 48, z = 3;
        std::vector<uint8_t> zoom(static_cast<size_t>(cw * z) * ch * z * 4);
        for (int y = 0; y < ch * z; ++y)
            for (int x = 0; x < cw * z; ++x)
                std::copy_n(&frame[(static_cast<size_t>(cy + y / z) * kW + cx + x / z) * 4], 4,
                            &zoom[(static_cast<size_t>(y) * cw * z + x) * 4]);
        EXPECT_TRUE(writeRGBAPNG(dir + "labels-over-game-link-zoomed.png", zoom.data(), cw * z, ch * z));
    }
    auto at = [&](int x, int y) {
        const uint8_t* p = &frame[(static_cast<size_t>(y) * kW + x) * 4];
        return LabelPixel{p[0], p[1], p[2]};
    };
    auto count = [&](CGRect r, auto&& pred) {
        int n = 0;
        for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.origin.y + r.size.height); ++y)
            for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.origin.x + r.size.width); ++x)
                n += pred(at(x, y));
        return n;
    };

    // The game shows round the panel.
    EXPECT_NEAR(at(10, 10).b, 230, 3);
    // The header in orange on the first line, the body in white after it.
    const CGRect firstLine = CGRectMake(72, 80, 336, 18);
    EXPECT_GT(count(CGRectMake(72, 80, 40, 18), [](LabelPixel p) { return p.r > 200 && p.g > 110 && p.g < 190 && p.b < 80; }), 20);
    EXPECT_GT(count(firstLine, [](LabelPixel p) { return p.r > 220 && p.g > 220 && p.b > 220; }), 100);
    // The link's text and underline in the link colour, on the link label's lines.
    ASSERT_EQ(link->links().size(), 1u);
    const size_t linkStart = link->links()[0]->range().location;
    EXPECT_EQ(link->attributedText()->string().substr(linkStart), "www.example.org/cup");
    const CGRect linkArea = CGRectMake(72, 152, 336, 60);
    EXPECT_GT(count(linkArea, [](LabelPixel p) { return p.b > 220 && p.r > 90 && p.r < 150 && p.g > 160; }), 60);
    // The plain data shows its brackets; the golden words are golden.
    EXPECT_EQ(link->attributedText()->string().substr(0, 9), "<Sky Cup>");
    EXPECT_GT(count(linkArea, [](LabelPixel p) { return p.r > 230 && p.g > 180 && p.g < 225 && p.b < 120; }), 30);

    window->setHidden(true);
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);
}
