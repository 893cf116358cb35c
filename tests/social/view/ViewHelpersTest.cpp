// View-tree searches, the form data getter and notification placement.
#include <gtest/gtest.h>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "OFQueryStringWriter.h"
#include "OFViewDataGetter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "UIApplication+VuzoVedev.h"
#include "UIKit/UIScreen.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

namespace {

// Makes an autoreleased view of the wanted class and returns it with that type, so a caller can go
// on to set text or state. A null parent leaves it as the root of a tree of its own.
template <class V>
V* makeView(CGRect frame, int tag, UIView* parent) {
    V* v = NSMakeAutoreleased<V>([&](V* x) { return x->initWithFrame(frame); });
    v->setTag(tag);
    if (parent) parent->addSubview(v);
    return v;
}

// Turns the writer's parameters into "name=value" strings in the order written, so one comparison
// checks names, values and order.
std::vector<std::string> viewHelpersParams(OFQueryStringWriter* w) {
    std::vector<std::string> out;
    for (NSObject* o : *w->getQueryParametersAsOFURLRequestParameters()) out.push_back(o->description());
    return out;
}

}  // namespace

// The tree under test: root (tag 0) holds box (5) and second (1), and box holds field (2).
TEST(UIViewVuzoVedev, SearchesAndSizes) {
    UIView* root = makeView<UIView>(CGRectMake(0, 0, 300, 300), 0, nullptr);
    UIView* box = makeView<UIView>(CGRectMake(10, 20, 100, 50), 5, root);
    auto* field = makeView<UITextField>(CGRectMake(0, 0, 40, 300), 2, box);
    auto* second = makeView<UITextField>(CGRectMake(150, 5, 20, 10), 1, root);
    EXPECT_EQ(OFFindViewByTag(root, 2), field);
    // The search starts with the view it is given, so root finds itself.
    EXPECT_EQ(OFFindViewByTag(root, 0), root);
    EXPECT_EQ(OFFindViewByTag(root, 9), nullptr);
    EXPECT_EQ(OFFindViewByClass(root, UITextField::staticClass()), field);  // depth first
    EXPECT_EQ(OFFindViewByClass(root, UISwitch::staticClass()), nullptr);
    // This search also begins with the view itself: a text field is a UIView, so it is returned
    // instead of box.
    EXPECT_EQ(OFFindSuperviewByClass(field, UIView::staticClass()), field);
    // Takes the farthest edges of the direct subviews: the right edge is max(10 + 100, 150 + 20) =
    // 170 and the bottom edge max(20 + 50, 5 + 10) = 70. The field inside box is 300 high and does
    // not count.
    CGSize tight = OFSizeThatFitsTight(root);
    EXPECT_EQ(tight.width, 170);
    EXPECT_EQ(tight.height, 70);
    OFSetReturnKeyForAllTextFields(root, UIReturnKeyDone);
    // The last field gets the key asked for and the one before it gets Next. That order is not the
    // tree's, since field is found first depth first and yet ends up with Done.
    EXPECT_EQ(second->returnKeyType(), UIReturnKeyNext);
    EXPECT_EQ(field->returnKeyType(), UIReturnKeyDone);
    OFSetDelegateForAllTextFields(root, root);
    EXPECT_EQ(field->delegate(), root);
    // A quarter turn with a shift of 160 along x; portrait needs no change at all.
    EXPECT_EQ(OFTransformToInterfaceOrientation(3), CGAffineTransformMake(0, 1, -1, 0, 160, 0));
    EXPECT_EQ(OFTransformToInterfaceOrientation(1), CGAffineTransformIdentity);
}

// The map leads from view tag to parameter name. Each value is read according to the view's class:
// text for fields and labels, 1 for a switch that is on.
TEST(OFViewDataGetter, WritesFormValuesInTheResourceScope) {
    UIView* form = makeView<UIView>(CGRectMake(0, 0, 320, 480), 0, nullptr);
    makeView<UITextField>(CGRectZero, 2, form)->setText("ann@example.test");
    makeView<UITextField>(CGRectZero, 3, form)->setText("p a&ss");
    makeView<UISwitch>(CGRectZero, 4, form)->setOn(true);
    makeView<UILabel>(CGRectZero, 5, form)->setText("label");
    auto* map = NSDictionary::dictionaryWithEntries({{"2", NSString::stringWithString("email")},
                                                     {"3", NSString::stringWithString("password")},
                                                     {"4", NSString::stringWithString("remember")},
                                                     {"5", NSString::stringWithString("note")}});
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    // The open scope is what wraps each name, turning "email" into "user[email]"; it is closed
    // again before the result is read.
    w->pushScope("user", false);
    OFViewDataGetter::getterWithView(form, map)->serializeToOFISerializer(w);
    w->popScope();
    EXPECT_EQ(viewHelpersParams(w), (std::vector<std::string>{"user[email]=ann@example.test", "user[password]=p a&ss",
                                                   "user[remember]=1", "user[note]=label"}));
    // A tag with no view, or a view of another class, raises.
    for (const char* tag : {"9", "0"}) {
        // Tag 9 matches nothing, so the message says nil; tag 0 is the form itself, a plain UIView
        // that has no value to read.
        auto* bad = NSDictionary::dictionaryWithEntries({{tag, NSString::stringWithString("x")}});
        try {
            OFViewDataGetter::getterWithView(form, bad)->serializeToOFISerializer(w);
            FAIL() << tag;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), "Invalid view class");
            EXPECT_EQ(e.reason(), std::string("OFViewDataGetter does not support ") + (tag[0] == '9' ? "nil" : "UIView"));
        }
    }
}

