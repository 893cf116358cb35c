/*
 * Connects the player's Facebook account, either to log in or to link it as a further credential.
 * When the screen appears it logs out of any earlier Facebook session, creates a new one with
 * itself as delegate and opens a login dialog. A login stores the user id and session, closes the
 * dialog, runs a hook and may open a second dialog asking for posting permission. Success there
 * submits the form with a flag that switches its address. Dialogs, session and alert call back
 * into this object, so it detaches from them before they or it go away.
 */
#include "OFFacebookAccountController.h"

#include "Foundation/NSError.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "OFFBDialog.h"
#include "OFFBPermissionDialog.h"
#include "OFFBSession.h"
#include "OFISerializer.h"
#include "OFImageLoader.h"
#include "OFSettings.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFacebookAccountController, OFAccountSetupBaseController,
    cls.field("fbLoggedInStatusImageView", &OFFacebookAccountController::mFbLoggedInStatusImageView);
    cls.method("setGetPostingPermission:", &OFFacebookAccountController::setGetPostingPermission);
    cls.method("setSkipLoginOnAppear:", &OFFacebookAccountController::setSkipLoginOnAppear);
    cls.method("promptToLogin", &OFFacebookAccountController::promptToLogin);
)

namespace {
// Only web pages leave for the system browser; any other scheme a page
// offers could start another program.
bool isFacebookAccountWebAddress(const std::string& url) {
    NSURL* parsed = NSURL::URLWithString(url);
    if (!parsed || parsed->host().empty()) return false;
    std::string scheme = parsed->scheme();
    // Schemes are case-insensitive, so "HTTPS" must match too. The cast to unsigned char matters
    // because tolower is undefined for negative char values. A "tel:" address has no host and is
    // already refused above.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}
}  // namespace

OFFacebookAccountController::~OFFacebookAccountController() {
    // The session, the dialogs and the alert all hold this object as their delegate, so each link
    // is cut here; a late callback would otherwise reach a destroyed controller.
    stopListeningToSession();
    if (mLoginDialog) mLoginDialog->setDelegate(nullptr);
    // A permission page left behind would answer nobody.
    closePermissionDialog();
    if (mLinkAlert && mLinkAlert->delegate() == this) mLinkAlert->setDelegate(nullptr);
}

// --- the form -------------------------------------------------------------------------

void OFFacebookAccountController::addHiddenParameters(OFISerializer* parameterStream) {
    OFAccountSetupBaseController::addHiddenParameters(parameterStream);
    parameterStream->ioNSStringToKey("credential_type", "fbconnect");
    // After logoutFromFacebook the id is 0 and the session null, so these two parameters become
    // "0" and an empty string.
    parameterStream->ioNSStringToKey("credential[fbuid]", std::to_string(static_cast<long long>(mFbuid)));
    parameterStream->ioNSStringToKey("credential[session_key]", mFbSession ? mFbSession->sessionKey() : std::string());
    if (addingAdditionalCredential()) parameterStream->ioNSStringToKey("enable_stream_integration", "true");
    if (mUpdateServerPostingPermissions)
        parameterStream->ioNSStringToKey("credential[has_extended_credentials]", "true");
}

std::string OFFacebookAccountController::getFormSubmissionUrl() {
    // The permission flag is tested first and wins over linking: with both set, the form goes to
    // extended_credentials.xml, not users_credentials.xml. With neither set it is a plain login to
    // session.xml.
    if (mUpdateServerPostingPermissions) return "extended_credentials.xml";
    return addingAdditionalCredential() ? "users_credentials.xml" : "session.xml";
}

std::string OFFacebookAccountController::singularResourceName() {
    return addingAdditionalCredential() ? "users_credential" : "credential";
}

std::string OFFacebookAccountController::getLoadingScreenText() {
    return addingAdditionalCredential() ? "Connecting To Facebook" : "Logging In To VuzoVedev";
}

bool OFFacebookAccountController::shouldUseOAuth() {
    // Only the plain login goes without OAuth; linking and the permission update both act on an
    // existing account.
    return addingAdditionalCredential() || mUpdateServerPostingPermissions;
}

void OFFacebookAccountController::onFormSubmitted(NSObject* resources) {
    // The base handler may leave the flow and release this controller, and the flag is still
    // written after it returns.
    Ref<OFFacebookAccountController> keep(this);
    OFAccountSetupBaseController::onFormSubmitted(resources);
    // Reset after the base handler, so the virtual methods it may call still see which submission
    // this was. Left set, the next submission would go to extended_credentials.xml again.
    mUpdateServerPostingPermissions = false;
}

void OFFacebookAccountController::onPresentingErrorDialog() {
    OFAccountSetupBaseController::onPresentingErrorDialog();
    mUpdateServerPostingPermissions = false;
    // Starts over with a fresh login; promptToLogin discards the stored id and session first.
    promptToLogin();
}

// --- the screen -----------------------------------------------------------------------

void OFFacebookAccountController::viewDidLoad() {
    OFAccountSetupBaseController::viewDidLoad();
    navigationItem()->setHidesBackButton(true);
}

void OFFacebookAccountController::viewWillAppear(bool animated) {
    OFAccountSetupBaseController::viewWillAppear(animated);
    if (mFbLoggedInStatusImageView) mFbLoggedInStatusImageView->setImage(OFImageLoader::loadImage(kStatusFailureImage));
    // Paired with the FullscreenFrameOff notification in viewWillDisappear; keep the two in step.
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOn", nullptr);
}

void OFFacebookAccountController::viewDidAppear(bool animated) {
    OFAccountSetupBaseController::viewDidAppear(animated);
    if (!mSkipLoginOnAppear) promptToLogin();
}

void OFFacebookAccountController::viewWillDisappear(bool animated) {
    Ref<OFFacebookAccountController> keep(this);
    closeLoginDialog();
    OFAccountSetupBaseController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName("OFNSNotificationFullscreenFrameOff", nullptr);
}

// --- Facebook -------------------------------------------------------------------------

void OFFacebookAccountController::promptToLogin() {
    // An open dialog means a login is already under way, so a second prompt, such as one from a
    // repeated appearance, changes nothing.
    if (mLoginDialog) return;
    Ref<OFFacebookAccountController> keep(this);
    // Logging out first makes the dialog begin without the credentials of an earlier login.
    logoutFromFacebook();
    OFSettings* settings = OFSettings::instance();
    stopListeningToSession();
    OFFBSession* session = OFFBSession::sessionForApplicationWithProxy(
        settings->getSetting("facebook-application-key"),
        settings->getSetting("facebook-callback-url") + "fbconnect/get_session", this);
    if (!session) return;
    // Remembered apart from mFbSession, which is set only after a login, so the delegate entry can
    // be removed even when the player never logs in.
    mListenedSession = session;
    mLoginDialog = Ref<OFFBDialog>::adopt(NSMake<OFFBDialog>([&](OFFBDialog* d) { return d->initWithSession(session); }));
    if (!mLoginDialog) return;
    mLoginDialog->setDelegate(this);
    if (VuzoVedev::isLargeScreen()) mLoginDialog->showInView(view());
    else mLoginDialog->show();
}

void OFFacebookAccountController::stopListeningToSession() {
    if (!mListenedSession) return;
    auto& delegates = mListenedSession->delegates();
    std::erase(delegates, static_cast<OFFBSessionDelegate*>(this));
    mListenedSession = nullptr;
}

void OFFacebookAccountController::closeLoginDialog() {
    stopListeningToSession();
    if (!mLoginDialog) return;
    // The local reference keeps the dialog alive while the member is already null. With the
    // delegate cleared as well, dismissing it cannot call back into this controller or close it
    // twice.
    Ref<OFFBDialog> dialog = mLoginDialog;
    mLoginDialog = nullptr;
    dialog->setDelegate(nullptr);
    dialog->dismissWithSuccess(false, true);
}

void OFFacebookAccountController::closePermissionDialog() {
    if (!mPermissionDialog) return;
    Ref<OFFBPermissionDialog> dialog = mPermissionDialog;
    mPermissionDialog = nullptr;
    dialog->setDelegate(nullptr);
    dialog->dismissWithSuccess(false, false);
}

void OFFacebookAccountController::logoutFromFacebook() {
    // Without a session of its own the controller logs out of the shared one, so a login made
    // elsewhere is ended too.
    OFFBSession* session = mFbSession ? mFbSession.get() : OFFBSession::session();
    if (session) session->logout();
    mFbuid = 0;
    mFbSession = nullptr;
}

void OFFacebookAccountController::sessionDidLogin(OFFBSession* session, uint64_t uid) {
    Ref<OFFacebookAccountController> keep(this);
    // The id and session are stored before the hook runs, because a form submitted from there
    // reads both in addHiddenParameters.
    mFbuid = uid;
    mFbSession = session;
    if (mFbLoggedInStatusImageView) mFbLoggedInStatusImageView->setImage(OFImageLoader::loadImage(kStatusSuccessImage));
    closeLoginDialog();
    _sessionDidLogin(session, uid);
    // The permission page is opened only on request, and not while one is already open.
    if (!mGetPostingPermission || mPermissionDialog) return;
    mPermissionDialog = Ref<OFFBPermissionDialog>::adopt(
        NSMake<OFFBPermissionDialog>([&](OFFBPermissionDialog* d) { return d->initWithSession(session); }));
    if (!mPermissionDialog) return;
    mPermissionDialog->setDelegate(this);
    mPermissionDialog->setPermission("publish_stream");
    mPermissionDialog->show();
}

// Does nothing here; it is the point where a derived class can act on a login, after the dialog
// has closed and before the permission page opens.
void OFFacebookAccountController::_sessionDidLogin(OFFBSession*, uint64_t) {}

void OFFacebookAccountController::dialogDidSucceed(OFTFBDialog* dialog) {
    // Success of the login dialog is ignored because sessionDidLogin handles it. What passes is
    // the permission page, whose success submits the form to extended_credentials.xml.
    if (dialog == mLoginDialog.get() || !dialog) return;
    Ref<OFFacebookAccountController> keep(this);
    if (dialog == mPermissionDialog.get()) mPermissionDialog = nullptr;
    mUpdateServerPostingPermissions = true;
    onSubmitForm(nullptr);
}

// Cancelling either dialog submits nothing and leaves this screen in place; the stored id and
// session are not touched.
void OFFacebookAccountController::dialogDidCancel(OFTFBDialog* dialog) {
    Ref<OFFacebookAccountController> keep(this);
    if (dialog == mPermissionDialog.get()) mPermissionDialog = nullptr;
    closeLoginDialog();
}

void OFFacebookAccountController::dialogDidFailWithError(OFTFBDialog* dialog, NSError* error) {
    Ref<OFFacebookAccountController> keep(this);
    if (dialog == mPermissionDialog.get()) mPermissionDialog = nullptr;
    // The engine's text (a host name that did not resolve, a code) is for the log.
    NSLog("Facebook's page failed: %@", error ? error->localizedDescription() : std::string("no error"));
    displayError("Can't reach Facebook. Check your connection and try again.");
}

void OFFacebookAccountController::displayError(const std::string& message) {
    Ref<OFFacebookAccountController> keep(this);
    closeLoginDialog();
    UIAlertView::alertWithTitle("Facebook Connect Error", message, nullptr, "Ok", {})->show();
    // Pops only when this screen is on top, since otherwise the call would remove some other
    // screen.
    if (UINavigationController* nav = navigationController(); nav && nav->topViewController() == this)
        nav->popViewControllerAnimated(true);
}

bool OFFacebookAccountController::dialogShouldOpenURLInExternalBrowser(OFTFBDialog*, const std::string& url) {
    mUrlToLaunch = url;
    NSURL* parsed = NSURL::URLWithString(url);
    const std::string host = parsed ? parsed->host() : std::string();
    // A second link replaces the first question, so the earlier alert is detached; its answer
    // would otherwise be applied to the new address.
    if (mLinkAlert && mLinkAlert->delegate() == this) mLinkAlert->setDelegate(nullptr);
    mLinkAlert = UIAlertView::alertWithTitle(
        "Open Link In Safari", "Exit " + VuzoVedev::applicationDisplayName() + " and open " + host + " in Safari?",
        this, "Cancel", {"Open Link"});
    mLinkAlert->show();
    // The dialog never follows a link itself: the player's answer decides.
    return false;
}

void OFFacebookAccountController::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    // Answers from an alert other than the current one are ignored.
    if (alertView != mLinkAlert.get()) return;
    mLinkAlert = nullptr;
    // Copied and cleared before use, so each question can open its address once at most. Index 0
    // is Cancel and 1 is "Open Link"; even after a yes, the address must be http or https with a
    // host.
    const std::string url = mUrlToLaunch;
    mUrlToLaunch.clear();
    if (buttonIndex == 1 && isFacebookAccountWebAddress(url)) UIApplication::sharedApplication()->openURL(url);
}
