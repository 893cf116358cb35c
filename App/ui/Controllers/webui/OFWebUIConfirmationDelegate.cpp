/*
 * Turns the tapped button of an alert into a true or false argument for a callback in the page.
 */
#include "OFWebUIConfirmationDelegate.h"

#include "Foundation/NSStringFormat.h"
#include "OFWebUIController.h"

NS_IMPLEMENT_CLASS(OFWebUIConfirmationDelegate, NSObject)

OFWebUIConfirmationDelegate* OFWebUIConfirmationDelegate::delegateWithNav(OFWebUIController* nav,
                                                                          const std::string& cb) {
    auto* delegate = NSMake<OFWebUIConfirmationDelegate>([](OFWebUIConfirmationDelegate* d) { return d->init(); });
    delegate->webNav_ = nav;
    delegate->cb_ = cb;
    return delegate;
}

OFWebUIConfirmationDelegate::~OFWebUIConfirmationDelegate() {
    webNav_ = nullptr;
    cb_.clear();
}

void OFWebUIConfirmationDelegate::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    if (webNav_ && OFWebUIController::isCallbackName(cb_)) {
        // With the cancel button at 0, a tap on 1 gives true, while 0 and a system dismissal at -1
        // give false.
        const bool positive = buttonIndex >= 0 && buttonIndex != alertView->cancelButtonIndex();
        webNav_->executeJavascript(NSFormat("%@(%@);", cb_, std::string(positive ? "true" : "false")));
    }
    // Detached first, so the alert keeps no pointer to an object about to be released.
    alertView->setDelegate(nullptr);
    autorelease();
}
