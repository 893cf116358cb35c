#pragma once
// Asks for the Twitter password the server needs to post for the player
// ("TwitterExtendedCredential"), shown as a modal form over the dashboard.
// Success and cancel close the form and answer once it has gone; a refused
// password answers failure at once and leaves the form up to try again.
#include "Foundation/Ref.h"
#include "OFExtendedCredentialController.h"
#include "OFFormControllerHelper.h"
#include "OFInvocation.h"

class OFTwitterExtendedCredentialController : public OFFormControllerHelper, public OFExtendedCredentialController {
    NS_CLASS(OFTwitterExtendedCredentialController, OFFormControllerHelper)

    // The answer waits for the modal's slide out.
    static constexpr double kAnswerDelay = 0.35;

    ~OFTwitterExtendedCredentialController() override;

    OFInvocation* onSuccess() const { return mOnSuccess; }
    OFInvocation* onFailure() const { return mOnFailure; }
    OFInvocation* onCancel() const { return mOnCancel; }

    std::string getFormSubmissionUrl() override { return "extended_credentials.xml"; }
    std::string singularResourceName() override { return "credential"; }
    void cancel();
    void onFormSubmitted(NSObject* resources) override;
    void onPresentingErrorDialog() override;
    void dismiss();
    void addHiddenParameters(OFISerializer* parameterStream) override;
    void populateViewDataMap(NSMutableDictionary* dataMap) override;
    void getExtendedCredentials(OFInvocation* onSuccess, OFInvocation* onFailure, OFInvocation* onCancel) override;
    void viewWillAppear(bool animated) override;

private:
    Ref<OFInvocation> mOnSuccess;
    Ref<OFInvocation> mOnFailure;
    Ref<OFInvocation> mOnCancel;
};
