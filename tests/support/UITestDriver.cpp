/*
 * Drives the UIKit layer as a player would, by injecting touches and keys and moving time forward
 * by hand. Tests give positions in landscape coordinates, which are turned into the portrait
 * screen's before they reach the touch input. Each input runs the main loop's ready work, but
 * animations and layout move on only through advance() and settle(). Lookups, dumps and
 * screenshots then read the resulting view tree. Device profile, orientation, keyboard and touches
 * are shared by the whole process, so the destructor puts them back for the next test.
 */
#include "UITestDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"
#include "GL/GLDisplay.h"
#include "GL/GLScreenshot.h"
#include "GLTestContext.h"
#include "QuartzCore/CAAnimationClock.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIViewCompositor.h"
#include "UIKit/UIWindow.h"

namespace {
enum Phase { kDown, kMove, kUp };
// One identifier for down, move and up, so that the input sees them as a single finger.
const UITouchInput::FingerID kFinger{0x7E57, 1};

float screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::string describeRect(CGRect r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{{%g,%g},{%g,%g}}", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buf;
}

// Parents come before their children and siblings in subview order. find() depends on this to
// return the outermost match first.
void collect(UIView* v, const std::function<bool(UIView*)>& predicate, std::vector<UIView*>& out) {
    if (predicate(v)) out.push_back(v);
    for (UIView* s : v->subviews()) collect(s, predicate, out);
}
}  // namespace

UITestDriver::UITestDriver(const std::string& profile, int orientation) : orientation_(orientation) {
    oldProfile_ = UIDevice::profile().name;
    selectProfile(profile);
    oldOrientation_ = UIApplication::sharedApplication()->statusBarOrientation();
    UIApplication::sharedApplication()->setStatusBarOrientation(orientation);
    runReady();
}

// Clears what a test may have left in shared state: focus, keyboard, alerts and a finger still
// down. Orientation and profile are restored last, in the reverse of the order in which the
// constructor set them.
UITestDriver::~UITestDriver() {
    if (UIResponder* first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
    UIKeyboard::reset();
    for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
    UIApplication::sharedApplication()->touchInput().cancelAll(NSClock::monotonic());
    UIApplication::sharedApplication()->touchInput().flush();
    // The compositor is purged while its GL context still exists; the next line destroys that
    // context.
    if (gl_) UIViewCompositor::shared().purge();
    gl_.reset();
    UIApplication::sharedApplication()->setStatusBarOrientation(oldOrientation_);
    if (!oldProfile_.empty()) selectProfile(oldProfile_);
}

void UITestDriver::selectProfile(const std::string& profile) {
    // An open display keeps the size it was opened with and refuses another
    // profile: an earlier test's window must not choose this test's screen.
    if (!UIDevice::selectProfile(profile)) {
        GLDisplay::shared().close();
        UIDevice::selectProfile(profile);
    }
}

void UITestDriver::runReady() {
    // Work may queue more work; a bound keeps a loop that re-queues itself finite.
    for (int i = 0; i < 100 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
}

void UITestDriver::advance(double seconds) {
    double left = seconds;
    // Repeated subtraction can leave a tiny rounding remainder, which must not count as another
    // frame.
    while (left > 1e-9) {
        // The last frame is cut to what remains: two and a half times kFrame runs as two full
        // steps and one half step.
        const double dt = std::min(kFrame, left);
        left -= dt;
        clock_.advance(dt);
        wall_.advance(dt);
        // Work that has become due runs before the animations step, and again after it for
        // whatever the step queued. Layout comes last and sees the results of both.
        runReady();
        CAAnimationClock::shared().step();
        runReady();
        UIApplication::sharedApplication()->layoutPass();
    }
}

// At least one frame passes before the first check, so work started just before the call gets a
// chance to show. The limit counts time passed to advance(); false means something was still
// moving when it ran out.
bool UITestDriver::settle(double limit) {
    for (double spent = 0; spent < limit; spent += kFrame) {
        advance(kFrame);
        // A scroll view moves on a repeating timer, which the task count leaves
        // out: each one on the screen is asked whether it still moves.
        const bool busy = CAAnimationClock::shared().isAnimating() || UIKeyboard::isMoving() ||
                          NSRunLoop::mainRunLoop()->pendingTaskCount() > NSRunLoop::mainRunLoop()->timerCount() ||
                          !findAll([](UIView* v) {
                               // findAll does not filter by visibility, so a hidden scroll view
                               // that still moves also keeps this waiting.
                               auto* scroll = dynamic_cast<UIScrollView*>(v);
                               return scroll && scroll->isMoving();
                           }).empty();
        if (!busy) return true;
    }
    return false;
}

// A quarter turn between landscape and portrait, undone by landscapePoint. With a screen 320 wide,
// landscape (100, 50) becomes screen (270, 100), and landscapePoint gives back (100, 320 - 270) =
// (100, 50).
CGPoint UITestDriver::screenPoint(CGPoint p) { return CGPointMake(screenWidth() - p.y, p.x); }

CGPoint UITestDriver::landscapePoint(CGPoint s) { return CGPointMake(s.y, screenWidth() - s.x); }

CGPoint UITestDriver::centerOf(const UIView* view) {
    // The middle is taken from the bounds because the conversion starts from the view's own
    // coordinates; the frame is in its parent's.
    const CGRect b = view->bounds();
    return landscapePoint(view->convertPointToWindow(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b))));
}

