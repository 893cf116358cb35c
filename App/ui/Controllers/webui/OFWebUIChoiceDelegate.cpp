/*
 * Turns a tap on an action sheet into a script call on the page, using the button's index to look
 * up a callback name.
 */
#include "OFWebUIChoiceDelegate.h"

#include "Foundation/NSStringFormat.h"
#include "OFWebUIController.h"

NS_IMPLEMENT_CLASS(OFWebUIChoiceDelegate, NSObject)

OFWebUIChoiceDelegate* OFWebUIChoiceDelegate::delegateWithNav(OFWebUIController* nav,
                                                              const std::vector<std::string>& callbacks) {
    auto* delegate = NSMake<OFWebUIChoiceDelegate>([](OFWebUIChoiceDelegate* d) { return d->init(); });
    delegate->webuiController_ = nav;
    delegate->callbacks_ = callbacks;
    return delegate;
}

OFWebUIChoiceDelegate::~OFWebUIChoiceDelegate() {
    webuiController_ = nullptr;
    callbacks_.clear();
}

void OFWebUIChoiceDelegate::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) {
    // A system cancel of a sheet without a cancel option comes as -1: nothing was chosen.
    if (buttonIndex >= 0 && static_cast<std::size_t>(buttonIndex) < callbacks_.size() && webuiController_) {
        const std::string& callback = callbacks_[static_cast<std::size_t>(buttonIndex)];
        // The name comes from the page and becomes script, so other text is not run.
        if (OFWebUIController::isCallbackName(callback))
            webuiController_->executeJavascript(NSFormat("%@();", callback));
    }
    // The sheet must forget this object before it goes; autorelease() balances the ownership from
    // NSMake and lets this method finish first.
    sheet->setDelegate(nullptr);
    autorelease();
}
