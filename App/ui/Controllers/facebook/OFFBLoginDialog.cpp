/*
 * Runs the login in two steps: the login page yields a token, and a request with this dialog as
 * its delegate trades the token for a session. Control passes from dialogDidSucceed to
 * connectToGetSession, then to requestDidLoad or requestDidFailWithError, which close the dialog.
 * getSessionRequest_ holds the one exchange in progress, and releaseRequest ends it on every way
 * out.
 */
#include "OFFBLoginDialog.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSError.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFFBConnectAnswer.h"

NS_IMPLEMENT_CLASS(OFFBLoginDialog, OFTFBDialog)

namespace {
std::string loginPageURL() {
    std::string root = OFFBSession::loginURL();
    // Without this, a root ending in a slash would give "//login.php".
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/login.php";
}
}  // namespace

bool OFFBLoginDialog::initWithSession(OFFBSession* session) { return OFTFBDialog::initWithSession(session); }

OFFBLoginDialog::~OFFBLoginDialog() { releaseRequest(); }

void OFFBLoginDialog::releaseRequest() {
    if (!getSessionRequest_) return;
    // The delegate is cleared before cancel so that the ending request cannot call back into this
    // dialog.
    getSessionRequest_->setDelegate(nullptr);
    getSessionRequest_->cancel();
    getSessionRequest_ = nullptr;
}

void OFFBLoginDialog::load() { loadLoginPage(); }

void OFFBLoginDialog::loadLoginPage() {
    loadURL(loginPageURL(), "GET",
            {{"fbconnect", "1"},
             {"connect_display", "touch"},
             {"api_key", session() ? session()->apiKey() : std::string()},
             {"next", "fbconnect://success"}},
            {});
}

void OFFBLoginDialog::dialogDidSucceed(const std::string& url) {
    std::string token;
    if (OFFBConnectAnswer::authToken(url, &token)) connectToGetSession(token);
}

void OFFBLoginDialog::connectToGetSession(const std::string& token) {
    if (!session()) return;
    // A second success address starts over: the earlier exchange is dropped and only the latest
    // token counts.
    releaseRequest();
    getSessionRequest_ = OFFBRequest::requestWithSession(session(), this);
    NSMutableDictionary* params = NSMutableDictionary::dictionary();
    params->setObject(NSString::stringWithString(token), "auth_token");
    if (session()->apiSecret().empty()) params->setObject(NSString::stringWithString("1"), "generate_session_secret");
    if (!session()->getSessionProxy().empty())
        getSessionRequest_->post(session()->getSessionProxy(), params);
    else
        getSessionRequest_->call("facebook.auth.getSession", params);
}

void OFFBLoginDialog::requestDidLoad(OFFBRequest*, NSObject* result) {
    // Keeps the dialog alive until the method returns, even if the dismissal drops the last other
    // reference.
    Ref<OFFBLoginDialog> hold(this);
    OFFBConnectAnswer::Session answer;
    // Read before releaseRequest, so nothing below depends on the reply outliving its request.
    const bool ok = OFFBConnectAnswer::sessionFromReply(result, &answer);
    releaseRequest();
    if (!ok) {
        dismissWithError(NSError::errorWithDomain(
                             "facebook", 0,
                             NSDictionary::dictionaryWithObject(NSString::stringWithString("The reply holds no session"),
                                                                NSLocalizedDescriptionKey)), true);
        return;
    }
    // The session must be begun and resumed before the dismissal, because dialogWillDisappear
    // cancels the login of a session that is not connected.
    session()->begin(answer.uid, answer.key, answer.secret, answer.expires);
    session()->resume();
    dismissWithSuccess(true, true);
}

void OFFBLoginDialog::requestDidFailWithError(OFFBRequest*, NSError* error) {
    Ref<OFFBLoginDialog> hold(this);
    // Holds the error past releaseRequest, as the request may have been its owner.
    Ref<NSError> keep(error);
    releaseRequest();
    dismissWithError(error, true);
}

void OFFBLoginDialog::dialogWillDisappear() {
    // Takes the focus from the page's email field, so the keyboard does not outstay the dialog.
    if (webView()) webView()->stringByEvaluatingJavaScriptFromString("email.blur();");
    releaseRequest();
    if (session() && !session()->isConnected()) session()->cancelLogin();
}