void UITestDriver::touch(int phase, CGPoint landscape) {
    UITouchInput& input = UIApplication::sharedApplication()->touchInput();
    const CGPoint at = screenPoint(landscape);
    const double now = NSClock::monotonic();
    if (phase == kDown) input.touchDown(kFinger, at, now);
    else if (phase == kMove) input.touchMove(kFinger, at, now);
    else input.touchUp(kFinger, at, now);
    // Delivers the event now instead of leaving it queued, so its handlers and the work they start
    // are done before the next event.
    input.flush();
    runReady();
}

void UITestDriver::tap(const UIView* view) { tapAt(centerOf(view)); }

// Holds the finger down for 0.05 seconds of advanced time. Animations that the release starts have
// not run yet on return; a test that needs their end calls settle().
void UITestDriver::tapAt(CGPoint landscape) {
    touch(kDown, landscape);
    advance(0.05);
    touch(kUp, landscape);
}

void UITestDriver::drag(CGPoint from, CGPoint to, double seconds, int steps) {
    // Zero or negative steps would break the divisions below.
    steps = std::max(1, steps);
    touch(kDown, from);
    for (int i = 1; i <= steps; ++i) {
        advance(seconds / steps);
        // Positions are computed from the start point, so errors do not add up. From x = 100 to
        // 200 in 4 steps the moves land on 125, 150, 175 and 200; the last one is already at the
        // end point, and the release adds no movement.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        touch(kMove, CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
    }
    touch(kUp, to);
}

void UITestDriver::wheel(CGPoint landscape, float dx, float dy) {
    // The position goes through two conversions, landscape to screen and screen to window, because
    // the wheel input takes window points.
    const CGPoint w = GLDisplay::shared().windowPointForViewPoint(screenPoint(landscape));
    // Notches as the screen shows them: landscape right and down are the window's.
    UIApplication::sharedApplication()->touchInput().scrollWheelAt(w.x, w.y, dx, dy);
    runReady();
}

void UITestDriver::typeText(const std::string& text) {
    // One character at a time, as keys arrive.
    size_t i = 0;
    while (i < text.size()) {
        // n grows over UTF-8 continuation bytes (10xxxxxx), so a character is never split: "é" (C3
        // A9) is inserted once, as two bytes.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        UIKeyboard::insertText(text.substr(i, n));
        runReady();
        i += n;
    }
}

void UITestDriver::pressReturn() {
    UIKeyboard::pressReturn();
    runReady();
}

void UITestDriver::pressBackspace() {
    UIKeyboard::deleteBackward();
    runReady();
}

// Answers the last of the visible alerts with a real tap at the button's centre, so the button has
// to be reachable by touch. False means no alert, no button with exactly this title, no rectangle
// for it, or an alert still visible after the tap.
bool UITestDriver::answerAlert(const std::string& buttonTitle) {
    const auto alerts = UIAlertView::visibleAlerts();
    if (alerts.empty()) return false;
    // Answering dismisses, which may let the alert go.
    Ref<UIAlertView> alert(alerts.back());
    // This reference points into the alert, which the Ref above keeps alive.
    const auto& titles = alert->buttonTitles();
    const auto it = std::find(titles.begin(), titles.end(), buttonTitle);
    if (it == titles.end()) return false;
    const int index = static_cast<int>(it - titles.begin());
    const CGRect r = alert->buttonRect(index);
    if (CGRectIsNull(r)) return false;
    tapAt(landscapePoint(alert->convertPointToWindow(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)))));
    return !alert->isVisible();
}

