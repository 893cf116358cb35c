// Review pictures of the widgets over a frame of the game, on the phone
// profile and on the large-screen profile: the buttons of every style in
// every state, badges and the badge button, image views (rounded with frame,
// square, with the Facebook mark, Game Center frame, loading), the patterned
// backgrounds, the rounded panel and a button panel. Composited by the view
// layer in headless GL and read back; with BIRD_WRITE_REVIEW set they are
// written to tests/ui/review/widgets-*.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "OFBadgeButton.h"
#include "OFBadgeView.h"
#include "OFBevelButton.h"
#include "OFButtonPanel.h"
#include "OFButtonPanelPatternedGradientView.h"
#include "OFDefaultButton.h"
#include "OFGreenBorderedButton.h"
#include "OFGreenButton.h"
#include "OFGreyBorderedButton.h"
#include "OFGreyButton.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFPatternedGradientView.h"
#include "OFProfilePatternedGradientView.h"
#include "OFRedBorderedButton.h"
#include "OFRoundedRectView.h"
#include "OFShadowedGreenButton.h"
#include "OFShadowedGreyButton.h"
#include "OFTextButton.h"
#include "OFUnframedIntroPatternedGradientView.h"
#include "StandInGameFrame.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"
#include "GL/GLDisplay.h"
#include "UITestDriver.h"
#include "WidgetFixtures.h"

namespace {

// Pixels read back from GL, four bytes each with the top row first. An empty rgba means that no GL
// context could be made, so the tests assert that it is not empty before they read a pixel.
struct Shot {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    struct Px {
        int r, g, b;
    };
    // Gives the colour without the alpha. The point must lie inside the picture. In a shot 480
    // wide, (19, 44) starts at byte (44 * 480 + 19) * 4 = 84556.
    Px at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The window's views composited over the stand-in game frame, upright.
Shot compose(int w, int h, const std::function<void(UIView*)>& build) {
    Shot shot;
    // The context lives only as long as this call, so everything is drawn and read back before the
    // return.
    GLTestContext gl(w, h);
    if (!gl.ok()) return shot;
    UIWindow* window = NSMakeAutoreleased<UIWindow>([&](UIWindow* v) { return v->initWithFrame(CGRectMake(0, 0, w, h)); });
    window->makeVisible();
    UIView* game = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, w, h)); });
    // Added before build runs, so it lies beneath all the views build adds. The compositor is
    // handed this view below as the one that stands for the game.
    window->addSubview(game);
    build(window);
    window->layoutIfNeeded();
    // Must come before the compositing, which blends the views over what is already in the
    // framebuffer. The frame is laid out for 480 x 320, so 1024 x 768 stretches it by about 2.13
    // across and 2.4 down.
    drawStandInGameFrame(w / 480.f, h / 320.f);
    UIViewCompositor::shared().compositeOver(game, w, h);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    shot.rgba.resize(rows.size());
    // glReadPixels delivers the bottom row first, so the rows are copied in reverse: with h = 320,
    // output row 0 comes from row 319. Without this, at() and the written PNG would be upside
    // down.
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * w * 4], w * 4, &shot.rgba[static_cast<size_t>(y) * w * 4]);
    shot.w = w;
    shot.h = h;
    // The window is autoreleased and stays alive until the test's pool drains. Hiding it keeps its
    // views out of the next compose in the same test, which matters where one test composes once
    // for each style.
    window->setHidden(true);
    UIViewCompositor::shared().compositeOver(nullptr, w, h);
    return shot;
}

// Does nothing unless BIRD_WRITE_REVIEW is set, whatever its value. When it is set, a picture that
// can't be written fails the test.
void widgetsWriteReview(const Shot& shot, const std::string& name) {
    if (!getenv("BIRD_WRITE_REVIEW")) return;
    const std::string path = std::string(BIRD_SOURCE_DIR) + "/tests/ui/review/" + name;
    EXPECT_TRUE(writeRGBAPNG(path, shot.rgba.data(), shot.w, shot.h));
}

