#pragma once
// The on-screen keyboard: a panel of our own in its own window above the
// application's, laid out in the status bar's orientation (480 x 162 points
// on a landscape phone, 320 x 216 in portrait, 1024 x 352 and 768 x 264 on a
// large screen). It is up exactly while the first responder takes text (a
// UIKeyInput); coming and going it slides for kAnimationDuration and posts
// the will/did show/hide notifications with the frames in screen points.
//
// The panel follows the first responder's traits: its keyboard type picks
// the keys (letters with "@" and "." for an e-mail address, "/" and ".com"
// for an address, a number pad), its Return key type the Return key's
// label, its capitalization when a letter starts as a capital. Shift types
// one capital, two taps on it in quick succession lock the capitals; "123"
// turns to the digits and punctuation, "#+=" to more symbols, "ABC" back.
// Holding a key that has other forms (accented letters, other quotes and
// currencies) opens them above it; sliding onto one and lifting types it.
//
// Text reaches the first responder from SDL's text input (committed text
// and, while an input method composes, its marked text), from the panel's
// keys, or from a test through the same calls: insertText, deleteBackward,
// pressReturn (Return), dismiss (Escape); the arrow keys, Home and End move
// the insertion point.
#include <SDL2/SDL.h>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSTimer.h"
#include "UIKit/UITextInputTraits.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

class UIKeyInput;
class UIKeyboardVariantsView;

enum class UIKeyboardPage { Letters, Numbers, Symbols, NumberPad, PhonePad };

// One key of the panel, in the upright panel's points.
struct UIKeyboardKey {
    enum Kind { Character, Space, Shift, Delete, Return, Page };
    Kind kind = Character;
    std::string label;  // what it shows
    std::string text;   // what it types (Character and Space)
    CGRect frame{};
    UIKeyboardPage target = UIKeyboardPage::Letters;  // where a Page key turns to
};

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
    // Holding a key this long opens its other forms.
    static constexpr double kLongPressDuration = 0.45;
    // A second tap on Shift within this time locks the capitals.
    static constexpr double kDoubleTapInterval = 0.35;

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
    // The first responder's text or insertion point changed: an automatic
    // capital may now be due or no longer.
    static void inputTextDidChange(const UIKeyInput* input);

    // What the panel shows now.
    UIKeyboardPage page() const { return page_; }
    bool isShifted() const { return shifted_ || capsLocked_; }
    bool isCapsLocked() const { return capsLocked_; }
    const std::vector<UIKeyboardKey>& keys() const { return keys_; }
    // The first key showing this label (frame in the panel's upright points); nullptr when none.
    const UIKeyboardKey* keyLabelled(std::string_view label) const;
    // The other forms open above a held key, in order; empty when none are.
    std::vector<std::string> variantsShown() const;
    // The frame of one of them in the panel's upright points.
    CGRect variantFrame(size_t index) const;
    // The Return key's label for a Return key type.
    static std::string returnKeyLabel(UIReturnKeyType type);

    // Takes the panel off the screen at once, without notifications (tests, shutdown).
    static void reset();

    void drawRect(CGRect rect) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

private:
    static UIKeyInput* currentInput();
    // The first responder while it is the input the keys were laid out for.
    const UIKeyInput* liveInput() const;
    static UIKeyboard* panel();
    void show();
    void hide();
    void post(const char* name, int orientation, bool showing);
    void didFinish(bool showing);
    // Takes the first responder's traits: its page, Return key and capitals.
    void configureFor(UIKeyInput* input);
    void refreshCapitals();
    void layoutKeys();
    // The key under a point of the upright panel; -1 when none.
    int keyIndexAt(CGPoint p) const;
    void press(const UIKeyboardKey& key);
    void pressShift();
    void openVariants();
    void closeVariants();
    void cancelHold();

    Ref<UIWindow> window_;
    Ref<NSTimer> pending_;
    int orientation_ = 1;
    bool shown_ = false;

    const UIKeyInput* input_ = nullptr;  // whose traits the keys follow; compared only
    UIKeyboardType type_ = UIKeyboardTypeDefault;
    UIReturnKeyType returnType_ = UIReturnKeyDefault;
    UIKeyboardPage page_ = UIKeyboardPage::Letters;
    bool shifted_ = false, capsLocked_ = false;
    double lastShiftTap_ = -1;
    std::vector<UIKeyboardKey> keys_;
    int pressed_ = -1;  // the key under the finger
    Ref<NSTimer> hold_;
    Ref<UIKeyboardVariantsView> variants_;
};
