/*
 * Brings the application up in a fixed order and then passes its life-cycle events on to the
 * director, storage, audio, statistics and crash mark. launched_ joins the two halves: it is set
 * once the view and the engine exist, and the later hooks return at once while it is false. Those
 * hooks work in pairs: resign pauses and become-active resumes, while entering the background
 * stops the frame clock and removes the crash mark, and returning restores both.
 */
#include "GameEngineAppDelegate.h"

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "GL/GLDisplay.h"
#include "GL/GLES.h"
#include "GameEngineAudio.h"
#include "GameEngineBase.h"
#include "GameEngineControlsDump.h"
#include "GameEngineCrashHandler.h"
#include "GameEngineDevice.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "VuzoVedev.h"
#include "ccContentScale.h"

NS_IMPLEMENT_CLASS(GameEngineAppDelegate, NSObject)

namespace {
// The selector is tested first because a device object without userInterfaceIdiom could not answer
// the second call; such a device counts as no iPad.
bool deviceIsPad() {
    UIDevice* device = UIDevice::currentDevice();
    return device->respondsToSelector(sel("userInterfaceIdiom")) &&
           device->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}
}  // namespace

void GameEngineAppDelegate::applicationDidFinishLaunching(UIApplication* application) {
    // Called for its effect of creating the singleton; the result is not needed.
    GameEngineDevice::Instance();
    if (deviceIsPad()) {
        // The 2D engine keeps its own iPad content scale, so this always holds.
        NSAssert(UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad,
                 "scene2d source doesn't use modified content scale factor, did you forget to patch scene2d after "
                 "updating? Check 'Best practices' documentation");
    }

    window_ = Ref<UIWindow>::adopt(
        NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); }));

    // The director's type has to be chosen before the first sharedDirector call, which creates the
    // director.
    if (!CCDirector::setDirectorType(kCCDirectorKindDisplayLink)) CCDirector::setDirectorType(kCCDirectorKindTimer);
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->setDeviceOrientation(kCCOrientationPortrait);
    director->setAnimationInterval(1.0 / 60);

    EAGLView* view = initializeOpenGL();
    if (!view) {
        NSLog("GameEngineAppDelegate: cannot make the OpenGL ES view: %s\n"
              "It needs OpenGL ES 1.1 through GLX or EGL (Mesa; scripts/install-deps installs it) and, without --headless, "
              "a display.",
              GLDisplay::shared().lastError());
        // launched_ is still false here, so the terminate hook that follows does not save a
        // storage the launch never set up.
        application->terminateWithStatus(1);
        return;
    }
    director->setOpenGLView(view);
    if (deviceIsPad()) ccContentScaleFactorPad = 2.0f;

    window_->addSubview(view);
    GameEngineControlsDump::installFromEnvironment();
    window_->makeKeyAndVisible();
    // Reading the error also clears it, so one left over from making the view is not blamed on
    // later GL calls.
    glGetError();

    // Projection and Retina mode are applied to the director's view, so they come after
    // setOpenGLView.
    director->setProjection(kCCProjection2D);
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    director->setDisplayFPS(false);
    director->enableRetinaDisplay(true);
    view->setMultipleTouchEnabled(true);

    GameEngineBase* engine = GameEngineBase::Instance();
    // Set before runGame, so a life-cycle event that arrives while the game is starting is already
    // handled.
    launched_ = true;

    // The default format applies to textures created from here on, so it is set before the game
    // runs.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexturePixelFormat_RGBA8888);
    application->setIdleTimerDisabled(true);
    engine->runGame();
}

EAGLView* GameEngineAppDelegate::initializeOpenGL() {
    return EAGLView::viewWithFrame(window_->bounds(), kEAGLColorFormatRGB565, 0, false, nullptr, false, 0);
}

void GameEngineAppDelegate::applicationWillResignActive(UIApplication*) {
    if (!launched_) return;
    CCDirector::sharedDirector()->pause();
    // Saved already at this point because the system may end a suspended application without
    // calling the terminate hook.
    GameEngineStorage::Instance()->save();
}

void GameEngineAppDelegate::applicationDidBecomeActive(UIApplication*) {
    if (!launched_) return;
    GameEngineStatistics::Instance()->updateStatistics();
    // This merely opens the window in which the audio's tick may bring the music back; the tick
    // does the resuming.
    GameEngineAudio::Instance()->applicationDidBecomeActive();
    CCDirector::sharedDirector()->resume();
}

void GameEngineAppDelegate::applicationDidReceiveMemoryWarning(UIApplication*) {
    if (!launched_) return;
    CCDirector::sharedDirector()->purgeCachedData();
}

void GameEngineAppDelegate::applicationDidEnterBackground(UIApplication*) {
    if (!launched_) return;
    // A process ended while in the background is thereby not taken for a crash at the next start.
    // applicationWillEnterForeground sets the mark again.
    GameEngineCrashHandler::Instance()->markAsCleanShutdown();
    CCDirector::sharedDirector()->stopAnimation();
}

void GameEngineAppDelegate::applicationWillEnterForeground(UIApplication*) {
    if (!launched_) return;
    GameEngineCrashHandler::Instance()->markAsCrashStart();
    CCDirector::sharedDirector()->startAnimation();
}

void GameEngineAppDelegate::applicationWillTerminate(UIApplication* application) {
    if (!launched_) return;
    GameEngineStorage::Instance()->save();
    // The social client writes its user options and stops its threads.
    VuzoVedev::shutdown();
    // Entering the background removed the mark already: removing it again
    // would log a failure at every ordinary quit.
    if (!application || application->applicationState() != UIApplicationStateBackground)
        GameEngineCrashHandler::Instance()->markAsCleanShutdown();
    // Ending the director comes last, after the storage and the social client have finished their
    // work.
    CCDirector::sharedDirector()->end();
}

void GameEngineAppDelegate::applicationSignificantTimeChange(UIApplication*) {
    if (!launched_) return;
    // The clock may have jumped, and the next frame would otherwise take the jump for elapsed
    // time.
    CCDirector::sharedDirector()->setNextDeltaTimeZero(true);
}