// Works for a view class whose initWithFrame takes just the frame. The view is autoreleased, so a
// pool must be live, and it outlasts the pool only if something such as a parent view retains it.
template <class T>
T* widgetsReviewMake(CGRect frame) {
    return NSMakeAutoreleased<T>([&](T* v) { return v->initWithFrame(frame); });
}

// The clear background and the non-opaque flag belong together: the caption lies over panels and
// patterns that must show around its letters.
UILabel* caption(UIView* parent, CGRect frame, const std::string& text, float size = 11) {
    UILabel* l = widgetsReviewMake<UILabel>(frame);
    l->setText(text);
    l->setFont(UIFont::boldSystemFontOfSize(size));
    l->setTextColor(UIColor::whiteColor());
    l->setBackgroundColor(UIColor::clearColor());
    l->setOpaque(false);
    l->setTextAlignment(UITextAlignmentCenter);
    parent->addSubview(l);
    return l;
}

// A picture for the image views: evening sky, hill and sun, drawn here.
UIImage* portrait() {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(64, 64), true, 1);
    CGContextRef c = UIGraphicsGetCurrentContext();
    // One strip for each row makes the gradient, from (0.95, 0.55, 0.35) at the top to about
    // (0.70, 0.74, 0.85) at row 63. Green stays above blue until row 40, where the hill begins; a
    // colour check below depends on that.
    for (int y = 0; y < 64; ++y) {
        CGContextSetRGBFillColor(c, 0.95f - y * 0.004f, 0.55f + y * 0.003f, 0.35f + y * 0.008f, 1);
        CGContextFillRect(c, CGRectMake(0, y, 64, 1));
    }
    CGContextSetRGBFillColor(c, 1, 0.9f, 0.4f, 1);
    CGContextFillEllipseInRect(c, CGRectMake(34, 10, 18, 18));
    CGContextSetRGBFillColor(c, 0.2f, 0.45f, 0.25f, 1);
    // Runs from x = -20 to 84 and from y = 40 to 100, so the image cuts off all but the top arc,
    // which makes the hill.
    CGContextFillEllipseInRect(c, CGRectMake(-20, 40, 104, 60));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// One row of the style table. The setup function takes an OFDefaultButton, so every style can be
// put on the same base class and the tests need no type for each one.
struct Style {
    const char* title;
    const char* shortTitle;  // for the phone's narrower buttons
    void (*setup)(OFDefaultButton*);
    // Zero means that the frame starts 30 high and the setup may change it, as the bordered styles
    // do to fit their art.
    float height;  // for the styles that keep their frame's height
};
// The order is the layout: the tests index it as column * 5 + row, so the first five styles fill
// the left column and the last five the right. Ten entries are needed for that, and a new style
// means changing those loops as well.
const Style kStyles[] = {
    {"Green", "Green", &OFGreenBorderedButton::setupButton, 0},
    {"Red", "Red", &OFRedBorderedButton::setupButton, 0},
    {"Grey", "Grey", &OFGreyBorderedButton::setupButton, 0},
    {"Small", "Small", &OFGreenButton::setupButton, 0},
    {"Small grey", "S. grey", &OFGreyButton::setupButton, 0},
    {"Text", "Text", &OFTextButton::setupButton, 30},
    {"Shadow", "Shadow", &OFShadowedGreenButton::setupButton, 41},
    {"Shadow grey", "Sh. grey", &OFShadowedGreyButton::setupButton, 41},
    {"Bevel", "Bevel", &OFBevelButton::setupButton, 44},
    {"Default", "Default", &OFDefaultButton::setupButton, 0},
};

