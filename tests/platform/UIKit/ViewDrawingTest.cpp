// Drawing as the screens do it, probed in the views' layer bitmaps: rounded
// cell backgrounds clipped by arcs to corner points, shadowed labels, and
// layer trees drawn into image contexts.
#include <gtest/gtest.h>

#include <cmath>

#include "DrawingSupport.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

namespace {

// A cell background as the table cells draw theirs: the rect's outline with
// rounded corners (radius 10) by edge style (0 top, 1 bottom, 2 all, else
// none) becomes the clip, then the image is drawn stretched or tiled.
class CellBackground : public UIView {
    NS_CLASS(CellBackground, UIView)
public:
    int edgeStyle = 2;
    bool tile = false;
    Ref<UIImage> image;

    void drawRect(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        const float minx = CGRectGetMinX(rect), midx = CGRectGetMidX(rect), maxx = CGRectGetMaxX(rect);
        const float miny = CGRectGetMinY(rect), midy = CGRectGetMidY(rect), maxy = CGRectGetMaxY(rect);
        const float radius = 10;
        if (edgeStyle >= 0 && edgeStyle <= 2) {
            const bool top = edgeStyle != 1, bottom = edgeStyle != 0;
            CGContextMoveToPoint(c, minx, midy);
            if (top) {
                CGContextAddArcToPoint(c, minx, miny, midx, miny, radius);
                CGContextAddArcToPoint(c, maxx, miny, maxx, midy, radius);
            } else {
                CGContextAddLineToPoint(c, minx, miny);
                CGContextAddLineToPoint(c, maxx, miny);
            }
            if (bottom) {
                CGContextAddArcToPoint(c, maxx, maxy, midx, maxy, radius);
                CGContextAddArcToPoint(c, minx, maxy, minx, midy, radius);
            } else {
                CGContextAddLineToPoint(c, maxx, maxy);
                CGContextAddLineToPoint(c, minx, maxy);
            }
            CGContextClosePath(c);
            CGContextClip(c);
        }
        if (tile)
            image->drawAsPatternInRect(rect);
        else
            image->drawInRect(rect);
    }
};
NS_IMPLEMENT_CLASS(CellBackground, UIView)

template <class V>
V* makeDrawingView(CGRect frame) {
    return NSMakeAutoreleased<V>([&](V* v) { return v->initWithFrame(frame); });
}

UIImage* opaqueImage() {
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0.9f, 0.9f, 0.95f, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 8, 8));
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The layer's bitmap, rendered now.
struct Bitmap {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    int alpha(int x, int y) const { return px[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
    drawing::RGBA at(int x, int y) const {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

Bitmap renderDrawing(UIView* view) {
    view->setNeedsDisplay();
    view->displayLayerIfNeeded();
    return {view->layer()->contentsWidth(), view->layer()->contentsHeight(), view->layer()->contents()};
}

}  // namespace

TEST(ViewDrawing, RoundedCellBackgroundsClipTheirCorners) {
    struct Case {
        int style;
        float scale;
        bool tile;
        bool topRounded, bottomRounded;
    };
    const Case cases[] = {{2, 1, false, true, true},   {0, 1, false, true, false}, {1, 1, true, false, true},
                          {3, 1, false, false, false}, {2, 2, true, true, true},   {0, 2, false, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "style " << k.style << " scale " << k.scale << " tile " << k.tile);
        CellBackground* cell = makeDrawingView<CellBackground>(CGRectMake(0, 0, 300, 44));
        cell->edgeStyle = k.style;
        cell->tile = k.tile;
        cell->image = opaqueImage();
        cell->setContentScaleFactor(k.scale);
        const Bitmap b = renderDrawing(cell);
        ASSERT_EQ(b.w, static_cast<int>(300 * k.scale));
        const int w = b.w, h = b.h;
        // The corner pixels: transparent where rounded, opaque where square.
        EXPECT_EQ(b.alpha(0, 0), k.topRounded ? 0 : 255);
        EXPECT_EQ(b.alpha(w - 1, 0), k.topRounded ? 0 : 255);
        EXPECT_EQ(b.alpha(0, h - 1), k.bottomRounded ? 0 : 255);
        EXPECT_EQ(b.alpha(w - 1, h - 1), k.bottomRounded ? 0 : 255);
        // The middles of the four edges are opaque whatever the style.
        for (auto [x, y] : {std::pair{w / 2, 0}, {0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}})
            EXPECT_EQ(b.alpha(x, y), 255) << x << "," << y;
        // The arc's edge is anti-aliased: some pixel of the corner is partly covered.
        if (k.topRounded) {
            bool partial = false;
            for (int i = 0; i < static_cast<int>(10 * k.scale); ++i)
                partial |= b.alpha(i, i / 3) > 0 && b.alpha(i, i / 3) < 255;
            EXPECT_TRUE(partial);
        }
    }
}

TEST(ViewDrawing, ALabelsShadowLiesOffsetRightAndDown) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        UILabel* plain = makeDrawingView<UILabel>(CGRectMake(0, 0, 120, 30));
        UILabel* shadowed = makeDrawingView<UILabel>(CGRectMake(0, 0, 120, 30));
        for (UILabel* l : {plain, shadowed}) {
            l->setText("Shadow");
            l->setContentScaleFactor(scale);
        }
        shadowed->setShadowColor(UIColor::redColor());
        shadowed->setShadowOffset(CGSizeMake(1, 1));
        const Bitmap t = renderDrawing(plain), s = renderDrawing(shadowed);
        ASSERT_EQ(t.w, s.w);
        const int d = static_cast<int>(scale);  // one point
        int shadowPixels = 0;
        for (int y = d; y < t.h; ++y) {
            for (int x = d; x < t.w; ++x) {
                const int text = t.alpha(x, y), cast = t.alpha(x - d, y - d);
                if (text == 0) {
                    // Only the shadow here: red with the coverage of the text one point up and left.
                    ASSERT_EQ(s.at(x, y), (drawing::RGBA{cast, 0, 0, cast})) << x << "," << y;
                    shadowPixels += cast > 0;
                } else if (text == 255) {
                    ASSERT_EQ(s.at(x, y), (drawing::RGBA{0, 0, 0, 255})) << x << "," << y;
                }
            }
        }
        EXPECT_GT(shadowPixels, 20);
        // A clear shadow colour draws no shadow.
        shadowed->setShadowColor(UIColor::clearColor());
        EXPECT_EQ(renderDrawing(shadowed).px, t.px);
    }
}

TEST(ViewDrawing, LayerTreesRenderIntoImageContexts) {
    UIView* root = makeDrawingView<UIView>(CGRectMake(0, 0, 100, 80));
    root->setBackgroundColor(UIColor::redColor());
    UIView* child = makeDrawingView<UIView>(CGRectMake(10, 10, 30, 20));
    child->setBackgroundColor(UIColor::blueColor());
    UIView* faded = makeDrawingView<UIView>(CGRectMake(60, 10, 20, 20));
    faded->setBackgroundColor(UIColor::whiteColor());
    faded->setAlpha(0.5f);
    UIView* hidden = makeDrawingView<UIView>(CGRectMake(60, 50, 20, 20));
    hidden->setBackgroundColor(UIColor::greenColor());
    hidden->setHidden(true);
    // A 40 x 10 bar turned a quarter turn about its centre (50, 65): 10 wide, 40 high.
    UIView* turned = makeDrawingView<UIView>(CGRectMake(30, 60, 40, 10));
    turned->setBackgroundColor(UIColor::greenColor());
    turned->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    UIView* grandchild = makeDrawingView<UIView>(CGRectMake(5, 5, 10, 10));
    grandchild->setBackgroundColor(UIColor::whiteColor());
    root->addSubview(child);
    child->addSubview(grandchild);
    root->addSubview(faded);
    root->addSubview(hidden);
    root->addSubview(turned);

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 80), false, 2);
    root->layer()->renderInContext(UIGraphicsGetCurrentContext());
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    const CGImage* p = image->CGImage();
    auto at = [&](float x, float y) {
        return drawing::imagePixel(p, static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    EXPECT_EQ(at(2, 2), (drawing::RGBA{255, 0, 0, 255}));
    EXPECT_EQ(at(12, 12), (drawing::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(at(17, 17), (drawing::RGBA{255, 255, 255, 255})) << "the grandchild inside its parent";
    EXPECT_EQ(at(70, 20), (drawing::RGBA{255, 128, 128, 255})) << "half white over red";
    EXPECT_EQ(at(70, 60), (drawing::RGBA{255, 0, 0, 255})) << "hidden";
    EXPECT_EQ(at(50, 50), (drawing::RGBA{0, 255, 0, 255})) << "turned upright";
    EXPECT_EQ(at(35, 65), (drawing::RGBA{255, 0, 0, 255})) << "turned: narrow";

    // A layer without a view draws its contents alone; nothing without a context.
    CALayer* loose = NSCreate<CALayer>();
    loose->setBounds(CGRectMake(0, 0, 1, 1));
    loose->setContents({0, 0, 255, 255}, 1, 1);
    drawing::Canvas canvas(2, 2, true);
    loose->renderInContext(canvas.context());
    EXPECT_EQ(canvas.at(0, 0), (drawing::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(canvas.at(1, 1).a, 0);
    loose->renderInContext(nullptr);
    root->layer()->renderInContext(nullptr);
}

TEST(ViewDrawing, LayerTreesAreCutAtClippingBoundsAsOnScreen) {
    // Two 40 x 30 boxes scrolled down by 10, each with a child reaching past
    // its right and bottom edges; only the left one clips.
    UIView* root = makeDrawingView<UIView>(CGRectMake(0, 0, 120, 60));
    root->setBackgroundColor(UIColor::redColor());
    UIView* boxes[2];
    for (int i = 0; i < 2; ++i) {
        boxes[i] = makeDrawingView<UIView>(CGRectMake(10 + 60.0f * i, 10, 40, 30));
        boxes[i]->setBounds(CGRectMake(0, 10, 40, 30));
        UIView* child = makeDrawingView<UIView>(CGRectMake(20, 20, 40, 40));
        child->setBackgroundColor(UIColor::blueColor());
        boxes[i]->addSubview(child);
        root->addSubview(boxes[i]);
    }
    boxes[0]->setClipsToBounds(true);

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(120, 60), false, 1);
    root->layer()->renderInContext(UIGraphicsGetCurrentContext());
    UIImage* image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_NE(image, nullptr);
    const drawing::RGBA red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    const struct {
        int x, y;
        drawing::RGBA clipped, unclipped;
    } points[] = {
        {31, 21, blue, blue},  // the child's corner, moved up by the scroll
        {48, 38, blue, blue},  // inside the box's last pixel
        {51, 30, red, blue},   // past the right edge
        {40, 41, red, blue},   // past the bottom edge
        {55, 45, red, blue},   // past both
        {29, 30, red, red},    // left of the child
    };
    for (const auto& p : points) {
        EXPECT_EQ(drawing::imagePixel(image->CGImage(), p.x, p.y), p.clipped) << p.x << "," << p.y;
        EXPECT_EQ(drawing::imagePixel(image->CGImage(), p.x + 60, p.y), p.unclipped) << p.x + 60 << "," << p.y;
    }
}
