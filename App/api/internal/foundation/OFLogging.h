#pragma once
// Console output gated by one process-wide level: rank 60 for warnings to the
// game's developer, rank 100 for diagnostics. Developer warnings may also show
// as alerts; assertion reports print and may show one alert at a time.
#include <string>

#include "Foundation/NSLog.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"

constexpr int kOFLogRankDeveloperWarning = 60;
constexpr int kOFLogRankDiagnostic = 100;

class OFLogging : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(OFLogging, NSObject)

    static int loggingLevel();
    static void setLoggingLevel(int level);
    // Whether output of that rank prints now.
    static bool shouldLog(int rank) { return loggingLevel() >= rank; }

    static void setShowDeveloperWarnings(bool show);
    // An alert on the main thread when developer warnings are on; from any thread.
    static void developerWarningWithMessage(const std::string& message);
    static void alwaysShowDeveloperWarningWithMessage(const std::string& message);
    // Prints the report; answers true when the caller should stop in the debugger.
    static bool assertFailedWithFile(const char* file, int lineNumber, const char* condition,
                                     const std::string& message);
    static bool isDebuggerAttached();
    // Sends standard error to Documents/log/console-<date>.log (appending).
    // Answers the path, or "" when it could not be opened.
    static std::string redirectOutputToLog();

    static OFLogging* Instance();

    void showDeveloperWarningAlert(NSObject* message);
    void showAssertAlert(NSObject* report);
    bool assertFailed(const char* file, int lineNumber, const char* condition, const std::string& message);
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    bool showDeveloperWarnings() const { return mShowDeveloperWarnings; }
    bool showAssertAlerts() const { return mShowAssertAlerts; }
    UIAlertView* alert() const { return mAlert; }
    ~OFLogging() override;

private:
    Ref<UIAlertView> mAlert;
    bool mShowAssertAlerts = true;
    bool mShowDeveloperWarnings = false;
};

// Prints when the level reaches the rank.
#define OFLog(rank, ...)                                          \
    do {                                                          \
        if (OFLogging::shouldLog(rank)) NSLog(__VA_ARGS__);       \
    } while (0)
