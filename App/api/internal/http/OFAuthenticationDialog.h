#pragma once
// Asks the player for credentials when a request meets a server or proxy that
// wants them and nothing stored applies: a sheet titled "Login to this secure
// server." (or "... proxy server."), the host, text fields for the user name,
// the password and (for NTLM) the domain, Cancel and Login. Login hands the
// typed credentials to the request and lets it retry; Cancel makes it fail
// with the authentication error. Until one of them happens the request waits.
//
// The sheet is shown as an alert of the view layer (buttons Cancel, Login);
// the text fields are the dialog's own. A test answers it through the
// presentation hook, which sees every dialog right after it is shown.
#include <functional>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITextField.h"

class OFHTTPRequest;

class OFAuthenticationDialog : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFAuthenticationDialog, NSObject)

    // Main thread. The previous dialog is let go.
    static void presentAuthenticationDialogForRequest(OFHTTPRequest* request);
    static void presentProxyAuthenticationDialogForRequest(OFHTTPRequest* request);
    // The dialog presented last (nullptr before any).
    static OFAuthenticationDialog* currentDialog();
    // Called on the main thread with each dialog once it is showing.
    static void setPresentationHook(std::function<void(OFAuthenticationDialog*)> hook);

    void show();
    void loginWithCredentialsFromDialog();
    void cancelAuthenticationFromDialog();

    OFHTTPRequest* request() const { return request_; }
    UIAlertView* loginDialog() const { return loginDialog_; }
    int type() const { return type_; }

    // The table the sheet shows.
    int numberOfSections() const;
    int numberOfRowsInSection(int) const { return 1; }
    std::string titleForHeaderInSection(int section) const;
    std::string titleForFooterInSection(int section) const;
    float heightForHeaderInSection(int section) const { return section == 0 ? 30 : 0; }
    float heightForFooterInSection(int section) const { return section == numberOfSections() - 1 ? 30 : 0; }
    // "User", "Password", "Domain".
    UITextField* textFieldInSection(int section) const;
    std::string placeholderInSection(int section) const;
    std::string title() const;
    std::string hostText() const;

    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    void setRequestAndType(OFHTTPRequest* request, int type);

private:
    bool usesNTLM() const;

    Ref<OFHTTPRequest> request_;
    Ref<UIAlertView> loginDialog_;
    int type_ = 0;
    Ref<UITextField> fields_[3];
    bool answered_ = false;
};
