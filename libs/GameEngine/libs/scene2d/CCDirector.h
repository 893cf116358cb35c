#pragma once
// The one object that owns the running screen: the scene stack and the
// running scene, one frame at a time (delta time, scheduler tick, scene
// switch, drawing, buffer swap), the GL projection, the frames-per-second
// counter and the process-wide content scale.
//
// CCDirector is the platform-neutral base; CCDirectorIOS adds orientation,
// content scale, projections and the frame body; four kinds differ only in
// what calls the frame body (CCDirectorTimer, CCDirectorDisplayLink,
// CCDirectorFast, CCDirectorFastThreaded). Every director the accessors make
// is one of these kinds, so sharedDirector() answers the iOS director.
//
// Scene changes (run, push, replace, pop) take effect at the next frame,
// after that frame's scheduler tick.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCNode;
class CCScene;
class CCTransitionScene;
class CCDirectorIOS;
class EAGLView;

// What setDirectorType() takes: what calls the frame body.
using ccDirectorKind = int;
constexpr ccDirectorKind kCCDirectorKindTimer = 0;         // a repeating NSTimer
constexpr ccDirectorKind kCCDirectorKindFast = 1;          // a loop of its own on the main thread
constexpr ccDirectorKind kCCDirectorKindFastThreaded = 2;  // a thread handing frames to the main thread
constexpr ccDirectorKind kCCDirectorKindDisplayLink = 3;   // a CADisplayLink at the display's refresh

// The device orientation; 3 and 4 swap width and height of the window size.
using ccOrientation = int;
constexpr ccOrientation kCCOrientationPortrait = 1;
constexpr ccOrientation kCCOrientationPortraitUpsideDown = 2;
constexpr ccOrientation kCCOrientationLandscapeLeft = 3;
constexpr ccOrientation kCCOrientationLandscapeRight = 4;

using ccProjectionMode = int;
constexpr ccProjectionMode kCCProjection2D = 0;      // orthographic, one unit per pixel
constexpr ccProjectionMode kCCProjection3D = 1;      // 60 degree perspective (the value after init)
constexpr ccProjectionMode kCCProjectionCustom = 2;  // the projection delegate sets it up

// A custom projection (projection mode 2).
class CCProjectionProtocol {
public:
    virtual ~CCProjectionProtocol() = default;
    virtual void updateProjection() = 0;
};

class CCDirector : public NSObject {
    NS_CLASS(CCDirector, NSObject)

    // The one director; the first call makes a CCDirectorTimer. Each kind's
    // class has its own sharedDirector() that makes that kind instead; a
    // director that exists already is answered whatever its kind.
    static CCDirectorIOS* sharedDirector();
    // Asks for a kind: refuses the display link (false, nothing made) on a
    // system older than 3.1; otherwise the kind's sharedDirector() and true.
    // Asserts "Unknown director type" above 3.
    static bool setDirectorType(ccDirectorKind kind);
    // The class of the kind used when none is asked for (CCDirectorTimer).
    static NSClass* defaultDirector();
    // Releases the director (after end(), for tests and shutdown); the next
    // accessor call makes a new one.
    static void purgeSharedDirector();

    // A second director while one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCDirector();
    ~CCDirector() override;
    bool init() override;

    // --- scene stack ---
    // Asserts "Argument must be non-nil" and "You can't run an scene if another
    // Scene is running. Use replaceScene or pushScene instead"; pushes and starts.
    virtual void runWithScene(CCScene* scene);
    // Suspends the running scene (no cleanup) and shows the new one.
    virtual void pushScene(CCScene* scene);
    // The top scene goes (with cleanup) for the new one. Asserts "Argument must
    // be non-nil" and, on an empty stack, "A running Scene is needed".
    virtual void replaceScene(CCScene* scene);
    // Asserts "A running Scene is needed". The last scene popped ends the director.
    virtual void popScene();
    // No scenes, animation stopped, caches purged, the view released.
    virtual void end();
    // The switch to nextScene_, at the next frame (internal).
    void setNextScene();
    // Ends the running transition without its remaining effect (a scene
    // change was asked for meanwhile); its incoming scene becomes the running one.
    void endTransitionAtOnce(CCTransitionScene* transition);
    CCScene* runningScene() const { return runningScene_.get(); }
    // The scene the next frame switches to; nullptr when none was asked for.
    CCScene* nextScene() const { return nextScene_; }
    // The stack, bottom first (read only).
    NSArray* scenesStack() const { return scenesStack_.get(); }

