/*
 * Provides the fixtures and recording objects that the director tests share. The recording scenes
 * and the transition append to one process-wide event list, which a test drains with takeDirEvents
 * to compare the order of life-cycle calls. The fixtures clear that list and purge the shared
 * director around each test, and the GL fixture adds a headless display, a device profile and a
 * view.
 */
#include "DirectorTestSupport.h"

#include <stdlib.h>

#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

std::vector<std::string>& dirEvents() {
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> takeDirEvents() {
    std::vector<std::string> out;
    // The swap hands over the events and leaves the shared list empty, so the next call returns
    // only what came later.
    out.swap(dirEvents());
    return out;
}

// --- recording scenes -------------------------------------------------------------------------

NS_IMPLEMENT_CLASS(DirRecordingScene, CCScene)

DirRecordingScene* DirRecordingScene::sceneNamed(const std::string& name) {
    DirRecordingScene* scene = NSCreate<DirRecordingScene>();
    scene->name = name;
    return scene;
}

void DirRecordingScene::onEnter() {
    // Recorded before the base runs, so this entry stands ahead of any the base call causes, such
    // as those of recording children.
    dirEvents().push_back(name + ":onEnter");
    CCScene::onEnter();
}
void DirRecordingScene::onEnterTransitionDidFinish() {
    dirEvents().push_back(name + ":onEnterTransitionDidFinish");
    CCScene::onEnterTransitionDidFinish();
}
void DirRecordingScene::onExit() {
    dirEvents().push_back(name + ":onExit");
    CCScene::onExit();
}
void DirRecordingScene::cleanup() {
    dirEvents().push_back(name + ":cleanup");
    CCScene::cleanup();
}

NS_IMPLEMENT_CLASS(DirRecordingTransition, CCTransitionScene)

DirRecordingTransition* DirRecordingTransition::transitionTo(CCScene* scene) {
    return NSMakeAutoreleased<DirRecordingTransition>(
        [&](DirRecordingTransition* t) { return t->initWithDuration(1.0f, scene); });
}

void DirRecordingTransition::onEnter() {
    // The transition logs itself first; entries its base causes in the two scenes follow.
    dirEvents().push_back("T:onEnter");
    CCTransitionScene::onEnter();
}
void DirRecordingTransition::onEnterTransitionDidFinish() {
    dirEvents().push_back("T:onEnterTransitionDidFinish");
    CCTransitionScene::onEnterTransitionDidFinish();
}
void DirRecordingTransition::onExit() {
    dirEvents().push_back("T:onExit");
    CCTransitionScene::onExit();
}
void DirRecordingTransition::cleanup() {
    dirEvents().push_back("T:cleanup");
    CCTransitionScene::cleanup();
}

NS_IMPLEMENT_CLASS(DirTickProbe, NSObject)

void DirTickProbe::update(float dt) {
    // The step is stored first, so the callback already sees it in steps. Calling an empty
    // std::function would throw, hence the test.
    steps.push_back(dt);
    if (onTick) onTick();
}

NS_IMPLEMENT_CLASS(DirDrawCounter, CCNode)

// --- fixtures ------------------------------------------------------------------------------------

void DirectorTest::SetUp() {
    SceneTest::SetUp();
    dirEvents().clear();
    CCDirector::purgeSharedDirector();
    CCDirector::setFPSLabelFactory({});
}

void DirectorTest::TearDown() {
    // Purged before the list is cleared, so events from scenes being torn down do not reach the
    // next test.
    CCDirector::purgeSharedDirector();
    CCDirector::setFPSLabelFactory({});
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
    dirEvents().clear();
    SceneTest::TearDown();
}

DirTickProbe* DirectorTest::scheduleProbe() {
    DirTickProbe* probe = NSCreate<DirTickProbe>();
    CCScheduler::sharedScheduler()->scheduleUpdateForTarget(probe, 0, false);
    return probe;
}

void DirectorGLTest::SetUp() {
    // Must be set before SDL starts its video, since the driver is chosen then; the last argument
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DirectorTest::SetUp();
}

void DirectorGLTest::TearDown() {
    DirectorTest::TearDown();
    EAGLContext::setCurrentContext(nullptr);
    UIWindow::resignKeyWindow();
    // Drops input still queued, which the next test's event pump would otherwise deliver.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool DirectorGLTest::useProfile(const std::string& name) {
    if (UIDevice::profile().name == name) return true;
    // Closing a display that showed frames leaves a driver allocation behind
    // (which the leak check reports): another profile needs a process whose
    // display is not open yet, as each test has under ctest.
    if (GLDisplay::shared().isOpen()) return false;
    return UIDevice::selectProfile(name);
}

EAGLView* DirectorGLTest::makeView() {
    EAGLView* view = EAGLView::viewWithFrame(UIScreen::mainScreen()->bounds());
    // EXPECT records the failure but does not return, so the null check below is still needed.
    EXPECT_NE(view, nullptr) << GLDisplay::shared().lastError();
    if (!view) return nullptr;
    view->layoutIfNeeded();
    CCDirector::sharedDirector()->setOpenGLView(view);
    return view;
}

UIWindow* DirectorGLTest::keyWindowWithView() {
    UIWindow* window =
        NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    EAGLView* view = makeView();
    if (!view) return nullptr;
    window->addSubview(view);
    window->makeKeyAndVisible();
    return window;
}

std::vector<uint8_t> DirectorGLTest::presentedFrame(int& width, int& height) {
    std::vector<uint8_t> rgba;
    // Cleared before the read, so the caller's old sizes do not linger.
    width = height = 0;
    EXPECT_TRUE(GLDisplay::shared().readPresentedFrame(rgba, width, height));
    return rgba;
}
