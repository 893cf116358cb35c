#pragma once
// The on-screen keyboard: a panel of our own in its own window above the
// application's, laid out in the status bar's orientation (480 x 162 points
// on a landscape phone, 320 x 216 in portrait, 1024 x 352 and 768 x 264 on a
// large screen). It is up exactly while the first responder takes text (a
// UIKeyInput); coming and going it slides for kAnimationDuration and posts
// the will/did show/hide notifications with the frames in screen points.
//
// Text reaches the first responder from SDL's text input, from the panel's
// keys, or from a test through the same calls: insertText, deleteBackward,
// pressReturn (Return), dismiss (Escape).
#include <SDL2/SDL.h>
#include <string_view>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

class UIKeyInput;

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardBoundsUserInfoKey = "UIKeyboardBoundsUserInfoKey";
inline constexpr const char* UIKeyboardCenterBeginUserInfoKey = "UIKeyboardCenterBeginUserInfoKey";
inline constexpr const char* UIKeyboardCenterEndUserInfoKey = "UIKeyboardCenterEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

class UIKeyboard : public UIView {
    NS_CLASS(UIKeyboard, UIView)

    static constexpr double kAnimationDuration = 0.3;

    ~UIKeyboard() override;

    // The panel; nullptr until it was first shown.
    static UIKeyboard* shared();
    static bool isVisible();
    // Whether it is sliding in or out (its did-show or did-hide still to come).
    static bool isMoving();
    // The keyboard's size upright in an interface orientation, for the main screen.
    static CGSize sizeForOrientation(int orientation);
    // Where the panel rests on the screen (portrait points) in an orientation.
    static CGRect frameOnScreen(int orientation);

    // Shows or hides the panel to match the first responder. Text inputs call
    // it when they gain or lose the role; while a change of responder is in
    // progress (beginResponderChange / endResponderChange) nothing moves, so
    // going from one field to another keeps the keyboard up.
    static void update();
    static void beginResponderChange();
    static void endResponderChange();

    // Typing into the first responder; nothing happens when it takes no text.
    static void insertText(std::string_view text);
    static void deleteBackward();
    static void pressReturn();
    // Escape: the first responder resigns.
    static void dismiss();
    // SDL's keyboard and text events; answers whether it took the event.
    static bool handleSDLEvent(const SDL_Event& event);

    // Takes the panel off the screen at once, without notifications (tests, shutdown).
    static void reset();

    void drawRect(CGRect rect) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

private:
    static UIKeyInput* currentInput();
    static UIKeyboard* panel();
    void show();
    void hide();
    void post(const char* name, int orientation, bool showing);
    void didFinish(bool showing);
    // The key under a point of the upright panel: a character, or "\b", "\n", " ".
    std::string keyAt(CGPoint p) const;

    Ref<UIWindow> window_;
    Ref<NSTimer> pending_;
    int orientation_ = 1;
    bool shown_ = false;
};
