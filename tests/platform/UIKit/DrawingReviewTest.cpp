// The new drawing as the dashboard's screens use it, composited over a frame
// of the game by the view compositor into a real GL framebuffer: a patterned
// gradient bar with a shadowed title, a grouped table of rounded cells, a
// translucent rounded panel with a stretched border, nine-piece buttons and
// a gradient in a rounded clip. The review picture
// tests/platform/review/drawing.png is rewritten when BIRD_WRITE_REVIEW is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "Foundation/NSFileIO.h"
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {

// Used both as the framebuffer size and as the row length when pixels are looked up, so the game
// picture read by the test has to be 480 pixels wide.
constexpr int kW = 480, kH = 320;  // a landscape game frame, one pixel per point

template <class V>
V* makeReviewView(CGRect frame) {
    // The view comes back autoreleased: callers add it to the window and never release it
    // themselves.
    return NSMakeAutoreleased<V>([&](V* v) { return v->initWithFrame(frame); });
}

// The outline of a rect with corners of the radius rounded by arcs to the
// corner points, as the screens build theirs; `top`/`bottom` say which round.
void roundedPath(CGContextRef c, CGRect r, float radius, bool top = true, bool bottom = true) {
    const float minx = CGRectGetMinX(r), midx = CGRectGetMidX(r), maxx = CGRectGetMaxX(r);
    const float miny = CGRectGetMinY(r), midy = CGRectGetMidY(r), maxy = CGRectGetMaxY(r);
    // Starting halfway down the left side gives the first arc a straight edge to leave from. For
    // the rect (16, 56, 220, 44) and radius 10 the path runs from (16, 78) up to (16, 66), then
    // curves round to (26, 56).
    CGContextMoveToPoint(c, minx, midy);
    if (top) {
        CGContextAddArcToPoint(c, minx, miny, midx, miny, radius);
        CGContextAddArcToPoint(c, maxx, miny, maxx, midy, radius);
    } else {
        CGContextAddLineToPoint(c, minx, miny);
        CGContextAddLineToPoint(c, maxx, miny);
    }
    if (bottom) {
        // The path arrives here on the right side, so the bottom corners are taken right to left.
        // Another order would make the outline cross itself.
        CGContextAddArcToPoint(c, maxx, maxy, midx, maxy, radius);
        CGContextAddArcToPoint(c, minx, maxy, minx, midy, radius);
    } else {
        CGContextAddLineToPoint(c, maxx, maxy);
        CGContextAddLineToPoint(c, minx, maxy);
    }
    CGContextClosePath(c);
}

// Each stop is a grey level and an alpha, both stops opaque. The gradient comes from a Create
// call, so the caller has to release it.
CGGradientRef greyGradient(float from, float to) {
    const float c[] = {from, 1, to, 1};
    const float at[] = {0, 1};
    return CGGradientCreateWithColorComponents(CGColorSpace::deviceGray(), c, at, 2);
}

// Pictures the views use, drawn in image contexts.
UIImage* dotPattern() {
    // Both dots lie wholly inside the 16 point tile, at 2 to 7 and 10 to 14, so none is cut where
    // tiles meet. The rest stays transparent and lets the gradient beneath show through.
    UIGraphicsBeginImageContext(CGSizeMake(16, 16));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.35f);
    CGContextFillEllipseInRect(c, CGRectMake(2, 2, 5, 5));
    CGContextSetRGBFillColor(c, 0, 0, 0, 0.08f);
    CGContextFillEllipseInRect(c, CGRectMake(10, 10, 4, 4));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

UIImage* stripes() {
    UIGraphicsBeginImageContext(CGSizeMake(12, 12));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 0.33f, 0.42f, 0.55f, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 12, 12));
    CGContextSetRGBFillColor(c, 0.45f, 0.55f, 0.7f, 1);
    // The slanted band is repeated one tile width apart so that what leaves on one side comes back
    // on the other. On the line y = 3 the band for 0 covers x 9 to 15 and the one for -12 covers
    // -3 to 3, so the tile is light at 0 to 3 and 9 to 12, which join up when tiled.
    for (float o : {-12.0f, 0.0f, 12.0f}) {
        CGContextMoveToPoint(c, o, 12);
        CGContextAddLineToPoint(c, o + 12, 0);
        CGContextAddLineToPoint(c, o + 18, 0);
        CGContextAddLineToPoint(c, o + 6, 12);
        CGContextClosePath(c);
    }
    CGContextFillPath(c);
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

