#pragma once
// The application object, its delegate and the main loop.
//
// UIApplicationMain(argc, argv, principal, delegateClassName) makes the
// delegate from its class name (registered with NS_IMPLEMENT_CLASS; the class
// derives from NSObject and UIApplicationDelegate), calls its launch hook,
// makes the application active and runs the loop until the application
// terminates. Each turn of the loop pumps SDL events (touches, window focus,
// minimising, quitting), runs the layout pass of the key window, then runs the
// main NSRunLoop for its ready tasks and due timers (the display link among
// them), every step inside an autorelease pool.
//
// Command-line options it understands (others are left to the program; see
// UIApplicationOptions::usage):
//   --device NAME       device profile (UIDevice): iphone, iphone-retina, ipad
//   --headless          no window on screen (SDL's offscreen driver)
//   --fixed-step        display refreshes as fast as possible, each 1/60 s
//                       later in timestamps and in NSClock's wall clock
//   --frames N          terminate after N presented frames
//   --screenshot PATH   with --frames: write the last frame as a PNG first
//   --window-scale Z    window pixels per landscape point
//   --touches FILE      a touch script (UITouchScript)
//
// Without --headless a window needs a display: when SDL finds none (or only
// its offscreen driver, unasked), the application says so and exits 1.
// SIGINT and SIGTERM end the loop after the current turn, as closing the
// window does; a second one ends the program at once (exit status 128 + the
// signal).
//
// Lifecycle (window focus and minimising): active -> resign active
// (focus lost) -> inactive -> become active (focus gained); minimising resigns
// active and enters the background; restoring enters the foreground and
// becomes active. Quitting (closing the window, SIGINT or SIGTERM, terminate)
// resigns active and enters the background when not already there, then
// calls applicationWillTerminate once, at the end of the loop.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UITouchScript.h"

class UIApplication;
class UIWindow;

// The notification names the application posts.
extern const char* const UIApplicationWillResignActiveNotification;
extern const char* const UIApplicationDidBecomeActiveNotification;
extern const char* const UIApplicationDidEnterBackgroundNotification;
extern const char* const UIApplicationWillEnterForegroundNotification;
extern const char* const UIApplicationWillTerminateNotification;
extern const char* const UIApplicationDidReceiveMemoryWarningNotification;

// The application delegate protocol; every hook is optional.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(UIApplication*) {}
    // By default calls applicationDidFinishLaunching and answers true.
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication* application, NSObject* options);
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication*) {}
    virtual void applicationSignificantTimeChange(UIApplication*) {}
};

enum UIApplicationState { UIApplicationStateActive = 0, UIApplicationStateInactive = 1, UIApplicationStateBackground = 2 };

// Interface orientations (the status bar's); note that landscape left and
// right are the device orientations' right and left.
enum UIInterfaceOrientation {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

struct UIApplicationOptions {
    std::string device;
    bool headless = false;
    bool fixedStep = false;
    long frames = -1;  // -1: no limit
    std::string screenshot;
    float windowScale = 0;
    std::string touches;  // a touch script (see UITouchScript)
    // What the options did not take, program name first.
    std::vector<std::string> remaining;
    std::string error;  // set when an option was malformed

    static UIApplicationOptions parse(int argc, char** argv);
    // One line per option above, for a program's usage text.
    static const char* usage();
};

class UIApplication : public UIResponder {
    NS_CLASS(UIApplication, UIResponder)

    static UIApplication* sharedApplication();

    // The delegate is retained when it is an object.
    UIApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(UIApplicationDelegate* delegate);

    UIApplicationState applicationState() const { return state_; }
    UIWindow* keyWindow() const;
    // The interface orientation the status bar shows (alerts, sheets and the
    // keyboard follow it). Values other than the four orientations are ignored.
    int statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(int orientation, bool animated = false);
    // Hidden from the start: a game takes the whole screen.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    void setStatusBarHidden(bool hidden, bool animated) {
        (void)animated;
        statusBarHidden_ = hidden;
    }
    // The status bar in screen (portrait) points, 20 points deep along the
    // edge that is the top in its orientation; zero while it is hidden.
    CGRect statusBarFrame() const;
    long applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(long n) { badgeNumber_ = n; }

