#pragma once
// Carries a choice sheet's answer back to the web UI's page: the chosen
// option's callback is called as "CB();". Options without a callback, and a
// cancel by the system when no option is the cancel one, call nothing. It
// keeps itself alive while its sheet shows and lets itself go after.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIActionSheet.h"

class OFWebUIController;

class OFWebUIChoiceDelegate : public NSObject, public UIActionSheetDelegate {
    NS_CLASS(OFWebUIChoiceDelegate, NSObject)

    // One callback name per button, in button order ("" for none). Owned:
    // released by itself after the answer.
    static OFWebUIChoiceDelegate* delegateWithNav(OFWebUIController* nav, const std::vector<std::string>& callbacks);
    ~OFWebUIChoiceDelegate() override;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;

    OFWebUIController* webuiController() const { return webuiController_; }
    const std::vector<std::string>& callbacks() const { return callbacks_; }

private:
    Ref<OFWebUIController> webuiController_;
    std::vector<std::string> callbacks_;
};
