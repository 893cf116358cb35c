#pragma once
// The Connect login dialog: shows the login page of the login host
// ("/login.php") and, when the page answers "fbconnect://success?auth_token=T",
// turns T into a session (a signed "facebook.auth.getSession", or a GET to
// the session proxy), begins and resumes it, and closes with success. A
// success address without a token leaves the dialog open; closing before the
// session is connected tells the session's delegates `sessionDidNotLogin`.
#include <string>

#include "Foundation/Ref.h"
#include "OFFBRequest.h"
#include "OFFBRequestDelegate.h"
#include "OFTFBDialog.h"

class OFFBLoginDialog : public OFTFBDialog, public OFFBRequestDelegate {
    NS_CLASS(OFFBLoginDialog, OFTFBDialog)

    bool initWithSession(OFFBSession* session) override;
    ~OFFBLoginDialog() override;

    void load() override;
    void loadLoginPage();
    void dialogDidSucceed(const std::string& url) override;
    void dialogWillDisappear() override;
    void connectToGetSession(const std::string& token);

    // The token exchange running, nullptr when none.
    OFFBRequest* getSessionRequest() const { return getSessionRequest_; }

    void requestDidLoad(OFFBRequest* request, NSObject* result) override;
    void requestDidFailWithError(OFFBRequest* request, NSError* error) override;

private:
    void releaseRequest();
    Ref<OFFBRequest> getSessionRequest_;
};
