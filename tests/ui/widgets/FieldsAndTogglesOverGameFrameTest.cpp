// The text controls and toggles as a dashboard panel shows them over the
// game: fields empty with a placeholder, typed and secure, the growing field
// on two lines, a multiline field, and toggles in both states, composited by
// the view layer over a GL frame of the game's look and read back; once on
// the phone and once on the large screen. With BIRD_WRITE_REVIEW set the
// frames are written to tests/ui/review/fields-and-toggles-over-game*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLDisplay.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "OFColors.h"
#include "OFDefaultTextField.h"
#include "OFDefaultTextView.h"
#include "OFImageLoader.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFMultilineTextField.h"
#include "OFToggleControl.h"
#include "StandInGameFrame.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

// One pixel's colour with the alpha dropped. The channels are ints, so a sum in a predicate, such
// as b + 15, can pass 255 without wrapping.
struct FieldPixel {
    int r, g, b;
};

// Hands the new view to the autorelease pool, so a pool must be in scope at the call. The pointer
// stays good as long as the pool or a superview holds the view.
template <class T>
T* fieldsAndTogglesMake(CGRect frame) {
    return NSMakeAutoreleased<T>([frame](T* v) { return v->initWithFrame(frame); });
}

// Only y differs between the three fields. Their tops lie 40 apart (16, 56, 96) and each is 31
// high, which leaves 9 points of panel between them; checkPanel samples from 4 points below each
// top.
OFDefaultTextField* field(UIView* panel, float y, const std::string& placeholder, const std::string& text, bool secure) {
    auto* f = fieldsAndTogglesMake<OFDefaultTextField>(CGRectMake(16, y, 230, 31));
    f->setBorderStyle(UITextBorderStyleRoundedRect);
    f->setFont(UIFont::fontWithName("Helvetica", 15));
    f->setPlaceholder(placeholder);
    f->setText(text);
    f->setSecureTextEntry(secure);
    f->setCloseKeyboardOnReturn(true);
    panel->addSubview(f);
    return f;
}

// Plain pointers to the views that checkPanel asks about after the frame has been read. They own
// nothing, so a Panel must not be used once the test's pool and window are gone. The caption and
// the notes are left out because no check refers to them.
struct Panel {
    UIView* view;
    OFDefaultTextField* empty;
    OFDefaultTextField* typed;
    OFDefaultTextField* secure;
    OFExpandableSinglelineTextField* growing;
    OFToggleControl* onToggle;
    OFToggleControl* offToggle;
    OFDefaultTextView* framed;
};

// Lays the controls out in the panel's own coordinates. checkPanel repeats these rectangles as
// plain numbers, so a control moved here must be moved there too.
Panel buildPanel(UIWindow* window, CGRect frame) {
    Panel p{};
    p.view = fieldsAndTogglesMake<UIView>(frame);
    // At 0.88 a little of the game comes through. Over the cleared sky the mix is about (34, 92,
    // 98): green is above 80, so it does not count as dark, and it is below blue, so it does not
    // count as green in checkPanel.
    p.view->setBackgroundColor(UIColor::colorWithRed(24 / 255.f, 81 / 255.f, 80 / 255.f, 0.88f));
    window->addSubview(p.view);
    p.empty = field(p.view, 16, "Player name", "", false);
    p.typed = field(p.view, 56, "Player name", "Robin Redbreast", false);
    p.secure = field(p.view, 96, "Password", "seedpass", true);
    p.growing = fieldsAndTogglesMake<OFExpandableSinglelineTextField>(CGRectMake(16, 138, 230, 26));
    // The text set below needs two lines, so a limit of three leaves the height to the text and
    // not to the limit.
    p.growing->setMaxLines(3);
    p.view->addSubview(p.growing);
    p.growing->setText("A comment that runs on over a second line");
    p.framed = fieldsAndTogglesMake<OFDefaultTextView>(CGRectMake(16, 186, 230, 50));
    p.framed->setFont(UIFont::fontWithName("Helvetica", 12));
    // A clear ground lets the picture behind the text show; checkPanel counts the light pixels of
    // that picture.
    p.framed->setBackgroundColor(UIColor::clearColor());
    p.framed->setText("A framed message box");
    p.view->addSubview(p.framed);

    auto* caption = fieldsAndTogglesMake<UILabel>(CGRectMake(266, 16, 110, 18));
    caption->setText("Sound");
    caption->setFont(UIFont::fontWithName("Helvetica-Bold", 14));
    caption->setTextColor(OFColors::brightGreen());
    caption->setBackgroundColor(UIColor::clearColor());
    p.view->addSubview(caption);
    p.onToggle = fieldsAndTogglesMake<OFToggleControl>(CGRectMake(266, 38, 80, 28));
    p.offToggle = fieldsAndTogglesMake<OFToggleControl>(CGRectMake(266, 76, 80, 28));
    for (OFToggleControl* t : {p.onToggle, p.offToggle}) {
        t->setImageForLeftSelected(OFImageLoader::loadImage("OFToggleLeftSelected.png"));
        t->setImageForRightSelected(OFImageLoader::loadImage("OFToggleRightSelected.png"));
        p.view->addSubview(t);
    }
    // Only the second toggle is switched. The first relies on a new toggle starting with its left
    // side selected, which is the state checkPanel looks for.
    p.offToggle->setLeftSelected(false);

    auto* notes = fieldsAndTogglesMake<OFMultilineTextField>(CGRectMake(266, 116, 110, 88));
    notes->setFont(UIFont::fontWithName("Helvetica", 12));
    notes->setText("Notes for the next run: hold on in the second cave.");
    notes->setContentInset(UIEdgeInsetsMake(0, 0, 0, 0));
    p.view->addSubview(notes);
    return p;
}

