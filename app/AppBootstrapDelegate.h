#pragma once
// The start-up delegate used until the engine layer brings its own
// ("GameEngineAppDelegate"): it sets up the director the way the engine's
// start-up does and runs a scene that draws a few outlines, so a window or a
// screenshot shows the frame loop at work.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

class AppBootstrapDelegate : public NSObject, public UIApplicationDelegate {
    NS_CLASS(AppBootstrapDelegate, NSObject)

    // Display-link director (timer when refused), an RGB565 view without
    // depth, 2D projection, landscape left, no FPS display, Retina on, iPad
    // content scale 2; then the scene runs.
    void applicationDidFinishLaunching(UIApplication* application) override;
    void applicationWillResignActive(UIApplication* application) override;
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidReceiveMemoryWarning(UIApplication* application) override;
    // Ends the director: scenes exit, caches are purged.
    void applicationWillTerminate(UIApplication* application) override;

    UIWindow* window() const { return window_.get(); }

private:
    Ref<UIWindow> window_;
};
