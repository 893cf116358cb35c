/*
 * Takes the program from its command line to its exit status. UIApplicationMain parses the
 * options, sets up the display and the clock from them, makes the application and its delegate by
 * class name, then launches and runs. Each turn of the loop handles events, lays out the windows
 * and runs the main run loop, in that order. Whatever asks for the end just sets a flag; the loop
 * sees it between turns, and the closing hooks run once after the last turn. The lifecycle methods
 * tell the delegate first and then post the matching notification, and checks on the current state
 * keep a repeated event from being reported twice.
 */
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyboard.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessHeap.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "GL/GLDisplay.h"
#include "GL/GLScreenshot.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIApplication, UIResponder,
    cls.method("terminate", &UIApplication::terminate);
    cls.method("setIdleTimerDisabled:", &UIApplication::setIdleTimerDisabled);
    cls.method("statusBarOrientation", &UIApplication::statusBarOrientation);
)

const char* const UIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const UIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const UIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const UIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const UIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

namespace {
// The longest a fixed-step frame waits for another thread's work on its
// answers: far longer than a loopback answer under load, short enough that a
// request that hangs costs a scripted run seconds, not its frames.
constexpr double kBackgroundWorkLimit = 5.0;
// The one application object. UIApplicationMain fills it when a principal class is named;
// otherwise the first call of sharedApplication does.
UIApplication* g_app = nullptr;

// Every application notification goes through here, with the application as the object.
void postApplicationNotification(UIApplication* application, const char* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, application);
}

// The quit signal received, 0 before one. The first ends the loop between
// turns; a second ends the program at once, for a turn that never ends.
// Handlers may run on any thread, two at a time: the count is one atomic.
volatile std::sig_atomic_t g_quitSignal = 0;
std::atomic<int> g_quitSignals{0};
// A signal handler must not take a lock: the thread it interrupts could be holding it, and the
// handler would wait forever.
static_assert(std::atomic<int>::is_always_lock_free);

// Uses just atomics, write and _exit, which are allowed in a signal handler; logging or allocating
// here could deadlock. fetch_add answers the count before the addition, so the first signal sees 0
// and goes on to record itself, and the next sees 1 and ends the program.
extern "C" void onQuitSignal(int signal) {
    if (g_quitSignals.fetch_add(1) > 0) {
        static const char message[] = "UIApplication: second quit signal, ending at once\n";
        ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        // _exit skips destructors and exit handlers, which could hang on whatever the stuck turn
        // holds. SIGINT (2) gives status 130, SIGTERM (15) gives 143.
        _exit(128 + signal);
    }
    // The handler does no more than record the signal; pumpEvents turns it into terminate on the
    // main loop, where delegate hooks may run.
    g_quitSignal = signal;
    static const char message[] = "UIApplication: quitting (signal again to end at once)\n";
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
}

