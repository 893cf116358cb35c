#include "OFWebUICrashReporter.h"

#include <mutex>

#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFFormDataRequest.h"
#include "OFSettings.h"
#include "OFWebUICrashReporterDelegate.h"
#include "OFWebViewManifestService.h"

NS_IMPLEMENT_CLASS(OFWebUICrashReporter, NSObject)

namespace {
std::mutex gSenderLock;
OFWebUICrashReporter::Sender gSender;

void sendPlainForm(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string url = OFSettings::instance()->getSetting("server-url") + path;
    OFFormDataRequest* request = OFFormDataRequest::requestWithURL(NSURL::URLWithString(url));
    if (!request) return;
    request->setRequestMethod("POST");
    request->setPostFormat(OFURLEncodedPostFormat);
    for (const auto& [key, value] : fields) request->addPostValue(NSString::stringWithString(value), key);
    request->startAsynchronous();
}
}  // namespace

void OFWebUICrashReporter::setSender(Sender sender) {
    std::lock_guard<std::mutex> guard(gSenderLock);
    gSender = std::move(sender);
}

void OFWebUICrashReporter::send(const std::vector<std::string>& badPaths) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& path : badPaths) fields.emplace_back("bad_sha1[]", path);
    Sender sender;
    {
        std::lock_guard<std::mutex> guard(gSenderLock);
        sender = gSender;
    }
    if (sender) sender("webui/crash_report", fields);
    else sendPlainForm("webui/crash_report", fields);
}

bool OFWebUICrashReporter::initWithDelegate(OFWebUICrashReporterDelegate* delegate) {
    delegate_ = delegate;
    alert_ = UIAlertView::alertWithTitle("Rivor initialization failed",
                                         "Unable to display the screen. Send crash information to Rivor?", this, "No",
                                         {"Yes"});
    // The alert does not retain its delegate; the reporter lives until answered.
    retain();
    alert_->show();
    return true;
}

void OFWebUICrashReporter::alertViewClickedButtonAtIndex(UIAlertView*, int buttonIndex) {
    if (buttonIndex == 1) send(OFWebViewManifestService::sha1Errors());
    OFWebViewManifestService::resetCache();
    if (delegate_) delegate_->crashReporterFinished();
    alert_->setDelegate(nullptr);
    release();
}
