#pragma once
// The native approval screen ("UserRivorApproval"): the game's name over
// what the network does, a button to use it, one to go without, and the
// service's terms in the in-app browser. The answer goes to VuzoVedev, which
// records it and goes on with the intro flow.
#include <string>

#include "Foundation/Ref.h"
#include "OFInvocation.h"
#include "OFViewController.h"
#include "UIKit/UILabel.h"

class OFUserRivorApprovalController : public OFViewController {
    NS_CLASS(OFUserRivorApprovalController, OFViewController)

    ~OFUserRivorApprovalController() override;

    // Makes this screen the client's approval prompt (the screens' library
    // does it when it starts).
    static void install();
    // The prompt: this screen as the root of a new stack (bar and background
    // hidden) in a new intro container, laid over the game or, with the
    // dashboard's hub open, over the hub. false when the screen cannot be made
    // or there is no window to show it on.
    static bool presentApprovalFlow(OFInvocation* approved, OFInvocation* denied);

    UILabel* appNameLabel() const { return mAppNameLabel; }
    void setAppNameLabel(UILabel* label) { mAppNameLabel = label; }
    OFInvocation* approvedInvocation() const { return mApprovedInvocation; }
    void setApprovedInvocation(OFInvocation* invocation) { mApprovedInvocation = invocation; }
    OFInvocation* deniedInvocation() const { return mDeniedInvocation; }
    void setDeniedInvocation(OFInvocation* invocation) { mDeniedInvocation = invocation; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clickedUseRivor();
    void clickedDontUseRivor();
    void onTerms();
    // Error screens back on and the flow closed.
    void dismiss();

    // The service's terms: "tos.iphone" on the deployment's server.
    static std::string termsAddress();

private:
    Ref<UILabel> mAppNameLabel;
    Ref<OFInvocation> mApprovedInvocation;
    Ref<OFInvocation> mDeniedInvocation;
};