// Places a 480 by 60 note in a 768 by 1024 receiver for several corners and orientations. The
// slide offset in the upright cases points to the nearer edge, up at the top and down at the
// bottom.
TEST(UIViewVuzoVedev, NotificationPlacement) {
    // Device profile, status bar and dashboard orientation outlast the test, so the first two are
    // saved here and the orientation ends at portrait.
    std::string previous = UIDevice::profile().name;
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    UIApplication* app = UIApplication::sharedApplication();
    bool hidden = app ? app->isStatusBarHidden() : true;
    if (app) app->setStatusBarHidden(false);
    UIView* receiver = makeView<UIView>(CGRectMake(0, 0, 768, 1024), 0, nullptr);
    UIView* note = makeView<UIView>(CGRectMake(0, 0, 480, 60), 0, nullptr);
    const float s = 30;
    VuzoVedev::setDashboardOrientation(1);
    OFNotificationLocation top = OFFindSubviewLocation(receiver, note, 0, s);
    // The visible status bar pushes the top corner down by 20 points; with no application object
    // there is no bar to allow for.
    EXPECT_EQ(top.frame, CGRectMake(0, app ? 20 : 0, 480, 60));
    EXPECT_EQ(top.slideOffset, CGPointMake(0, -s));
    OFNotificationLocation corner = OFFindSubviewLocation(receiver, note, 3, s);
    // Flush with the right and bottom edges: 768 - 480 = 288 and 1024 - 60 = 964.
    EXPECT_EQ(corner.frame, CGRectMake(288, 1024 - 60, 480, 60));
    EXPECT_EQ(corner.slideOffset, CGPointMake(0, s));
    // Upside down: opposite corners, turned by half a turn.
    VuzoVedev::setDashboardOrientation(2);
    OFNotificationLocation flipped = OFFindSubviewLocation(receiver, note, 3, s);
    // Corner 3 now lands at the receiver's origin, and the slide goes up instead of down.
    EXPECT_EQ(flipped.frame, CGRectMake(0, 0, 480, 60));
    EXPECT_EQ(flipped.slideOffset, CGPointMake(0, -s));
    EXPECT_NEAR(flipped.transform.a, -1, 1e-6);
    EXPECT_NEAR(flipped.transform.d, -1, 1e-6);
    // Landscape on a narrow receiver: rotated about the centre.
    VuzoVedev::setDashboardOrientation(3);
    UIView* narrow = makeView<UIView>(CGRectMake(0, 0, 768, 1024), 0, nullptr);
    OFNotificationLocation side = OFFindSubviewLocation(narrow, note, 1, s);
    // The frame is centred on the origin, half of 480 and 60 to each side, so the turn is about
    // the note's centre. The transform maps (x, y) to (30 - y, x + 240), which puts the turned
    // note at x from 0 to 60 and y from 0 to 480.
    EXPECT_EQ(side.frame, CGRectMake(-240, -30, 480, 60));
    EXPECT_EQ(side.transform, CGAffineTransformMake(0, 1, -1, 0, 30, 240));
    // With the note turned, the slide runs along x and no longer along y.
    EXPECT_EQ(side.slideOffset, CGPointMake(s, 0));
    VuzoVedev::setDashboardOrientation(1);
    if (app) app->setStatusBarHidden(hidden);
    UIDevice::selectProfile(previous);
}

TEST(UIApplicationVuzoVedev, StatusBarAndScale) {
    UIApplication* app = UIApplication::sharedApplication();
    if (app) {
        bool was = app->isStatusBarHidden();
        // Flips whatever state the bar was in, so the check holds from either start, and then puts
        // it back.
        OFHideStatusBar(app, !was, true);
        EXPECT_EQ(app->isStatusBarHidden(), !was);
        OFHideStatusBar(app, was, false);
    }
    OFHideStatusBar(nullptr, true, false);  // nothing to hide: no crash
    // Without a screen the scale falls back to 1, so callers can multiply by it without a check.
    EXPECT_EQ(OFSafeScale(nullptr), 1.0f);
    EXPECT_EQ(OFSafeScale(UIScreen::mainScreen()), UIScreen::mainScreen()->scale());
}