UIImage* cellImage() {
    // As high as a table cell, so drawing it into a 220 by 44 cell stretches it only sideways.
    // Each row has one colour across, so the 8 columns can be widened without a visible change.
    UIGraphicsBeginImageContext(CGSizeMake(8, 44));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGGradientRef g = greyGradient(0.99f, 0.88f);
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(0, 44), 0);
    CGGradientRelease(g);
    CGContextSetRGBFillColor(c, 0.7f, 0.7f, 0.72f, 1);
    // The last row is the darker line that parts a cell from the one below.
    CGContextFillRect(c, CGRectMake(0, 43, 8, 1));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

UIImage* buttonImage(float r, float g, float b) {
    UIGraphicsBeginImageContext(CGSizeMake(30, 30));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSaveGState(c);
    // The half point inset puts the outline on pixel centres: a stroke one point wide around x =
    // 0.5 covers the column from 0 to 1 exactly instead of half of two columns.
    roundedPath(c, CGRectMake(0.5f, 0.5f, 29, 29), 8);
    CGContextClip(c);
    // A lighter top, the colour itself halfway and a darker bottom: a red of 0.2 runs from 0.5
    // through 0.2 to 0.14.
    const float stops[] = {r + 0.3f, g + 0.3f, b + 0.3f, 1, r, g, b, 1, r * 0.7f, g * 0.7f, b * 0.7f, 1};
    const float at[] = {0, 0.5f, 1};
    CGGradientRef grad = CGGradientCreateWithColorComponents(CGColorSpace::deviceRGB(), stops, at, 3);
    CGContextDrawLinearGradient(c, grad, CGPointMake(0, 0), CGPointMake(0, 30), 0);
    CGGradientRelease(grad);
    // Drops the clip before the outline is stroked. The stroke is centred on the clip's edge, so
    // its outer half would be cut away otherwise.
    CGContextRestoreGState(c);
    // The path is not part of the saved state: the clip used it up.
    roundedPath(c, CGRectMake(0.5f, 0.5f, 29, 29), 8);
    CGContextSetRGBStrokeColor(c, r * 0.4f, g * 0.4f, b * 0.4f, 1);
    CGContextStrokePath(c);
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

UIImage* borderImage() {
    UIGraphicsBeginImageContext(CGSizeMake(21, 21));
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetLineWidth(c, 2);
    CGContextSetRGBStrokeColor(c, 1, 1, 1, 0.85f);
    // A stroke 2 wide around a rect inset by 1 just touches the image's edges. The radius is half
    // of 19, so the outline is a full circle, with an outer radius of 9.5 + 1 = 10.5.
    roundedPath(c, CGRectMake(1, 1, 19, 19), 9.5f);
    CGContextStrokePath(c);
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Caps of 10 on the left and top leave one column and one row to stretch, and 21 - 10 - 1 = 10
    // for the right and bottom, so the four corners keep their shape at a larger size.
    return image->stretchableImageWithLeftCapWidth(10, 10);
}

// A grey gradient at an angle under a tiled pattern, clipped to the bounds.
class PatternedGradientView : public UIView {
    NS_CLASS(PatternedGradientView, UIView)
public:
    // Has to be set before the view is drawn, since drawRect reads its size and its image.
    Ref<UIImage> pattern;
    // In radians, about 73 degrees: mostly downwards with a slight lean to the right.
    float angle = 1.2740904f;
    void drawRect(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextClipToRect(c, rect);
        const CGPoint d = CGPointMake(std::cos(angle), std::sin(angle));
        // The length of the rect's diagonal measured along the gradient's direction. For 480 by 44
        // it is about 140.3 + 42.1 = 182.4, which puts the end point near (53, 174). That is far
        // below the bar, but the colour line through it meets the bottom right corner, so the last
        // grey is reached exactly there.
        const float t = d.x * rect.size.width + d.y * rect.size.height;
        CGGradientRef g = greyGradient(230 / 255.0f, 155 / 255.0f);
        CGContextDrawLinearGradient(c, g, rect.origin,
                                    CGPointMake(rect.origin.x + t * d.x, rect.origin.y + t * d.y), 0);
        CGGradientRelease(g);
        // Tiled as the client's pattern drawing does: flipped back by the image's height.
        CGContextSaveGState(c);
        // With the flip that follows, y becomes 16 - y for the 16 point pattern: the tile from 0
        // to 16 lands on the same place upside down, which cancels the upside-down drawing of
        // images in a context whose y runs down.
        CGContextTranslateCTM(c, 0, pattern->size().height);
        CGContextScaleCTM(c, 1, -1);
        CGContextDrawTiledImage(c, CGRectMake(0, 0, pattern->size().width, pattern->size().height),
                                pattern->CGImage());
        CGContextRestoreGState(c);
    }
};
NS_IMPLEMENT_CLASS(PatternedGradientView, UIView)

// A cell background: rounded by edge style, the image stretched or tiled.
class CellView : public UIView {
    NS_CLASS(CellView, UIView)
public:
    // 0 rounds the top corners, 1 the bottom ones, 2 all four, and 3 leaves the cell square
    // without a clip.
    int edgeStyle = 3;
    bool tile = false;
    Ref<UIImage> image;
    void drawRect(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (edgeStyle <= 2) {
            // Style 0 gives top true and bottom false, style 1 the reverse, and style 2 true for
            // both. The clip has to be set before the image is drawn, as the image itself has
            // square corners.
            roundedPath(c, rect, 10, edgeStyle != 1, edgeStyle != 0);
            CGContextClip(c);
        }
        if (tile)
            image->drawAsPatternInRect(rect);
        else
            image->drawInRect(rect);
    }
};
NS_IMPLEMENT_CLASS(CellView, UIView)

// A translucent rounded panel with a stretched border image over it.
class RoundedPanel : public UIView {
    NS_CLASS(RoundedPanel, UIView)
public:
    Ref<UIImage> border;
    void drawRect(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSaveGState(c);
        // The radius matches the outer edge of the border image's stroke, so the dark fill does
        // not show outside the border at the corners.
        roundedPath(c, rect, 10.5f);
        CGContextClip(c);
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.4f);
        CGContextFillRect(c, rect);
        // Ends the clip, which is meant for the fill only; the border image brings its own rounded
        // corners.
        CGContextRestoreGState(c);
        border->drawInRect(rect);
    }
};
NS_IMPLEMENT_CLASS(RoundedPanel, UIView)