// Our handlers while the application runs, installed before SDL starts (it
// keeps handlers it finds) and the previous ones put back afterwards.
class QuitSignals {
public:
    QuitSignals() {
        // Starts from zero, so that a signal counted in an earlier run does not make the first one
        // of this run end the program at once.
        g_quitSignal = 0;
        g_quitSignals = 0;
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        // With an empty mask the other quit signal can still arrive while the handler runs, so
        // SIGTERM during SIGINT counts as the second.
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        g_quitSignal = 0;
        g_quitSignals = 0;
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// The driver is null when the environment variable is not set, which counts as not headless.
bool headlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

// An override that answers false makes UIApplicationMain terminate the application before its
// first turn.
bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(UIApplication* application, NSObject*) {
    applicationDidFinishLaunching(application);
    return true;
}

// --- options -------------------------------------------------------------------

UIApplicationOptions UIApplicationOptions::parse(int argc, char** argv) {
    // An error does not stop the parsing; the caller must look at `error` before using any other
    // field.
    UIApplicationOptions o;
    // Takes the argument after the option and moves the loop's index past it. For "--frames 10" at
    // index 1 it reads index 2 and leaves i there, so the loop goes on at 3.
    auto value = [&](int& i, const char* name) -> const char* {
        if (i + 1 < argc) return argv[++i];
        o.error = std::string(name) + " needs a value";
        return nullptr;
    };
    // Index 0 matches no option because of the i > 0 tests, so the program name falls through to
    // `remaining`.
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (i > 0 && std::strcmp(a, "--device") == 0) {
            if (const char* v = value(i, a)) {
                const std::vector<std::string> names = UIDevice::profileNames();
                if (std::find(names.begin(), names.end(), v) != names.end()) {
                    o.device = v;
                } else {
                    o.error = NSFormat("unknown device profile %s; the profiles are", v);
                    // Joins the names as a sentence: a, b and c come out as " a, b and c".
                    for (size_t n = 0; n < names.size(); ++n)
                        o.error += (n == 0 ? " " : n + 1 == names.size() ? " and " : ", ") + names[n];
                }
            }
        } else if (i > 0 && std::strcmp(a, "--headless") == 0) {
            o.headless = true;
        } else if (i > 0 && std::strcmp(a, "--fixed-step") == 0) {
            o.fixedStep = true;
        } else if (i > 0 && std::strcmp(a, "--frames") == 0) {
            if (const char* v = value(i, a)) {
                char* end = nullptr;
                // strtol sets errno on overflow but does not clear it on success, so an old ERANGE
                // would reject a good number. The test below also refuses "" (nothing read), "12x"
                // (text left over) and "-1", since a negative count means no limit.
                errno = 0;
                long n = std::strtol(v, &end, 10);
                if (end == v || *end || n < 0 || errno == ERANGE)
                    o.error = NSFormat("--frames needs a count from 0 to %ld", LONG_MAX);
                else o.frames = n;
            }
        } else if (i > 0 && std::strcmp(a, "--touches") == 0) {
            if (const char* v = value(i, a)) o.touches = v;
        } else if (i > 0 && std::strcmp(a, "--screenshot") == 0) {
            if (const char* v = value(i, a)) {
                // The picture is written as PNG; any other name would lie about it.
                if (NSStr::hasSuffix(NSStr::lowercase(v), ".png")) o.screenshot = v;
                else o.error = "--screenshot writes a PNG picture: give a file name ending in .png";
            }
        } else if (i > 0 && std::strcmp(a, "--window-scale") == 0) {
            if (const char* v = value(i, a)) {
                char* end = nullptr;
                float z = std::strtof(v, &end);
                // Written as a negated range so that "nan", which strtof accepts, is refused too:
                // every comparison with it is false.
                if (end == v || *end || !(z > 0 && z <= 16)) o.error = "--window-scale needs a factor above 0 and at most 16";
                else o.windowScale = z;
            }
        } else {
            o.remaining.emplace_back(a);
        }
    }
    // The picture is written when the frame count is reached, so without a count it would not be
    // written at all. An earlier error is kept rather than replaced by this one.
    if (o.error.empty() && !o.screenshot.empty() && o.frames < 0)
        o.error = "--screenshot needs --frames";
    return o;
}

const char* UIApplicationOptions::usage() {
    return "  --device NAME       the device to be: iphone, iphone-retina or ipad (default iphone)\n"
           "  --headless          no window: draw off screen (no display needed)\n"
           "  --fixed-step        every frame advances exactly 1/60 s, as fast as it can\n"
           "  --frames N          quit after N frames\n"
           "  --screenshot FILE   with --frames: write the last frame to FILE, a .png\n"
           "  --window-scale Z    window pixels per landscape point, above 0 and at most 16\n"
           "  --touches FILE      play a touch script: lines \"frame phase id x y\"\n";
}

// --- the application --------------------------------------------------------------

UIApplication* UIApplication::sharedApplication() {
    if (!g_app) g_app = new UIApplication();
    return g_app;
}

void UIApplication::setDelegate(UIApplicationDelegate* delegate) {
    delegate_ = delegate;
    // The delegate type is not an NSObject itself, so the cast looks at the whole object. For a
    // delegate that is not an NSObject it gives null, nothing is retained, and the caller must
    // keep the delegate alive.
    delegateObject_ = dynamic_cast<NSObject*>(delegate);
}

UIWindow* UIApplication::keyWindow() const { return UIWindow::keyWindow(); }

void UIApplication::setStatusBarOrientation(int orientation, bool) {
    // The four orientations are 1 to 4 without a gap, so two comparisons cover them.
    if (orientation < UIInterfaceOrientationPortrait || orientation > UIInterfaceOrientationLandscapeLeft) return;
    statusBarOrientation_ = orientation;
}

// On a 320 by 480 screen, upside down gives (0, 460, 320, 20) and landscape right gives (300, 0,
// 20, 480): the 20 points of depth lie along x in landscape.
CGRect UIApplication::statusBarFrame() const {
    if (statusBarHidden_) return CGRectZero;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const float depth = 20, w = screen.size.width, h = screen.size.height;
    switch (statusBarOrientation_) {
    case UIInterfaceOrientationPortraitUpsideDown: return CGRectMake(0, h - depth, w, depth);
    // Landscape right turns the interface's top to the screen's right edge, left to its left edge.
    case UIInterfaceOrientationLandscapeRight: return CGRectMake(w - depth, 0, depth, h);
    case UIInterfaceOrientationLandscapeLeft: return CGRectMake(0, 0, depth, h);
    default: return CGRectMake(0, 0, w, depth);
    }
}

void UIApplication::setIdleTimerDisabled(bool disabled) {
    idleTimerDisabled_ = disabled;
    // The wish is stored even when SDL's video is not running; the screen saver can be changed
    // only while it is.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (disabled) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

bool UIApplication::launch() {
    NSAutoreleasePool pool;
    // Holds the delegate through its own launch hook, which may set another one.
    Ref<NSObject> keep = delegateObject_;
    bool ok = delegate_ ? delegate_->applicationDidFinishLaunchingWithOptions(this, nullptr) : true;
    // Becomes active even when the hook answered false, so that the closing hooks in
    // finishTermination pair with an activation.
    becomeActive();
    return ok;
}

void UIApplication::becomeActive() {
    if (state_ == UIApplicationStateActive) return;
    // Coming from the background takes two steps: enterForeground reports itself and leaves the
    // state inactive, then activation follows.
    if (state_ == UIApplicationStateBackground) enterForeground();
    // Set before the hook, so the delegate already reads the active state; resignActive changes
    // the state after its hook, which still reads active.
    state_ = UIApplicationStateActive;
    if (delegate_) delegate_->applicationDidBecomeActive(this);
    postApplicationNotification(this, UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    if (state_ != UIApplicationStateActive) return;
    // Touches under way are cancelled before the delegate hears that the application is resigning.
    touchInput_.cancelAll(NSClock::monotonic());
    if (delegate_) delegate_->applicationWillResignActive(this);
    postApplicationNotification(this, UIApplicationWillResignActiveNotification);
    state_ = UIApplicationStateInactive;
}

void UIApplication::enterBackground() {
    // Does nothing unless active, so the delegate hears of resigning first when it has not yet,
    // and not a second time when already inactive.
    resignActive();
    if (state_ == UIApplicationStateBackground) return;
    state_ = UIApplicationStateBackground;
    if (delegate_) delegate_->applicationDidEnterBackground(this);
    postApplicationNotification(this, UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    if (state_ != UIApplicationStateBackground) return;
    if (delegate_) delegate_->applicationWillEnterForeground(this);
    postApplicationNotification(this, UIApplicationWillEnterForegroundNotification);
    // Inactive, not active: becomeActive has to follow, as it does when it calls this itself.
    state_ = UIApplicationStateInactive;
}

void UIApplication::receiveMemoryWarning() {
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(this);
    postApplicationNotification(this, UIApplicationDidReceiveMemoryWarningNotification);
}

void UIApplication::finishTermination() {
    if (terminated_) return;
    // Set before any hook runs, so a hook that calls back in here returns at once.
    terminated_ = true;
    terminating_ = true;
    NSAutoreleasePool pool;
    // Whatever ends the run (the window closed, a signal, terminate) passes
    // through the states a quitting application passes through: the delegate
    // pauses and saves on resigning, marks a clean end on entering the
    // background, then terminates.
    enterBackground();
    if (delegate_) delegate_->applicationWillTerminate(this);
    postApplicationNotification(this, UIApplicationWillTerminateNotification);
}

void UIApplication::handleWindowEvent(int event) {
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: resignActive(); break;
    // Focus gained in the background is ignored and the restore event activates instead. Whichever
    // of the two arrives first after minimising, the delegate hears one activation.
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (state_ == UIApplicationStateInactive) becomeActive();
        break;
    case SDL_WINDOWEVENT_MINIMIZED: enterBackground(); break;
    case SDL_WINDOWEVENT_RESTORED:
        if (state_ == UIApplicationStateBackground) becomeActive();
        break;
    case SDL_WINDOWEVENT_CLOSE: terminate(); break;
    default: break;
    }
}

bool UIApplication::pumpEvents() {
    NSAutoreleasePool pool;
    // Hooks and observers called below may drop their references to the application; this one
    // keeps it alive to the end of the pass.
    Ref<UIApplication> keep(this);
    if (g_quitSignal) terminate();
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (touchInput_.handleSDLEvent(e)) continue;
            if (UIKeyboard::handleSDLEvent(e)) continue;
            // Touches gathered so far are delivered before an event of another kind, so they
            // arrive ahead of a focus loss or minimising that came after them.
            touchInput_.flush();
            switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: terminate(); break;
            case SDL_WINDOWEVENT: handleWindowEvent(e.window.event); break;
            case SDL_APP_WILLENTERBACKGROUND: resignActive(); break;
            case SDL_APP_DIDENTERBACKGROUND: enterBackground(); break;
            case SDL_APP_DIDENTERFOREGROUND: becomeActive(); break;
            case SDL_APP_LOWMEMORY: receiveMemoryWarning(); break;
            default: break;
            }
        }
    }
    touchInput_.flush();
    // Scripted touches go by frames presented, not by turns of the loop: several turns may pass
    // during one frame.
    const long frame = static_cast<long>(GLDisplay::shared().presentedFrameCount());
    if (frameObserver_) frameObserver_(frame);
    if (!touchScript_.finished()) touchScript_.deliverUpTo(frame, touchInput_, NSClock::monotonic());
    return !terminating_;
}

