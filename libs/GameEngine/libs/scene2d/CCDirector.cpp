#include "CCDirector.h"

#include <algorithm>

#include "CCActionManager.h"
#include "CCAnimationCache.h"
#include "CCDirectorDisplayLink.h"
#include "CCDirectorFast.h"
#include "CCDirectorFastThreaded.h"
#include "CCDirectorTimer.h"
#include "CCLabelAtlas.h"
#include "CCLabelBMFont.h"
#include "CCNode.h"
#include "CCNodeServices.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCSpriteFrameCache.h"
#include "CCTextureCache.h"
#include "CCTransitionScene.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringUtilities.h"
#include "GL/GLES.h"
#include "Platforms/EAGLView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(CCDirector, NSObject,
    cls.method("drawScene", &CCDirector::drawScene);
    cls.method("startAnimation", &CCDirector::startAnimation);
    cls.method("stopAnimation", &CCDirector::stopAnimation);
    cls.method("pause", &CCDirector::pause);
    cls.method("resume", &CCDirector::resume);
    cls.method("end", &CCDirector::end);
    cls.method("popScene", &CCDirector::popScene);
    cls.method("purgeCachedData", &CCDirector::purgeCachedData);
)

namespace {
CCDirector* g_sharedDirector = nullptr;
// The director whose hooks the node tree and the GL view hold (a purged
// director may outlive its place as the shared one).
CCDirector* g_hooksOwner = nullptr;

std::function<CCNode*()>& fpsLabelFactory() {
    static std::function<CCNode*()> factory = []() -> CCNode* { return CCLabelAtlas::labelForFPS(); };
    return factory;
}
}  // namespace

// --- the shared caches -----------------------------------------------------------------

// The one place where the director purges the shared caches.
//   directorEnds false (purgeCachedData): the bitmap-font configurations, then
//     the textures nobody else uses.
//   directorEnds true (end): the bitmap-font configurations, the animation
//     cache, the sprite-frame cache, the scheduler, the action manager and the
//     texture cache, in this order.
void CCDirector::purgeSharedCaches(bool directorEnds) {
    CCLabelBMFont::purgeCachedData();
    if (!directorEnds) {
        CCTextureCache::sharedTextureCache()->removeUnusedTextures();
        return;
    }
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCScheduler::purgeSharedScheduler();
    CCActionManager::purgeSharedManager();
    CCTextureCache::purgeSharedTextureCache();
}

// --- the singleton ----------------------------------------------------------------------

CCDirectorIOS* CCDirector::sharedDirector() { return sharedDirectorOfKind(CCDirectorTimer::staticClass()); }

CCDirectorIOS* CCDirector::sharedDirectorOfKind(NSClass* kind) {
    if (!g_sharedDirector) {
        // The base is no kind of its own: asked for it, the default kind comes.
        if (!kind || !kind->isSubclassOf(CCDirectorIOS::staticClass())) kind = defaultDirector();
        NSObject* made = kind->alloc();
        auto* director = NSCast<CCDirector>(made);
        NSAssert(director, "Unknown director type");
        g_sharedDirector = director;
        try {
            if (!director->init()) {
                g_sharedDirector = nullptr;
                director->release();
                return nullptr;
            }
        } catch (...) {
            g_sharedDirector = nullptr;
            director->release();
            throw;
        }
    }
    return static_cast<CCDirectorIOS*>(g_sharedDirector);
}

bool CCDirector::setDirectorType(ccDirectorKind kind) {
    NSAssert(kind >= kCCDirectorKindTimer && kind <= kCCDirectorKindDisplayLink, "Unknown director type");
    NSClass* cls = nullptr;
    switch (kind) {
    case kCCDirectorKindTimer: cls = CCDirectorTimer::staticClass(); break;
    case kCCDirectorKindFast: cls = CCDirectorFast::staticClass(); break;
    case kCCDirectorKindFastThreaded: cls = CCDirectorFastThreaded::staticClass(); break;
    case kCCDirectorKindDisplayLink:
        // The display link came with system 3.1.
        if (NSStr::compareVersions(UIDevice::currentDevice()->systemVersion(), "3.1") < 0) return false;
        cls = CCDirectorDisplayLink::staticClass();
        break;
    }
    sharedDirectorOfKind(cls);
    return true;
}

NSClass* CCDirector::defaultDirector() { return CCDirectorTimer::staticClass(); }

void CCDirector::purgeSharedDirector() {
    CCDirector* director = g_sharedDirector;
    if (!director) return;
    director->stopAnimation();
    director->release();
    g_sharedDirector = nullptr;
}

