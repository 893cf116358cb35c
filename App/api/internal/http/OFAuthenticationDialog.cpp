/*
 * Shows a login alert for a waiting request and passes the answer back to it. Presenting creates a
 * dialog, records it as the current one, binds it to the request with type 0 for a server or 1 for
 * a proxy, shows it and then calls the hook. The type decides which scheme, host and credential
 * setters are used. The answer, from the alert or from the two FromDialog methods, ends in one
 * handler that retries or cancels the request.
 */
#include "OFAuthenticationDialog.h"

#include <mutex>

#include "OFHTTPRequest.h"

NS_IMPLEMENT_CLASS(OFAuthenticationDialog, NSObject)

namespace {
std::mutex& dialogLock() {
    // Allocated and not freed, so the lock stays usable while other statics are destroyed at exit.
    static std::mutex* lock = new std::mutex();
    return *lock;
}
Ref<OFAuthenticationDialog>& sharedDialog() {
    static Ref<OFAuthenticationDialog>* dialog = new Ref<OFAuthenticationDialog>();
    return *dialog;
}
std::function<void(OFAuthenticationDialog*)>& hook() {
    static auto* h = new std::function<void(OFAuthenticationDialog*)>();
    return *h;
}

// The lock covers only the swap of the shared dialog. Holding it during the hook would deadlock a
// hook that calls currentDialog(), since the mutex is not recursive. The local reference keeps
// this dialog alive even if the hook presents another.
void present(OFHTTPRequest* request, int type) {
    Ref<OFAuthenticationDialog> dialog;
    {
        std::lock_guard<std::mutex> g(dialogLock());
        dialog = Ref<OFAuthenticationDialog>::adopt(NSMake<OFAuthenticationDialog>([](OFAuthenticationDialog* d) { return d->init(); }));
        sharedDialog() = dialog;
    }
    dialog->setRequestAndType(request, type);
    dialog->show();
    if (hook()) hook()(dialog);
}
}  // namespace

void OFAuthenticationDialog::presentAuthenticationDialogForRequest(OFHTTPRequest* request) { present(request, 0); }
void OFAuthenticationDialog::presentProxyAuthenticationDialogForRequest(OFHTTPRequest* request) { present(request, 1); }

OFAuthenticationDialog* OFAuthenticationDialog::currentDialog() {
    std::lock_guard<std::mutex> g(dialogLock());
    return sharedDialog();
}

void OFAuthenticationDialog::setPresentationHook(std::function<void(OFAuthenticationDialog*)> h) { hook() = std::move(h); }

void OFAuthenticationDialog::setRequestAndType(OFHTTPRequest* request, int type) {
    request_ = request;
    type_ = type;
}

bool OFAuthenticationDialog::usesNTLM() const {
    if (!request_) return false;
    return (type_ == 1 ? request_->proxyAuthenticationScheme() : request_->authenticationScheme()) == "NTLM";
}

// The third section is the domain, which only NTLM asks for.
int OFAuthenticationDialog::numberOfSections() const { return usesNTLM() ? 3 : 2; }

std::string OFAuthenticationDialog::titleForHeaderInSection(int section) const {
    return section == 0 && request_ ? request_->authenticationRealm() : "";
}

std::string OFAuthenticationDialog::titleForFooterInSection(int section) const {
    // Only the last section has a footer: index 1, or index 2 under NTLM.
    if (section != numberOfSections() - 1 || !request_) return "";
    bool clear = request_->authenticationScheme() == "Basic" && request_->url() && request_->url()->scheme() != "https";
    return clear ? "Password will be sent in the clear." : "Password will be sent securely.";
}

UITextField* OFAuthenticationDialog::textFieldInSection(int section) const {
    // The section count is at most 3, the size of fields_. The fields are null until show()
    // creates them.
    return section >= 0 && section < numberOfSections() ? fields_[section].get() : nullptr;
}

std::string OFAuthenticationDialog::placeholderInSection(int section) const {
    static const char* names[] = {"User", "Password", "Domain"};
    return section >= 0 && section < 3 ? names[section] : "";
}

std::string OFAuthenticationDialog::title() const {
    return type_ == 1 ? "Login to this secure proxy server." : "Login to this secure server.";
}

std::string OFAuthenticationDialog::hostText() const {
    if (!request_) return "";
    return type_ == 1 ? request_->proxyHost() : (request_->url() ? request_->url()->host() : "");
}

void OFAuthenticationDialog::show() {
    // All three fields are created whatever the scheme, so the handler can read the domain field
    // whenever NTLM applies.
    for (auto& f : fields_) f = Ref<UITextField>::adopt(NSMake<UITextField>([](UITextField* t) { return t->init(); }));
    loginDialog_ = UIAlertView::alertWithTitle(title(), hostText(), this, "Cancel", {"Login"});
    loginDialog_->show();
}

void OFAuthenticationDialog::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    // The flag is not reset, so a dialog passes on one answer and ignores later clicks.
    if (answered_) return;
    answered_ = true;
    // Retrying may present a new dialog, which replaces the shared reference to this one; the
    // local references keep both dialog and request alive until the handler returns.
    Ref<OFAuthenticationDialog> keep(this);
    Ref<OFHTTPRequest> request = request_;
    if (!request) return;
    // Cancel is button 0 and Login is button 1; any index other than 1 cancels.
    if (buttonIndex == 1) {
        std::string user = fields_[0]->text(), pass = fields_[1]->text();
        if (type_ == 1) {
            request->setProxyUsername(user);
            request->setProxyPassword(pass);
            if (usesNTLM()) request->setProxyDomain(fields_[2]->text());
        } else {
            request->setUsername(user);
            request->setPassword(pass);
            if (usesNTLM()) request->setDomain(fields_[2]->text());
        }
        // The credentials must be set before the retry that uses them.
        request->retryUsingSuppliedCredentials();
    } else {
        request->cancelAuthentication();
    }
}

void OFAuthenticationDialog::loginWithCredentialsFromDialog() {
    // A visible alert is dismissed with the Login index; without one the handler is called
    // directly, so the request still gets its answer.
    if (loginDialog_ && loginDialog_->isVisible()) loginDialog_->dismissWithClickedButtonIndex(1, true);
    else alertViewClickedButtonAtIndex(loginDialog_, 1);
}

void OFAuthenticationDialog::cancelAuthenticationFromDialog() {
    if (loginDialog_ && loginDialog_->isVisible()) loginDialog_->dismissWithClickedButtonIndex(0, true);
    else alertViewClickedButtonAtIndex(loginDialog_, 0);
}
