#pragma once
// A message with a continue button, shown after an account change or a
// friend import: continue goes back to a chosen screen, runs a given call,
// closes the modal stack, or returns to the stack's root.
#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

class OFShowMessageAndReturnController : public OFViewController {
    NS_CLASS(OFShowMessageAndReturnController, OFViewController)

    ~OFShowMessageAndReturnController() override;

    UIViewController* controllerToPopTo() const { return mControllerToPopTo; }
    void setControllerToPopTo(UIViewController* controller) { mControllerToPopTo = controller; }
    OFInvocation* continueInvocation() const { return mContinueInvocation; }
    void setContinueInvocation(OFInvocation* invocation) { mContinueInvocation = invocation; }
    UILabel* messageLabel() const { return mMessageLabel; }
    UILabel* messageTitleLabel() const { return mMessageTitleLabel; }
    UIButton* continueButton() const { return mContinueButton; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void clickedContinue();

private:
    Ref<UIViewController> mControllerToPopTo;
    Ref<OFInvocation> mContinueInvocation;
    Ref<UILabel> mMessageLabel;
    Ref<UILabel> mMessageTitleLabel;
    Ref<UIButton> mContinueButton;
};