CCDirector::CCDirector() {
    NSAssert(g_sharedDirector == nullptr, "Attempted to allocate a second instance of a singleton.");
}

CCDirector::~CCDirector() {
    if (g_sharedDirector == this) g_sharedDirector = nullptr;
    if (g_hooksOwner == this) {
        g_hooksOwner = nullptr;
        ccNodeServices() = CCNodeServices{};
        EAGLView::setLayoutHooks({});
    }
}

bool CCDirector::init() {
    scenesStack_ = NSMutableArray::arrayWithCapacity(10);
    oldAnimationInterval_ = animationInterval_ = 1.0 / 60;
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    notificationNode_ = nullptr;
    isPaused_ = false;
    projection_ = kCCProjection3D;
    displayFPS_ = false;
    frames_ = 0;
    winSizeInPoints_ = winSizeInPixels_ = CGSizeZero;

    // The node tree and the GL view reach the director through these.
    CCNodeServices services;
    services.convertToGL = [this](CGPoint p) { return convertToGL(p); };
    services.convertToUI = [this](CGPoint p) { return convertToUI(p); };
    services.winSize = [this] { return winSize(); };
    services.touchLocation = [](UITouch* touch) { return touch->locationInView(touch->view()); };
    services.restoreProjection = [this] { setProjection(projection_); };
    ccNodeServices() = std::move(services);
    g_hooksOwner = this;
    EAGLView::setLayoutHooks({[this](CGSize size) { reshapeProjection(size); }, [this] { drawScene(); }});
    return true;
}

void CCDirector::setFPSLabelFactory(std::function<CCNode*()> factory) { fpsLabelFactory() = std::move(factory); }

// --- scene stack --------------------------------------------------------------------------

void CCDirector::runWithScene(CCScene* scene) {
    NSAssert(scene != nullptr, "Argument must be non-nil");
    NSAssert(runningScene_ == nullptr,
             "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");
    pushScene(scene);
    startAnimation();
}

void CCDirector::pushScene(CCScene* scene) {
    NSAssert(scene != nullptr, "Argument must be non-nil");
    sendCleanupToScene_ = false;
    scenesStack_->addObject(scene);
    nextScene_ = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    NSAssert(scene != nullptr, "Argument must be non-nil");
    // There must be a scene to replace; the top of an empty stack is nothing.
    NSAssert(scenesStack_->count() > 0, "A running Scene is needed");
    sendCleanupToScene_ = true;
    scenesStack_->replaceObjectAtIndex(scenesStack_->count() - 1, scene);
    nextScene_ = scene;
}

void CCDirector::popScene() {
    NSAssert(runningScene_ != nullptr, "A running Scene is needed");
    scenesStack_->removeLastObject();
    unsigned c = scenesStack_->count();
    if (c == 0) {
        end();
    } else {
        sendCleanupToScene_ = true;
        nextScene_ = static_cast<CCScene*>(scenesStack_->objectAtIndex(c - 1));
    }
}

