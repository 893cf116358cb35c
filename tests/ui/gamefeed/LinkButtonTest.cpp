// The link button's underline, read back from the compositor's GL picture:
// the title's colour along the bottom edge, 2 points in from each end.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFLinkButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"

// Shows a 120 by 30 link in a white window, lets the driver draw it, then samples single pixels of
// one screenshot in the link's own coordinates.
TEST(LinkButton, UnderlinesInTheTitleColour) {
    NSAutoreleasePool pool;
    UITestDriver driver;
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    OFLinkButton* link = NSMakeAutoreleased<OFLinkButton>([](OFLinkButton* b) { return b->initWithFrame(CGRectMake(40, 200, 120, 30)); });
    link->setTitle("Terms", 0);
    link->setTitleColor(UIColor::colorWithRed(0.8f, 0.1f, 0.1f, 1), 0);
    window->addSubview(link);
    driver.advance(0.1);
    ASSERT_TRUE(driver.screenshot(""));
    auto px = [&](float x, float y) {
        // Samples sit at half points, the middle of a one-point cell, so the cast to int doesn't
        // land on a cell's edge.
        const CGPoint p = UITestDriver::landscapePoint(link->convertPointToWindow(CGPointMake(x, y)));
        return driver.screenshotPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The title's 0.8, 0.1, 0.1 is about 204, 26, 26 and passes; the white background has r at 255
    // but fails on g and b.
    auto red = [](UITestDriver::Pixel p) { return p.r > 150 && p.g < 90 && p.b < 90; };
    int underlined = 0;
    for (float x = 2.5f; x < 118; x += 1) underlined += red(px(x, 29.5f));
    // x runs from 2.5 to 117.5, 116 samples, so up to three may miss.
    EXPECT_GE(underlined, 113);
    EXPECT_FALSE(red(px(0.5f, 29.5f)));
    EXPECT_FALSE(red(px(119.5f, 29.5f)));
    EXPECT_FALSE(red(px(4.5f, 27.5f)));  // one point thick, under the title
    window->setHidden(true);
}
