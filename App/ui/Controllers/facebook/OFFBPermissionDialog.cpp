#include "OFFBPermissionDialog.h"

NS_IMPLEMENT_CLASS(OFFBPermissionDialog, OFFBLoginDialog,
    cls.method("redirectToLoginDelayed", &OFFBPermissionDialog::redirectToLoginDelayed);
)

namespace {
std::string permissionPageURL() {
    std::string root = OFFBSession::loginURL();
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/connect/prompt_permission.php";
}
}  // namespace

bool OFFBPermissionDialog::initWithSession(OFFBSession* session) { return OFFBLoginDialog::initWithSession(session); }

OFFBPermissionDialog::~OFFBPermissionDialog() {
    if (redirectTimer_) redirectTimer_->invalidate();
}

void OFFBPermissionDialog::load() {
    OFFBSession* s = session();
    loadURL(permissionPageURL(), "GET",
            {{"display", "touch"},
             {"api_key", s ? s->apiKey() : std::string()},
             {"session_key", s ? s->sessionKey() : std::string()},
             {"ext_perm", permission_},
             {"next", "fbconnect:success"},
             {"cancel", "fbconnect:cancel"}},
            {});
}

void OFFBPermissionDialog::dialogDidSucceed(const std::string& url) {
    if (permission_ == "offline_access") {
        // The grant itself: back through the login page for a session that has it.
        if (url == "fbconnect:success") {
            redirectToLogin();
            return;
        }
        // The login page's answer afterwards.
        OFFBLoginDialog::dialogDidSucceed(url);
        return;
    }
    dismissWithSuccess(true, true);
}

void OFFBPermissionDialog::redirectToLogin() {
    if (redirectTimer_) return;
    // Not from inside the page's navigation question: a load started there
    // would be stopped by the refusal that follows.
    redirectTimer_ = NSTimer::scheduledTimerWithTimeInterval(0.01, this, sel("redirectToLoginDelayed"), nullptr, false);
}

void OFFBPermissionDialog::redirectToLoginDelayed() {
    redirectTimer_ = nullptr;
    OFFBLoginDialog::load();
}