// One style in the three states, left to right from (x, y).
void buttonRow(UIView* parent, const Style& s, float x, float y, float w, float gap, float fontSize, bool shortTitles) {
    // State 0 is normal, 1 pressed and 2 disabled, the order of the captions above the columns.
    // With x = 12, w = 70 and gap = 4 the buttons start at 12, 86 and 160.
    for (int state = 0; state < 3; ++state) {
        auto* b = widgetsReviewMake<OFDefaultButton>(CGRectMake(x + state * (w + gap), y, w, s.height ? s.height : 30));
        // Runs before the title and font are set, so the values given here are the last to be
        // applied, whatever the style chooses for itself.
        s.setup(b);
        b->setTitleForAllStates(shortTitles ? s.shortTitle : s.title);
        b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(fontSize));
        if (state == 1) b->setHighlighted(true);
        if (state == 2) b->setEnabled(false);
        parent->addSubview(b);
    }
}

// Six image views in a row, one for each look. Each starts step points after the last, so step has
// to leave room for the captions, which are 24 points wider than the picture.
void imageViews(UIView* parent, float x, float y, float side, float step) {
    // Returns the view already placed and captioned, so that each caller adds only what makes its
    // look different.
    auto add = [&](int i, const char* label) {
        auto* v = widgetsReviewMake<OFImageView>(CGRectMake(x + i * step, y, side, side));
        v->setShouldScaleImageToFillRect(true);
        parent->addSubview(v);
        caption(parent, CGRectMake(x + i * step - 12, y + side + 10, side + 24, 14), label, 10);
        return v;
    };
    add(0, "framed")->setImage(portrait());
    OFImageView* square = add(1, "square");
    square->setUseSharpCorners(true);
    square->setImage(portrait());
    OFImageView* facebook = add(2, "Facebook");
    facebook->setUseFacebookOverlay(true);
    facebook->setImage(portrait());
    OFImageView* gameCenter = add(3, "Game Center");
    gameCenter->useGameCenterProfilePicture();
    OFImageView* self = add(4, "default");
    self->useLocalPlayerProfilePictureDefault();
    // Added before the loading view at the same place, so it lies behind it and gives the
    // indicator a ground to show on, as that view gets no picture.
    auto* back = widgetsReviewMake<OFRoundedRectView>(CGRectMake(x + 5 * step, y, side, side));
    parent->addSubview(back);
    OFImageView* loading = add(5, "loading");
    loading->setShouldShowLoadingIndicator(true);
    loading->showLoadingIndicator();
}

void badges(UIView* parent, float x, float y) {
    const struct {
        bool red;
        const char* text;
        float dx;
    } items[] = {{false, "3", 0}, {true, "10", 40}, {true, "99999", 90}, {false, "128", 160}};
    // The values run from one digit to five, so the review picture shows how the badge copes with
    // short and long text in both colours.
    for (auto& i : items) {
        OFBadgeView* b = i.red ? OFBadgeView::redBadge() : OFBadgeView::greenBadge();
        b->setFrame(CGRectMake(x + i.dx, y, 29, 29));
        b->setValueText(i.text);
        parent->addSubview(b);
    }
    // A badge button as a layout would place it: the badge at the button's top right.
    auto* button = widgetsReviewMake<OFBadgeButton>(CGRectMake(x + 215, y, 90, 30));
    button->setTitle("Inbox", UIControlStateNormal);
    // If the art can't be loaded, the button simply goes without a background and the rest of the
    // picture is still made.
    if (UIImage* art = OFImageLoader::loadImage("OFButtonSmallGrey.png"))
        button->setBackgroundImage(art->stretchableImageWithLeftCapWidth(10, 0), UIControlStateNormal);
    OFBadgeView* badge = OFBadgeView::redBadge();
    badge->setFrame(CGRectMake(x + 290, y - 12, 29, 29));
    // The button goes in first so that the badge is drawn over it. The button ends at x + 305 and
    // the badge runs from x + 290 to x + 319 and from y - 12 to y + 17, so it covers the top right
    // corner.
    parent->addSubview(button);
    parent->addSubview(badge);
    // Follows the order of nib loading: the outlet is connected, then awakeFromNib runs. No nib is
    // loaded here, so the call is made by hand, and the number is set once the badge is in place.
    button->setBadgeView(badge);
    button->awakeFromNib();
    button->setBadgeNumber(7);
}

