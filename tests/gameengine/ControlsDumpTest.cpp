// What the random player is told it sees (GameEngineControlsDump): the
// screen's name and the controls a touch can reach, through the real view
// layer. An alert over a screen takes the touches, so the dump names the
// alert and gives its buttons, not the screen's controls below it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Foundation/Ref.h"
#include "GameEngineControlsDump.h"
#include "UITestDriver.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

TEST(GameEngineControlsDump, AnAlertOverAScreenIsWhatTheDumpNames) {
    UITestDriver driver;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeKeyAndVisible();
    Ref<UIViewController> screen = NSMakeAutoreleased<UIViewController>([](UIViewController* c) { return c->init(); });
    screen->view()->setFrame(window->bounds());
    auto* button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    button->setFrame(CGRectMake(20, 20, 100, 40));
    screen->view()->addSubview(button);
    window->addSubview(screen->view());
    driver.settle();

    GameEngineControlsDump::Screen seen = GameEngineControlsDump::current();
    EXPECT_EQ(seen.name, "UIViewController");
    EXPECT_EQ(seen.controls.size(), 1u);

    UIAlertView::alertWithTitle("Oops! There was a problem:", "- username: can't be blank", nullptr, "Ok", {})->show();
    driver.settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
    seen = GameEngineControlsDump::current();
    EXPECT_EQ(seen.name, "UIAlertView");
    ASSERT_EQ(seen.controls.size(), 1u);
    // The Ok button, in landscape points with y up, inside the screen.
    const CGRect ok = seen.controls[0];
    EXPECT_GT(ok.size.width, 20);
    EXPECT_GE(ok.origin.x, 0);
    EXPECT_LE(ok.origin.x + ok.size.width, 480);
    EXPECT_GE(ok.origin.y, 0);
    EXPECT_LE(ok.origin.y + ok.size.height, 320);

    ASSERT_TRUE(driver.answerAlert("Ok"));
    driver.settle();
    EXPECT_EQ(GameEngineControlsDump::current().name, "UIViewController");
    screen->view()->removeFromSuperview();
    UIWindow::resignKeyWindow();
}

// The CPU time a line reports for its longest frame: a frame seen one by one
// keeps its own time, however long; a stretch of frames presented inside a
// nested run loop shares the time spent over it.
TEST(GameEngineControlsDump, LongestFrameSharesANestedStretchAmongItsFrames) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, double>> seen;  // frame, CPU milliseconds at that turn
        double longest;
    };
    const Case cases[] = {
        {"frames one by one", {{10, 0}, {11, 12}, {12, 20}, {13, 45}}, 25},
        {"a turn without a new frame", {{10, 0}, {10, 30}, {11, 40}}, 40},
        {"one slow frame", {{10, 0}, {11, 1200}, {12, 1210}}, 1200},
        // 96 frames presented while a web page's script was waited for.
        {"a nested stretch", {{880, 0}, {976, 1038.4}, {977, 1048}}, 10.816666},
        {"a slow frame after a nested stretch", {{880, 0}, {976, 960}, {977, 2100}}, 1140},
    };
    for (const Case& c : cases) {
        GameEngineControlsDump::FrameClock clock;
        for (const auto& [frame, cpu] : c.seen) clock.frameSeen(frame, cpu);
        EXPECT_NEAR(clock.takeLongest(), c.longest, 0.01) << c.what;
        EXPECT_EQ(clock.takeLongest(), 0) << c.what << ": starts over";
    }
}
