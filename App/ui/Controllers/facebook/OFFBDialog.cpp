/*
 * Puts the login dialog over the right window and, on a large screen, moves it for the keyboard.
 * Both keyboard hooks end in moveUp, where isSlidUp_ keeps a repeated show or hide from moving the
 * dialog twice. All moves go through screenFrame and setScreenFrame, which translate between the
 * turned view's bounds and centre and a rectangle in screen axes.
 */
#include "OFFBDialog.h"

#include <utility>

#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFBDialog, OFFBLoginDialog)

namespace {
constexpr float kSlide = 150;
constexpr float kLandscapeWidth = 400;

bool statusBarIsLandscape() {
    const int o = UIApplication::sharedApplication()->statusBarOrientation();
    return o == UIInterfaceOrientationLandscapeLeft || o == UIInterfaceOrientationLandscapeRight;
}

// The dialog's frame on the screen, its rotation by a quarter turn taken
// into account (the frame of a turned view is its bounds turned).
CGRect screenFrame(const UIView* v) {
    // In landscape, bounds of 400 x 300 centred at (384, 512) give a screen frame of 300 x 400 at
    // (234, 312).
    CGSize size = v->bounds().size;
    if (statusBarIsLandscape()) std::swap(size.width, size.height);
    return CGRectMake(v->center().x - size.width / 2, v->center().y - size.height / 2, size.width, size.height);
}

// The inverse of screenFrame. It sets bounds and centre because a view's own frame is not
// dependable under a rotation.
void setScreenFrame(UIView* v, CGRect frame) {
    CGRect bounds = v->bounds();
    bounds.size = statusBarIsLandscape() ? CGSizeMake(frame.size.height, frame.size.width) : frame.size;
    v->setBounds(bounds);
    v->setCenter(CGPointMake(frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2));
}
}  // namespace

void OFFBDialog::showInView(UIView* view) {
    UIWindow* host = view ? view->window() : nullptr;
    UIWindow* key = UIWindow::keyWindow();
    show();
    // Must follow show(): adding a view to a new superview takes it from the old one.
    if (host && host != key) host->addSubview(this);
    if (VuzoVedev::isLargeScreen() && VuzoVedev::isInLandscapeModeOniPad()) {
        CGRect frame = screenFrame(this);
        frame.size.width = kLandscapeWidth;
        if (VuzoVedev::getDashboardOrientation() == UIInterfaceOrientationLandscapeRight) frame.origin.x += 50;
        setScreenFrame(this, frame);
    }
}

void OFFBDialog::keyboardWillShow(NSNotification* notification) {
    if (!VuzoVedev::isLargeScreen()) {
        OFFBLoginDialog::keyboardWillShow(notification);
        return;
    }
    moveUp(true);
}

void OFFBDialog::keyboardWillHide(NSNotification* notification) {
    if (!VuzoVedev::isLargeScreen()) {
        OFFBLoginDialog::keyboardWillHide(notification);
        return;
    }
    moveUp(false);
}

void OFFBDialog::moveUp(bool up) {
    if (!VuzoVedev::isLargeScreen() || up == isSlidUp_) return;
    isSlidUp_ = up;
    // Hiding reuses the same cases with the sign turned: in portrait, y goes from 300 to 150 on
    // show (d = 150) and back to 300 on hide (d = -150).
    const float d = up ? kSlide : -kSlide;
    CGRect frame = screenFrame(this);
    switch (VuzoVedev::getDashboardOrientation()) {
    case UIInterfaceOrientationPortrait: frame.origin.y -= d; break;
    case UIInterfaceOrientationPortraitUpsideDown: frame.origin.y += d; break;
    case UIInterfaceOrientationLandscapeRight: frame.origin.x += d; break;
    case UIInterfaceOrientationLandscapeLeft: frame.origin.x -= d; break;
    default: return;
    }
    UIView::beginAnimations("", nullptr);
    setScreenFrame(this, frame);
    UIView::commitAnimations();
}
