#pragma once
// The base of the forms that log the player in or link another credential to
// the account. After a successful submission it either links (the credential
// flag is set) or logs in again (local credentials dropped, a new bootstrap),
// then runs the completion invocation, pushes the form's completion screen,
// or leaves the account flow.
#include <string>

#include "Foundation/Ref.h"
#include "OFFormControllerHelper.h"
#include "OFInvocation.h"

class UIView;

class OFAccountSetupBaseController : public OFFormControllerHelper {
    NS_CLASS(OFAccountSetupBaseController, OFFormControllerHelper)

    ~OFAccountSetupBaseController() override;

    OFInvocation* onCompletionInvocation() const { return mOnCompletionInvocation; }
    void setOnCompletionInvocation(OFInvocation* invocation) { mOnCompletionInvocation = invocation; }
    OFInvocation* onCancelInvocation() const { return mOnCancelInvocation; }
    void setOnCancelInvocation(OFInvocation* invocation) { mOnCancelInvocation = invocation; }
    bool addingAdditionalCredential() const { return mAddingAdditionalCredential; }
    void setAddingAdditionalCredential(bool adding) { mAddingAdditionalCredential = adding; }
    UIView* privacyDisclosure() const { return mPrivacyDisclosure; }

    // --- what the forms override ----------------------------------------------------
    // The screen pushed when the flow is done; nullptr leaves the flow.
    virtual UIViewController* controllerToPushOnCompletion() { return nullptr; }
    // A link that needs a second submission answers NO until then.
    virtual bool isComplete() { return true; }
    // "" bootstraps as the device's account.
    virtual std::string overrideUserIdToBootstrapWith() { return ""; }
    virtual UIViewController* getControllerToPopTo();

    void addHiddenParameters(OFISerializer* parameterStream) override;
    void onFormSubmitted(NSObject* resources) override;

    // "ShowMessageAndReturn" telling whom the player is now logged in as.
    static UIViewController* getStandardLoggedInController();
    // A "ShowMessageAndReturn" with these texts, its back button hidden.
    static UIViewController* messageController(const std::string& message, const std::string& titleLabel,
                                               const std::string& title);

    void pushCompletionControllerOrPopOut();
    void popOutOfAccountFlow();
    virtual void cancelSetup();
    // The navigation controller is shown as a modal screen.
    bool isInsideModal() const;

    void onBootstrapDone(NSObject* ignored);
    void onBootstrapFailed(NSObject* ignored);

    // A failed login after a good submission: the text of the failed login.
    static constexpr const char* kBootstrapFailedMessage =
        "VuzoVedev was unable to log you in at this time.  Some features will be unavailable until the next "
        "time you are online.";

private:
    Ref<OFInvocation> mOnCompletionInvocation;
    Ref<OFInvocation> mOnCancelInvocation;
    bool mAddingAdditionalCredential = false;
    Ref<UIView> mPrivacyDisclosure;
};
