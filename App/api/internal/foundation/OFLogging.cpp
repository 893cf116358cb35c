/*
 * Prints and shows messages meant for the game's developer. The level is one process-wide atomic,
 * while the alert settings and the current assert alert belong to the object from Instance(). Both
 * kinds of alert are posted to the main thread by selector. A failed assert is printed first, then
 * either stops in the debugger or may post an alert, and mAlert stays set from showing until a
 * button is clicked.
 */
#include "OFLogging.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "Foundation/NSClock.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"

// performSelectorOnMainThread finds these two methods by name, so the strings must match the ones
// given to sel() below.
NS_IMPLEMENT_CLASS(OFLogging, NSObject,
    cls.method("showDeveloperWarningAlert:", &OFLogging::showDeveloperWarningAlert);
    cls.method("showAssertAlert:", &OFLogging::showAssertAlert);
)

namespace {
// Relaxed order is enough because the level guards no other data: a thread may see a change a
// little late, but not a half-written value.
std::atomic<int> gLogLevel{0};
}

int OFLogging::loggingLevel() { return gLogLevel.load(std::memory_order_relaxed); }
void OFLogging::setLoggingLevel(int level) { gLogLevel.store(level, std::memory_order_relaxed); }

OFLogging* OFLogging::Instance() {
    static OFLogging* instance = NSMake<OFLogging>([](OFLogging* o) { return o->init(); });
    return instance;
}

OFLogging::~OFLogging() {
    // An alert still on screen must not call back into a destroyed delegate.
    if (mAlert) mAlert->setDelegate(nullptr);
}

void OFLogging::setShowDeveloperWarnings(bool show) { Instance()->mShowDeveloperWarnings = show; }

void OFLogging::developerWarningWithMessage(const std::string& message) {
    if (!Instance()->mShowDeveloperWarnings) return;
    alwaysShowDeveloperWarningWithMessage(message);
}

void OFLogging::alwaysShowDeveloperWarningWithMessage(const std::string& message) {
    // The last argument asks not to wait, so a caller on another thread goes on before the alert
    // is up.
    Instance()->performSelectorOnMainThread(sel("showDeveloperWarningAlert:"), NSString::stringWithString(message),
                                            false);
}

void OFLogging::showDeveloperWarningAlert(NSObject* message) {
    UIAlertView::alertWithTitle("VuzoVedev Developer Warning", message ? message->description() : "", this, "",
                                {"OK"})
        ->show();
}

bool OFLogging::assertFailedWithFile(const char* file, int lineNumber, const char* condition,
                                     const std::string& message) {
    return Instance()->assertFailed(file, lineNumber, condition, message);
}

bool OFLogging::assertFailed(const char* file, int lineNumber, const char* condition, const std::string& message) {
    std::string path = file ? file : "";
    // Keeps what follows the last slash: "src/ui/Foo.cpp" gives "Foo.cpp". A path without a slash
    // is kept whole.
    std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string report =
        NSFormat("(%s:%d) Assert failed: \"%@\" \"%@\"", last, lineNumber,
                 NSString::stringWithString(condition ? condition : ""), NSString::stringWithString(message));
    NSLog("%s", report);
    // The report is already printed here, so a debugger session gets the text and the stop but no
    // alert.
    if (isDebuggerAttached()) return true;
    if (mAlert || !mShowAssertAlerts) return false;
    performSelectorOnMainThread(sel("showAssertAlert:"), NSString::stringWithString(report), false);
    return false;
}

void OFLogging::showAssertAlert(NSObject* report) {
    if (mAlert) return;  // one at a time, also when two were posted before either showed
    mAlert = UIAlertView::alertWithTitle("Assert Failed", report ? report->description() : "", this,
                                         "Ignore All Asserts", {"OK"});
    mAlert->show();
}

void OFLogging::alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) {
    if (alertView != mAlert.get()) return;  // developer warnings keep no state
    // Index 0 turns assert alerts off for the rest of the process, since nothing sets the flag
    // again; reports still print. Either button clears mAlert, which lets a later failure show its
    // own alert.
    if (buttonIndex == 0) mShowAssertAlerts = false;
    mAlert = nullptr;
}

bool OFLogging::isDebuggerAttached() {
    // The kernel's process record: a non-zero tracer pid means traced.
    std::ifstream status("/proc/self/status");
    if (!status) {
        NSLog("Error determining if program is traced.");
        return false;
    }
    std::string line;
    while (std::getline(status, line)) {
        // The label is ten characters long, so substr(10) leaves the number, and stol skips the
        // tab before it: "TracerPid:\t0" gives 0 and the answer false.
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    }
    NSLog("Error determining if program is traced.");
    return false;
}

std::string OFLogging::redirectOutputToLog() {
    time_t now = time_t(NSDate::date()->timeIntervalSince1970());
    tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%m-%d-%Y-%I-%M-%S", &local);
    std::string dir = NSDocumentsDirectory() + "/log";
    // freopen creates a file but not its directory, so the directory has to be there first.
    NSFileManager::defaultManager()->createDirectoryAtPath(dir, true);
    std::string path = dir + "/console-" + stamp + ".log";
    if (!std::freopen(path.c_str(), "a+", stderr)) return "";
    return path;
}
