/*
 * Carries a choice's index from the touch event to the list's dismissWithAnswer, which tells the
 * delegate and closes the list.
 */
#include "OFChoiceButton.h"

#include "OFChoiceListController.h"
#include "UIKit/UIColor.h"

NS_IMPLEMENT_CLASS(OFChoiceButton, UIButton,
    cls.method("processButton", &OFChoiceButton::processButton);
)

bool OFChoiceButton::initWithList(OFChoiceListController* list, const std::string& title, int value) {
    if (!UIButton::initWithFrame(CGRectZero)) return false;
    controller_ = list;
    returnValue_ = value;
    setTitle(title, UIControlStateNormal);
    setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    addTarget(this, sel("processButton"), UIControlEventTouchUpInside);
    return true;
}

void OFChoiceButton::processButton() {
    // A button set up with a null list ignores the press.
    if (controller_) controller_->dismissWithAnswer(returnValue_);
}
