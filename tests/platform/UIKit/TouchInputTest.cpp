/*
 * Tests how raw finger, mouse and script input becomes touch deliveries to views. Input enters
 * through the touch calls, SDL events or a script's deliverUpTo, and is routed to views of the key
 * window. RecordingView turns each delivery into a line of text, so a test compares whole
 * histories of phases, positions and tap counts. Direct calls are followed by a flush before the
 * log is read, while the script tests read it straight after deliverUpTo. The fixture's window is
 * 320 by 480 points, split into a left view that takes several touches and a right one left at its
 * default.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSLog.h"
#include "Foundation/NSStringFormat.h"
#include "HeadlessGL.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UITouchScript.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

namespace {
// A view that writes down each delivery: phase, then each touch's
// "location/previous/phase/taps" in its own coordinates.
class RecordingView : public UIView {
    // One entry per delivery, in order.
    NS_CLASS(RecordingView, UIView)
    std::vector<std::string> log;
    // Runs parallel to log: entry i is the number of touches in the whole event behind log[i],
    // which can be more than the line shows.
    std::vector<unsigned> eventSizes;
    // Both positions are asked for in this view's coordinates, so a finger outside the view can
    // give negative numbers. The phase is written as its number: the expected lines use 0 for
    // began, 1 for moved, 3 for ended and 4 for cancelled. The tap count must stay last on the
    // line, because TapCountsAndCancelling reads it from the final character.
    void record(const char* phase, UITouchSet* touches, UIEvent* event) {
        std::string line = phase;
        for (UITouch* t : *touches) {
            CGPoint p = t->locationInView(this), q = t->previousLocationInView(this);
            line += NSFormat(" %d,%d/%d,%d/%d/%u", int(p.x), int(p.y), int(q.x), int(q.y), int(t->phase()),
                             t->tapCount());
        }
        log.push_back(line);
        // Counts all touches of the event, not just the ones handed to this method, so a finger
        // that merely rests is counted too.
        eventSizes.push_back(event->allTouches()->count());
    }
    void touchesBegan(UITouchSet* t, UIEvent* e) override { record("began", t, e); }
    void touchesMoved(UITouchSet* t, UIEvent* e) override { record("moved", t, e); }
    void touchesEnded(UITouchSet* t, UIEvent* e) override { record("ended", t, e); }
    void touchesCancelled(UITouchSet* t, UIEvent* e) override { record("cancelled", t, e); }
};
NS_IMPLEMENT_CLASS(RecordingView, UIView)

class TouchInputTest : public testing::Test {
protected:
    // The window has to be key for touches to find it. Views meet at x = 160, so a down at x = 200
    // belongs to the right view at its own x = 40.
    void SetUp() override {
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        left = NSMakeAutoreleased<RecordingView>([](RecordingView* v) { return v->initWithFrame(CGRectMake(0, 0, 160, 480)); });
        right = NSMakeAutoreleased<RecordingView>(
            [](RecordingView* v) { return v->initWithFrame(CGRectMake(160, 0, 160, 480)); });
        // Only the left view gets this; SingleTouchViewsGetOnlyTheFirstFinger depends on the right
        // one staying without it.
        left->setMultipleTouchEnabled(true);
        window->addSubview(left);
        window->addSubview(right);
    }
    // The key window is shared by the whole process, so it is given up here and does not carry
    // over into the next test.
    void TearDown() override { UIWindow::resignKeyWindow(); }
    // The first half of the id is fixed, so fingers made here differ by n alone.
    static UITouchInput::FingerID finger(int n) { return {1, n}; }

    UIWindow* window = nullptr;
    RecordingView* left = nullptr;
    RecordingView* right = nullptr;
    // gtest builds a new fixture for each test, so no finger or tap history is carried from one
    // test to another.
    UITouchInput input;
};

// Four flushes with news give four log lines. Finger 2 rests while finger 1 moves, so the second
// line names one touch while its event holds two. An ending touch still counts in its own event,
// which is why the sizes read 2, 2, 2, 1.
TEST_F(TouchInputTest, PhasesGoOutInSetsAndMovesCoalesce) {
    input.touchDown(finger(1), CGPointMake(10, 10), 1.0);
    input.touchDown(finger(2), CGPointMake(20, 20), 1.0);  // arrives with the first: one set
    input.flush();
    input.touchMove(finger(1), CGPointMake(11, 12), 1.1);
    input.touchMove(finger(1), CGPointMake(15, 18), 1.2);  // same delivery: one move from (10, 10)
    input.touchMove(finger(1), CGPointMake(15, 18), 1.2);  // no change: nothing
    input.flush();
    input.touchUp(finger(2), CGPointMake(20, 20), 1.3);
    input.flush();
    // The finger lifts at a new place without a move before it: the end itself carries the step
    // from (15, 18) to (16, 18), and no extra moved line appears.
    input.touchUp(finger(1), CGPointMake(16, 18), 1.4);
    input.flush();
    EXPECT_EQ(left->log, (std::vector<std::string>{
                             "began 10,10/10,10/0/1 20,20/20,20/0/1",
                             "moved 15,18/10,10/1/1",
                             "ended 20,20/20,20/3/1",
                             "ended 16,18/15,18/3/1",
                         }));
    // The event holds every touch down; the unchanged one is stationary then.
    EXPECT_EQ(left->eventSizes, (std::vector<unsigned>{2, 2, 2, 1}));
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

// One flush covers a down, a move and an up of the same finger, and the view still gets three
// deliveries in order. The right view starts at x = 160, so window x = 100 reads as -60. The end
// has the move's position as its previous one.
TEST_F(TouchInputTest, TouchesStayWithTheirViewInItsCoordinates) {
    input.touchDown(finger(1), CGPointMake(200, 30), 1.0);
    input.touchMove(finger(1), CGPointMake(100, 40), 1.1);  // leaves the view: still its touch
    input.touchUp(finger(1), CGPointMake(100, 40), 1.2);
    input.flush();
    EXPECT_EQ(right->log, (std::vector<std::string>{"began 40,30/40,30/0/1", "moved -60,40/40,30/1/1",
                                                    "ended -60,40/-60,40/3/1"}));
    EXPECT_TRUE(left->log.empty());
}

// The second finger lands in the right view while the first is down. It is not delivered, and
// neither are its later move and up, so the log keeps one line and only finger 1 counts as active.
TEST_F(TouchInputTest, SingleTouchViewsGetOnlyTheFirstFinger) {
    input.touchDown(finger(1), CGPointMake(200, 30), 1.0);
    input.touchDown(finger(2), CGPointMake(250, 60), 1.0);
    input.touchMove(finger(2), CGPointMake(251, 61), 1.1);
    input.touchUp(finger(2), CGPointMake(251, 61), 1.2);
    input.flush();
    EXPECT_EQ(right->log, (std::vector<std::string>{"began 40,30/40,30/0/1"}));
    EXPECT_EQ(input.activeTouchCount(), 1u);
}

TEST_F(TouchInputTest, TapCountsAndCancelling) {
    struct Tap {
        double time;
        float x;
        unsigned expected;
    };
    // The first three taps follow each other by 0.2 seconds within 2 points and count 1, 2, 3. The
    // fourth comes 0.6 seconds after the third and starts again at 1. The fifth is quick, 0.1
    // seconds later, but 50 points away, so it is also a first tap.
    const Tap taps[] = {{1.0, 10, 1}, {1.2, 12, 2}, {1.4, 10, 3}, {2.0, 10, 1}, {2.1, 60, 1}};
    for (const Tap& t : taps) {
        input.touchDown(finger(1), CGPointMake(t.x, 10), t.time);
        input.touchUp(finger(1), CGPointMake(t.x, 10), t.time + 0.05);
        input.flush();
        ASSERT_FALSE(left->log.empty());
        // The last character of the latest line is the tap count of the ended touch. Reading one
        // digit is enough because the counts here stay below 10.
        EXPECT_EQ(left->log.back().back() - '0', static_cast<int>(t.expected)) << left->log.back();
    }
    left->log.clear();
    // The given count of 2 wins over the one timing would yield: 0.9 seconds after the last tap it
    // would be 1, as finger 2 shows.
    input.touchDown(finger(1), CGPointMake(10, 10), 3.0, 2);  // a count the source knows
    input.touchDown(finger(2), CGPointMake(30, 30), 3.0);
    input.flush();
    // No flush follows: cancelAll delivers by itself, with both touches in one set and their tap
    // counts kept.
    input.cancelAll(3.5);
    EXPECT_EQ(left->log, (std::vector<std::string>{"began 10,10/10,10/0/2 30,30/30,30/0/1",
                                                   "cancelled 10,10/10,10/4/2 30,30/30,30/4/1"}));
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

TEST_F(TouchInputTest, NoKeyWindowOrHiddenViewsTakeNoTouches) {
    // A hidden view is passed over when the touch looks for its target, even though the point lies
    // within its frame.
    right->setHidden(true);
    input.touchDown(finger(1), CGPointMake(200, 30), 1.0);  // falls through to the window itself
    input.flush();
    EXPECT_TRUE(right->log.empty());
    input.touchUp(finger(1), CGPointMake(200, 30), 1.1);
    UIWindow::resignKeyWindow();
    // With no key window the down has nowhere to go and the finger is not tracked. The final count
    // of 0 therefore covers both fingers: 1 has ended and 2 was never taken, although it never
    // goes up.
    input.touchDown(finger(2), CGPointMake(10, 10), 1.2);
    input.flush();
    EXPECT_TRUE(left->log.empty());
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

// Two fingers on the touch screen arrive as real touches: SDL's normalised
// finger positions over the landscape window become portrait view points.
class SDLTouchTest : public HeadlessGLTest {};

TEST_F(SDLTouchTest, FingersAndMouseMapToPortraitPoints) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>(
        [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    RecordingView* view = NSMakeAutoreleased<RecordingView>(
        [](RecordingView* v) { return v->initWithFrame(UIScreen::mainScreen()->bounds()); });
    view->setMultipleTouchEnabled(true);
    window->addSubview(view);
    window->makeKeyAndVisible();
    // Stops here with the display's own error, since the positions below assume an open window 480
    // wide and 320 high.
    ASSERT_TRUE(GLDisplay::shared().isOpen()) << GLDisplay::shared().lastError();
    UITouchInput input;

    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = 1;
    e.tfinger.x = 0.5f;  // window (240, 80) -> view (320 - 80, 240)
    e.tfinger.y = 0.25f;
    // True means the event was a kind of touch input, not that a touch came of it; the ignored
    // mouse events below return true as well.
    ASSERT_TRUE(input.handleSDLEvent(e));
    // The event is reused, so touchId stays 7 and this is a second finger on the same device.
    e.tfinger.fingerId = 2;
    e.tfinger.x = 0.0f;  // window (0, 320) -> view (0, 0)
    e.tfinger.y = 1.0f;
    ASSERT_TRUE(input.handleSDLEvent(e));
    input.flush();
    ASSERT_EQ(view->log.size(), 1u);
    EXPECT_EQ(view->log[0], "began 240,240/240,240/0/1 0,0/0,0/0/1");

    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    // The rest of the event is zero, so it is the button alone that keeps this press from becoming
    // a touch.
    m.button.button = SDL_BUTTON_RIGHT;  // only the left button touches
    ASSERT_TRUE(input.handleSDLEvent(m));
    m.button.button = SDL_BUTTON_LEFT;
    m.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a finger: already seen
    ASSERT_TRUE(input.handleSDLEvent(m));
    input.flush();
    // Still the one line from the two fingers: neither mouse press added a delivery.
    EXPECT_EQ(view->log.size(), 1u);
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    EXPECT_FALSE(input.handleSDLEvent(other));
}

// The good script has five lines but three events, since the comment and the blank line are
// skipped. It also shows that m is accepted for moved and that two events may share a frame.
TEST_F(TouchInputTest, ScriptParsesAndRefusesMalformedLines) {
    UITouchScript script;
    std::string error;
    ASSERT_TRUE(script.parse("# a tap and a drag\n0 began 1 20 10\n\n2 m 1 30 10\n2 ended 1 30 10\n", &error));
    ASSERT_EQ(script.events().size(), 3u);
    EXPECT_EQ(script.events()[1].frame, 2);
    EXPECT_EQ(script.events()[1].phase, UITouchScript::Phase::Moved);
    // Each case has one fault, and the message names the line it is on, counted from 1. In the
    // point case the second character of 2O is a letter, so a number with trailing text is refused
    // rather than cut short.
    struct Case {
        const char* text;
        const char* error;
    } bad[] = {
        {"0 began 1 20", "touch script line 1: expected: frame phase id x y"},
        {"0 began 1 20 10 7", "touch script line 1: expected: frame phase id x y"},
        {"0 pressed 1 20 10", "touch script line 1: unknown phase"},
        {"-1 began 1 20 10", "touch script line 1: bad frame"},
        {"1.5 began 1 20 10", "touch script line 1: bad frame"},
        {"0 began x 20 10", "touch script line 1: bad finger id"},
        {"0 began 1 2O 10", "touch script line 1: bad point"},
        {"5 began 1 1 1\n4 ended 1 1 1", "touch script line 2: frames must not go back"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
        // A failed parse leaves no events at all: neither those of the script parsed before nor,
        // in the last case, the well-formed first line.
        EXPECT_TRUE(script.events().empty());
    }
    EXPECT_FALSE(script.load("/no/such/script", &error));
}

TEST_F(TouchInputTest, ScriptDeliversByFrameInLandscapePoints) {
    UITouchScript script;
    // Landscape (x, y up) lands on the portrait window at (y, x).
    ASSERT_TRUE(script.parse("0 began 1 20 10\n1 moved 1 30 12\n1 moved 2 0 0\n3 cancelled 1 0 0\n4 ended 1 0 0\n",
                             nullptr));
    // The log is read without a flush, so deliverUpTo hands its touches on before it returns.
    script.deliverUpTo(0, input, 1.0);
    script.deliverUpTo(0, input, 1.0);  // nothing twice
    EXPECT_EQ(left->log, (std::vector<std::string>{"began 10,20/10,20/0/1"}));
    // Frame 2 has no lines of its own; asking for it delivers what is due up to then, here frame
    // 1.
    script.deliverUpTo(2, input, 1.1);  // the move of a finger that is not down is dropped
    EXPECT_EQ(left->log.back(), "moved 12,30/10,20/1/1");
    // The cancelled line says 0 0, yet the touch keeps its last place, (12, 30).
    script.deliverUpTo(10, input, 1.2);  // cancelled; the later end finds no finger
    EXPECT_EQ(left->log.back(), "cancelled 12,30/10,20/4/1");
    EXPECT_EQ(left->log.size(), 3u);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(input.activeTouchCount(), 0u);
}

// A script that is a pipe: each frame waits for a line past it, so a writer
// can answer what the frame before showed; a malformed line is passed over;
// the script is finished once the writer closes.
TEST_F(TouchInputTest, ScriptFromAPipeIsReadAsTheFramesCome) {
    // The process id keeps test processes running side by side apart; the unlink clears a leftover
    // of the same name, on which mkfifo would fail.
    const std::string fifo = std::filesystem::temp_directory_path() / ("touch-pipe-" + std::to_string(getpid()));
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m: the test raises it, and the writer sleeps until it is high enough.
    int asked = -1;  // the frame whose touches the reader wants next
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs
    // its own thread and has to be started before load.
    std::thread writer([&] {
        FILE* out = std::fopen(fifo.c_str(), "w");
        auto waitFor = [&](int frame) {
            std::unique_lock<std::mutex> lock(m);
            // The condition is checked before sleeping, so a notification sent before the writer
            // gets here is not lost.
            cv.wait(lock, [&] { return asked >= frame; });
        };
        // Finger 9 never goes down, so its move has no effect beyond showing that frame 0 is
        // complete. The flush matters because the stream stays open and could otherwise hold the
        // lines back.
        std::fputs("0 began 1 20 10\n1 m 9 0 0\n", out);  // frame 0's touches, then "nothing before 1"
        std::fflush(out);
        waitFor(1);
        // The line for frame 2 releases frame 1, and closing the pipe releases frame 2, which has
        // no line after it.
        std::fputs("1 moved 1 30 12\nthis is no touch\n2 ended 1 30 12\n", out);
        std::fclose(out);
    });
    UITouchScript script;
    ASSERT_TRUE(script.load(fifo, nullptr));
    script.deliverUpTo(0, input, 1.0);
    EXPECT_EQ(left->log, (std::vector<std::string>{"began 10,20/10,20/0/1"}));
    // Not finished, because the writer still holds the pipe open and waits to be asked for frame
    // 1.
    EXPECT_FALSE(script.finished());
    {
        std::lock_guard<std::mutex> lock(m);
        asked = 1;
    }
    cv.notify_all();
    NSLogCapture log;
    script.deliverUpTo(1, input, 1.1);
    EXPECT_EQ(left->log.back(), "moved 12,30/10,20/1/1");
    script.deliverUpTo(2, input, 1.2);
    // Finding the text at position 0 makes this a test of how the line begins.
    EXPECT_EQ(left->log.back().rfind("ended 12,30/", 0), 0u) << left->log.back();
    // Once the writer has ended, the pipe is surely closed, so the next delivery can meet its end.
    writer.join();
    script.deliverUpTo(3, input, 1.3);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(log.contains("a line from the pipe is passed over"));
    ::unlink(fifo.c_str());
}

TEST_F(TouchInputTest, TouchesOutsideTheWindowOrOfUnknownFingersAreDropped) {
    input.touchMove(finger(9), CGPointMake(10, 10), 1.0);  // never went down
    input.touchUp(finger(9), CGPointMake(10, 10), 1.0);
    input.touchCancel(finger(9), 1.0);
    // A finger gets its view when it goes down. This one finds none, so its later move to (10,
    // 10), inside the left view, is dropped too.
    input.touchDown(finger(1), CGPointMake(-50, 900), 1.0);  // outside every view
    input.flush();
    input.touchMove(finger(1), CGPointMake(10, 10), 1.1);
    input.touchUp(finger(1), CGPointMake(10, 10), 1.2);
    input.flush();
    EXPECT_TRUE(left->log.empty());
    EXPECT_TRUE(right->log.empty());
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;  // a finger event with no window open
    e.tfinger.fingerId = 77;
    e.tfinger.x = 5.0f;  // far outside the normalised range
    e.tfinger.y = -3.0f;
    // The result is not checked; what counts is that such a position reaches neither view.
    input.handleSDLEvent(e);
    input.flush();
    EXPECT_TRUE(left->log.empty());
    EXPECT_TRUE(right->log.empty());
}

// Thousands of fingers at once (a script can ask for them) cost time in
// proportion to their number; as many stay down as a real screen tracks.
TEST_F(TouchInputTest, FingersBeyondWhatAScreenTracksAreDroppedWithOneLine) {
    // Far above the limit of kMaxFingers, which is 11 according to the expected log line.
    const int fingers = 32000;
    std::string text;
    for (int i = 0; i < fingers; ++i) text += NSFormat("0 began %d 20 10\n", i);
    for (int i = 0; i < fingers; ++i) text += NSFormat("1 ended %d 20 10\n", i);
    UITouchScript script;
    ASSERT_TRUE(script.parse(text, nullptr));
    NSLogCapture log;
    script.deliverUpTo(0, input, 1.0);
    EXPECT_EQ(input.activeTouchCount(), UITouchInput::kMaxFingers);
    // Every down comes at frame 0, yet there is one log line per accepted finger: the script's
    // downs go out one by one, and the last event holds all of them.
    ASSERT_EQ(left->log.size(), UITouchInput::kMaxFingers);
    EXPECT_EQ(left->eventSizes.back(), UITouchInput::kMaxFingers);
    // The ends of the 31,989 refused fingers find no touch, so only the accepted ones add a line
    // each.
    script.deliverUpTo(1, input, 1.1);
    EXPECT_EQ(input.activeTouchCount(), 0u);
    EXPECT_EQ(left->log.size(), 2 * UITouchInput::kMaxFingers);
    EXPECT_EQ(left->log.back().rfind("ended ", 0), 0u);
    // The whole log is compared, so the notice has to appear once and not once per refused finger.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "UITouchInput: more than 11 fingers down at once; the others are ignored"}));
    EXPECT_TRUE(right->log.empty());
}

}  // namespace
