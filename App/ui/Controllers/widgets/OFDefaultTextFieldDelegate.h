#pragma once
// The private delegate of a dashboard text field: closes the keyboard on
// Return when asked to, and keeps the field visible above the keyboard by
// shrinking the scroll view the field sits in (its superview or the one above
// that) while the keyboard is up, once per keyboard appearance.
#include "Foundation/NSObject.h"
#include "UIKit/UITextField.h"

class NSNotification;
class OFDefaultTextField;
class UIScrollView;

class OFDefaultTextFieldDelegate : public NSObject, public UITextFieldDelegate {
    NS_CLASS(OFDefaultTextFieldDelegate, NSObject)

    static constexpr double kResizeDuration = 0.3;

    // Observes the keyboard's did-show and did-hide notifications until it goes.
    bool init() override;
    ~OFDefaultTextFieldDelegate() override;

    bool closeKeyboardOnReturn() const { return closeKeyboardOnReturn_; }
    void setCloseKeyboardOnReturn(bool v) { closeKeyboardOnReturn_ = v; }
    bool manageScrollViewOnFocus() const { return manageScrollViewOnFocus_; }
    void setManageScrollViewOnFocus(bool v) { manageScrollViewOnFocus_ = v; }
    // Not retained: the field owns this delegate.
    OFDefaultTextField* owner() const { return owner_; }
    void setOwner(OFDefaultTextField* owner) { owner_ = owner; }
    bool isKeyboardShown() const { return mIsKeyboardShown; }

    bool textFieldShouldReturn(UITextField* field) override;
    void textFieldDidBeginEditing(UITextField* field) override;
    // The owner's superview or the view above it, the first that is a scroll
    // view; nullptr when neither is.
    UIScrollView* getScrollView() const;

    void _KeyboardDidShow(NSNotification* notification);
    void _KeyboardDidHide(NSNotification* notification);

private:
    // The owner's frame in the scroll view's coordinates.
    void scrollOwnerIntoView(UIScrollView* scrollView);

    bool closeKeyboardOnReturn_ = false;
    bool manageScrollViewOnFocus_ = false;
    OFDefaultTextField* owner_ = nullptr;
    float mViewHeightWithoutKeyboard = 0;
    bool mIsKeyboardShown = false;
};