// Draws back to front: sky, game, then views, each blending over what is already there, and
// returns RGBA bytes with the top row first. It needs a current GL context with a target of at
// least w by h pixels.
std::vector<uint8_t> composite(UIView* game, int w, int h) {
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box, so one left on by earlier drawing would keep old pixels
    // outside it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(107 / 255.f, 170 / 255.f, 230 / 255.f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scale is relative to a 480 x 320 frame: 1 and 1 on the phone, about 2.13 across and 2.4
    // down at 1024 x 768.
    drawStandInGameFrame(w / 480.0f, h / 320.0f);
    UIViewCompositor::shared().compositeOver(game, w, h);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4), frame(rows.size());
    // Four bytes a pixel make each row a multiple of four, so GL's default pack alignment adds no
    // padding and w * 4 is the true row length.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL returns the bottom row first, while views count from the top. With h = 320, row 0 of the
    // result is copied from row 319 of what was read.
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * w * 4], w * 4, &frame[static_cast<size_t>(y) * w * 4]);
    return frame;
}

// What each picture must show, wherever the panel sits.
void checkPanel(const std::vector<uint8_t>& frame, int w, const Panel& p) {
    // Counts y from the top, as composite returns it. There is no range check, so the rectangles
    // passed to count must stay inside the frame.
    auto at = [&](int x, int y) {
        const uint8_t* px = &frame[(static_cast<size_t>(y) * w + x) * 4];
        return FieldPixel{px[0], px[1], px[2]};
    };
    const CGPoint o = p.view->frame().origin;
    // Takes a rectangle in panel coordinates and adds the panel's origin, so the same numbers
    // serve both screens. On the phone, with the panel at (44, 30), the rectangle (24, 20, 120,
    // 24) scans x from 68 to 187 and y from 50 to 73. One point is taken as one pixel.
    auto count = [&](CGRect r, auto&& pred) {
        int n = 0;
        for (int y = static_cast<int>(o.y + r.origin.y); y < static_cast<int>(o.y + r.origin.y + r.size.height); ++y)
            for (int x = static_cast<int>(o.x + r.origin.x); x < static_cast<int>(o.x + r.origin.x + r.size.width); ++x)
                n += pred(at(x, y));
        return n;
    };
    auto grey = [](FieldPixel px) { return px.r > 120 && px.r < 200 && std::abs(px.r - px.g) < 12 && std::abs(px.g - px.b) < 12; };
    auto dark = [](FieldPixel px) { return px.r < 80 && px.g < 80 && px.b < 80; };
    // The placeholder in grey, the typed name in dark text, the secret as dots only.
    EXPECT_GT(count(CGRectMake(24, 20, 120, 24), grey), 30);
    EXPECT_GT(count(CGRectMake(24, 60, 120, 24), dark), 60);
    // The pixels can only show that something was drawn, so the text itself is searched for the
    // start of the password.
    EXPECT_EQ(p.secure->displayedText().find("seed"), std::string::npos);
    EXPECT_GT(count(CGRectMake(24, 100, 120, 24), dark), 30);
    // The growing field took two lines.
    EXPECT_FLOAT_EQ(p.growing->frame().size.height, 2 * p.growing->lineHeight() + (VuzoVedev::isLargeScreen() ? 15 : 7));
    // The bundle's toggle art: the left state's green track, the right state's grey one.
    auto green = [](FieldPixel px) { return px.g > px.r + 30 && px.g > px.b + 15; };
    // A failed ASSERT in this helper leaves only the helper; the test goes on to its clean-up.
    ASSERT_NE(p.onToggle->imageForLeftSelected(), nullptr);
    ASSERT_NE(p.onToggle->imageForRightSelected(), nullptr);
    // Starting 4 points in and 6 down keeps the sample off the toggle's edges. It covers 30 x 16 =
    // 480 pixels, of which more than 150 must be green.
    EXPECT_GT(count(CGRectMake(266 + 4, 38 + 6, 30, 16), green), 150);
    EXPECT_EQ(count(CGRectMake(266, 76, 80, 28), green), 0);
    EXPECT_GT(count(CGRectMake(266 + 4, 76 + 6, 72, 16), [](FieldPixel px) { return px.r > 150 && std::abs(px.r - px.b) < 20; }),
              300);
    // The framed text view's picture lies beneath it.
    ASSERT_NE(p.framed->bgView(), nullptr);
    EXPECT_NE(p.framed->bgView()->image(), nullptr);
    EXPECT_GT(count(CGRectMake(16, 186, 230, 50), [](FieldPixel px) { return px.r > 200 && px.g > 200 && px.b > 200; }), 2000);
}

