/*
 * Closes the keyboard on Return and keeps the owning field visible by shrinking its scroll view
 * while the keyboard is up. Keyboard notifications drive the resizing: showing saves the scroll
 * view's height and reduces it, hiding puts the saved height back. The shown flag pairs the two,
 * so a repeated notification of either kind does nothing. Focus on its own only scrolls.
 */
#include "OFDefaultTextFieldDelegate.h"

#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFDefaultTextField.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScrollView.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFDefaultTextFieldDelegate, NSObject,
    cls.method("_KeyboardDidShow:", &OFDefaultTextFieldDelegate::_KeyboardDidShow);
    cls.method("_KeyboardDidHide:", &OFDefaultTextFieldDelegate::_KeyboardDidHide);
)

bool OFDefaultTextFieldDelegate::init() {
    if (!NSObject::init()) return false;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("_KeyboardDidShow:"), UIKeyboardDidShowNotification, nullptr);
    center->addObserver(this, sel("_KeyboardDidHide:"), UIKeyboardDidHideNotification, nullptr);
    return true;
}

// Ends both registrations made in init, so that the centre does not send to a destroyed object.
OFDefaultTextFieldDelegate::~OFDefaultTextFieldDelegate() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool OFDefaultTextFieldDelegate::textFieldShouldReturn(UITextField* field) {
    if (closeKeyboardOnReturn_ && field) field->resignFirstResponder();
    return true;
}

// Looks only at the field's parent and grandparent; a scroll view further up is not found, and the
// field is then left unmanaged. A result that is not null also means the owner is set, which
// scrollOwnerIntoView relies on.
UIScrollView* OFDefaultTextFieldDelegate::getScrollView() const {
    if (!owner_) return nullptr;
    UIView* parent = owner_->superview();
    if (auto* scroll = dynamic_cast<UIScrollView*>(parent)) return scroll;
    UIView* grandparent = parent ? parent->superview() : nullptr;
    return dynamic_cast<UIScrollView*>(grandparent);
}

void OFDefaultTextFieldDelegate::scrollOwnerIntoView(UIScrollView* scrollView) {
    CGRect frame = owner_->frame();
    UIView* parent = owner_->superview();
    // The rectangle has to be in the scroll view's content coordinates. With a container in
    // between, its origin is added: a field at (10, 20) in a container at (0, 300) becomes (10,
    // 320).
    if (parent && parent != scrollView) {
        frame.origin.x += parent->frame().origin.x;
        frame.origin.y += parent->frame().origin.y;
    }
    scrollView->scrollRectToVisible(frame, true);
}

// Covers a move to this field while the keyboard is already up, when no new resizing takes place.
void OFDefaultTextFieldDelegate::textFieldDidBeginEditing(UITextField* field) {
    (void)field;
    if (!manageScrollViewOnFocus_) return;
    if (UIScrollView* scrollView = getScrollView()) scrollOwnerIntoView(scrollView);
}

void OFDefaultTextFieldDelegate::_KeyboardDidShow(NSNotification* notification) {
    // A second show must not save the already reduced height as the original one.
    if (mIsKeyboardShown) return;
    UIScrollView* scrollView = manageScrollViewOnFocus_ ? getScrollView() : nullptr;
    if (scrollView) {
        const CGSize keyboard = OFGetKeyboardSize(notification ? notification->userInfo() : nullptr);
        CGRect frame = scrollView->frame();
        mViewHeightWithoutKeyboard = frame.size.height;
        UIView* top = VuzoVedev::getTopLevelView();
        const CGPoint origin =
            scrollView->superview() ? scrollView->superview()->convertPointToView(frame.origin, top) : frame.origin;
        // The new height runs from the scroll view's top, measured in the top-level view, down to
        // the keyboard: with a dashboard 480 high, a top at 64 and a keyboard of 216, it is 200.
        frame.size.height = VuzoVedev::getDashboardBounds().size.height - origin.y - keyboard.height;
        UIView::beginAnimations("OFDefaultTextFieldKeyboard", nullptr);
        UIView::setAnimationDuration(kResizeDuration);
        scrollView->setFrame(frame);
        UIView::commitAnimations();
        // Scrolls after the resize, so that the field is brought into the part the keyboard leaves
        // free.
        scrollOwnerIntoView(scrollView);
    }
    mIsKeyboardShown = true;
}

void OFDefaultTextFieldDelegate::_KeyboardDidHide(NSNotification* notification) {
    (void)notification;
    if (!mIsKeyboardShown) return;
    if (UIScrollView* scrollView = manageScrollViewOnFocus_ ? getScrollView() : nullptr) {
        // Starts from the present frame and restores the height alone, so a position or width
        // changed in the meantime is kept.
        CGRect frame = scrollView->frame();
        frame.size.height = mViewHeightWithoutKeyboard;
        UIView::beginAnimations("OFDefaultTextFieldKeyboard", nullptr);
        UIView::setAnimationDuration(kResizeDuration);
        scrollView->setFrame(frame);
        UIView::commitAnimations();
    }
    mIsKeyboardShown = false;
}