bool UITestDriver::answerActionSheet(const std::string& buttonTitle) {
    if (UIActionSheet::visibleSheets().empty()) return false;
    // Its buttons take taps once it has slid in.
    advance(UIActionSheet::kSlideDuration);
    // The list is read again because the sheet may have gone while time advanced.
    const auto sheets = UIActionSheet::visibleSheets();
    if (sheets.empty()) return false;
    Ref<UIActionSheet> sheet(sheets.back());
    for (int index = 0; index < sheet->numberOfButtons(); ++index) {
        if (sheet->buttonTitleAtIndex(index) != buttonTitle) continue;
        const CGRect r = sheet->buttonRect(index);
        if (CGRectIsNull(r)) return false;
        tapAt(landscapePoint(sheet->convertPointToWindow(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)))));
        // Lets the dismissal finish before visibility is asked.
        settle();
        return !sheet->isVisible();
    }
    return false;
}

std::vector<UIView*> UITestDriver::findAll(const std::function<bool(UIView*)>& predicate) const {
    std::vector<UIView*> out;
    auto windows = UIWindow::windowsOnScreen();
    // Windows are walked from the last on screen to the first, so find() prefers a match in a
    // later window. Hidden views are included; callers that care test isShown themselves.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) collect(*w, predicate, out);
    return out;
}

UIView* UITestDriver::find(const std::function<bool(UIView*)>& predicate) const {
    // The whole tree is searched even after a match, so the predicate is called for every view and
    // should have no side effects.
    const auto all = findAll(predicate);
    return all.empty() ? nullptr : all.front();
}

// The whole text must match. A button comes before any label inside it, so the button is what a
// test gets to tap. An empty text matches the first shown view that has none.
UIView* UITestDriver::findByText(const std::string& text) const {
    return find([&](UIView* v) { return isShown(v) && textOf(v) == text; });
}

// Hidden views count here, unlike in findByText.
UIView* UITestDriver::findByTag(int tag) const {
    return find([&](UIView* v) { return v->tag() == tag; });
}

std::string UITestDriver::textOf(const UIView* v) {
    if (auto* l = dynamic_cast<const UILabel*>(v)) return l->text();
    if (auto* b = dynamic_cast<const UIButton*>(v)) return b->currentTitle();
    if (auto* f = dynamic_cast<const UITextField*>(v)) return f->text();
    if (auto* t = dynamic_cast<const UITextView*>(v)) return t->text();
    return {};
}

// A hidden or fully transparent ancestor hides the view as well, so the walk goes up to the root.
// Position is not considered: a view scrolled out of sight still counts as shown.
bool UITestDriver::isShown(const UIView* v) {
    for (; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0) return false;
    return true;
}

std::vector<std::vector<std::string>> UITestDriver::navigationStacks() const {
    std::vector<std::vector<std::string>> stacks;
    for (UIView* v : findAll([](UIView* v) { return dynamic_cast<UINavigationController*>(v->viewController()); })) {
        std::vector<std::string> titles;
        // The predicate's dynamic_cast has already established the type this static_cast relies
        // on.
        for (UIViewController* c : static_cast<UINavigationController*>(v->viewController())->viewControllers())
            titles.push_back(c->title());
        stacks.push_back(titles);
    }
    return stacks;
}

std::vector<std::string> UITestDriver::visibleRows(UITableView* table) {
    std::vector<std::string> rows;
    if (!table) return rows;
    auto cells = table->visibleCells();
    // Rows are reported from top to bottom, whatever order the table returns its cells in.
    std::sort(cells.begin(), cells.end(), [](UITableViewCell* a, UITableViewCell* b) { return a->frame().origin.y < b->frame().origin.y; });
    for (UITableViewCell* cell : cells) {
        std::vector<UIView*> labels;
        collect(cell, [](UIView* v) { return isShown(v) && !textOf(v).empty(); }, labels);
        std::string row;
        // Texts are joined in tree order, not by position, as in "Name | 42". A cell without text
        // still adds an empty row, so the count matches the visible cells.
        for (UIView* l : labels) row += (row.empty() ? "" : " | ") + textOf(l);
        rows.push_back(row);
    }
    return rows;
}

