// System fonts by name, and labels drawn into bitmap contexts.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <utility>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "TestPaths.h"
#include "Text/CGFontCatalog.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIStringDrawing.h"

// Every face the phone's names stand in for is one the install list installs
// (the condensed and oblique faces come with fonts-dejavu-extra, Helvetica's
// with fonts-liberation2); "Marker Felt" itself is the bundle's own.
TEST(UIFontTest, EveryPhoneFontNameFindsItsInstalledStandIn) {
    const std::pair<const char*, const char*> names[] = {
        {"Helvetica", "LiberationSans"}, {"Helvetica-Bold", "LiberationSans-Bold"},
        {"Helvetica-Oblique", "LiberationSans-Italic"}, {"Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
        {"MarkerFelt-Wide", "DejaVuSansCondensed-Bold"}, {"MarkerFelt-Thin", "DejaVuSansCondensed"},
        {"Georgia", "DejaVuSerif"}, {"Courier", "DejaVuSansMono"},
        {"American Typewriter", "DejaVuSerifCondensed"},
    };
    for (auto [name, face] : names) {
        UIFont* font = UIFont::fontWithName(name, 12);
        ASSERT_NE(font, nullptr) << name << " (" << CGFontCatalog::systemFontDirectory() << "/" << face << ".ttf)";
        // Compares the PostScript name stored in the loaded face, so the test sees which font was
        // really opened and not just which path was chosen.
        EXPECT_EQ(font->cgFont()->postScriptName(), face) << name;
    }
}

TEST(UIFontTest, NamesResolveToTheBundleOrDejaVu) {
    UIFont* helvetica = UIFont::fontWithName("Helvetica", 12);
    ASSERT_NE(helvetica, nullptr);
    EXPECT_EQ(helvetica->cgFont()->postScriptName(), "LiberationSans");
    // Compares pointers: the system font and Helvetica share one loaded face, and fontWithSize
    // below keeps it too, so a size is a property of the UIFont alone.
    EXPECT_EQ(UIFont::systemFontOfSize(12)->cgFont(), helvetica->cgFont());
    EXPECT_EQ(UIFont::boldSystemFontOfSize(12)->cgFont()->postScriptName(), "LiberationSans-Bold");
    EXPECT_EQ(UIFont::italicSystemFontOfSize(12)->cgFont()->postScriptName(), "LiberationSans-Italic");
    EXPECT_EQ(UIFont::fontWithName("Verdana", 12)->cgFont()->postScriptName(), "DejaVuSans");
    ASSERT_NE(UIFont::fontWithName("Marker Felt", 12), nullptr);
    EXPECT_EQ(UIFont::fontWithName("DejaVu Serif", 12)->cgFont()->postScriptName(), "DejaVuSerif");
    EXPECT_EQ(UIFont::fontWithName("No Such Font", 12), nullptr);
    EXPECT_EQ(UIFont::fontWithName("../../etc/passwd", 12), nullptr);
    EXPECT_EQ(UIFont::fontWithName("Helvetica", 0), nullptr);
    UIFont* bigger = helvetica->fontWithSize(24);
    EXPECT_EQ(bigger->cgFont(), helvetica->cgFont());
    EXPECT_FLOAT_EQ(bigger->ascender(), 2 * helvetica->ascender());
    // The descender is negative, so both parts round away from the baseline: an ascender of 10.9
    // and a descender of -2.5 would give 11 + 3 = 14.
    EXPECT_EQ(helvetica->lineHeight(), std::ceil(helvetica->ascender()) - std::floor(helvetica->descender()));
    // Sizes scale with the point size (advances are not hinted).
    const CGSize small = sizeWithFont("Scale me", helvetica);
    const CGSize large = sizeWithFont("Scale me", bigger);
    EXPECT_NEAR(large.width, 2 * small.width, 2);
}

// Helvetica is drawn with a face of the phone's widths, so that texts laid
// out for fixed widths fit as they do there; DejaVu, the fallback, is wider.
TEST(UIFontTest, HelveticaKeepsThePhonesWidths) {
    const std::string line = "Welcome to the leaderboard! Compare your high scores with friends.";
    // The widths below hold for exactly this text, so its length is pinned first.
    ASSERT_EQ(line.size(), 66u);
    struct Case {
        const char* name;
        float width;
    };
    // The 3 percent tolerance still tells the faces apart: Helvetica may reach about 549, while
    // DejaVuSans starts at about 580. For the bold pair the limits are about 584 and 652.
    const Case cases[] = {
        {"Helvetica", 533}, {"DejaVuSans", 598}, {"Helvetica-Bold", 567}, {"DejaVuSans-Bold", 672},
    };
    for (const Case& c : cases) {
        UIFont* font = UIFont::fontWithName(c.name, 17);
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_NEAR(sizeWithFont(line, font).width, c.width, c.width * 0.03f) << c.name;
    }
    EXPECT_EQ(UIFont::fontWithName("Helvetica-BoldOblique", 17)->cgFont()->postScriptName(), "LiberationSans-BoldItalic");

    // Without Liberation the same names fall back to DejaVu.
    ScratchDir empty;
    // Points the catalog at an empty directory. The variable has to be looked up on each call,
    // since the answers must change here and change back once it is unset.
    setenv("BIRD_LIBERATION_FONT_DIR", empty.path().c_str(), 1);
    EXPECT_EQ(CGFontCatalog::pathForFontName("Helvetica"), CGFontCatalog::systemFontDirectory() + "/DejaVuSans.ttf");
    EXPECT_EQ(CGFontCatalog::pathForFontName("Helvetica-Bold"),
              CGFontCatalog::systemFontDirectory() + "/DejaVuSans-Bold.ttf");
    unsetenv("BIRD_LIBERATION_FONT_DIR");
    EXPECT_EQ(CGFontCatalog::pathForFontName("Helvetica"),
              CGFontCatalog::metricCompatibleFontDirectory() + "/LiberationSans-Regular.ttf");
}

// A face in the bundle that does not load is named as damaged, once.
TEST(UIFontTest, ADamagedBundleFontIsNamedOnce) {
    ScratchDir bundle;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // font is looked up.
    std::ofstream(bundle.file("Broken Face.ttf"), std::ios::binary) << "not a font at all";
    // The main bundle is shared by the whole process, so its path is put back below. The checks in
    // between are EXPECTs, which do not leave the test early and skip that.
    const std::string previous = NSBundle::mainBundle()->resourcePath();
    NSBundle::setMainBundlePath(bundle.path());
    NSLogCapture log;
    EXPECT_EQ(CGFontCatalog::fontNamed("Broken Face"), nullptr);
    // The second lookup must fail again, but without a second message; the log is compared as a
    // whole list of one line.
    EXPECT_EQ(CGFontCatalog::fontNamed("Broken Face"), nullptr);
    NSBundle::setMainBundlePath(previous);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"CGFontCatalog: the font file " + bundle.file("Broken Face.ttf") +
                                                    " for \"Broken Face\" is damaged: it does not load"});
}

