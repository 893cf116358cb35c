#include "UIKit/UIWindow.h"

#include "GL/GLDisplay.h"

NS_IMPLEMENT_CLASS(UIWindow, UIView,
    cls.method("makeKeyAndVisible", &UIWindow::makeKeyAndVisible);
)

namespace {
UIWindow* g_key = nullptr;
}

UIWindow::~UIWindow() = default;

void UIWindow::makeKeyWindow() {
    if (g_key == this) return;
    UIWindow* old = g_key;
    g_key = NSRetain(this);
    NSRelease(old);
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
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