// Four patches side by side, each w + gap after the last, so they take 4 * w + 3 * gap in width:
// 458 points in the phone picture and 710 in the large one.
void backgrounds(UIView* parent, float x, float y, float w, float h, float gap) {
    CGGradientRef light = OFPatternedGradientView::createLightGradient();
    auto* intro = NSMakeAutoreleased<OFPatternedGradientView>([&](OFPatternedGradientView* v) {
        return v->initWithFrame(CGRectMake(x + w + gap, y, w, h), light, "OFIntroPattern.png");
    });
    // The create call gave this function a reference of its own, which it gives back once the view
    // has been initialised with the gradient.
    CGGradientRelease(light);
    intro->setGradientAngle(1.2740904f);
    parent->addSubview(OFPatternedGradientView::defaultView(CGRectMake(x, y, w, h)));
    parent->addSubview(intro);
    auto* profile = NSMakeAutoreleased<OFPatternedGradientView>([&](OFPatternedGradientView* v) {
        return v->initWithFrame(CGRectMake(x + 2 * (w + gap), y, w, h), nullptr, "OFProfileBackgroundPattern.png");
    });
    parent->addSubview(profile);
    auto* buttons = NSMakeAutoreleased<OFPatternedGradientView>([&](OFPatternedGradientView* v) {
        return v->initWithFrame(CGRectMake(x + 3 * (w + gap), y, w, h), nullptr, "OFButtonPanelBackgroundPattern.png");
    });
    parent->addSubview(buttons);
    const char* names[] = {"default", "intro", "profile", "button panel"};
    // Added after all four patches so that the names lie on top of them. The names must stay in
    // the patches' left to right order.
    for (int i = 0; i < 4; ++i) caption(parent, CGRectMake(x + i * (w + gap), y + h - 16, w, 14), names[i], 10);
}

}  // namespace

TEST(WidgetsReview, ButtonsInEveryStyleAndStateOnThePhone) {
    UITestDriver driver("iphone");
    widgets::CacheScope cache;
    NSAutoreleasePool pool;
    const Shot shot = compose(480, 320, [](UIView* window) {
        auto* panel = widgetsReviewMake<OFRoundedRectView>(CGRectMake(4, 4, 472, 312));
        window->addSubview(panel);
        // The second column starts at x = 246. A row is 3 * 70 + 2 * 4 = 218 wide, so the columns
        // cover 12 to 230 and 246 to 464, inside the panel's right edge at 476.
        for (int column = 0; column < 2; ++column) {
            const float x = 12 + column * 234;
            const char* states[] = {"normal", "pressed", "disabled"};
            // The step of 74 is the button width plus the gap passed to buttonRow below. Change
            // them together or the captions drift off their buttons.
            for (int s = 0; s < 3; ++s) caption(window, CGRectMake(x + s * 74, 8, 70, 14), states[s]);
            for (int row = 0; row < 5; ++row) buttonRow(window, kStyles[column * 5 + row], x, 26 + row * 57, 70, 4, 12, true);
        }
    });
    ASSERT_FALSE(shot.rgba.empty());
    widgetsWriteReview(shot, "widgets-buttons.png");
    // The game shows through the panel's corner; the green button's art is green.
    EXPECT_GT(shot.at(1, 1).b, 200);
    // This point is 7 in from the left edge and 18 down from the top of the first button, the
    // green one in its normal state, which starts at (12, 26).
    const Shot::Px green = shot.at(19, 44);
    EXPECT_GT(green.g, green.r + 30);
    // Pressed, the same art is darker.
    const Shot::Px pressed = shot.at(19 + 74, 44);
    // The pressed button is sampled one step of 74 to the right, at the same place within the art.
    // The margin of 10 keeps a tiny difference from passing as darker.
    EXPECT_LT(pressed.g + 10, green.g);
}

