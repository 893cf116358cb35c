// The scroll indicators: placed by the offset, shown while the content
// moves and faded once it rests, flashed on request.
#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CAAnimationClock.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"

namespace {
float shownAlpha(UIView* v) { return v->layer()->stateAt(CAAnimationClock::shared().frameTime()).opacity; }
}  // namespace

TEST(ScrollIndicatorTest, IndicatorsFollowTheOffsetAndFadeWhenFlashed) {
    NSManualMonotonicClock clock{7000.0};
    CAAnimationClock::shared().step();
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyWindow();
    auto* scroll = NSMakeAutoreleased<UIScrollView>([](UIScrollView* s) { return s->initWithFrame(CGRectMake(0, 0, 320, 400)); });
    scroll->setContentSize(CGSizeMake(320, 1600));  // a quarter shows
    window->addSubview(scroll);
    // Nothing made until something moves or flashes them.
    scroll->setContentOffset(CGPointMake(0, 100));
    EXPECT_EQ(scroll->verticalScrollIndicator(), nullptr);

    scroll->flashScrollIndicators();
    UIView* v = scroll->verticalScrollIndicator();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(scroll->horizontalScrollIndicator(), nullptr);  // the content is no wider than the view
    EXPECT_FLOAT_EQ(shownAlpha(v), 1);
    // A quarter of the content shows: the knob is a quarter of its track, on the right edge.
    const float track = 400 - 4 - 7;
    EXPECT_NEAR(v->frame().size.height, track / 4, 0.01);
    EXPECT_FLOAT_EQ(v->frame().origin.x, 320 - 7 - 1);
    // At the end of the content the knob reaches the end of its track (content coordinates).
    scroll->setContentOffset(CGPointMake(0, 1200));
    EXPECT_NEAR(CGRectGetMaxY(v->frame()), 1200 + 2 + track, 0.01);
    EXPECT_EQ(scroll->subviews().back(), v);  // above the content
    // Half a second later it starts to fade, and is gone after the fade.
    for (int i = 0; i < 12; ++i) {
        clock.advance(0.05);
        CAAnimationClock::shared().step();
    }
    EXPECT_LT(shownAlpha(v), 1);
    for (int i = 0; i < 8; ++i) {
        clock.advance(0.05);
        CAAnimationClock::shared().step();
    }
    EXPECT_FLOAT_EQ(shownAlpha(v), 0);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->flashScrollIndicators();
    EXPECT_TRUE(v->isHidden());
    UIWindow::resignKeyWindow();
}
