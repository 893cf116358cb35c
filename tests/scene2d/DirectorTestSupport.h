#pragma once
// Shared pieces of the director tests: a fixture that starts and ends without
// a director, scenes and a transition that record their life-cycle calls, an
// update target that records the scheduler's time steps, and a GL fixture
// with a headless view for the tests that draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCScene.h"
#include "CCTransitionScene.h"
#include "Foundation/NSClock.h"
#include "GL/GLDisplay.h"
#include "HeadlessGL.h"
#include "Platforms/EAGLView.h"
#include "SceneTestSupport.h"

class UIWindow;

// The life-cycle calls of the recording scenes, as "name:call", in order.
std::vector<std::string>& dirEvents();
// The events so far, leaving the list empty.
std::vector<std::string> takeDirEvents();

class DirRecordingScene : public CCScene {
    NS_CLASS(DirRecordingScene, CCScene)

    static DirRecordingScene* sceneNamed(const std::string& name);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;

    std::string name;
};

// A transition recording its own calls (the base then calls the two scenes).
class DirRecordingTransition : public CCTransitionScene {
    NS_CLASS(DirRecordingTransition, CCTransitionScene)

    static DirRecordingTransition* transitionTo(CCScene* scene);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
};

// Records the step of every scheduler tick; runs `onTick` after recording.
class DirTickProbe : public NSObject, public CCUpdateProtocol {
    NS_CLASS(DirTickProbe, NSObject)

    void update(float dt) override;

    std::vector<float> steps;
    std::function<void()> onTick;
};

// Counts its draws.
class DirDrawCounter : public CCNode {
    NS_CLASS(DirDrawCounter, CCNode)

    void draw() override { ++draws; }

    int draws = 0;
};

class DirectorTest : public SceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A probe scheduled for every tick, not paused.
    DirTickProbe* scheduleProbe();
};

// With a headless display; `makeView` gives the director a portrait view of
// the device's screen.
class DirectorGLTest : public DirectorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the device profile; false when the display is open already
    // with another one (the test then skips).
    static bool useProfile(const std::string& name);
    // A new view of the screen's bounds, laid out, given to the director.
    EAGLView* makeView();
    // A key window of the screen's size holding a new view from `makeView`;
    // nullptr, the test failed, when there is no view.
    UIWindow* keyWindowWithView();
    // The presented frame as the window shows it; fails the test when none.
    std::vector<uint8_t> presentedFrame(int& width, int& height);
};
