/*
 * Turns touches and scripted answers into button clicks for a panel that a derived class lays out.
 * Both routes end in tapButtonAtIndex(), which checks that the panel shows and takes taps before
 * it calls the derived clickButton(). During a touch, touchButton_ remembers where the finger went
 * down and pressed_ what is held now, so the two differ while the finger is off the button.
 */
#include "UIKit/UIModalPanel.h"

#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/Ref.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIHeldOrientation.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIModalPanel, UIView)

UIWindow* UIModalPanel::makeWindow(float windowLevel) {
    // Kept for the process: panels may still be shown while statics go.
    UIWindow* window = NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectZero); });
    window->setWindowLevel(windowLevel);
    return window;
}

int UIModalPanel::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    setNeedsDisplay();
    return numberOfButtons() - 1;
}

std::string UIModalPanel::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : std::string();
}

CGRect UIModalPanel::buttonRect(int buttonIndex) const {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return CGRectNull;
    const std::vector<CGRect> frames = buttonFrames();
    // The derived class may answer fewer frames than there are buttons (the base class answers
    // none), so the index is checked against both lists.
    return static_cast<size_t>(buttonIndex) < frames.size() ? frames[static_cast<size_t>(buttonIndex)] : CGRectNull;
}

int UIModalPanel::buttonIndexAtPoint(CGPoint p) const {
    const std::vector<CGRect> frames = buttonFrames();
    // The lowest index wins where frames overlap; CGRectNull contains no point, so a button that
    // isn't shown can't be hit.
    for (size_t i = 0; i < frames.size(); ++i)
        if (CGRectContainsPoint(frames[i], p)) return static_cast<int>(i);
    return -1;
}

bool UIModalPanel::tapButtonAtIndex(int buttonIndex) {
    if (!isVisible() || !takesTaps() || buttonIndex < 0 || buttonIndex >= numberOfButtons()) return false;
    clickButton(buttonIndex);
    return true;
}

void UIModalPanel::placeOnScreen(UIWindow* window) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    window->setFrame(screen);
    setContentScaleFactor(UIScreen::mainScreen()->scale());
    UITurnViewAsHeld(this, screen);
    window->addSubview(this);
    setNeedsDisplay();
}

void UIModalPanel::answerFromScript(std::deque<int>& answers, const std::string& title) {
    if (answers.empty()) return;
    const int answer = answers.front();
    // The answer leaves the queue now, not when it is tapped, so another panel shown before the
    // run loop turns takes the next one.
    answers.pop_front();
    // The block holds the panel, which may be dismissed and released before the block runs.
    Ref<UIModalPanel> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep, answer, title] {
        if (keep->isVisible() && !keep->tapButtonAtIndex(answer))
            NSLog("%s: the scripted answer %d names no button of \"%s\"", keep->className(), answer, title);
    });
}

void UIModalPanel::clearPress() {
    touchButton_ = -1;
    setPressed(-1);
}

void UIModalPanel::setPressed(int index) {
    if (index == pressed_) return;
    pressed_ = index;
    setNeedsDisplay();
}

void UIModalPanel::touchesBegan(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch || !isVisible()) return;
    touchButton_ = buttonIndexAtPoint(touch->locationInView(this));
    setPressed(touchButton_);
}

void UIModalPanel::touchesMoved(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch || touchButton_ < 0) return;
    const bool over = buttonIndexAtPoint(touch->locationInView(this)) == touchButton_;
    setPressed(over ? touchButton_ : -1);
}

void UIModalPanel::touchesEnded(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    const int began = touchButton_;
    // The press is lifted before the click, whose handler may take the panel down; began keeps the
    // index that clearPress() resets.
    clearPress();
    if (!touch || began < 0) return;
    if (buttonIndexAtPoint(touch->locationInView(this)) == began) tapButtonAtIndex(began);
}

void UIModalPanel::touchesCancelled(UITouchSet*, UIEvent*) { clearPress(); }