// A disabled button of each style stands out from what lies behind it far
// less than the same button enabled: per pixel, how far each differs from the
// game frame without the buttons.
TEST(WidgetsReview, ADisabledButtonOfEveryStyleIsClearlyDimmed) {
    UITestDriver driver("iphone");
    widgets::CacheScope cache;
    NSAutoreleasePool pool;
    // The game frame alone, composed at the same size, so that it can be compared with each shot
    // pixel by pixel.
    const Shot backdrop = compose(480, 320, [](UIView*) {});
    ASSERT_FALSE(backdrop.rgba.empty());
    for (const Style& style : kStyles) {
        SCOPED_TRACE(style.title);
        const float h = style.height ? style.height : 30;
        // Filled inside the builder and read after compose has returned. The pointers are still
        // good then because the test's pool holds the buttons until it drains.
        OFDefaultButton* buttons[2] = {};
        const Shot shot = compose(480, 320, [&](UIView* window) {
            for (int i = 0; i < 2; ++i) {
                buttons[i] = widgetsReviewMake<OFDefaultButton>(CGRectMake(40 + i * 220, 100, 180, h));
                style.setup(buttons[i]);
                buttons[i]->setTitleForAllStates("Challenge");
                window->addSubview(buttons[i]);
            }
            buttons[1]->setEnabled(false);
        });
        double stands[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            // Read back rather than reusing h, because setup may have changed the button's height.
            const CGRect f = buttons[i]->frame();
            for (int y = static_cast<int>(f.origin.y); y < static_cast<int>(CGRectGetMaxY(f)); ++y)
                for (int x = static_cast<int>(f.origin.x); x < static_cast<int>(CGRectGetMaxX(f)); ++x) {
                    const Shot::Px p = shot.at(x, y), q = backdrop.at(x, y);
                    // Adds up the colour distance from the backdrop: (10, 200, 30) over (60, 120,
                    // 30) adds 50 + 80 + 0 = 130. The buttons cover different parts of the game
                    // frame, so each is measured against the pixels behind itself.
                    stands[i] += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
                }
        }
        // Stops here if the enabled button leaves no trace, since the two limits below are shares
        // of its sum. For a sum of 1,000,000 the disabled button has to land between 200,000 and
        // 600,000.
        ASSERT_GT(stands[0], 0) << "the enabled button shows";
        EXPECT_GT(stands[1], 0.2 * stands[0]) << "the disabled button still shows";
        EXPECT_LT(stands[1], 0.6 * stands[0]) << "the disabled button is dimmed";
    }
}

TEST(WidgetsReview, ViewsBadgesAndBackgroundsOnThePhone) {
    UITestDriver driver("iphone");
    widgets::CacheScope cache;
    NSAutoreleasePool pool;
    const Shot shot = compose(480, 320, [](UIView* window) {
        // The patches end at y = 100, just above the panel that starts at 108, so the two don't
        // overlap.
        backgrounds(window, 10, 10, 110, 90, 6);
        auto* panel = widgetsReviewMake<OFRoundedRectView>(CGRectMake(6, 108, 468, 206));
        window->addSubview(panel);
        imageViews(window, 28, 124, 50, 75);
        badges(window, 40, 230);
        caption(window, CGRectMake(20, 280, 440, 14), "badges: 3, 10, 99999, 128 and a badge button", 11);
    });
    ASSERT_FALSE(shot.rgba.empty());
    widgetsWriteReview(shot, "widgets-views.png");
    // The framed picture's middle shows the picture (its hill or sky), not the game.
    const Shot::Px pic = shot.at(28 + 25, 124 + 45);
    // The sampled point is 25 across and 45 down in the first image view. In portrait() green is
    // above blue in the hill (0.45 to 0.25), in the sun and in the sky above the hill, so the
    // check doesn't hang on the exact scaling.
    EXPECT_GT(pic.g, pic.b);
}

