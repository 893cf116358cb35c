// The dashboard palette, drawn as a view's background and read back as bytes,
// and shared: every call answers the same colour object.
#include <gtest/gtest.h>

#include "../base/ViewRendering.h"
#include "Foundation/NSAutoreleasePool.h"
#include "OFColors.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

TEST(Colors, PaletteDrawsItsBytesAndIsShared) {
    struct Case {
        const char* name;
        UIColor* (*get)();
        int r, g, b, a;
    };
    const Case cases[] = {
        {"darkGreen", &OFColors::darkGreen, 24, 81, 80, 255},
        {"middleGreen", &OFColors::middleGreen, 60, 110, 81, 255},
        {"brightGreen", &OFColors::brightGreen, 174, 242, 184, 255},
        {"yellow", &OFColors::yellow, 254, 241, 97, 255},
        {"semiTransparentBlack", &OFColors::semiTransparentBlack, 0, 0, 0, 128},
        {"lightBlue", &OFColors::lightBlue, 10, 116, 180, 255},
        {"navBarColor", &OFColors::navBarColor, 128, 128, 128, 255},
        {"defaultGreyColor", &OFColors::defaultGreyColor, 186, 186, 186, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIColor* colour = nullptr;
        {
            NSAutoreleasePool pool;
            colour = c.get();
        }
        // Still alive after the pool drained, and the same object next time.
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(c.get(), colour);
        EXPECT_GE(colour->retainCount(), 1u);

        NSAutoreleasePool pool;
        UIView* swatch = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 4, 4)); });
        swatch->setBackgroundColor(colour);
        ViewRendering rendering(4, 4);
        rendering.draw(swatch);
        RenderedPixel p = rendering.at(2, 2);
        // Premultiplied bytes: half-transparent black stays black.
        EXPECT_NEAR(p.a, c.a, 1);
        EXPECT_NEAR(p.r, c.r * c.a / 255, 1);
        EXPECT_NEAR(p.g, c.g * c.a / 255, 1);
        EXPECT_NEAR(p.b, c.b * c.a / 255, 1);
    }
}
