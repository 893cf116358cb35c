#pragma once
// The dashboard's text field. Asking it to close the keyboard on Return or to
// keep itself visible above the keyboard installs its private delegate
// (OFDefaultTextFieldDelegate), made once; without one both read NO.
#include "Foundation/Ref.h"
#include "UIKit/UITextField.h"

#include "OFDefaultTextFieldDelegate.h"

class OFDefaultTextField : public UITextField {
    NS_CLASS(OFDefaultTextField, UITextField)

    bool init() override;
    bool initWithFrame(CGRect frame) override;
    bool initWithCoder(NSCoder* coder) override;
    ~OFDefaultTextField() override;

    void setCloseKeyboardOnReturn(bool value);
    void setManageScrollViewOnFocus(bool value);
    bool closeKeyboardOnReturn() const;
    bool manageScrollViewOnFocus() const;

    // Makes the private delegate once and installs it as the field's delegate.
    void createIntermediateDelegate();
    OFDefaultTextFieldDelegate* intermediateDelegate() const { return intermediateDelegate_.get(); }

private:
    void _commonInit() {}

    Ref<OFDefaultTextFieldDelegate> intermediateDelegate_;
};