namespace {

// A black greyscale bitmap, one byte a pixel, with a context that draws into it. The context
// points into gray's storage, so the vector must not be resized while the canvas lives.
struct LabelCanvas {
    explicit LabelCanvas(int w, int h) : w(w), h(h), gray(size_t(w) * h, 0) {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceGray();
        context = CGBitmapContextCreate(gray.data(), w, h, 8, w, space, kCGImageAlphaNone);
        CGColorSpaceRelease(space);
        // Flips the axis so that y runs down from the top, as views expect: a point y becomes h -
        // y, so 0 maps to the top edge.
        CGContextTranslateCTM(context, 0, static_cast<float>(h));
        CGContextScaleCTM(context, 1, -1);
    }
    ~LabelCanvas() { CGContextRelease(context); }
    // {x0, y0, x1, y1} of lit pixels, y from the top.
    std::vector<int> inkBox() const {
        // Starts with an inverted box, so the first lit pixel sets all four sides; a blank canvas
        // gives {w, h, 0, 0}. The right and bottom edges are exclusive: a single lit pixel at (5,
        // 7) gives {5, 7, 6, 8}. Values up to 60 are ignored as faint edge smoothing.
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (gray[size_t(y) * w + x] > 60)
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        return {x0, y0, x1, y1};
    }
    int w, h;
    std::vector<uint8_t> gray;
    CGContextRef context;
};

}  // namespace

TEST(UILabelTest, DrawsCentredAlignedAndShrunkToFit) {
    UILabel* label = NSMakeAutoreleased<UILabel>([](UILabel* l) { return l->initWithFrame(CGRectMake(0, 0, 200, 40)); });
    label->setText("Hi");
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(UITextAlignmentRight);
    EXPECT_TRUE(label->needsDisplay());
    {
        LabelCanvas canvas(200, 40);
        // Drawing clears the needs-display flag. The new text set further down raises it again;
        // without that the second call would draw nothing.
        label->displayIfNeeded(canvas.context);
        EXPECT_FALSE(label->needsDisplay());
        const std::vector<int> ink = canvas.inkBox();
        EXPECT_GE(ink[2], 195);  // right aligned
        EXPECT_LE(ink[2], 200);
        const int middle = (ink[1] + ink[3]) / 2;
        EXPECT_NEAR(middle, 20, 4);  // vertically centred
    }
    label->setText("A much longer line of label text");
    EXPECT_TRUE(label->needsDisplay());
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    {
        // The canvas is 40 pixels wider than the label, so text running past the label's edge
        // would be seen and not cut off by the bitmap.
        LabelCanvas canvas(240, 40);
        label->displayIfNeeded(canvas.context);
        const std::vector<int> ink = canvas.inkBox();
        EXPECT_LE(ink[2], 200);  // shrunk into the label's width
        // Guards the other side: the font must not shrink much further than the width demands.
        EXPECT_GE(ink[2] - ink[0], 180);
    }
    // Several lines: the text rectangle stops at the line limit.
    label->setNumberOfLines(2);
    label->setLineBreakMode(UILineBreakModeWordWrap);
    // The height of 400 leaves room for many lines, so it is the limit of 2 that ends the text.
    // The width of 60 forces the wrapping.
    const CGRect r = label->textRectForBounds(CGRectMake(0, 0, 60, 400), 2);
    EXPECT_EQ(r.size.height, 2 * label->font()->lineHeight());
    EXPECT_LE(r.size.width, 60);
}
