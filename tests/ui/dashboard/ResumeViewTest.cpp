// The resume tab: where its picture hangs in each orientation, and a tap
// that reaches its target.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFResumeView.h"
#include "UITestDriver.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

namespace {

class ResumeTestTarget : public NSObject {
    NS_CLASS(ResumeTestTarget, NSObject)
public:
    // Counts calls rather than setting a flag, so the test can tell one action from two sent by
    // the same tap.
    int resumes = 0;
    void resume() { ++resumes; }
};

}  // namespace

// Ties the name "resume" to the method, which the view is given only as a selector.
NS_IMPLEMENT_CLASS(ResumeTestTarget, NSObject, cls.method("resume", &ResumeTestTarget::resume);)

TEST(ResumeView, ItsPictureHangsFromTheTopAndATapSendsTheAction) {
    NSAutoreleasePool pool;
    struct Case {
        int orientation;
        float bottom;
    };
    // With the picture 34 high, a bottom edge at 39 puts its top at 5, and one at 44 puts it at
    // 10.
    for (const Case& c : {Case{3, 39.0f}, Case{1, 44.0f}}) {
        SCOPED_TRACE(c.orientation);
        UITestDriver driver("iphone", 3);
        // The orientation is global state, so each pass puts the old value back once the geometry
        // is checked.
        const int saved = VuzoVedev::getDashboardOrientation();
        VuzoVedev::setDashboardOrientation(c.orientation);
        auto* target = NSCreate<ResumeTestTarget>();
        auto* resume = NSMakeAutoreleased<OFResumeView>(
            [&](OFResumeView* v) { return v->initWithAction(sel("resume"), target); });
        ASSERT_NE(resume, nullptr);
        auto* picture = dynamic_cast<UIImageView*>(resume->backgroundView());
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->image(), nullptr);
        const CGSize size = picture->image()->size();
        EXPECT_EQ(size.width, 88.0f);
        EXPECT_EQ(size.height, 34.0f);
        EXPECT_EQ(resume->frame().size.width, size.width);
        EXPECT_EQ(resume->frame().size.height, size.height);
        EXPECT_EQ(picture->frame().origin.x, 5.0f);
        EXPECT_EQ(CGRectGetMaxY(picture->frame()), c.bottom);
        // An empty mask means that resizing the superview leaves this frame alone.
        EXPECT_EQ(resume->autoresizingMask(), 0u);
        VuzoVedev::setDashboardOrientation(saved);

        // Only orientation 3 goes on to the tap, in a 480 by 320 window.
        if (c.orientation != 3) continue;
        UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 480, 320)); });
        window->makeVisible();
        window->addSubview(resume);
        driver.tap(resume);
        driver.runReady();
        EXPECT_EQ(target->resumes, 1);
        // A tap beside it is not its own.
        const CGPoint beside = UITestDriver::centerOf(resume);
        // The view is 88 by 34, so its edges lie 44 and 17 from its centre, and 150 along both
        // axes is well outside.
        driver.tapAt(CGPointMake(beside.x + 150, beside.y + 150));
        EXPECT_EQ(target->resumes, 1);
        resume->removeFromSuperview();
        window->setHidden(true);
    }
}
