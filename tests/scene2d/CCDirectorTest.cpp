// The director without a view: the scene stack and its life-cycle calls,
// transitions, delta time, pause, the kinds and their frame sources.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

#include "CCDirectorDisplayLink.h"
#include "CCDirectorFast.h"
#include "CCDirectorFastThreaded.h"
#include "CCDirectorTimer.h"
#include "CCNodeServices.h"
#include "CCTransition.h"
#include "DirectorTestSupport.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "QuartzCore/CADisplayLink.h"
#include "UIKit/UIApplication.h"

using Events = std::vector<std::string>;

namespace {

// Kinds that count their frames (the frame body runs without a view here).
class DirCountingFast : public CCDirectorFast {
    // sharedDirector() passes this class on, so a first call makes the counting kind the one
    // director. The tests below then fetch the same object through CCDirector::sharedDirector()
    // and cast it back.
    NS_CLASS(DirCountingFast, CCDirectorFast)
    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }
    // The count goes up before the base draws, so code run from within the frame already sees the
    // current number. The hook runs after the base has finished, which lets it stop the animation
    // between two frames.
    void drawScene() override {
        ++frames;
        CCDirectorFast::drawScene();
        if (onFrame) onFrame(frames);
    }
    int frames = 0;
    // Called with the number of frames so far, the one just drawn included. May be left empty. It
    // is the only way the tests get back into the frame loop of this kind, which does not return
    // until it is stopped.
    std::function<void(int)> onFrame;
};
NS_IMPLEMENT_CLASS(DirCountingFast, CCDirectorFast)

class DirCountingThreaded : public CCDirectorFastThreaded {
    NS_CLASS(DirCountingThreaded, CCDirectorFastThreaded)
    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }
    void drawScene() override {
        ++frames;
        CCDirectorFastThreaded::drawScene();
    }
    // Atomic because this kind keeps a thread of its own: the count stays well defined whichever
    // thread draws and whichever reads.
    std::atomic<int> frames{0};
};
NS_IMPLEMENT_CLASS(DirCountingThreaded, CCDirectorFastThreaded)

class DirCountingTimer : public CCDirectorTimer {
    NS_CLASS(DirCountingTimer, CCDirectorTimer)
    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }
    void drawScene() override {
        ++frames;
        CCDirectorTimer::drawScene();
    }
    int frames = 0;
};
NS_IMPLEMENT_CLASS(DirCountingTimer, CCDirectorTimer)

class DirCountingLink : public CCDirectorDisplayLink {
    NS_CLASS(DirCountingLink, CCDirectorDisplayLink)
    static CCDirectorIOS* sharedDirector() { return sharedDirectorOfKind(staticClass()); }
    void drawScene() override {
        ++frames;
        CCDirectorDisplayLink::drawScene();
    }
    int frames = 0;
};
NS_IMPLEMENT_CLASS(DirCountingLink, CCDirectorDisplayLink)

// Turns the main run loop until the condition holds or `seconds` pass.
template <class F>
bool runMainLoopUntil(F&& done, double seconds) {
    // The deadline is read from the monotonic clock and checked only between turns, so a long turn
    // can overrun it. The condition is tested first: if it already holds, the result is true
    // without a turn of the loop, even with zero seconds.
    const double end = NSClock::monotonic() + seconds;
    while (!done()) {
        if (NSClock::monotonic() > end) return false;
        NSRunLoop::mainRunLoop()->runOnce(0.01);
    }
    return true;
}

}  // namespace

// --- the scene stack ----------------------------------------------------------------------------