void CCDirector::end() {
    Ref<CCDirector> keep(this);
    if (Ref<CCScene> running = runningScene_) {
        running->onExit();
        running->cleanup();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    scenesStack_->removeAllObjects();
    stopAnimation();
    FPSLabel_ = nullptr;
    setProjectionDelegate(nullptr);
    purgeSharedCaches(true);
    // The view stays in its window; the director lets go of it.
    openGLView_ = nullptr;
}

void CCDirector::endTransitionAtOnce(CCTransitionScene* transition) {
    Ref<CCTransitionScene> keep(transition);
    Ref<CCScene> in = transition->inScene();
    transition->finishAtOnce();
    // As at its own end: its outgoing scene leaves, its incoming one stays entered.
    transition->onExit();
    transition->cleanup();
    const unsigned at = scenesStack_->indexOfObjectIdenticalTo(transition);
    if (at != NSNotFound) scenesStack_->replaceObjectAtIndex(at, in.get());
    runningScene_ = in;
    // A transition asked for meanwhile took the running transition as its
    // outgoing scene: it leaves the scene now showing instead, and one to the
    // scene now showing has nothing left to do.
    if (auto* next = NSCast<CCTransitionScene>(nextScene_)) {
        if (next->inScene() == in.get()) {
            const unsigned top = scenesStack_->indexOfObjectIdenticalTo(next);
            if (top != NSNotFound) scenesStack_->replaceObjectAtIndex(top, in.get());
            nextScene_ = in.get();
        } else if (next->outScene() == transition) {
            next->setOutScene(in.get());
        }
    }
}

void CCDirector::setNextScene() {
    if (!nextScene_) return;
    // A scene change asked for while a transition runs: the transition ends at
    // once, so that the scene asked for last runs and every scene entered is
    // also exited. (Its own end asks for its incoming scene.)
    if (auto* running = NSCast<CCTransitionScene>(runningScene_.get()))
        if (nextScene_ != running && nextScene_ != running->inScene()) endTransitionAtOnce(running);
    if (nextScene_ == runningScene_.get()) {
        nextScene_ = nullptr;
        return;
    }
    const bool runningIsTransition = NSCast<CCTransitionScene>(runningScene_.get()) != nullptr;
    const bool newIsTransition = NSCast<CCTransitionScene>(nextScene_) != nullptr;
    // A transition calls onExit and onEnter of the scenes it shows itself.
    if (!newIsTransition && runningScene_) {
        Ref<CCScene> outgoing = runningScene_;
        outgoing->onExit();
        if (sendCleanupToScene_) outgoing->cleanup();
    }
    runningScene_ = nextScene_;
    nextScene_ = nullptr;
    if (!runningIsTransition) {
        Ref<CCScene> incoming = runningScene_;
        incoming->onEnter();
        incoming->onEnterTransitionDidFinish();
    }
}

// --- loop ------------------------------------------------------------------------------------

void CCDirector::markLastUpdate() { NSClock::timeOfDay(&lastUpdateSeconds_, &lastUpdateMicroseconds_); }

void CCDirector::calculateDeltaTime() {
    long seconds = 0, microseconds = 0;
    NSClock::timeOfDay(&seconds, &microseconds);
    if (nextDeltaTimeZero_) {
        dt = 0;
        nextDeltaTimeZero_ = false;
    } else {
        dt = static_cast<float>(seconds - lastUpdateSeconds_) +
             static_cast<float>(microseconds - lastUpdateMicroseconds_) / 1000000.0f;
        // A clock set back gives no negative step.
        dt = std::max(0.0f, dt);
    }
    lastUpdateSeconds_ = seconds;
    lastUpdateMicroseconds_ = microseconds;
}

void CCDirector::pause() {
    if (isPaused_) return;
    oldAnimationInterval_ = animationInterval_;
    // Drawing continues at 4 frames a second.
    setAnimationInterval(1.0 / 4.0);
    isPaused_ = true;
}

void CCDirector::resume() {
    if (!isPaused_) return;
    setAnimationInterval(oldAnimationInterval_);
    markLastUpdate();
    isPaused_ = false;
    dt = 0;
}

// --- view and GL ------------------------------------------------------------------------------

void CCDirector::setOpenGLView(EAGLView* view) {
    NSAssert(view != nullptr, "OpenGLView must be non-nil");
    if (view == openGLView_.get()) return;
    openGLView_ = view;
    winSizeInPoints_ = winSizeInPixels_ = view->bounds().size;
    setGLDefaultValues();
}

void CCDirector::setGLDefaultValues() {
    NSAssert(openGLView_ != nullptr, "openGLView_ must be initialized");
    setAlphaBlending(true);
    setDepthTest(true);
    setProjection(projection_);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The label makes its texture in RGBA4444 itself; without a factory there
    // is no counter to draw.
    if (!FPSLabel_ && fpsLabelFactory()) FPSLabel_ = fpsLabelFactory()();
}

void CCDirector::setAlphaBlending(bool on) {
    if (on) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void CCDirector::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void CCDirector::reshapeProjection(CGSize newWindowSize) {
    winSizeInPoints_ = winSizeInPixels_ = newWindowSize;
    setProjection(projection_);
}

void CCDirector::setProjectionDelegate(CCProjectionProtocol* delegate) {
    Ref<NSObject> keep = projectionDelegateObject_;
    projectionDelegate_ = delegate;
    projectionDelegateObject_ = dynamic_cast<NSObject*>(delegate);
}

float CCDirector::getZEye() const { return winSizeInPixels_.height / 1.1566f; }

// --- display ------------------------------------------------------------------------------------

void CCDirector::setNotificationNode(CCNode* node) { notificationNode_ = node; }

void CCDirector::showFPS() {
    frames_++;
    accumDt_ += dt;
    if (accumDt_ > 0.1f) {
        frameRate_ = static_cast<float>(frames_) / accumDt_;
        frames_ = 0;
        accumDt_ = 0;
        static const SEL setString = sel("setString:");
        if (FPSLabel_ && FPSLabel_->respondsToSelector(setString))
            FPSLabel_->performSelector(setString, NSArg(NSFormat("%.1f", frameRate_)));
    }
    // No transform of its own: the label sits at the origin of the oriented frame.
    if (FPSLabel_) FPSLabel_->draw();
}

void CCDirector::purgeCachedData() { purgeSharedCaches(false); }