    // --- loop ---
    virtual void startAnimation() {}
    virtual void stopAnimation() {}
    virtual void setAnimationInterval(double interval) { (void)interval; }
    double animationInterval() const { return animationInterval_; }
    // The frame body; empty in the base.
    virtual void drawScene() {}
    void calculateDeltaTime();
    // The delta time of the current frame, in seconds.
    float deltaTime() const { return dt; }
    // Redraws at 4 frames a second without ticking the scheduler.
    void pause();
    void resume();
    bool isPaused() const { return isPaused_; }
    bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }

    // --- view and GL ---
    EAGLView* openGLView() const { return openGLView_.get(); }
    // Asserts "OpenGLView must be non-nil".
    virtual void setOpenGLView(EAGLView* view);
    // Blending, depth test, projection, clear colour, the FPS label. Asserts
    // "openGLView_ must be initialized".
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    ccProjectionMode projection() const { return projection_; }
    virtual void setProjection(ccProjectionMode projection) { (void)projection; }
    virtual void reshapeProjection(CGSize newWindowSize);
    CCProjectionProtocol* projectionDelegate() const { return projectionDelegate_; }
    // Retained when it is an object.
    void setProjectionDelegate(CCProjectionProtocol* delegate);
    // The eye distance of the 3D projection: pixel height / 1.1566.
    float getZEye() const;

    // --- sizes and coordinates ---
    // In points, orientation-swapped by the iOS director.
    virtual CGSize winSize() const { return winSizeInPoints_; }
    virtual CGSize winSizeInPixels() const { return winSizeInPixels_; }
    // Always the stored pixel size (portrait, ordinary scale).
    CGSize displaySizeInPixels() const { return winSizeInPixels_; }
    // A point of the view (UIKit) to GL and back; the zero point in the base.
    virtual CGPoint convertToGL(CGPoint uiPoint) const {
        (void)uiPoint;
        return CGPointZero;
    }
    virtual CGPoint convertToUI(CGPoint glPoint) const {
        (void)glPoint;
        return CGPointZero;
    }

    // --- display ---
    bool displayFPS() const { return displayFPS_; }
    void setDisplayFPS(bool display) { displayFPS_ = display; }
    // Counts frames and, every tenth of a second or more, sets the label to the
    // rate; draws the label when one exists.
    void showFPS();
    void showProfilers() {}
    float frameRate() const { return frameRate_; }
    CCNode* FPSLabel() const { return FPSLabel_.get(); }
    CCNode* notificationNode() const { return notificationNode_.get(); }
    void setNotificationNode(CCNode* node);
    std::thread::id runningThread() const { return runningThread_; }
    bool sendCleanupToScene() const { return sendCleanupToScene_; }

    // Frees what the caches hold and nobody else uses.
    void purgeCachedData();

    // The FPS label is a bitmap-character label made elsewhere: the factory
    // answers a new autoreleased label (string "00.0", character map
    // "fps_images.png", cells 16 x 24, first character '.'), or nullptr when it
    // cannot. The label's text is set through its "setString:" selector.
    // The factory at start is CCLabelAtlas::labelForFPS. Without a factory
    // (an empty one set) no label is made and the counter is not drawn.
    static void setFPSLabelFactory(std::function<CCNode*()> factory);

protected:
    // Makes (on first use) the director of the given kind's class.
    static CCDirectorIOS* sharedDirectorOfKind(NSClass* kind);
    // The shared caches' purges, in their order (see the .cpp).
    static void purgeSharedCaches(bool directorEnds);

    Ref<EAGLView> openGLView_;
    double animationInterval_ = 1.0 / 60;
    double oldAnimationInterval_ = 1.0 / 60;
    bool displayFPS_ = false;
    unsigned frames_ = 0;
    float accumDt_ = 0;
    float frameRate_ = 0;
    Ref<CCNode> FPSLabel_;
    // Read by the threaded kind's loop thread.
    std::atomic<bool> isPaused_{false};
    Ref<CCScene> runningScene_;
    Ref<CCNode> notificationNode_;
    CCScene* nextScene_ = nullptr;  // not retained: the stack holds it
    bool sendCleanupToScene_ = false;
    Ref<NSMutableArray> scenesStack_;
    long lastUpdateSeconds_ = 0;  // the time of the last frame (gettimeofday's form)
    long lastUpdateMicroseconds_ = 0;
    float dt = 0;
    bool nextDeltaTimeZero_ = false;
    ccProjectionMode projection_ = kCCProjection3D;
    CCProjectionProtocol* projectionDelegate_ = nullptr;
    Ref<NSObject> projectionDelegateObject_;
    CGSize winSizeInPoints_;
    CGSize winSizeInPixels_;
    std::thread::id runningThread_;

    // lastUpdate = now (the kinds' startAnimation and resume).
    void markLastUpdate();
};


// The iOS director, so that what sharedDirector() answers is usable with this
// header alone.
#include "CCDirectorIOS.h"