std::string UITestDriver::dump(const UIView* root) const {
    std::string out;
    // A std::function, because the lambda has to call itself for the subviews.
    std::function<void(const UIView*, int)> line = [&](const UIView* v, int depth) {
        const CGRect inWindow = v->convertRectToView(v->bounds(), nullptr);
        // The window rectangle's corners as the player sees them.
        const CGPoint a = landscapePoint(inWindow.origin);
        const CGPoint b = landscapePoint(CGPointMake(CGRectGetMaxX(inWindow), CGRectGetMaxY(inWindow)));
        // The turn swaps which corner is the top left, hence the minimum and the absolute size. On
        // a screen 320 wide, window {{20,100},{40,200}} has corners at landscape (100,300) and
        // (300,260), which gives {{100,260},{200,40}}.
        const CGRect dashboard = CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, "%g", v->alpha());
        out += std::string(static_cast<size_t>(2 * depth), ' ') + v->getClass()->name() + " frame=" +
               describeRect(v->frame()) + " window=" + describeRect(inWindow) + " dashboard=" + describeRect(dashboard) +
               " alpha=" + alpha;
        if (v->isHidden()) out += " hidden";
        if (v->tag()) out += " tag=" + std::to_string(v->tag());
        if (const std::string text = textOf(v); !text.empty()) out += " text=\"" + text + "\"";
        if (auto* iv = dynamic_cast<const UIImageView*>(v); iv && iv->image() && !iv->image()->name().empty())
            out += " image=" + iv->image()->name();
        out += "\n";
        for (UIView* s : v->subviews()) line(s, depth + 1);
    };
    if (root) {
        line(root, 0);
    } else {
        // First window to last, the opposite of findAll's order.
        for (UIWindow* w : UIWindow::windowsOnScreen()) line(w, 0);
    }
    return out;
}

bool UITestDriver::screenshot(const std::string& pngPath) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const int w = static_cast<int>(screen.size.width), h = static_cast<int>(screen.size.height);
    // Created by the first screenshot and reused by later ones, so tests that take none need no GL
    // context.
    if (!gl_) gl_ = std::make_unique<GLTestContext>(w, h);
    if (!gl_->ok()) return false;
    // Pending layout is applied first, so the picture shows current frames without an advance().
    UIApplication::sharedApplication()->layoutPass();
    glViewport(0, 0, w, h);
    // The game's sky stands behind the dashboard.
    glClearColor(0.16f, 0.22f, 0.30f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    UIViewCompositor::shared().compositeOver(nullptr, w, h);
    std::vector<uint8_t> portrait(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, portrait.data());
    // Upright: landscape pixel (x, y) is the screen's pixel (w - 1 - y, x), y down.
    std::vector<uint8_t> upright(portrait.size());
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) {
            // glReadPixels returns the bottom row first, so the row is flipped as well as turned.
            // With w = 320 and h = 480, upright pixel (0, 0) comes from column 319 of the top
            // screen row, which is row 479 in the buffer.
            const int sx = w - 1 - y, syTop = x;
            const uint8_t* p = &portrait[(static_cast<size_t>(h - 1 - syTop) * w + sx) * 4];
            uint8_t* q = &upright[(static_cast<size_t>(y) * h + x) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            // The picture is made opaque, whatever alpha blending left in the framebuffer.
            q[3] = 255;
        }
    // Kept for screenshotPixel even when no file is asked for or writing it fails. Width and
    // height are swapped because the picture is upright.
    shot_ = upright;
    shotWidth_ = h;
    shotHeight_ = w;
    return pngPath.empty() || writeRGBAPNG(pngPath, upright.data(), h, w);
}

UITestDriver::Pixel UITestDriver::screenshotPixel(int x, int y) const {
    // Components of -1 cannot occur in a real pixel, so a test can tell a point outside the
    // picture from black.
    if (x < 0 || y < 0 || x >= shotWidth_ || y >= shotHeight_) return {-1, -1, -1};
    const uint8_t* p = &shot_[(static_cast<size_t>(y) * shotWidth_ + x) * 4];
    return {p[0], p[1], p[2]};
}
