#pragma once
// Shown when a web screen cannot boot: offers to send the server the paths of
// cached files whose content no longer matches the local manifest, then
// resets the cache to its seed either way.
//
// The report is a signed POST to "/webui/crash_report" with one "bad_sha1[]"
// field per path; its answer is not awaited.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"

class OFWebUICrashReporterDelegate;

class OFWebUICrashReporter : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFWebUICrashReporter, NSObject)

public:
    // Shows the alert (main thread); the delegate is not retained.
    bool initWithDelegate(OFWebUICrashReporterDelegate* delegate);
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;
    UIAlertView* alert() const { return alert_; }

    static void send(const std::vector<std::string>& badPaths);

private:
    OFWebUICrashReporterDelegate* delegate_ = nullptr;
    Ref<UIAlertView> alert_;
};