// The variable only has to exist; its value is not looked at. The test calls this before its
// checks, so a frame that fails them can still be looked at.
void fieldsAndTogglesWriteReview(const std::string& name, const std::vector<uint8_t>& frame, int w, int h) {
    if (!getenv("BIRD_WRITE_REVIEW")) return;
    EXPECT_TRUE(writeRGBAPNG(std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/" + name, frame.data(), w, h));
}

TEST(FieldsAndTogglesOverGameFrame, PhoneAndLargeScreen) {
    // Copied as a string, because selectProfile changes what profile() reports.
    const std::string savedProfile = UIDevice::profile().name;
    struct Case {
        const char* profile;
        int w, h;
        CGRect panel;
        const char* picture;
    };
    const Case cases[] = {
        {"iphone", 480, 320, CGRectMake(44, 30, 392, 252), "fields-and-toggles-over-game.png"},
        {"ipad", 1024, 768, CGRectMake(44, 460, 392, 252), "fields-and-toggles-over-game-large.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        GLDisplay::shared().close();  // a profile is chosen before the display opens
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        {
            // The pool is declared after the context and so is drained first, releasing the views
            // while the context still exists. The context in turn ends before the display is
            // closed below.
            GLTestContext gl(c.w, c.h);
            ASSERT_TRUE(gl.ok());
            NSAutoreleasePool pool;
            auto* window = fieldsAndTogglesMake<UIWindow>(CGRectMake(0, 0, c.w, c.h));
            window->makeVisible();
            UIView* game = fieldsAndTogglesMake<UIView>(CGRectMake(0, 0, c.w, c.h));
            window->addSubview(game);
            Panel panel = buildPanel(window, c.panel);
            const std::vector<uint8_t> frame = composite(game, c.w, c.h);
            fieldsAndTogglesWriteReview(c.picture, frame, c.w, c.h);
            // The game shows round the panel, and fills the screen: its ground
            // reaches the far corner.
            EXPECT_NEAR(frame[(static_cast<size_t>(10) * c.w + 10) * 4 + 2], 230, 3);
            // Ten pixels in from the right and bottom edges: (470, 310) on the phone, (1014, 758)
            // on the large screen. A game drawn without scaling would not reach the second.
            const uint8_t* corner = &frame[(static_cast<size_t>(c.h - 10) * c.w + c.w - 10) * 4];
            EXPECT_NEAR(corner[0], 60, 3);
            EXPECT_NEAR(corner[1], 150, 3);
            EXPECT_NEAR(corner[2], 60, 3);
            checkPanel(frame, c.w, panel);
            window->setHidden(true);
            // The compositor is shared and outlives this round, so it is emptied while this
            // round's context is still there and before the next profile opens another.
            UIViewCompositor::shared().compositeOver(nullptr, c.w, c.h);
            UIViewCompositor::shared().purge();
        }
        GLDisplay::shared().close();
    }
    UIDevice::selectProfile(savedProfile);
}

}  // namespace