// A button: its nine-piece background and a shadowed title.
class ButtonView : public UIView {
    NS_CLASS(ButtonView, UIView)
public:
    Ref<UIImage> background;
    // Draws the background alone. The title is a separate label that the test lays over the view
    // with the same frame.
    void drawRect(CGRect rect) override { background->drawInRect(rect); }
};
NS_IMPLEMENT_CLASS(ButtonView, UIView)

// An RGB gradient at 30 degrees inside a rounded clip.
class GradientStrip : public UIView {
    NS_CLASS(GradientStrip, UIView)
public:
    void drawRect(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        // A radius of half the height turns the ends into half circles: 14 for the strip of 28.
        roundedPath(c, rect, rect.size.height / 2);
        CGContextClip(c);
        const float stops[] = {0.95f, 0.3f, 0.2f, 1, 0.98f, 0.8f, 0.2f, 1, 0.2f, 0.7f, 0.3f, 1, 0.2f, 0.4f, 0.9f, 1};
        // Without locations the four colours are spread evenly, at 0, 1/3, 2/3 and 1.
        CGGradientRef g = CGGradientCreateWithColorComponents(CGColorSpace::deviceRGB(), stops, nullptr, 4);
        // 0.577 is the tangent of 30 degrees, so for a width of 208 the axis ends at about (208,
        // 120), well below the strip. The strip's bottom right corner lies about 0.81 along it,
        // between the third and the fourth colour.
        CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(rect.size.width, rect.size.width * 0.577f),
                                    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
        CGGradientRelease(g);
    }
};
NS_IMPLEMENT_CLASS(GradientStrip, UIView)

UILabel* label(CGRect frame, const char* text, UIFont* font, UIColor* color, UIColor* shadow, CGSize offset,
               UITextAlignment alignment = UITextAlignmentLeft) {
    UILabel* l = makeReviewView<UILabel>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setShadowColor(shadow);
    l->setShadowOffset(offset);
    l->setTextAlignment(alignment);
    return l;
}

