#pragma once
// Asks Facebook for posting permission on the player's linked account
// ("FacebookExtendedCredential"): only the Connect dialogs show; once the
// player is in and has granted it, the permission is stored on the server
// and the caller hears success. A Facebook error or a refused store answers
// failure, a closed dialog cancel.
#include "Foundation/Ref.h"
#include "OFExtendedCredentialController.h"
#include "OFFacebookAccountController.h"
#include "OFInvocation.h"

class OFFacebookExtendedCredentialController : public OFFacebookAccountController, public OFExtendedCredentialController {
    NS_CLASS(OFFacebookExtendedCredentialController, OFFacebookAccountController)

    ~OFFacebookExtendedCredentialController() override;

    OFInvocation* onSuccess() const { return mOnSuccess; }
    OFInvocation* onFailure() const { return mOnFailure; }
    OFInvocation* onCancel() const { return mOnCancel; }

    std::string singularResourceName() override { return "credential"; }
    // The screen itself never shows: its dialogs are all the player sees.
    bool shouldShowLoadingScreenWhileSubmitting() override { return false; }
    void getExtendedCredentials(OFInvocation* onSuccess, OFInvocation* onFailure, OFInvocation* onCancel) override;
    void displayError(const std::string& message) override;
    void onFormSubmitted(NSObject* resources) override;
    // A refused store reaches the caller, not another login.
    void onPresentingErrorDialog() override;
    void dialogDidCancel(OFTFBDialog* dialog) override;

private:
    Ref<OFInvocation> mOnSuccess;
    Ref<OFInvocation> mOnFailure;
    Ref<OFInvocation> mOnCancel;
};
