// The keyboard's size as the dashboard reads it from the real keyboard's
// notifications, and text views among the fields a form delegates.
#include <gtest/gtest.h>

#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIWindow.h"
#include "UIView+VuzoVedev.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

namespace {
// Observer that runs the notification's user info through the function under test at the moment
// the keyboard announces itself.
class SizeProbe : public NSObject {
    NS_CLASS(SizeProbe, NSObject)
public:
    // Starts at a size no keyboard has, so a notification that never came fails the checks and
    // cannot pass for a zero size.
    CGSize size = CGSizeMake(-1, -1);
    void shown(NSNotification* n) { size = OFGetKeyboardSize(n->userInfo()); }
};
NS_IMPLEMENT_CLASS(SizeProbe, NSObject, cls.method("shown:", &SizeProbe::shown);)
}  // namespace

TEST(OFGetKeyboardSize, ReadsTheKeyboardTheWayTheDashboardStands) {
    NSManualMonotonicClock clock;
    auto* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    auto* field = NSMakeAutoreleased<UITextField>([](UITextField* f) { return f->initWithFrame(CGRectMake(10, 10, 100, 30)); });
    window->addSubview(field);
    auto* probe = NSMakeAutoreleased<SizeProbe>([](SizeProbe* p) { return p->init(); });
    NSNotificationCenter::defaultCenter()->addObserver(probe, sel("shown:"), UIKeyboardWillShowNotification, nullptr);
    struct Case {
        // 3 and 4 are the landscape orientations, where the long side of 480 is the width; 1 is
        // portrait. The window keeps its 320 by 480 frame throughout, so the swap has to come from
        // the orientation.
        int orientation;
        CGSize expected;
    } cases[] = {{3, CGSizeMake(480, 162)}, {4, CGSizeMake(480, 162)}, {1, CGSizeMake(320, 216)}};
    const int oldDashboard = VuzoVedev::getDashboardOrientation();
    for (const auto& c : cases) {
        // Both orientations are set before the field takes focus, because the size is read while
        // the notification is being delivered.
        UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
        VuzoVedev::setDashboardOrientation(c.orientation);
        // Taking focus brings up the keyboard, and the notification arrives within this call: the
        // probe is read right after it, with no run loop turn between.
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(probe->size.width, c.expected.width) << c.orientation;
        EXPECT_EQ(probe->size.height, c.expected.height) << c.orientation;
        // Gives up focus so that the next round shows the keyboard afresh and posts a new
        // notification.
        field->resignFirstResponder();
    }
    // The observer, the keyboard and both orientations are shared by the whole process, so they
    // are put back for later tests.
    NSNotificationCenter::defaultCenter()->removeObserver(probe);
    UIKeyboard::reset();
    VuzoVedev::setDashboardOrientation(oldDashboard);
    UIApplication::sharedApplication()->setStatusBarOrientation(1);

    // Without an end frame the bounds are read as they are; without either, zero.
    auto* old = NSDictionary::dictionaryWithEntries(
        {{UIKeyboardBoundsUserInfoKey, NSValue::valueWithCGRect(CGRectMake(0, 0, 320, 216))}});
    EXPECT_EQ(OFGetKeyboardSize(old).height, 216);
    EXPECT_EQ(OFGetKeyboardSize(NSDictionary::dictionary()).width, 0);
    EXPECT_EQ(OFGetKeyboardSize(nullptr).width, 0);
}

TEST(OFSetDelegateForAllTextFields, ReachesTextViewsWithoutADelegate) {
    auto* root = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    auto* box = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 100)); });
    root->addSubview(box);
    auto* tv = NSMakeAutoreleased<UITextView>([](UITextView* v) { return v->initWithFrame(CGRectMake(0, 0, 100, 50)); });
    auto* kept = NSMakeAutoreleased<UITextView>([](UITextView* v) { return v->initWithFrame(CGRectMake(0, 60, 100, 30)); });
    box->addSubview(tv);
    box->addSubview(kept);
    // Set before the call under test, to show that a delegate already chosen is not overwritten.
    kept->setDelegate(box);
    // The text views sit one level down, inside box, so the walk has to go below root's direct
    // children to reach them.
    OFSetDelegateForAllTextFields(root, root);
    EXPECT_EQ(tv->delegate(), root);
    EXPECT_EQ(kept->delegate(), box);
}
