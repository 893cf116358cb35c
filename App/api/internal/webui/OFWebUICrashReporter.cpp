/*
 * Asks the user whether to report damaged web files and resets the cache whatever the answer. The
 * reporter keeps itself alive from showing the alert until the button callback, which sends,
 * resets, tells the delegate and gives that reference up, in this order.
 */
#include "OFWebUICrashReporter.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFXPRequest.h"
#include "OFWebUICrashReporterDelegate.h"
#include "OFWebViewManifestService.h"

NS_IMPLEMENT_CLASS(OFWebUICrashReporter, NSObject)

void OFWebUICrashReporter::send(const std::vector<std::string>& badPaths) {
    NSMutableArray* paths = NSMutableArray::array();
    for (const auto& path : badPaths) paths->addObject(NSString::stringWithString(path));
    OFXPRequest* request = OFXPRequest::postRequestWithPath(
        "/webui/crash_report", NSDictionary::dictionaryWithObject(paths, "bad_sha1"));
    // A device is enough: the screen that failed may come before any login.
    request->setRequiresUserSession(false);
    request->execute();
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
    // Index 0 is the cancel button "No", index 1 the first other title "Yes". The paths are read
    // before the reset touches the cache.
    if (buttonIndex == 1) send(OFWebViewManifestService::sha1Errors());
    OFWebViewManifestService::resetCache();
    if (delegate_) delegate_->crashReporterFinished();
    // The alert must not keep a pointer to the reporter, which the release on the next line may
    // destroy; no member may be touched after it.
    alert_->setDelegate(nullptr);
    release();
}