// The game's frame as a texture on a quad filling the framebuffer.
void drawGameFrame(const CGImage* frame) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No mipmaps are uploaded, and the default minifying filter would need them. Nearest sampling
    // also keeps the frame's pixels exact, which the comparisons at the end of the test depend on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 1.1 textures have sides that are powers of two unless an extension allows others,
    // so the 480 by 320 frame goes into the corner of a zeroed 512 by 512 one.
    std::vector<uint8_t> empty(512 * 512 * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, empty.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, frame->pixels());
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, kW, kH, 0, -1, 1);  // y down: the image's first row at the top
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without blending the frame replaces what is in the framebuffer, whatever alpha its pixels
    // have.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // The part of the texture the frame fills: 480 / 512 = 0.9375 across and 320 / 512 = 0.625
    // down.
    const float s = kW / 512.0f, t = kH / 512.0f;
    const GLfloat vertices[] = {0, 0, kW, 0, 0, kH, kW, kH};
    const GLfloat coords[] = {0, 0, s, 0, 0, t, s, t};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays are locals of this function, so GL must not be left set to read them after it
    // returns.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
}

}  // namespace

TEST(DrawingReview, DashboardDrawingOverAGameFrame) {
    GLTestContext gl{kW, kH};
    ASSERT_TRUE(gl.ok());
    std::string bytes;
    ASSERT_TRUE(NSReadWholeFile(std::string(BIRD_SOURCE_DIR) + "/tests/game/review/run-frame.png", bytes, 1 << 24));
    Ref<CGImage> frame = Ref<CGImage>::adopt(
        CGImageCreateWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_NE(frame, nullptr);
    // The rows of the frame are addressed with kW as their length, so another width would shear
    // the picture and the expected colours.
    ASSERT_EQ(frame->width(), static_cast<size_t>(kW));

    UIWindow* window = makeReviewView<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeVisible();
    // The game's view: a landscape frame the views are drawn over.
    UIView* game = makeReviewView<UIView>(CGRectMake(0, 0, kW, kH));
    // The views added later are siblings of this one, not its children. They are laid out in the
    // same 480 by 320 coordinates, and later ones lie above earlier ones.
    window->addSubview(game);

    PatternedGradientView* bar = makeReviewView<PatternedGradientView>(CGRectMake(0, 0, kW, 44));
    bar->pattern = dotPattern();
    window->addSubview(bar);
    window->addSubview(label(CGRectMake(0, 8, kW, 28), "High Scores", UIFont::boldSystemFontOfSize(20),
                             UIColor::colorWithRed(0.1f, 0.35f, 0.1f, 1), UIColor::colorWithRed(0.6f, 0.95f, 0.5f, 1),
                             CGSizeMake(-2, 2), UITextAlignmentCenter));

    // A grouped table: top, middle and bottom cells, then one on its own, tiled.
    const char* names[] = {"Pebbles   12,480", "Smoky   9,315", "Houdini   7,020"};
    UIImage* cell = cellImage();
    for (int i = 0; i < 4; ++i) {
        // The tops come out at 56, 100, 144 and 202: three cells that touch, then a gap of 14
        // before the one on its own.
        const float y = 56 + i * 44 + (i == 3 ? 14 : 0);
        CellView* v = makeReviewView<CellView>(CGRectMake(16, y, 220, 44));
        v->edgeStyle = i == 0 ? 0 : i == 1 ? 3 : i == 2 ? 1 : 2;
        v->tile = i == 3;
        v->image = i == 3 ? stripes() : cell;
        window->addSubview(v);
        // names has three entries, so the fourth cell must take its own text here. The label is 28
        // high and starts 8 down, which centres it in the 44 of the cell.
        window->addSubview(label(CGRectMake(30, y + 8, 196, 28), i == 3 ? "Tiled pattern cell" : names[i],
                                 UIFont::boldSystemFontOfSize(16),
                                 i == 3 ? UIColor::whiteColor() : UIColor::colorWithWhite(89 / 255.0f, 1),
                                 i == 3 ? UIColor::colorWithWhite(0, 0.6f) : UIColor::colorWithWhite(1, 1),
                                 CGSizeMake(0, 1)));
    }

    // 132 is the height of three cells, so the panel ends level with the grouped table, at 188.
    RoundedPanel* panel = makeReviewView<RoundedPanel>(CGRectMake(256, 56, 208, 132));
    panel->border = borderImage();
    window->addSubview(panel);
    window->addSubview(label(CGRectMake(268, 66, 190, 26), "New achievement", UIFont::boldSystemFontOfSize(15),
                             UIColor::whiteColor(), UIColor::blackColor(), CGSizeMake(1, 1)));
    UILabel* text = label(CGRectMake(270, 94, 180, 80), "Fly through the whole cave without touching a wall.",
                          UIFont::systemFontOfSize(13), UIColor::colorWithWhite(0.9f, 1),
                          UIColor::colorWithWhite(0, 0.8f), CGSizeMake(0, 1));
    text->setNumberOfLines(3);
    window->addSubview(text);

    const struct {
        CGRect frame;
        const char* title;
        float r, g, b;
    } buttons[] = {{CGRectMake(256, 200, 100, 36), "Play", 0.2f, 0.45f, 0.8f},
                   {CGRectMake(364, 200, 100, 36), "Challenge", 0.25f, 0.6f, 0.25f}};
    for (const auto& b : buttons) {
        ButtonView* v = makeReviewView<ButtonView>(b.frame);
        // A left cap of 15 on a 30 wide image leaves one column to stretch and 14 for the right
        // cap. With no top cap the whole height is stretched, from 30 to 36.
        v->background = buttonImage(b.r, b.g, b.b)->stretchableImageWithLeftCapWidth(15, 0);
        window->addSubview(v);
        window->addSubview(label(b.frame, b.title, UIFont::boldSystemFontOfSize(15), UIColor::whiteColor(),
                                 UIColor::colorWithWhite(0, 0.55f), CGSizeMake(0, -1), UITextAlignmentCenter));
    }
    window->addSubview(makeReviewView<GradientStrip>(CGRectMake(256, 250, 208, 28)));

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawGameFrame(frame.get());
    UIViewCompositor::shared().compositeOver(game, kW, kH);
    std::vector<uint8_t> rows(static_cast<size_t>(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<uint8_t> picture(rows.size());
    // glReadPixels gives the bottom row first, so the rows are turned over: picture row 0 comes
    // from row 319. From here on y runs down, as in the views and in the frame.
    for (int y = 0; y < kH; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(kH - 1 - y) * kW * 4, kW * 4,
                    picture.data() + static_cast<size_t>(y) * kW * 4);
    // Makes the written picture opaque whatever alpha the framebuffer holds. The probes below
    // compare only red, green and blue.
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 255;
    // Any value counts, even an empty one. The checks below run whether or not the picture is
    // written.
    if (getenv("BIRD_WRITE_REVIEW")) {
        EXPECT_TRUE(fixtures::writeFile(std::string(BIRD_SOURCE_DIR) + "/tests/platform/review/drawing.png",
                                        fixtures::encodeRGBAPNG(kW, kH, picture)));
    }

    auto at = [&](int x, int y) {
        const uint8_t* p = picture.data() + (static_cast<size_t>(y) * kW + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Takes the same coordinates as the probe above, so a pixel that no view covers has to be
    // equal in both.
    auto game_at = [&](int x, int y) {
        const uint8_t* p = frame->pixels() + (static_cast<size_t>(y) * kW + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The rounded corners show the game; the square ones do not.
    EXPECT_EQ(at(16, 56), game_at(16, 56)) << "the top cell's top-left corner";
    // Row 187 is the last of the third cell. The corner pixel's centre is about 13.4 from the
    // centre of the arc, whose radius is 10, so the clip leaves none of the cell in it and exact
    // equality can be asked for.
    EXPECT_EQ(at(16, 56 + 3 * 44 - 1), game_at(16, 56 + 3 * 44 - 1)) << "the bottom cell's bottom-left corner";
    // Row 99 is the last of the top cell, whose style rounds only the upper corners.
    EXPECT_NE(at(16, 56 + 43), game_at(16, 56 + 43)) << "the top cell's square bottom corner";
    EXPECT_EQ(at(256, 56), game_at(256, 56)) << "the panel's corner";
    // The panel darkens the game by 40%.
    const std::vector<int> under = game_at(360, 180), over = at(360, 180);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(over[c], under[c] * 0.6, 2);
    // Between its caps a button is its one middle column stretched.
    EXPECT_EQ(at(275, 203), at(335, 203));
    // x 257 is in the left cap, close to the corner, while 275 is in the stretched span, which
    // runs from 271 to 342.
    EXPECT_NE(at(257, 203), at(275, 203)) << "the cap's rounded edge";

    // The window is hidden and the compositor emptied while the GL context still exists; it goes
    // away with gl at the end of the test.
    window->setHidden(true);
    UIViewCompositor::shared().compositeOver(nullptr, kW, kH);  // lets go of the textures
}
