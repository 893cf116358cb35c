#pragma once
// Carries a confirmation's answer back to the web UI's page: "CB(true);" for
// the positive button, "CB(false);" for the negative one. It keeps itself
// alive while its alert shows and lets itself go after the answer.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"

class OFWebUIController;

class OFWebUIConfirmationDelegate : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFWebUIConfirmationDelegate, NSObject)

    // Owned by the caller's alert: released by itself after the answer.
    static OFWebUIConfirmationDelegate* delegateWithNav(OFWebUIController* nav, const std::string& cb);
    ~OFWebUIConfirmationDelegate() override;
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    OFWebUIController* webNav() const { return webNav_; }
    const std::string& cb() const { return cb_; }

private:
    Ref<OFWebUIController> webNav_;
    std::string cb_;
};