    // The mode the loop runs the main run loop in (the default mode; the
    // tracking mode while a finger drags a scroll view).
    const std::string& runLoopMode() const { return runLoopMode_; }
    void setRunLoopMode(const std::string& mode) { runLoopMode_ = mode; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);

    // Opens an address. One of the program's own schemes (see
    // setHandlerForOwnScheme) goes to its handler and never leaves the
    // program. Otherwise only "http:", "https:" and "mailto:" addresses are
    // handed to the desktop: `xdg-open` runs with it when one is on the PATH,
    // else it is logged; with an opener set (tests), the opener gets it
    // instead. Any other scheme, or text that is not an absolute address (no
    // scheme, control characters), is refused and logged. Answers whether the
    // address was handled or handed on. Every part of the program opens
    // addresses through here.
    bool openURL(const std::string& url);
    using URLOpener = std::function<bool(const std::string& url)>;
    // Replaces the opener; answers the previous one. An empty one restores
    // the desktop's.
    static URLOpener setURLOpener(URLOpener opener);
    // Makes `scheme` (any case) one of the program's own: openURL hands its
    // addresses to `handler`. An empty handler removes it.
    static void setHandlerForOwnScheme(const std::string& scheme, URLOpener handler);

    const UIApplicationOptions& options() const { return options_; }
    void setOptions(const UIApplicationOptions& options) { options_ = options; }
    UITouchInput& touchInput() { return touchInput_; }
    UITouchScript& touchScript() { return touchScript_; }
    // Called with the frame count before each frame's scripted touches are
    // delivered (the random player's view of the controls is printed there).
    void setFrameObserver(std::function<void(long frame)> observer) { frameObserver_ = std::move(observer); }

    // Launch: the delegate's launch hook, then active.
    bool launch();
    // One pass over the pending SDL events, then delivery of the touches.
    // Answers false once the application is terminating.
    bool pumpEvents();
    // Lays out the key window's views that asked for it.
    void layoutPass();
    // One turn of the loop, waiting at most `maxWait` seconds for the run loop.
    void runIteration(double maxWait);
    // Runs turns until terminate; then applicationWillTerminate. Answers the
    // exit status (non-zero when a requested screenshot failed).
    int run();
    // Asks the loop to end after the current turn.
    void terminate() { terminating_ = true; }
    // The same, with the status run() answers (a launch that failed).
    void terminateWithStatus(int status) {
        exitStatus_ = status;
        terminating_ = true;
    }
    bool isTerminating() const { return terminating_; }

    // Lifecycle transitions (SDL window events call them; tests may too).
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // The delegate's hook and the notification; tests post one through here.
    void receiveMemoryWarning();
    // Resign active and enter the background where not yet done, then
    // applicationWillTerminate; once.
    void finishTermination();


private:
    void handleWindowEvent(int event);

    Ref<NSObject> delegateObject_;
    UIApplicationDelegate* delegate_ = nullptr;
    UIApplicationState state_ = UIApplicationStateInactive;
    int statusBarOrientation_ = UIInterfaceOrientationPortrait;
    bool statusBarHidden_ = true;
    long badgeNumber_ = 0;
    std::string runLoopMode_ = "kCFRunLoopDefaultMode";
    bool idleTimerDisabled_ = false;
    bool terminating_ = false;
    bool terminated_ = false;
    int exitStatus_ = 0;
    UIApplicationOptions options_;
    UITouchInput touchInput_;
    UITouchScript touchScript_;
    std::function<void(long frame)> frameObserver_;
};

// Creates the application (of the principal class when named, else
// UIApplication) and the delegate by class name, launches and runs. Answers
// the exit status: 0, or non-zero when the options or the delegate class are
// wrong or a requested screenshot could not be written.
int UIApplicationMain(int argc, char** argv, const std::string& principalClassName,
                      const std::string& delegateClassName);
