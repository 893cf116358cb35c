/*
 * Tracks the key window and the windows made visible, and merges them into one stack, bottom
 * first. Touch routing walks that stack from the top; the status bar tap searches all of it for
 * scroll views.
 */
#include "UIKit/UIWindow.h"

#include <algorithm>

#include "Foundation/Ref.h"
#include "GL/GLDisplay.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScrollView.h"

NS_IMPLEMENT_CLASS(UIWindow, UIView,
    cls.method("makeKeyAndVisible", &UIWindow::makeKeyAndVisible);
)

namespace {
// Owns one reference, taken in makeKeyWindow and given back when another window becomes key or the
// key window resigns.
UIWindow* g_key = nullptr;
// Windows made visible, in that order; not retained (a window leaves at its
// end). Never destroyed: windows held by statics end after it would.
std::vector<UIWindow*>& madeVisible() {
    static auto* windows = new std::vector<UIWindow*>();
    return *windows;
}
}  // namespace

UIWindow::~UIWindow() { std::erase(madeVisible(), this); }

UIResponder* UIWindow::nextResponder() const { return UIApplication::sharedApplication(); }

void UIWindow::makeKeyWindow() {
    if (g_key == this) return;
    UIWindow* old = g_key;
    g_key = NSRetain(this);
    // Released last, so anything the old window's end runs already sees the new key window.
    NSRelease(old);
}

void UIWindow::makeVisible() {
    setHidden(false);
    auto& list = madeVisible();
    // A window is listed once and keeps its first place: making it visible again does not raise it
    // within its level.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void UIWindow::makeKeyAndVisible() {
    makeVisible();
    makeKeyWindow();
    if (GLDisplay::shared().open()) GLDisplay::shared().show();
}

bool UIWindow::isKeyWindow() const { return g_key == this; }

UIWindow* UIWindow::keyWindow() { return g_key; }

void UIWindow::resignKeyWindow() {
    UIWindow* old = g_key;
    g_key = nullptr;
    NSRelease(old);
}

std::vector<UIWindow*> UIWindow::windowsOnScreen() {
    std::vector<UIWindow*> windows;
    // A window made key without being made visible is not in the list; it goes in first, beneath
    // others of its level.
    if (g_key && std::find(madeVisible().begin(), madeVisible().end(), g_key) == madeVisible().end())
        windows.push_back(g_key);
    for (UIWindow* w : madeVisible()) windows.push_back(w);
    std::erase_if(windows, [](UIWindow* w) { return w->isHidden(); });
    // Stability keeps the listed order within a level: A at 0, B at 2000 and C at 0 become A, C,
    // B.
    std::stable_sort(windows.begin(), windows.end(),
                     [](UIWindow* a, UIWindow* b) { return a->windowLevel() < b->windowLevel(); });
    return windows;
}

UIView* UIWindow::viewForTouchAt(CGPoint p) {
    std::vector<UIWindow*> windows = windowsOnScreen();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        UIWindow* w = *it;
        UIView* hit = w->hitTest(w->convertPointFromWindow(p), nullptr);
        // The key window answers even with its bare background, so windows below it get nothing
        // there.
        if (hit && (hit != w || w == g_key)) return hit;
    }
    return nullptr;
}

namespace {
// Scroll views that show (no hidden or transparent view above them in the tree).
void collectScrollsToTop(UIView* view, std::vector<UIScrollView*>& out) {
    if (view->isHidden() || view->alpha() <= 0.01f) return;
    // A scroll view nested in another counts as well, and two candidates mean that nothing
    // scrolls.
    if (auto* scroll = dynamic_cast<UIScrollView*>(view); scroll && scroll->scrollsToTop()) out.push_back(scroll);
    for (UIView* sub : view->subviews()) collectScrollsToTop(sub, out);
}
}  // namespace

UIScrollView* UIWindow::statusBarTapped() {
    std::vector<UIScrollView*> found;
    for (UIWindow* w : windowsOnScreen()) collectScrollsToTop(w, found);
    // Several candidates: the platform cannot tell which one the player means.
    if (found.size() != 1) return nullptr;
    // Held while it scrolls; a view that declines gives nullptr.
    Ref<UIScrollView> keep(found.front());
    return keep->scrollToTopFromStatusBar() ? keep.get() : nullptr;
}