void UIApplication::layoutPass() {
    NSAutoreleasePool pool;
    // Every window shown, not only the key one: a popover's or an alert's
    // window lays its views out too when they change size.
    for (UIWindow* w : UIWindow::windowsOnScreen()) w->layoutIfNeeded();
}

void UIApplication::runIteration(double maxWait) {
    pumpEvents();
    layoutPass();
    NSRunLoop::mainRunLoop()->runOnce(maxWait, runLoopMode_);
    // Checked after the run loop, whose display link produces the frames. With --frames 0 the test
    // holds on the first turn. A run already ending for another reason writes no picture.
    if (options_.frames >= 0 && !terminating_ &&
        GLDisplay::shared().presentedFrameCount() >= static_cast<uint64_t>(options_.frames)) {
        // Cleared so that a failure without a system error can be told apart: errno still 0 is
        // reported as no frame drawn.
        errno = 0;
        if (!options_.screenshot.empty() && !writeFramebufferPNG(options_.screenshot)) {
            const int why = errno;
            NSLog("UIApplication: could not write the screenshot %s: %s", options_.screenshot,
                  why ? std::strerror(why) : "no frame was drawn");
            exitStatus_ = 1;
        }
        terminate();
    }
}

int UIApplication::run() {
    Ref<UIApplication> keep(this);
    while (!terminating_) {
        bool fixed = CADisplayLink::mode() != CADisplayLinkMode::RealTime;
        // Fixed steps do not wait at all. In real time the run loop waits at most about 4 ms, a
        // quarter of a 60 Hz frame, so events are polled several times a frame even when nothing
        // else is due.
        runIteration(fixed ? 0 : 1.0 / 240);
    }
    // Reached even when no turn ran, as after a failed launch, so the delegate still gets its
    // closing hooks.
    finishTermination();
    return exitStatus_;
}