TEST_F(DirectorTest, PushPopReplaceAndTheLastPopSendTheLifeCycleCalls) {
    CCDirectorIOS* director = CCDirector::sharedDirector();
    // No kind was asked for, so the timer kind is made.
    ASSERT_NE(NSCast<CCDirectorTimer>(director), nullptr);
    DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
    DirRecordingScene* b = DirRecordingScene::sceneNamed("B");
    DirRecordingScene* c = DirRecordingScene::sceneNamed("C");
    DirTickProbe* probe = scheduleProbe();
    // The probe writes to the same list as the scenes, so the expected lists also fix the order
    // inside a frame: the scheduler ticks first, then the scenes are switched.
    probe->onTick = [] { dirEvents().push_back("tick"); };

    director->runWithScene(a);
    EXPECT_EQ(director->runningScene(), nullptr);  // only at the next frame
    // The animation starts with the call itself, although the scene is still waiting for its first
    // frame.
    EXPECT_NE(static_cast<CCDirectorTimer*>(director)->animationTimer(), nullptr);
    director->drawScene();
    EXPECT_EQ(takeDirEvents(), (Events{"tick", "A:onEnter", "A:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_TRUE(a->isRunning());

    // Pushing suspends: exit without cleanup.
    director->pushScene(b);
    director->drawScene();
    EXPECT_EQ(takeDirEvents(), (Events{"tick", "A:onExit", "B:onEnter", "B:onEnterTransitionDidFinish"}));
    // A stays on the stack beneath B, which is why it got no cleanup and can be entered again
    // later.
    EXPECT_EQ(director->scenesStack()->count(), 2u);

    // Popping ends the top scene and enters the uncovered one again.
    director->popScene();
    director->drawScene();
    EXPECT_EQ(takeDirEvents(),
              (Events{"tick", "B:onExit", "B:cleanup", "A:onEnter", "A:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->runningScene(), a);

    // Unlike a push, this gives up the top entry for good: A gets its cleanup and the count stays
    // at 1.
    director->replaceScene(c);
    director->drawScene();
    EXPECT_EQ(takeDirEvents(),
              (Events{"tick", "A:onExit", "A:cleanup", "C:onEnter", "C:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director->scenesStack()->count(), 1u);

    // The last pop ends the director: the scene goes, the animation stops, the
    // scheduler is purged (the probe's registration goes with it).
    director->popScene();
    // No frame is drawn between the pop and this check. With no scene left to switch to, the exit
    // and cleanup calls are sent from popScene itself, and no tick comes before them.
    EXPECT_EQ(takeDirEvents(), (Events{"C:onExit", "C:cleanup"}));
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(director->scenesStack()->count(), 0u);
    EXPECT_EQ(static_cast<CCDirectorTimer*>(director)->animationTimer(), nullptr);
    EXPECT_FALSE(CCScheduler::sharedScheduler()->isUpdateScheduled(probe));
    EXPECT_FALSE(c->isRunning());

    // A new run starts again.
    director->runWithScene(b);
    director->drawScene();
    // No "tick" in front this time: the purge dropped the probe's registration, and a new run does
    // not bring it back.
    EXPECT_EQ(takeDirEvents(), (Events{"B:onEnter", "B:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, TransitionsTakeOverTheCallsOfTheirScenes) {
    CCDirectorIOS* director = CCDirector::sharedDirector();
    DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
    DirRecordingScene* b = DirRecordingScene::sceneNamed("B");
    director->runWithScene(a);
    director->drawScene();
    takeDirEvents();

    EXPECT_EQ(assertionReason([] { CCTransitionScene::transitionWithDuration(1, nullptr); }),
              "Argument scene must be non-nil");
    // The outgoing scene is not an argument. It is taken from the director, where A is running, so
    // passing A as the incoming scene makes both the same.
    EXPECT_EQ(assertionReason([a] { CCTransitionScene::transitionWithDuration(1, a); }),
              "Incoming scene must be different from the outgoing scene");
    DirRecordingTransition* t = DirRecordingTransition::transitionTo(b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->outScene(), a);
    EXPECT_EQ(t->inScene(), b);
    director->replaceScene(t);
    director->drawScene();
    // No onExit for the outgoing scene at the switch; the transition enters
    // its incoming scene itself.
    EXPECT_EQ(takeDirEvents(), (Events{"T:onEnter", "B:onEnter", "T:onEnterTransitionDidFinish"}));
    // A still counts as running, since both scenes take part in the effect. Its onExit comes only
    // when the transition itself exits.
    EXPECT_TRUE(a->isRunning());

    // The effect ends: the next tick replaces the transition by its incoming
    // scene, which is not entered a second time.
    t->finish();
    // The finished transition has hidden its outgoing scene. The flag has to be set back by the
    // end of the switch, as checked below, or A would stay invisible if it were used again.
    EXPECT_FALSE(a->visible());
    // One frame is enough for both steps: the tick asks for the replacement, and the switch later
    // in the same frame carries it out.
    director->drawScene();
    // The transition exits first and passes the delayed calls on: A leaves, B learns that the
    // transition is over. Both cleanups follow after that.
    EXPECT_EQ(takeDirEvents(),
              (Events{"T:onExit", "A:onExit", "B:onEnterTransitionDidFinish", "T:cleanup", "A:cleanup"}));
    EXPECT_EQ(director->runningScene(), b);
    EXPECT_TRUE(a->visible());
    // The selector that performs the replacement must have unscheduled itself. Left in place, it
    // would ask for the same switch again on later ticks.
    EXPECT_FALSE(CCScheduler::sharedScheduler()->isScheduled(sel("setNewScene:"), t));
    // One more frame shows that nothing is left over to be sent late.
    director->drawScene();
    EXPECT_TRUE(takeDirEvents().empty());
}

// A scene change asked for while a transition runs: the scene asked for last
// runs, and every scene entered is exited (counted once the director ends).
TEST_F(DirectorTest, ASceneChangeDuringATransitionIsNotLost) {
    using Make = std::function<void(CCDirectorIOS*, CCScene*)>;
    // The makers build their transition when they are called, not when the table is filled,
    // because a transition takes its outgoing scene from whatever is running at that moment.
    const Make replaceFade = [](CCDirectorIOS* d, CCScene* s) { d->replaceScene(CCTransitionFade::transitionWithDuration(1, s)); };
    const Make replaceSlide = [](CCDirectorIOS* d, CCScene* s) {
        d->replaceScene(CCTransitionSlideInL::transitionWithDuration(0.5f, s));
    };
    const Make replacePlain = [](CCDirectorIOS* d, CCScene* s) { d->replaceScene(s); };
    const Make pushSlide = [](CCDirectorIOS* d, CCScene* s) {
        d->pushScene(CCTransitionSlideInL::transitionWithDuration(0.5f, s));
    };
    struct Case {
        const char* name;
        Make first, second;
        // Turned into a frame number at 60 frames a second: 0.4 gives frame 24, 0.7 gives 42, 1.0
        // gives 60 and 0 gives the first frame.
        float secondAt;  // seconds into the first transition
        // A replacement keeps the count at 1. The pushed slide leaves the entry beneath it in
        // place, hence 2.
        unsigned stack;  // scenes on the stack at the end
    } cases[] = {
        {"fade, then a slide at 0.4 s", replaceFade, replaceSlide, 0.4f, 1},
        {"fade, then a plain replace at 0.4 s", replaceFade, replacePlain, 0.4f, 1},
        {"fade, then a slide just as it ends", replaceFade, replaceSlide, 1.0f, 1},
        {"fade, then a pushed slide at 0.7 s", replaceFade, pushSlide, 0.7f, 2},
        {"slide, then a fade in its first frame", replaceSlide, replaceFade, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case. Time moves only through advance(), so the effects run at the
        // same pace however long the test really takes.
        NSManualClock clock;
        CCDirectorIOS* director = CCDirector::sharedDirector();
        DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
        DirRecordingScene* b = DirRecordingScene::sceneNamed("B");
        DirRecordingScene* cScene = DirRecordingScene::sceneNamed("C");
        director->runWithScene(a);
        director->drawScene();
        c.first(director, b);
        bool asked = false;
        // 240 frames are 4 seconds. The latest second request comes at about 1 second and the
        // longest effect lasts 1 second, so both effects have ended well before the loop does.
        for (int frame = 0; frame < 240; ++frame) {
            clock.advance(1.0 / 60);
            director->drawScene();
            // Frame 0 switches to the first transition, so frame n is n/60 seconds into it. The
            // second request is made after the frame has been drawn and takes effect in the next
            // one. The flag keeps it from being repeated, as the comparison stays true from then
            // on.
            if (!asked && frame >= static_cast<int>(c.secondAt * 60)) {
                c.second(director, cScene);
                asked = true;
            }
        }
        EXPECT_EQ(director->runningScene(), cScene);
        EXPECT_EQ(director->scenesStack()->count(), c.stack);
        EXPECT_EQ(director->scenesStack()->lastObject(), cScene);
        // A running effect may hide or move its scenes. B can be cut off in the middle of one, so
        // it has to be put back: visible and at x 0.
        EXPECT_TRUE(b->visible());
        EXPECT_EQ(b->position().x, 0.0f);
        // Ends the run so that the last scene gets its onExit too. Without it C would be entered
        // once and exited zero times. It also leaves the director free for runWithScene in the
        // next case.
        director->end();
        std::map<std::string, int> entered, exited;
        // Nothing was taken from the list during the case, so it holds the calls from the first
        // frame up to the end. "A:onEnter" is split at the colon and counted for "A".
        for (const std::string& e : takeDirEvents()) {
            const std::string who = e.substr(0, e.find(':'));
            // Matching the end of the string keeps onEnterTransitionDidFinish out of the count,
            // which a plain search for ":onEnter" would include.
            if (e.ends_with(":onEnter")) ++entered[who];
            if (e.ends_with(":onExit")) ++exited[who];
        }
        for (const char* name : {"A", "B", "C"}) {
            // A scene that was never entered has no entry in the map. The index operator then
            // yields 0, so the miss is reported as 0 against 1.
            EXPECT_EQ(entered[name], 1) << name;
            EXPECT_EQ(exited[name], 1) << name;
        }
    }
}

TEST_F(DirectorTest, PushedTransitionKeepsTheOutgoingSceneWithoutCleanup) {
    CCDirectorIOS* director = CCDirector::sharedDirector();
    DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
    DirRecordingScene* b = DirRecordingScene::sceneNamed("B");
    director->runWithScene(a);
    director->drawScene();
    director->pushScene(DirRecordingTransition::transitionTo(b));
    director->drawScene();
    takeDirEvents();
    // The running scene is the transition at this point, not B, hence the cast.
    NSCast<CCTransitionScene>(director->runningScene())->finish();
    director->drawScene();
    // sendCleanupToScene was off (a push) when the transition finished.
    EXPECT_EQ(takeDirEvents(), (Events{"T:onExit", "A:onExit", "B:onEnterTransitionDidFinish", "T:cleanup"}));
    // A below, B on top: the finished transition gave its own place to B and did not add an entry.
    EXPECT_EQ(director->scenesStack()->count(), 2u);
}

TEST_F(DirectorTest, MisuseAsserts) {
    // Made before the table runs: the "second director" case needs an instance to collide with,
    // and the other cases rely on nothing running yet.
    CCDirectorIOS* director = CCDirector::sharedDirector();
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string reason;
    };
    const Case cases[] = {
        {"run nil", [&] { director->runWithScene(nullptr); }, "Argument must be non-nil"},
        {"push nil", [&] { director->pushScene(nullptr); }, "Argument must be non-nil"},
        {"replace nil", [&] { director->replaceScene(nullptr); }, "Argument must be non-nil"},
        // Nothing to replace: asserts instead of writing below the stack.
        {"replace on an empty stack", [&] { director->replaceScene(CCScene::node()); }, "A running Scene is needed"},
        {"pop with nothing running", [&] { director->popScene(); }, "A running Scene is needed"},
        {"kind 4", [] { CCDirector::setDirectorType(4); }, "Unknown director type"},
        {"second director", [] { delete new CCDirectorTimer(); },
         "Attempted to allocate a second instance of a singleton."},
        {"nil view", [&] { director->setOpenGLView(nullptr); }, "OpenGLView must be non-nil"},
        {"defaults without a view", [&] { director->setGLDefaultValues(); }, "openGLView_ must be initialized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assertionReason(c.call), c.reason);
    }
    // None of the refused calls may have left anything on the stack before asserting.
    EXPECT_EQ(director->scenesStack()->count(), 0u);

    director->runWithScene(CCScene::node());
    // The scene runs only after a frame has been drawn, and the next assertion is about a running
    // scene.
    director->drawScene();
    EXPECT_EQ(assertionReason([&] { director->runWithScene(CCScene::node()); }),
              "You can't run an scene if another Scene is running. Use replaceScene or pushScene instead");
    // runWithScene has already started the timer, so this call is the second start.
    EXPECT_EQ(assertionReason([&] { director->startAnimation(); }),
              "animationTimer must be nil. Calling startAnimation twice?");
}

TEST_F(DirectorTest, EndFromInsideTheTickIsSafe) {
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->runWithScene(DirRecordingScene::sceneNamed("A"));
    director->drawScene();
    takeDirEvents();
    // A scheduled callback pops the last scene: the scheduler it runs in is
    // purged while its tick is still running.
    DirTickProbe* probe = scheduleProbe();
    // Registered after the probe that ends the director, so its step is the one that would be
    // missing if the purge cut the tick short.
    DirTickProbe* later = scheduleProbe();
    probe->onTick = [director] { director->popScene(); };
    director->drawScene();
    // The scene's calls are sent once, from inside the callback. The rest of the frame must not
    // repeat them.
    EXPECT_EQ(takeDirEvents(), (Events{"A:onExit", "A:cleanup"}));
    EXPECT_EQ(later->steps.size(), 1u);  // the tick went on to the end
    EXPECT_EQ(director->runningScene(), nullptr);
    director->drawScene();  // an ended director's frame does nothing harmful
}

TEST_F(DirectorTest, OneDirectorOfTheKindAskedFirst) {
    NSLogCapture capture;
    EXPECT_TRUE(CCDirector::setDirectorType(kCCDirectorKindDisplayLink));  // system 4.3
    CCDirectorIOS* director = CCDirector::sharedDirector();
    EXPECT_NE(NSCast<CCDirectorDisplayLink>(director), nullptr);
    // An existing director stays, whatever is asked later.
    EXPECT_TRUE(CCDirector::setDirectorType(kCCDirectorKindFast));
    EXPECT_EQ(CCDirector::sharedDirector(), director);
    // Even the accessor of another kind returns the existing display link director. The class it
    // is called on matters only when there is no director yet.
    EXPECT_EQ(CCDirectorFast::sharedDirector(), director);
    // This names a class, not the instance, and it stays the timer class whatever kind was asked
    // for.
    EXPECT_EQ(CCDirector::defaultDirector(), CCDirectorTimer::staticClass());
    // Needed before each new kind, since the accessors would otherwise keep handing out the old
    // object.
    CCDirector::purgeSharedDirector();

    // Each kind's accessor makes its kind.
    EXPECT_NE(NSCast<CCDirectorFastThreaded>(CCDirectorFastThreaded::sharedDirector()), nullptr);
    CCDirector::purgeSharedDirector();
    // Neither the earlier request for the fast kind nor the purged threaded director carries over:
    // the choice is back at the timer.
    EXPECT_NE(NSCast<CCDirectorTimer>(CCDirector::sharedDirector()), nullptr);

    // The fresh director's state.
    director = CCDirector::sharedDirector();
    EXPECT_EQ(director->projection(), kCCProjection3D);
    EXPECT_EQ(director->deviceOrientation(), kCCOrientationPortrait);
    EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 60);
    EXPECT_FALSE(director->displayFPS());
    EXPECT_EQ(director->contentScaleFactor(), 1.0f);
    // The director remembers the thread it was made on, here the one running the test.
    EXPECT_EQ(director->runningThread(), std::this_thread::get_id());
    EXPECT_EQ(director->winSize(), CGSizeZero);
}

// --- time ---------------------------------------------------------------------------------------

TEST_F(DirectorTest, DeltaTimeFromTheStartNeverNegativeAndZeroWhenAsked) {
    NSManualClock clock;
    CCDirectorIOS* director = CCDirector::sharedDirector();
    DirTickProbe* probe = scheduleProbe();
    clock.advance(7);  // before the start: not counted
    director->runWithScene(CCScene::node());

    clock.advance(0.125);
    director->drawScene();
    clock.advance(0.25);
    director->drawScene();
    // Good for one frame only: the 1.5 seconds that follow are swallowed, and the flag is off
    // again afterwards.
    director->setNextDeltaTimeZero(true);
    clock.advance(1.5);
    director->drawScene();
    EXPECT_FALSE(director->nextDeltaTimeZero());
    clock.advance(-3);  // the clock is set back
    director->drawScene();
    // The step back counts as 0, but the time read there becomes the new reference. Against the
    // old one this frame would come out as 0.5 - 3 = -2.5 seconds and be cut to 0 as well.
    clock.advance(0.5);  // measured from the time read at the step back
    director->drawScene();
    ASSERT_EQ(probe->steps.size(), 5u);
    // Steps of 0.125, 0.25, 1.5, -3 and 0.5 seconds give these deltas. The 7 seconds from before
    // the start appear nowhere.
    const float expected[] = {0.125f, 0.25f, 0, 0, 0.5f};
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(probe->steps[i], expected[i], 1e-5) << i;
    EXPECT_NEAR(director->deltaTime(), 0.5f, 1e-5);
}

TEST_F(DirectorTest, PausedFramesDoNotTickAndResumeStartsFromZero) {
    NSManualClock clock;
    // The first call decides the kind, so it has to come before any other access to the director.
    DirCountingTimer::sharedDirector();
    auto* director = NSCast<DirCountingTimer>(CCDirector::sharedDirector());
    ASSERT_NE(director, nullptr);
    DirTickProbe* probe = scheduleProbe();
    DirRecordingScene* a = DirRecordingScene::sceneNamed("A");
    director->runWithScene(a);
    NSTimer* timer = director->animationTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 1.0 / 60);

    director->pause();
    EXPECT_TRUE(director->isPaused());
    // Pausing does not stop the frames. It slows them to four a second, and the timer in use must
    // follow, not just the stored value.
    EXPECT_DOUBLE_EQ(director->animationInterval(), 0.25);
    ASSERT_NE(director->animationTimer(), nullptr);
    EXPECT_DOUBLE_EQ(director->animationTimer()->timeInterval(), 0.25);
    director->pause();  // twice: the saved interval stays 1/60

    clock.advance(2);
    director->drawScene();  // the scene switch still happens, but no tick
    EXPECT_EQ(director->runningScene(), a);
    EXPECT_TRUE(probe->steps.empty());

    clock.advance(5);
    director->resume();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(director->deltaTime(), 0.0f);
    // This depends on the second pause having changed nothing. Had it saved the interval again,
    // 0.25 would come back here instead of 1/60.
    EXPECT_DOUBLE_EQ(director->animationTimer()->timeInterval(), 1.0 / 60);
    clock.advance(0.0625);
    director->drawScene();
    ASSERT_EQ(probe->steps.size(), 1u);
    EXPECT_NEAR(probe->steps[0], 0.0625f, 1e-5);  // from the resume, not from the pause
}

// --- the kinds' frame sources ----------------------------------------------------------------

TEST_F(DirectorTest, DisplayLinkFrameIntervals) {
    // In this mode a refresh happens only when the test calls tick(), so frames can be counted
    // without real time. The mode is shared by all links and is set back at the end.
    CADisplayLink::setMode(CADisplayLinkMode::Manual);
    ASSERT_TRUE(CCDirector::setDirectorType(kCCDirectorKindDisplayLink));
    auto* director = NSCast<CCDirectorDisplayLink>(CCDirector::sharedDirector());
    ASSERT_NE(director, nullptr);
    // Seconds between frames against refreshes per frame, at 60 refreshes a second: 0.25 s is 0.25
    // * 60 = 15. For 0.001 s the product is 0.06, and the result is held at the least possible
    // value, 1.
    const std::pair<double, int> cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {0.25, 15}, {1.0, 60}, {0.001, 1}};
    director->startAnimation();
    for (auto [interval, frames] : cases) {
        SCOPED_TRACE(interval);
        director->setAnimationInterval(interval);
        ASSERT_NE(director->displayLink(), nullptr);
        EXPECT_EQ(director->displayLink()->frameInterval(), frames);
    }
    // A second start replaces the link instead of adding one.
    director->setAnimationInterval(1.0 / 60);
    director->startAnimation();
    // The result is 1 because a single link answers. A link left over from the first start would
    // be counted as well.
    EXPECT_EQ(CADisplayLink::tick(), 1);
    director->stopAnimation();
    EXPECT_EQ(director->displayLink(), nullptr);
    EXPECT_EQ(CADisplayLink::tick(), 0);
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
}

TEST_F(DirectorTest, PausedDisplayLinkDrawsEveryFifteenthRefresh) {
    CADisplayLink::setMode(CADisplayLinkMode::Manual);
    DirCountingLink::sharedDirector();
    auto* director = NSCast<DirCountingLink>(CCDirector::sharedDirector());
    ASSERT_NE(director, nullptr);
    DirTickProbe* probe = scheduleProbe();
    director->runWithScene(CCScene::node());
    for (int i = 0; i < 3; ++i) CADisplayLink::tick();
    EXPECT_EQ(director->frames, 3);
    // The scheduler ticks in the first frame too, although the scene is only entered during it, so
    // steps and frames are equal.
    EXPECT_EQ(probe->steps.size(), 3u);

    director->pause();
    for (int i = 0; i < 30; ++i) CADisplayLink::tick();
    // The paused interval of 0.25 s is 15 refreshes, so 30 of them add two frames to the three
    // already drawn.
    EXPECT_EQ(director->frames, 5);  // refreshes 15 and 30
    EXPECT_EQ(probe->steps.size(), 3u);

    director->resume();
    for (int i = 0; i < 2; ++i) CADisplayLink::tick();
    EXPECT_EQ(director->frames, 7);
    // The two frames drawn while paused added no steps, hence 5 steps against 7 frames.
    EXPECT_EQ(probe->steps.size(), 5u);
    CADisplayLink::setMode(CADisplayLinkMode::RealTime);
}

TEST_F(DirectorTest, TimerKindDrawsFromTheRunLoopAndSlowsWhenPaused) {
    DirCountingTimer::sharedDirector();
    auto* director = NSCast<DirCountingTimer>(CCDirector::sharedDirector());
    DirTickProbe* probe = scheduleProbe();
    director->runWithScene(CCScene::node());
    // This test runs in real time. The 5 seconds are only an upper limit; three frames normally
    // take a small part of that.
    ASSERT_TRUE(runMainLoopUntil([&] { return director->frames >= 3; }, 5));
    EXPECT_GE(probe->steps.size(), 3u);

    director->pause();
    // Counts are compared with those at the pause, because the number of frames drawn until then
    // depends on the machine.
    const int before = director->frames;
    const size_t ticks = probe->steps.size();
    const double start = NSClock::monotonic();
    ASSERT_TRUE(runMainLoopUntil([&] { return director->frames >= before + 2; }, 5));
    // Two intervals make 0.5 s. The limit is a little lower to leave room for timer inaccuracy.
    EXPECT_GE(NSClock::monotonic() - start, 0.45);  // two frames 0.25 s apart
    EXPECT_EQ(probe->steps.size(), ticks);
    director->stopAnimation();
}

TEST_F(DirectorTest, FastKindLoopsOnTheMainThreadUntilStopped) {
    NSLogCapture capture;
    DirCountingFast::sharedDirector();
    auto* director = NSCast<DirCountingFast>(CCDirector::sharedDirector());
    ASSERT_NE(director, nullptr);
    director->setAnimationInterval(0.5);
    EXPECT_TRUE(capture.contains("FastDirectory doesn't support setAnimationInterval, yet"));
    // The request is refused with a log line, and the interval keeps its default.
    EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 60);

    DirTickProbe* probe = scheduleProbe();
    int timerFired = 0;
    // A one-shot timer on the same run loop. The frame loop occupies that thread, so the timer can
    // fire in time only if the loop lets the run loop work between frames.
    NSTimer::scheduledTimerWithTimeInterval(0, false, [&](NSTimer*) { ++timerFired; });
    // Stopping from the hook is what lets the loop end. Without it, the runOnce below would not
    // return.
    director->onFrame = [director](int frames) {
        if (frames == 3) director->stopAnimation();
    };
    director->runWithScene(CCScene::node());
    director->startAnimation();  // a second start does not nest a second loop
    EXPECT_TRUE(director->isRunning());
    EXPECT_EQ(director->frames, 0);  // the loop starts from the run loop
    // A single turn of the run loop holds the whole frame loop, from its start up to the stop in
    // the third frame.
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(director->frames, 3);
    EXPECT_EQ(probe->steps.size(), 3u);
    EXPECT_EQ(timerFired, 1);  // the run loop is drained between frames
    EXPECT_FALSE(director->isRunning());

    // Paused: 250 ms of sleep before each frame, no ticks.
    director->pause();
    // The count goes on from 3, so the old hook would never match again and the loop would not
    // end. Stopping at 5 gives two paused frames, 0.5 s of sleep in all.
    director->onFrame = [director](int frames) {
        if (frames == 5) director->stopAnimation();
    };
    director->startAnimation();
    const double start = NSClock::monotonic();
    NSRunLoop::mainRunLoop()->runOnce(0);
    EXPECT_EQ(director->frames, 5);
    EXPECT_GE(NSClock::monotonic() - start, 0.45);
    EXPECT_EQ(probe->steps.size(), 3u);
}

TEST_F(DirectorTest, ThreadedKindHandsFramesToTheMainThread) {
    NSLogCapture capture;
    DirCountingThreaded::sharedDirector();
    auto* director = NSCast<DirCountingThreaded>(CCDirector::sharedDirector());
    ASSERT_NE(director, nullptr);
    director->setAnimationInterval(0.5);
    EXPECT_TRUE(capture.contains("FastDirector doesn't support setAnimationInterval, yet"));

    DirTickProbe* probe = scheduleProbe();
    std::thread::id tickThread;
    // Records where the scheduler runs. The test itself runs on the main thread, so comparing with
    // its own id is enough.
    probe->onTick = [&] { tickThread = std::this_thread::get_id(); };
    director->runWithScene(CCScene::node());
    ASSERT_TRUE(runMainLoopUntil([&] { return director->frames >= 3; }, 5));
    EXPECT_EQ(tickThread, std::this_thread::get_id());

    // Stopped: the thread stays but asks for no more frames.
    director->stopAnimation();
    NSRunLoop::mainRunLoop()->runOnce(0.05);  // a request made just before the stop
    const int stopped = director->frames;
    // The condition never holds, so this is a plain wait of 0.15 s with the run loop turning, time
    // for several frames if the thread were still asking for them.
    runMainLoopUntil([] { return false; }, 0.15);
    EXPECT_EQ(director->frames, stopped);

    // Paused: a frame, then 250 ms of sleep; no ticks.
    const size_t ticks = probe->steps.size();
    director->pause();
    director->startAnimation();
    const double start = NSClock::monotonic();
    ASSERT_TRUE(runMainLoopUntil([&] { return director->frames >= stopped + 2; }, 5));
    // The sleep comes after a frame here, so only one of 0.25 s lies between the two frames. That
    // is why the limit is 0.2 and not 0.45 as in the fast kind.
    EXPECT_GE(NSClock::monotonic() - start, 0.2);
    EXPECT_EQ(probe->steps.size(), ticks);
    // Purging the director ends its thread (the fixture's TearDown).
}

// --- the services installed for the node tree ---------------------------------------------------

TEST_F(DirectorTest, InstallsAndRemovesTheNodeServices) {
    // Without a director no service is installed, and the free function answers with zero.
    EXPECT_EQ(ccDirectorWinSize(), CGSizeZero);
    CCDirectorIOS* director = CCDirector::sharedDirector();
    director->setDeviceOrientation(kCCOrientationLandscapeLeft);
    director->reshapeProjection(CGSizeMake(320, 480));  // no view: nothing taken
    // Landscape left swaps the two coordinates in both directions. No window size enters into it,
    // so the result holds although there is no view to give one.
    EXPECT_EQ(ccDirectorConvertToGL(CGPointMake(10, 20)), CGPointMake(20, 10));
    EXPECT_EQ(ccDirectorConvertToUI(CGPointMake(20, 10)), CGPointMake(10, 20));
    CCDirector::purgeSharedDirector();
    // The same point as before the purge now gives zero: the removed service is no longer asked,
    // and its last answer is not kept.
    EXPECT_EQ(ccDirectorConvertToGL(CGPointMake(10, 20)), CGPointZero);
}
