#pragma once
// Runs screens in headless tests, without a window and without sleeping.
//
// While it lives the wall clock and the run loop's clock are manual; time
// passes only through advance (in frames of 1/60 s: each frame runs the
// timers and delayed performs that came due, steps the animations, whose
// callbacks run in that step, and lays the key window out). Touches go
// through the application's touch input, as SDL's do; points are given in
// landscape points as the player sees them (y down) and turned into screen
// points as the window turns them. Keys go through the keyboard as SDL's
// text input does. Views are found on every window on the screen, topmost
// first.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSClock.h"

class UIView;
class UITableView;
class GLTestContext;

class UITestDriver {
public:
    static constexpr double kFrame = 1.0 / 60;

    // Chooses the device profile and the interface orientation (3: the
    // landscape the game plays in).
    explicit UITestDriver(const std::string& profile = "iphone", int orientation = 3);
    ~UITestDriver();
    UITestDriver(const UITestDriver&) = delete;
    UITestDriver& operator=(const UITestDriver&) = delete;

    NSManualClock& wallClock() { return wall_; }
    NSManualMonotonicClock& clock() { return clock_; }

    // The run loop's ready work (queued tasks and timers already due); no time passes.
    void runReady();
    // Moves both clocks on by `seconds`, frame by frame.
    void advance(double seconds);
    // Advances until no animation, keyboard slide, scroll view's motion or
    // queued task is left (at most `limit` seconds); answers whether it came to rest.
    bool settle(double limit = 10);

    // Landscape points as the player sees them <-> the screen's portrait points.
    static CGPoint screenPoint(CGPoint landscape);
    static CGPoint landscapePoint(CGPoint screen);
    // The centre of a view, in landscape points.
    static CGPoint centerOf(const UIView* view);

    void tap(const UIView* view);
    void tapAt(CGPoint landscape);
    // One finger from `from` to `to` in `seconds`, in even steps.
    void drag(CGPoint from, CGPoint to, double seconds = 0.5, int steps = 10);
    // One finger put down, moved and lifted, each at the moment it is called
    // (a hold is an advance between them).
    void fingerDown(CGPoint landscape) { touch(kDownPhase, landscape); }
    void fingerMove(CGPoint landscape) { touch(kMovePhase, landscape); }
    void fingerUp(CGPoint landscape) { touch(kUpPhase, landscape); }
    // A short fast drag that leaves the finger moving.
    void flick(CGPoint from, CGPoint to) { drag(from, to, 0.08, 4); }
    // Wheel notches at a landscape point (positive: right, down as the screen shows them).
    void wheel(CGPoint landscape, float dx, float dy);

    void typeText(const std::string& text);
    void pressReturn();
    void pressBackspace();

    // Taps the button of that title on the topmost alert; false when there is none.
    bool answerAlert(const std::string& buttonTitle);
    // Lets the topmost action sheet slide in, then taps its button of that title;
    // false when there is no sheet or no such button.
    bool answerActionSheet(const std::string& buttonTitle);

    // Views on the screen, topmost window first, each tree depth first.
    std::vector<UIView*> findAll(const std::function<bool(UIView*)>& predicate) const;
    UIView* find(const std::function<bool(UIView*)>& predicate) const;
    template <class T>
    T* findByClass() const {
        return static_cast<T*>(find([](UIView* v) { return dynamic_cast<T*>(v) != nullptr; }));
    }
    // A visible view showing exactly this text (a label, button, field or text view).
    UIView* findByText(const std::string& text) const;
    UIView* findByTag(int tag) const;
    // The text a view shows: a label's, a button's title, a field's or a text view's; "" else.
    static std::string textOf(const UIView* view);
    // Whether it and its ancestors are shown.
    static bool isShown(const UIView* view);

    // The titles of each navigation controller's stack on the screen, bottom first.
    std::vector<std::vector<std::string>> navigationStacks() const;
    // The texts of a table's visible rows, in order: each cell's texts joined by " | ".
    static std::vector<std::string> visibleRows(UITableView* table);

    // One line per view: class, frame in the window and in the dashboard's
    // landscape points, hidden, alpha, text, image name, tag; indented by depth.
    std::string dump(const UIView* root = nullptr) const;

    // What the player sees, upright (landscape), drawn by the compositor in
    // headless GL over a plain background; false when GL or writing fails.
    // An empty path only keeps the pixels.
    bool screenshot(const std::string& pngPath);
    // A pixel (r, g, b) of the last screenshot, landscape points, y down.
    struct Pixel {
        int r, g, b;
    };
    Pixel screenshotPixel(int x, int y) const;

private:
    static constexpr int kDownPhase = 0, kMovePhase = 1, kUpPhase = 2;
    static void selectProfile(const std::string& profile);
    void touch(int phase, CGPoint landscape);

    NSManualClock wall_;
    NSManualMonotonicClock clock_;
    std::unique_ptr<GLTestContext> gl_;
    std::vector<uint8_t> shot_;
    int shotWidth_ = 0, shotHeight_ = 0;
    int orientation_;
    int oldOrientation_;
    std::string oldProfile_;
};
