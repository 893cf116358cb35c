/*
 * Searches view trees, prepares form fields and computes where a notification banner sits and from
 * which side it slides. The tree helpers recurse from the given view and treat a null view as
 * empty. The placement code combines the dashboard's orientation, the status bar and the
 * receiver's size into a frame, a transform and a slide offset; OFIsRotatedInternally decides
 * whether the banner itself must be turned.
 */
#include "UIView+VuzoVedev.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIView.h"
#include "VuzoVedev.h"

UIView* OFFindViewByTag(UIView* view, int tag) {
    if (!view) return nullptr;
    if (view->tag() == tag) return view;
    for (UIView* sub : view->subviews())
        if (UIView* found = OFFindViewByTag(sub, tag)) return found;
    return nullptr;
}

UIView* OFFindViewByClass(UIView* view, const NSClass* klass) {
    if (!view) return nullptr;
    if (view->isKindOfClass(klass)) return view;
    for (UIView* sub : view->subviews())
        if (UIView* found = OFFindViewByClass(sub, klass)) return found;
    return nullptr;
}

UIView* OFFindSuperviewByClass(UIView* view, const NSClass* klass) {
    for (UIView* v = view; v; v = v->superview())
        if (v->isKindOfClass(klass)) return v;
    return nullptr;
}

// Two subviews at (0, 0, 100, 40) and (20, 50, 120, 30) give 140 x 80. The maxima start at 0, so
// edges left of or above the origin add nothing, and a view without subviews gives 0 x 0.
CGSize OFSizeThatFitsTight(const UIView* view) {
    CGSize size{0, 0};
    if (!view) return size;
    for (UIView* sub : view->subviews()) {
        CGRect f = sub->frame();
        size.width = std::max(size.width, f.origin.x + f.size.width);
        size.height = std::max(size.height, f.origin.y + f.size.height);
    }
    return size;
}

// The tags must run without a gap: with views tagged 1, 2 and 4 the walk stops at 3, and view 4
// keeps its return key. A last view that is no text field, such as a switch, leaves the field
// before it at "Next".
void OFSetReturnKeyForAllTextFields(UIView* view, UIReturnKeyType type) {
    UIView* last = nullptr;
    for (int tag = 1;; ++tag) {
        UIView* v = OFFindViewByTag(view, tag);
        if (!v) break;
        if (auto* field = NSCast<UITextField>(v)) field->setReturnKeyType(UIReturnKeyNext);
        last = v;
    }
    if (auto* field = NSCast<UITextField>(last)) field->setReturnKeyType(type);
}

// Only views below the given one are touched, not the view itself. A delegate already set is kept,
// so a field with special handling can be wired before this call.
void OFSetDelegateForAllTextFields(UIView* view, NSObject* delegate) {
    if (!view) return;
    for (UIView* sub : view->subviews()) {
        if (auto* field = NSCast<UITextField>(sub))
            if (!field->delegate()) field->setDelegate(delegate);
        if (auto* textView = NSCast<UITextView>(sub))
            if (!textView->delegate()) textView->setDelegate(delegate);
        OFSetDelegateForAllTextFields(sub, delegate);
    }
}

// Points map as x' = a*x + c*y + tx and y' = b*x + d*y + ty. For orientation 3 the point (10, 20)
// lands at (140, 10); for orientation 2 it lands at (150, 220).
CGAffineTransform OFTransformToInterfaceOrientation(int orientation) {
    switch (orientation) {
    case 2: return CGAffineTransformMake(-1, 0, 0, -1, 160, 240);
    case 3: return CGAffineTransformMake(0, 1, -1, 0, 160, 0);
    case 4: return CGAffineTransformMake(0, -1, 1, 0, 0, 240);
    default: return CGAffineTransformIdentity;
    }
}

bool OFIsRotatedInternally(const UIView* view) {
    int o = VuzoVedev::getDashboardOrientation();
    if (o != 3 && o != 4) return false;
    CGRect screen = UIScreen::mainScreen()->bounds();
    // On a 320 x 480 screen the limit is 400: a 320 wide view still has portrait bounds, so its
    // content must be turned, while a 480 wide view is already laid out in landscape.
    return view->bounds().size.width <= (screen.size.width + screen.size.height) / 2;
}

