#pragma once
// The application delegate: sets up the window, the director and its OpenGL
// view, creates the engine singletons and runs the game; then follows the
// application's life (pausing, saving the storage, keeping the crash mark).
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

class EAGLView;

class GameEngineAppDelegate : public NSObject, public UIApplicationDelegate {
    NS_CLASS(GameEngineAppDelegate, NSObject)

    // Device facts first; a window over the screen; the display-link director
    // (the timer one when refused) in portrait while it is set up, 60 frames a
    // second; the view; iPad content scale 2 before the view joins the window;
    // then 2D projection, landscape, no frame rate shown, Retina on, multiple
    // touches; the engine singletons; RGBA8888 textures; no idle dimming; and
    // the game runs.
    void applicationDidFinishLaunching(UIApplication* application) override;
    // A new RGB565 view over the window's bounds, without depth or preserved
    // back buffer or multisampling (autoreleased); nullptr when GL is missing.
    virtual EAGLView* initializeOpenGL();

    // Pause and save.
    void applicationWillResignActive(UIApplication* application) override;
    // Audio back, director resumed.
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationDidReceiveMemoryWarning(UIApplication* application) override;
    // A clean shutdown as far as the crash mark goes; the frame clock stops.
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    // Save, remove the crash mark (unless the background removed it), end the director.
    void applicationWillTerminate(UIApplication* application) override;
    void applicationSignificantTimeChange(UIApplication* application) override;

    UIWindow* window() const { return window_.get(); }
    void setWindow(UIWindow* window) { window_ = window; }

    // Whether the launch reached the engine: before that the hooks leave the
    // storage and the crash mark alone.
    bool launched() const { return launched_; }

private:
    Ref<UIWindow> window_;
    bool launched_ = false;
};
