#pragma once
// The client's Facebook login dialog. On a large screen it is narrowed while
// the dashboard is in landscape and slides 150 points out of the keyboard's
// way (once, however many times the keyboard says it shows) instead of the
// base dialog's page stretching; on a phone the base dialog's keyboard
// handling stands, and the dialog's own frame never moves for the keyboard.
#include "OFFBLoginDialog.h"

class UIView;

class OFFBDialog : public OFFBLoginDialog {
    NS_CLASS(OFFBDialog, OFFBLoginDialog)

    // Shows over the window that holds `view` (the key window when nullptr).
    void showInView(UIView* view);
    void moveUp(bool up);
    bool isSlidUp() const { return isSlidUp_; }

    void keyboardWillShow(NSNotification* notification) override;
    void keyboardWillHide(NSNotification* notification) override;

private:
    bool isSlidUp_ = false;
};