OFNotificationLocation OFFindSubviewLocation(const UIView* receiver, const UIView* notification, int p, float s) {
    const float H = notification->frame().size.height;
    const float Bw = receiver->bounds().size.width, Bh = receiver->bounds().size.height;
    // The status bar's frame in screen coordinates, zero while hidden.
    float sbW = 0, sbH = 0;
    UIApplication* app = UIApplication::sharedApplication();
    if (app && !app->isStatusBarHidden()) {
        CGRect screen = UIScreen::mainScreen()->bounds();
        int so = app->statusBarOrientation();
        bool landscape = so == 3 || so == 4;
        sbW = landscape ? 20.0f : screen.size.width;
        sbH = landscape ? screen.size.height : 20.0f;
    }
    const int o = VuzoVedev::getDashboardOrientation();
    const bool large = VuzoVedev::isLargeScreen();
    OFNotificationLocation r{};
    r.transform = CGAffineTransformIdentity;

    if (OFIsRotatedInternally(receiver)) {
        // In a receiver with portrait bounds the banner's length runs along the receiver's height,
        // so W comes from the height, capped at 480. The frame is centred on the origin because
        // the transform below both turns it and moves its centre to (cx, cy).
        const float W = std::min(receiver->frame().size.height, 480.0f);
        r.frame = CGRectMake(-W / 2, -H / 2, W, H);
        float cx = 0, cy = 0, sign = 0;
        bool placed = true;
        auto set = [&](float x, float y, float sg) { cx = x, cy = y, sign = sg; };
        // With a 320 x 480 receiver, H 60 and a bar 20 wide, position 0 on a small screen centres
        // at (270, 240). The turned banner then covers x 240 to 300, just short of the bar.
        if (o == 3) {
            if (large && p == 0) set(Bw - H / 2 - sbW, W / 2, -1);
            else if (large && p == 1) set(H / 2, W / 2, +1);
            else if (large && p == 2) set(Bw - H / 2 - sbW, Bh - W / 2, -1);
            else if (large && p == 3) set(H / 2, Bh - W / 2, +1);
            else if (!large && p == 0) set(Bw - H / 2 - sbW, Bh / 2, -1);
            else if (!large && p == 1) set(H / 2, Bh / 2, +1);
            else placed = false;
        } else if (o == 4) {
            if (large && p == 0) set(H / 2 + sbW, Bh - W / 2, +1);
            else if (large && p == 1) set(Bw - H / 2, Bh - W / 2, -1);
            else if (large && p == 2) set(H / 2 + sbW, W / 2, +1);
            else if (large && p == 3) set(Bw - H / 2, W / 2, -1);
            else if (!large && p == 0) set(H / 2 + sbW, Bh / 2, +1);
            else if (!large && p == 1) set(Bw - H / 2, Bh / 2, -1);
            else placed = false;
        } else {
            placed = false;
        }
        if (placed) {
            // b = 1 turns the banner's x axis to point down the receiver, b = -1 to point up. A
            // position that matched no case skips this and keeps the identity transform and a zero
            // slide offset.
            float b = o == 3 ? 1.0f : -1.0f;
            r.transform = CGAffineTransformMake(0, b, -b, 0, cx, cy);
            r.slideOffset = CGPointMake(sign * s, 0);
        }
        return r;
    }

    const float W = std::min(Bw, 480.0f);
    float x = 0, y = 0, sign = 0;
    auto set = [&](float px, float py, float sg) { x = px, y = py, sign = sg; };
    // In this branch sign is the direction of the slide along y: -1 towards smaller y, +1 towards
    // larger. A position without a case leaves the banner at the origin with no slide.
    if (o != 2) {
        if (large && p == 0) set(0, sbH, -1);
        else if (large && p == 1) set(0, Bh - H, +1);
        else if (large && p == 2) set(Bw - W, sbH, -1);
        else if (large && p == 3) set(Bw - W, Bh - H, +1);
        else if (!large && p == 0) set((Bw - W) / 2, sbH, -1);
        else if (!large && p == 1) set((Bw - W) / 2, Bh - H, +1);
    } else {
        // Views carry no transform of their own here: the receiver's is the identity.
        r.transform = CGAffineTransformRotate(CGAffineTransformIdentity, float(M_PI));
        // Upside down, the user's top is the receiver's bottom, so corners and signs are mirrored.
        // With a 480 high receiver, H 60 and a bar of 20, position 0 starts at y 400.
        if (large && p == 0) set(Bw - W, Bh - H - sbH, +1);
        else if (large && p == 1) set(Bw - W, 0, -1);
        else if (large && p == 2) set(0, Bh - H - sbH, +1);
        else if (large && p == 3) set(0, 0, -1);
        else if (!large && p == 0) set((Bw - W) / 2, Bh - H - sbH, +1);
        else if (!large && p == 1) set((Bw - W) / 2, 0, -1);
    }
    r.frame = CGRectMake(x, y, W, H);
    r.slideOffset = CGPointMake(0, sign * s);
    return r;
}