TEST(WidgetsReview, EverythingOnTheLargeScreen) {
    // The screen's size is the display's, opened for the profile chosen
    // first: whatever test ran before, this one opens its own.
    GLDisplay::shared().close();
    // Has to follow the close above: a display still open from a phone test would keep its size.
    UITestDriver driver("ipad");
    widgets::CacheScope cache;
    NSAutoreleasePool pool;
    const Shot shot = compose(1024, 768, [](UIView* window) {
        auto* panel = widgetsReviewMake<OFRoundedRectView>(CGRectMake(12, 12, 1000, 380));
        window->addSubview(panel);
        for (int column = 0; column < 2; ++column) {
            const float x = 40 + column * 490;
            const char* states[] = {"normal", "pressed", "disabled"};
            for (int s = 0; s < 3; ++s) caption(window, CGRectMake(x + s * 150, 20, 140, 16), states[s], 13);
            for (int row = 0; row < 5; ++row) buttonRow(window, kStyles[column * 5 + row], x, 42 + row * 68, 140, 10, 15, false);
        }
        // The bordered styles take the large-screen art's height.
        for (UIView* v : window->subviews())
            if (auto* b = NSCast<OFDefaultButton>(v)) {
                // The window also holds the game view, the panel and the captions, which the cast
                // turns to null. The first button found is the green one in its normal state, and
                // the break leaves the others unchecked.
                EXPECT_EQ(b->frame().size.height, 45) << OFDefaultButton::buttonImageName("Green");
                break;
            }
        backgrounds(window, 30, 410, 170, 140, 10);
        auto* lower = widgetsReviewMake<OFRoundedRectView>(CGRectMake(12, 566, 1000, 190));
        window->addSubview(lower);
        imageViews(window, 50, 590, 64, 100);
        badges(window, 660, 600);
        auto* panelBack = NSMakeAutoreleased<OFPatternedGradientView>([&](OFPatternedGradientView* v) {
            return v->initWithFrame(CGRectMake(770, 410, 230, 150), nullptr, "OFButtonPanelBackgroundPattern.png");
        });
        // Has the same frame as the button panel and goes in before it, so the pattern lies behind
        // the buttons.
        window->addSubview(panelBack);
        OFButtonPanel* grid = OFButtonPanel::panelWithFrame(CGRectMake(770, 410, 230, 150), 6, CGSizeMake(60, 60),
                                                            CGSizeMake(10, 10), OFImageLoader::loadImage("OFCheckBox.png"));
        grid->setCenteredVertically(true);
        window->addSubview(grid);
        for (int i = 0; i < 2; ++i) {
            OFDefaultButton* b = OFDefaultButton::greenButton(CGRectMake(0, 0, 60, 60));
            b->setTitleForAllStates(i ? "Map" : "Top");
            // Sets the size again because the green style can take its art's height when the
            // button is made, and the slot is meant to hold a square one.
            b->setFrame(CGRectMake(0, 0, 60, 60));
            grid->setButton(b, i);
        }
        // Reaches the second button through its slot and takes the slot's first subview to be the
        // button. An empty slot passes null instead.
        grid->disableButton(grid->slots()[1].get() ? NSCast<UIView>(grid->slots()[1]->subviews().front()) : nullptr,
                            OFImageLoader::loadImage("OFChallengeIconLost.png"));
    });
    ASSERT_FALSE(shot.rgba.empty());
    widgetsWriteReview(shot, "widgets-large-screen.png");
    EXPECT_GT(shot.at(2, 2).b, 200);
    // Closes the large display so that a later test doesn't inherit its size.
    GLDisplay::shared().close();
}
