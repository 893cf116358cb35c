/*
 * Keeps the first responder in one file-wide pointer and sends touches a responder does not handle
 * along the chain. becomeFirstResponder makes the present holder resign before it takes the role,
 * and the destructor clears the pointer so that it can't outlive the object it points at.
 */
#include "UIKit/UIResponder.h"

#include "Foundation/Ref.h"

NS_IMPLEMENT_CLASS(UIResponder, NSObject,
    cls.method("becomeFirstResponder", &UIResponder::becomeFirstResponder);
    cls.method("resignFirstResponder", &UIResponder::resignFirstResponder);
    cls.method("isFirstResponder", &UIResponder::isFirstResponder);
)

namespace {
UIResponder* g_first = nullptr;  // not retained
}

UIResponder::~UIResponder() {
    if (g_first == this) g_first = nullptr;
}

UIResponder* UIResponder::currentFirstResponder() { return g_first; }

bool UIResponder::isFirstResponder() const { return g_first == this; }

bool UIResponder::becomeFirstResponder() {
    if (g_first == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (UIResponder* current = g_first) {
        // The pointer owns nothing, so the holder is retained here: its resign override may drop
        // the last reference to it, and it is still compared below.
        Ref<UIResponder> keep(current);
        if (!current->canResignFirstResponder() || !current->resignFirstResponder()) return false;
        // It may have handed the role on while resigning.
        if (g_first && g_first != current) return false;
    }
    g_first = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (g_first != this) return true;
    if (!canResignFirstResponder()) return false;
    g_first = nullptr;
    return true;
}

// An override that does not call this base method ends the touch's way up the chain; a responder
// with no next one drops it.
void UIResponder::touchesBegan(UITouchSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(UITouchSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(UITouchSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(UITouchSet* touches, UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}