// Answers 2 for a bad option or touch script, and 1 when the display or a class cannot be had. The
// order matters: settings for SDL and the display come before the window opens, and the
// application exists before its touch script and delegate are given to it.
int UIApplicationMain(int argc, char** argv, const std::string& principalClassName,
                      const std::string& delegateClassName) {
    NSProcessHeap::keepFreedMemory();
    NSAutoreleasePool pool;
    UIApplicationOptions options = UIApplicationOptions::parse(argc, argv);
    if (!options.error.empty()) {
        NSLog("UIApplicationMain: %s", options.error);
        return 2;
    }
    if (!options.device.empty() && !UIDevice::selectProfile(options.device)) {
        NSLog("UIApplicationMain: unknown device profile %s", options.device);
        return 2;
    }
    // Asked for by the option or by SDL's own variable.
    const bool headless = options.headless || headlessDriver(std::getenv("SDL_VIDEODRIVER"));
    // SDL reads this variable when its video starts, so it must be set before then; the 1 replaces
    // a value already in the environment.
    if (options.headless) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (options.windowScale > 0) {
        GLDisplayConfig c = GLDisplay::shared().config();
        c.zoom = options.windowScale;
        GLDisplay::shared().configure(c);
    }
    if (!options.screenshot.empty()) {
        GLDisplayConfig c = GLDisplay::shared().config();
        // The screenshot is read after the frame was presented, when the back buffer's contents
        // are no longer defined, so the display has to keep the frame.
        c.keepLastFrame = true;
        GLDisplay::shared().configure(c);
    }
    if (options.fixedStep) {
        CADisplayLink::setMode(CADisplayLinkMode::FixedStep, true);
        // Its frames wait for the answers already asked for: the same run
        // gets them on the same frames, on a busy machine too.
        CADisplayLink::setBackgroundWorkWait(kBackgroundWorkLimit);
    }
    // Lives until this function returns, so the previous handlers come back on each return below
    // as well as after the run.
    QuitSignals quitSignals;

    // A window needs a display; without one SDL would fall back to drawing
    // off screen, and the game would run where nobody sees it.
    if (!headless) {
        GLDisplay& display = GLDisplay::shared();
        if (!display.open()) {
            NSLog("UIApplicationMain: cannot open a window: %s\n"
                  "Is there a display (DISPLAY or WAYLAND_DISPLAY)? Without one, run with --headless.",
                  display.lastError());
            return 1;
        }
        // Opening can succeed on a driver that shows nothing; as that was not asked for, it counts
        // as a failure here.
        if (display.isHeadless()) {
            display.close();
            NSLog("UIApplicationMain: found no display to open a window on.\n"
                  "Run with --headless to play without a window.");
            return 1;
        }
    }

    if (!g_app && !principalClassName.empty()) {
        NSClass* cls = NSClassFromString(principalClassName);
        NSObject* made = cls ? cls->alloc() : nullptr;
        // Stored before init, so that code run by init that asks for sharedApplication gets this
        // object instead of making a second one. It is reset to null when init fails.
        g_app = NSCast<UIApplication>(made);
        if (!g_app || !g_app->init()) {
            NSRelease(made);
            g_app = nullptr;
            NSLog("UIApplicationMain: no application class %s", principalClassName);
            return 1;
        }
    }
    UIApplication* app = UIApplication::sharedApplication();
    app->setOptions(options);
    if (!options.touches.empty()) {
        std::string error;
        if (!app->touchScript().load(options.touches, &error)) {
            NSLog("UIApplicationMain: %s", error);
            return 2;
        }
    }

    NSClass* cls = NSClassFromString(delegateClassName);
    NSObject* made = cls ? cls->alloc() : nullptr;
    auto* delegate = dynamic_cast<UIApplicationDelegate*>(made);
    // The class must exist, be a delegate and initialise; the cast comes first, so init does not
    // run on an object of the wrong kind.
    if (!delegate || !made->init()) {
        NSRelease(made);
        NSLog("UIApplicationMain: no application delegate class %s", delegateClassName);
        return 1;
    }
    app->setDelegate(delegate);
    // Gives up the reference from alloc. It must come after setDelegate has taken its own, or the
    // delegate would be destroyed here.
    made->release();  // the application holds it

    // After a refused launch run takes no turn: it goes straight to the closing hooks and answers
    // the exit status, 0 unless another was set.
    if (!app->launch()) app->terminate();
    return app->run();
}
