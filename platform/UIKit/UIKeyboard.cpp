/*
 * Runs the on-screen keyboard: one shared panel in its own window that follows the first
 * responder. update compares what the responder wants with what is shown, then slides the panel in
 * or out or gives it another field's keys. layoutKeys rebuilds the key list from the page, the
 * shift state and the field's traits; touches look keys up in that list, and press turns them into
 * calls on the current input. Hardware keys and input-method text from SDL reach the same input
 * through handleSDLEvent. Timers mark the end of a slide and of a long press, and must be
 * invalidated before the panel goes.
 */
#include "UIKit/UIKeyboard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSTimer.h"
#include "Foundation/NSValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITextEditing.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIKeyboard, UIView)

namespace {
// The panel lives from its first showing to reset(); held here, released by reset.
UIKeyboard* g_panel = nullptr;
// Counts open beginResponderChange calls. While it is above zero, update does nothing.
int g_changeDepth = 0;

// The other forms a held key offers, lower and upper case side by side.
struct KeyboardVariants {
    const char* key;
    const char* forms;  // separated by blanks
};
// Matching is exact, so small and capital letters have their own entries and may differ: "s"
// offers ß while "S" does not. The first form listed is the one selected when the row opens.
const KeyboardVariants kKeyboardVariants[] = {
    {"a", "à á â ä æ ã å ā"},
    {"A", "À Á Â Ä Æ Ã Å Ā"},
    {"c", "ç ć č"},
    {"C", "Ç Ć Č"},
    {"e", "è é ê ë ē ė ę"},
    {"E", "È É Ê Ë Ē Ė Ę"},
    {"i", "î ï í ī į ì"},
    {"I", "Î Ï Í Ī Į Ì"},
    {"l", "ł"},
    {"L", "Ł"},
    {"n", "ñ ń"},
    {"N", "Ñ Ń"},
    {"o", "ô ö ò ó œ ø ō õ"},
    {"O", "Ô Ö Ò Ó Œ Ø Ō Õ"},
    {"s", "ß ś š"},
    {"S", "Ś Š"},
    {"u", "û ü ù ú ū"},
    {"U", "Û Ü Ù Ú Ū"},
    {"y", "ÿ ý"},
    {"Y", "Ÿ Ý"},
    {"z", "ž ź ż"},
    {"Z", "Ž Ź Ż"},
    {"-", "– — •"},
    {"$", "€ £ ¥ ₩"},
    {"?", "¿"},
    {"!", "¡"},
    {"'", "‘ ’ `"},
    {"\"", "“ ” « »"},
    {".", "…"},
};

// Gives an empty list for a key without other forms, including the empty text of keys such as
// Shift and Delete. The touch code relies on that to decide whether a hold timer is needed.
std::vector<std::string> keyboardVariantsOf(const std::string& key) {
    std::vector<std::string> out;
    for (const auto& v : kKeyboardVariants) {
        if (key != v.key) continue;
        std::string forms = v.forms;
        size_t at = 0;
        while (at < forms.size()) {
            // Cutting at blanks is sound for UTF-8, because the blank's byte does not occur inside
            // a multi-byte character.
            size_t end = forms.find(' ', at);
            if (end == std::string::npos) end = forms.size();
            out.push_back(forms.substr(at, end - at));
            at = end + 1;
        }
    }
    return out;
}

// Cuts a row of keys at its blanks. A piece may hold several bytes, as "€" does, and still makes
// one key.
std::vector<std::string> keyboardSplit(const char* keys) {
    std::vector<std::string> out;
    std::string k = keys;
    size_t at = 0;
    while (at < k.size()) {
        size_t end = k.find(' ', at);
        if (end == std::string::npos) end = k.size();
        out.push_back(k.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Whether the next letter starts as a capital, by the input's traits and
// what stands before the insertion point. Passwords and addresses never
// take an automatic capital: the player types exactly what the account has.
bool keyboardCapitalDue(const UIKeyInput* input) {
    if (!input || input->isSecureTextEntry()) return false;
    const UIKeyboardType type = input->keyboardType();
    if (type == UIKeyboardTypeEmailAddress || type == UIKeyboardTypeURL) return false;
    const std::string before = input->textBeforeInsertionPoint();
    switch (input->autocapitalizationType()) {
    case UITextAutocapitalizationTypeNone: return false;
    case UITextAutocapitalizationTypeAllCharacters: return true;
    case UITextAutocapitalizationTypeWords:
        // A word starts at the beginning of the text, after a blank or after a line end.
        return before.empty() || before.back() == ' ' || before.back() == '\n';
    case UITextAutocapitalizationTypeSentences: {
        if (before.empty() || before.back() == '\n') return true;
        // Steps back over trailing blanks to find the last mark. "Hi. " has size 4 and end 3, so
        // the full stop counts and a capital is due; "Hi." has end equal to size, so "3." can go
        // on as "3.5" without one.
        size_t end = before.size();
        while (end > 0 && before[end - 1] == ' ') --end;
        // Text made of blanks alone counts as the start of a sentence.
        if (end == 0) return true;
        const char last = before[end - 1];
        return end < before.size() && (last == '.' || last == '!' || last == '?');
    }
    }
    return false;
}

UIKeyboardPage keyboardFirstPage(UIKeyboardType type) {
    switch (type) {
    case UIKeyboardTypeNumberPad: return UIKeyboardPage::NumberPad;
    case UIKeyboardTypePhonePad: return UIKeyboardPage::PhonePad;
    case UIKeyboardTypeNumbersAndPunctuation: return UIKeyboardPage::Numbers;
    default: return UIKeyboardPage::Letters;
    }
}

// A key's rounded face.
void keyboardRoundedRect(CGContextRef c, CGRect r, float radius) {
    // Half the shorter side is the most a corner can take before neighbouring arcs overlap.
    radius = std::min(radius, std::min(r.size.width, r.size.height) / 2);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, r.origin.x + radius, r.origin.y);
    // Each arc call also draws the straight edge leading up to its corner, so the four calls trace
    // the whole outline.
    CGContextAddArcToPoint(c, CGRectGetMaxX(r), r.origin.y, CGRectGetMaxX(r), CGRectGetMaxY(r), radius);
    CGContextAddArcToPoint(c, CGRectGetMaxX(r), CGRectGetMaxY(r), r.origin.x, CGRectGetMaxY(r), radius);
    CGContextAddArcToPoint(c, r.origin.x, CGRectGetMaxY(r), r.origin.x, r.origin.y, radius);
    CGContextAddArcToPoint(c, r.origin.x, r.origin.y, CGRectGetMaxX(r), r.origin.y, radius);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

bool isLandscape(int orientation) {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

int currentOrientation() {
    UIApplication* app = UIApplication::sharedApplication();
    int o = app ? app->statusBarOrientation() : UIInterfaceOrientationPortrait;
    // Values outside the four interface orientations fall back to portrait, so the switches on
    // orientation get a usable value.
    return (o >= 1 && o <= 4) ? o : UIInterfaceOrientationPortrait;
}

// Off the screen past the edge the panel rests against.
CGRect offscreenFrame(int orientation) {
    // Starts from the resting place and moves it by its own thickness. In portrait on a
    // 480-point-high screen the phone panel rests at y 264 and waits at y 480.
    CGRect r = UIKeyboard::frameOnScreen(orientation);
    switch (orientation) {
    case UIInterfaceOrientationPortraitUpsideDown: r.origin.y -= r.size.height; break;
    case UIInterfaceOrientationLandscapeRight: r.origin.x -= r.size.width; break;
    case UIInterfaceOrientationLandscapeLeft: r.origin.x += r.size.width; break;
    default: r.origin.y += r.size.height; break;
    }
    return r;
}

// With y pointing down, a positive quarter turn sends the panel's bottom direction (0, 1) to (-1,
// 0), the left edge. That is where frameOnScreen puts it for LandscapeRight, so the two switches
// must agree.
float rotationFor(int orientation) {
    switch (orientation) {
    case UIInterfaceOrientationLandscapeRight: return static_cast<float>(M_PI_2);
    case UIInterfaceOrientationLandscapeLeft: return static_cast<float>(-M_PI_2);
    case UIInterfaceOrientationPortraitUpsideDown: return static_cast<float>(M_PI);
    default: return 0;
    }
}

CGPoint mid(CGRect r) { return CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)); }
}  // namespace

// The other forms of a held key, in a row above it; the one under the finger
// is marked.
class UIKeyboardVariantsView : public UIView {
    NS_CLASS(UIKeyboardVariantsView, UIView)
public:
    static constexpr float kMargin = 4;
    // Not empty while the view is open: openVariants gives up when there are no forms, and the
    // touch code indexes this list without a further check.
    std::vector<std::string> choices;
    size_t selected = 0;
    float cellWidth = 0;
    CGRect cellFrame(size_t i) const {
        // The row is laid out from the left margin in equal cells, and touchesMoved inverts this
        // same formula to find the cell under the finger.
        return CGRectMake(kMargin + cellWidth * static_cast<float>(i), kMargin, cellWidth,
                          bounds().size.height - 2 * kMargin);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (!c) return;
        const CGRect b = bounds();
        CGContextSetRGBFillColor(c, 0.45f, 0.47f, 0.52f, 1);
        keyboardRoundedRect(c, b, 7);
        // The white face is one point smaller on each side than the grey shape beneath it, which
        // leaves the grey as a border.
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        keyboardRoundedRect(c, CGRectInset(b, 1, 1), 6);
        UIFont* font = UIFont::systemFontOfSize(std::round((b.size.height - 2 * kMargin) * 0.5f));
        for (size_t i = 0; i < choices.size(); ++i) {
            const CGRect r = cellFrame(i);
            if (i == selected) {
                // The selected cell gets a blue face, and the colour set after it is the one its
                // text is drawn in.
                CGContextSetRGBFillColor(c, 0.0f, 0.48f, 1.0f, 1);
                keyboardRoundedRect(c, CGRectInset(r, 1, 1), 5);
                CGContextSetRGBFillColor(c, 1, 1, 1, 1);
            } else {
                CGContextSetRGBFillColor(c, 0.1f, 0.1f, 0.1f, 1);
            }
            const CGSize size = sizeWithFont(choices[i], font);
            drawAtPoint(choices[i], CGPointMake(r.origin.x + std::round((r.size.width - size.width) / 2),
                                                r.origin.y + std::round((r.size.height - size.height) / 2)),
                        font);
        }
    }
};
NS_IMPLEMENT_CLASS(UIKeyboardVariantsView, UIView)

UIKeyboard::~UIKeyboard() {
    // The timer blocks hold a plain pointer to this panel, so one that fired after its destruction
    // would use freed memory.
    if (pending_) pending_->invalidate();
    if (hold_) hold_->invalidate();
}

// May be nullptr: the panel is made on the first showing and not by this call.
UIKeyboard* UIKeyboard::shared() { return g_panel; }

bool UIKeyboard::isVisible() { return g_panel && g_panel->shown_; }

// A slide is under way for as long as its timer is pending; the timer clears pending_ before the
// "did" notification goes out.
bool UIKeyboard::isMoving() { return g_panel && g_panel->pending_; }

CGSize UIKeyboard::sizeForOrientation(int orientation) {
    const bool large = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // Sizes are as the player sees them, so in landscape the long side is the width. frameOnScreen
    // swaps the two for a sideways screen.
    if (isLandscape(orientation)) return large ? CGSizeMake(1024, 352) : CGSizeMake(480, 162);
    return large ? CGSizeMake(768, 264) : CGSizeMake(320, 216);
}

CGRect UIKeyboard::frameOnScreen(int orientation) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGSize s = sizeForOrientation(orientation);
    switch (orientation) {
    // The landscape bottom edge the player sees is the screen's left edge
    // (the window turns the screen that way), or its right edge turned back.
    case UIInterfaceOrientationLandscapeRight: return CGRectMake(0, 0, s.height, s.width);
    case UIInterfaceOrientationLandscapeLeft:
        // On a 320 by 480 screen the 480 by 162 landscape panel gets x = 320 - 162 = 158 and a
        // frame of 162 by 480.
        return CGRectMake(screen.size.width - s.height, 0, s.height, s.width);
    case UIInterfaceOrientationPortraitUpsideDown: return CGRectMake(0, 0, s.width, s.height);
    default: return CGRectMake(0, screen.size.height - s.height, s.width, s.height);
    }
}

// input_ is compared with the current input and not followed, since the field it pointed to may be
// gone. A pointer is returned only when that field is still the first responder.
const UIKeyInput* UIKeyboard::liveInput() const {
    const UIKeyInput* input = currentInput();
    return input == input_ ? input : nullptr;
}

// A cast across classes, because UIKeyInput is separate from UIResponder. It gives nullptr both
// without a first responder and for one that takes no text.
UIKeyInput* UIKeyboard::currentInput() { return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()); }

UIKeyboard* UIKeyboard::panel() {
    if (!g_panel) {
        // The ownership that NSMake gives stays with g_panel until reset releases it, so the panel
        // survives being hidden or taken out of its window.
        g_panel = NSMake<UIKeyboard>([](UIKeyboard* k) { return k->initWithFrame(CGRectZero); });
        g_panel->setOpaque(false);
        g_panel->window_ = NSMakeAutoreleased<UIWindow>(
            [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        g_panel->window_->setBackgroundColor(UIColor::clearColor());
        g_panel->window_->setOpaque(false);
        // Above the application's windows, below alerts.
        g_panel->window_->setWindowLevel(UIWindowLevelStatusBar - 1);
        // Hidden from the start, so making the panel shows nothing until show has placed it.
        g_panel->window_->setHidden(true);
    }
    return g_panel;
}

// Can be called at any time, since it acts only on a difference between the wanted and the present
// state. Called twice with nothing changed, it does nothing the second time.
void UIKeyboard::update() {
    if (g_changeDepth > 0) return;
    UIKeyInput* input = currentInput();
    const bool wanted = input && input->wantsKeyboard();
    if (wanted && !isVisible()) panel()->show();
    else if (!wanted && isVisible()) g_panel->hide();
    // From one field to another the keyboard stays up and takes the new one's keys.
    else if (wanted && g_panel->input_ != input) g_panel->configureFor(input);
}

// Pairs with endResponderChange and may be nested. Moving from one field to another inside a pair
// leads to one update at the end, so the panel does not hide and show again in between.
void UIKeyboard::beginResponderChange() { ++g_changeDepth; }

void UIKeyboard::endResponderChange() {
    // The first test keeps an unmatched end, such as one arriving after reset, from taking the
    // count below zero.
    if (g_changeDepth > 0 && --g_changeDepth == 0) update();
}

void UIKeyboard::show() {
    // Observers of the notification posted below may end in reset, which releases the panel; this
    // reference keeps it alive until the method returns.
    Ref<UIKeyboard> keep(this);
    // The orientation is fixed here for the whole showing, and hide uses the stored one.
    orientation_ = currentOrientation();
    shown_ = true;
    // A hide may still be sliding. Its timer would hide the window again after this showing has
    // begun.
    if (pending_) pending_->invalidate();
    const CGSize upright = sizeForOrientation(orientation_);
    const CGRect begin = offscreenFrame(orientation_);
    const CGRect end = frameOnScreen(orientation_);
    setTransform(CGAffineTransformIdentity);
    // Bounds hold the unrotated size, and the rotation turns the panel about its centre. In
    // landscape, 480 by 162 bounds turned a quarter cover the 162 by 480 area that frameOnScreen
    // reports, so the keys can be laid out as if upright.
    setBounds(CGRectMake(0, 0, upright.width, upright.height));
    setTransform(CGAffineTransformMakeRotation(rotationFor(orientation_)));
    setCenter(mid(begin));
    // Must follow setBounds, because the key frames are worked out from the bounds.
    configureFor(currentInput());
    // The profile may have changed since the panel was made.
    window_->setFrame(UIScreen::mainScreen()->bounds());
    if (superview() != window_.get()) window_->addSubview(this);
    window_->setHidden(false);
    window_->makeVisible();
    // Sent once the keys are in place but before the slide starts, with the same duration in its
    // info, so observers can move their own views along with the panel.
    post(UIKeyboardWillShowNotification, orientation_, true);
    UIView::beginAnimations("UIKeyboard", nullptr);
    UIView::setAnimationDuration(kAnimationDuration);
    setCenter(mid(end));
    UIView::commitAnimations();
    // Text events are switched on only when SDL's video part is running, so the panel also works
    // without it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    pending_ = NSTimer::scheduledTimerWithTimeInterval(kAnimationDuration, false, [this](NSTimer*) {
        // Cleared before didFinish, so observers of the "did show" notification already find
        // isMoving false.
        pending_ = nullptr;
        didFinish(true);
    });
}

void UIKeyboard::hide() {
    Ref<UIKeyboard> keep(this);
    shown_ = false;
    // Forgetting the field means no later comparison can match a stale pointer; the next show sets
    // a new one.
    input_ = nullptr;
    // Without this a key still held down could open its row of forms on a panel that is leaving.
    cancelHold();
    closeVariants();
    // Stops the end of an unfinished showing, which would otherwise announce "did show" after the
    // hide had begun.
    if (pending_) pending_->invalidate();
    post(UIKeyboardWillHideNotification, orientation_, false);
    UIView::beginAnimations("UIKeyboard", nullptr);
    UIView::setAnimationDuration(kAnimationDuration);
    // Leaves by the edge it came in from, even if the interface has turned since then.
    setCenter(mid(offscreenFrame(orientation_)));
    UIView::commitAnimations();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    pending_ = NSTimer::scheduledTimerWithTimeInterval(kAnimationDuration, false, [this](NSTimer*) {
        pending_ = nullptr;
        didFinish(false);
    });
}

void UIKeyboard::didFinish(bool showing) {
    Ref<UIKeyboard> keep(this);
    // The window goes only after the slide out has ended; hiding it earlier would cut the
    // animation off.
    if (!showing && window_) window_->setHidden(true);
    post(showing ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, orientation_, showing);
}

void UIKeyboard::post(const char* name, int orientation, bool showing) {
    const CGSize upright = sizeForOrientation(orientation);
    const CGRect on = frameOnScreen(orientation), off = offscreenFrame(orientation);
    // Hiding is showing with the two places swapped, so both directions share this code.
    const CGRect begin = showing ? off : on, end = showing ? on : off;
    // The frames and centres are in screen coordinates, but the bounds entry is upright. For a
    // phone in landscape the frame is 162 by 480 while the bounds say 480 by 162.
    NSDictionary* info = NSDictionary::dictionaryWithEntries({
        {UIKeyboardFrameBeginUserInfoKey, NSValue::valueWithCGRect(begin)},
        {UIKeyboardFrameEndUserInfoKey, NSValue::valueWithCGRect(end)},
        {UIKeyboardBoundsUserInfoKey, NSValue::valueWithCGRect(CGRectMake(0, 0, upright.width, upright.height))},
        {UIKeyboardCenterBeginUserInfoKey, NSValue::valueWithCGPoint(mid(begin))},
        {UIKeyboardCenterEndUserInfoKey, NSValue::valueWithCGPoint(mid(end))},
        {UIKeyboardAnimationDurationUserInfoKey, NSNumber::numberWithDouble(kAnimationDuration)},
    });
    NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

void UIKeyboard::insertText(std::string_view text) {
    // The first responder is looked up for each call instead of using input_, so text goes to
    // whoever has the focus now and is dropped when nobody takes text.
    if (UIKeyInput* input = currentInput()) input->insertText(text);
}

void UIKeyboard::deleteBackward() {
    if (UIKeyInput* input = currentInput()) input->deleteBackward();
}

void UIKeyboard::pressReturn() {
    if (UIKeyInput* input = currentInput()) input->insertReturn();
}

void UIKeyboard::dismiss() {
    if (UIResponder* first = UIResponder::currentFirstResponder()) {
        // Giving up the focus can run code that lets go of the responder, so it is held until its
        // own call has returned.
        Ref<UIResponder> keep(first);
        first->resignFirstResponder();
    }
}

// Returns true when the event is used up. Text and composition events count as used even with no
// input to take them; key presses count only when an input exists and the key is one listed below.
bool UIKeyboard::handleSDLEvent(const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        // Typed characters arrive here and not as key presses, which is why the switch below
        // leaves letters alone: handling both would insert them twice.
        insertText(e.text.text);
        return true;
    }
    if (e.type == SDL_TEXTEDITING) {
        // An input method's composition so far; the committed text follows as text input.
        if (UIKeyInput* input = currentInput()) input->setMarkedText(e.edit.text);
        return true;
    }
    UIKeyInput* input = currentInput();
    if (e.type != SDL_KEYDOWN || !input) return false;
    switch (e.key.keysym.sym) {
    case SDLK_BACKSPACE: deleteBackward(); return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: pressReturn(); return true;
    case SDLK_ESCAPE: dismiss(); return true;
    case SDLK_LEFT: input->moveInsertionPoint(-1); return true;
    case SDLK_RIGHT: input->moveInsertionPoint(1); return true;
    case SDLK_HOME: input->moveInsertionPointToEnd(false); return true;
    case SDLK_END: input->moveInsertionPointToEnd(true); return true;
    default: return false;
    }
}

void UIKeyboard::inputTextDidChange(const UIKeyInput* input) {
    // Changes in other fields, or while the panel is away, must not alter the shift state shown
    // for this one.
    if (!g_panel || !g_panel->shown_ || input != g_panel->input_) return;
    g_panel->refreshCapitals();
}

void UIKeyboard::reset() {
    UIKeyboard* k = g_panel;
    if (!k) return;
    // Cleared first, so shared and isVisible report no panel while the rest is taken down.
    g_panel = nullptr;
    g_changeDepth = 0;
    // Both timers must stop before the release below, since their blocks point at this panel.
    if (k->pending_) k->pending_->invalidate();
    k->pending_ = nullptr;
    k->cancelHold();
    k->closeVariants();
    k->removeFromSuperview();
    if (k->window_) k->window_->setHidden(true);
    k->window_ = nullptr;
    // Gives back the ownership taken in panel(). It comes last because it may destroy the object.
    k->release();
}


// The text is drawn on the Return key and is also what keyLabelled finds it by.
std::string UIKeyboard::returnKeyLabel(UIReturnKeyType type) {
    switch (type) {
    case UIReturnKeyGo: return "Go";
    case UIReturnKeyGoogle:
    case UIReturnKeySearch:
    case UIReturnKeyYahoo: return "Search";
    case UIReturnKeyJoin: return "Join";
    case UIReturnKeyNext: return "Next";
    case UIReturnKeyRoute: return "Route";
    case UIReturnKeySend: return "Send";
    case UIReturnKeyDone: return "Done";
    case UIReturnKeyEmergencyCall: return "Emergency";
    default: return "return";
    }
}

void UIKeyboard::configureFor(UIKeyInput* input) {
    input_ = input;
    type_ = input ? input->keyboardType() : UIKeyboardTypeDefault;
    returnType_ = input ? input->returnKeyType() : UIReturnKeyDefault;
    page_ = keyboardFirstPage(type_);
    capsLocked_ = false;
    // A negative time means no earlier tap, so the first Shift tap in a new field cannot count as
    // the second of a pair.
    lastShiftTap_ = -1;
    cancelHold();
    closeVariants();
    // Sets the opening shift state from the field's text, so an empty sentence field starts with
    // capitals.
    shifted_ = keyboardCapitalDue(input);
    // Comes last: the layout reads the page, the shift state and both types set above.
    layoutKeys();
}

void UIKeyboard::refreshCapitals() {
    // A lock the user has set outranks the automatic capital, so text changes leave it alone.
    if (capsLocked_) return;
    const bool due = keyboardCapitalDue(liveInput());
    // Skips a needless layout, which would also drop the mark on a key being pressed.
    if (due == shifted_) return;
    shifted_ = due;
    layoutKeys();
}

// Replaces the whole key list, so pointers and references to earlier keys are invalid afterwards.
void UIKeyboard::layoutKeys() {
    keys_.clear();
    // pressed_ is an index into the old list and may mean another key in the new one.
    pressed_ = -1;
    const CGRect b = bounds();
    // A margin along the panel's edges, as round a phone's keys.
    const float margin = std::max(3.0f, std::round(b.size.width / 120));
    // For the 320 by 216 phone panel, 320 / 120 rounds to a margin of 3, so the width left is 314
    // and each of the four rows is 210 / 4 = 52.5 high.
    const float w = b.size.width - 2 * margin, rowH = (b.size.height - 2 * margin) / 4;
    // x and width are in points from the margin, while row counts rows. target matters only for
    // Page keys.
    auto add = [&](UIKeyboardKey::Kind kind, std::string label, std::string text, float x, float row, float width,
                   UIKeyboardPage target = UIKeyboardPage::Letters) {
        UIKeyboardKey k;
        k.kind = kind;
        k.label = std::move(label);
        k.text = std::move(text);
        k.frame = CGRectMake(margin + x, margin + rowH * row, width, rowH);
        k.target = target;
        keys_.push_back(std::move(k));
    };
    auto character = [&](const std::string& c, float x, float row, float width) {
        add(UIKeyboardKey::Character, c, c, x, row, width);
    };

    if (page_ == UIKeyboardPage::NumberPad || page_ == UIKeyboardPage::PhonePad) {
        const float cw = w / 3;
        const char* const digits = "123456789";
        // Three keys to a row: for i = 4 the digit is "5", in column 4 % 3 = 1 and row 4 / 3 = 1.
        for (int i = 0; i < 9; ++i)
            character(std::string(1, digits[i]), cw * static_cast<float>(i % 3), static_cast<float>(i / 3), cw);
        // The number pad leaves this bottom left place empty, and a touch there finds no key.
        if (page_ == UIKeyboardPage::PhonePad) character("+", 0, 3, cw);
        character("0", cw, 3, cw);
        add(UIKeyboardKey::Delete, "delete", "", 2 * cw, 3, cw);
        setNeedsDisplay();
        // The pads end here, without Shift, page or Return keys.
        return;
    }

    // Full rows are ten units wide. With 314 points that makes W 31.4, and the widths in each full
    // row below add up to 10 W.
    const float W = w / 10;
    const bool upper = isShifted();
    static const char* const kLetters[] = {"q w e r t y u i o p", "a s d f g h j k l", "z x c v b n m"};
    static const char* const kNumbers[] = {"1 2 3 4 5 6 7 8 9 0", "- / : ; ( ) $ & @ \"", ". , ? ! '"};
    static const char* const kSymbols[] = {
        "[ ] { } # % ^ * + =", "_ \\ | ~ < > \u20ac \u00a3 \u00a5 \u2022", ". , ? ! '"};
    if (page_ == UIKeyboardPage::Letters) {
        for (int row = 0; row < 3; ++row) {
            const auto letters = keyboardSplit(kLetters[row]);
            // The nine letters of the second row are centred with half a unit on either side. The
            // seven of the third leave 1.5 units on the left for Shift and as much on the right
            // for Delete.
            const float indent = row == 0 ? 0 : row == 1 ? W / 2 : 1.5f * W;
            for (size_t i = 0; i < letters.size(); ++i) {
                std::string c = letters[i];
                // Plain ASCII arithmetic is enough because the rows hold only a to z. The changed
                // letter becomes both label and text, so what the key shows is what it types.
                if (upper) c[0] = static_cast<char>(c[0] - 'a' + 'A');
                character(c, indent + W * static_cast<float>(i), static_cast<float>(row), W);
            }
        }
        add(UIKeyboardKey::Shift, "shift", "", 0, 2, 1.5f * W);
    } else {
        const char* const* rows = page_ == UIKeyboardPage::Numbers ? kNumbers : kSymbols;
        for (int row = 0; row < 2; ++row) {
            const auto keys = keyboardSplit(rows[row]);
            for (size_t i = 0; i < keys.size(); ++i) character(keys[i], W * static_cast<float>(i), static_cast<float>(row), W);
        }
        const auto punctuation = keyboardSplit(rows[2]);
        // The five marks share the seven units between the side keys, 1.4 W each.
        const float pw = 7 * W / static_cast<float>(punctuation.size());
        for (size_t i = 0; i < punctuation.size(); ++i) character(punctuation[i], 1.5f * W + pw * static_cast<float>(i), 2, pw);
        if (page_ == UIKeyboardPage::Numbers) add(UIKeyboardKey::Page, "#+=", "", 0, 2, 1.5f * W, UIKeyboardPage::Symbols);
        else add(UIKeyboardKey::Page, "123", "", 0, 2, 1.5f * W, UIKeyboardPage::Numbers);
    }
    add(UIKeyboardKey::Delete, "delete", "", 8.5f * W, 2, 1.5f * W);

    // The bottom row: the page key, what the field's kind needs, Return.
    if (page_ == UIKeyboardPage::Letters) add(UIKeyboardKey::Page, "123", "", 0, 3, 1.5f * W, UIKeyboardPage::Numbers);
    else add(UIKeyboardKey::Page, "ABC", "", 0, 3, 1.5f * W, UIKeyboardPage::Letters);
    // Each case fills the 6 units from 1.5 W to 7.5 W, where Return begins: 4 + 1 + 1 for e-mail,
    // 1.5 + 1.5 + 3 for addresses, which get no Space, and 6 for Space alone.
    switch (type_) {
    case UIKeyboardTypeEmailAddress:
        add(UIKeyboardKey::Space, "space", " ", 1.5f * W, 3, 4 * W);
        character("@", 5.5f * W, 3, W);
        character(".", 6.5f * W, 3, W);
        break;
    case UIKeyboardTypeURL:
        character(".", 1.5f * W, 3, 1.5f * W);
        character("/", 3 * W, 3, 1.5f * W);
        character(".com", 4.5f * W, 3, 3 * W);
        break;
    default: add(UIKeyboardKey::Space, "space", " ", 1.5f * W, 3, 6 * W); break;
    }
    add(UIKeyboardKey::Return, returnKeyLabel(returnType_), "", 7.5f * W, 3, 2.5f * W);
    setNeedsDisplay();
}

const UIKeyboardKey* UIKeyboard::keyLabelled(std::string_view label) const {
    // Labels follow the present layout, so "q" is not found while capitals show. The pointer is
    // good until the next layoutKeys.
    for (const auto& k : keys_)
        if (k.label == label) return &k;
    return nullptr;
}

std::vector<std::string> UIKeyboard::variantsShown() const {
    return variants_ ? variants_->choices : std::vector<std::string>{};
}

CGRect UIKeyboard::variantFrame(size_t index) const {
    if (!variants_ || index >= variants_->choices.size()) return CGRectZero;
    // Converted to the panel's coordinates, the same ones that the key frames use.
    return variants_->convertRectToView(variants_->cellFrame(index), this);
}

// Tests whole key frames, which touch one another, so the gaps drawn between faces still belong to
// a key. Gives -1 on the margins and in empty places.
int UIKeyboard::keyIndexAt(CGPoint p) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (CGRectContainsPoint(keys_[i].frame, p)) return static_cast<int>(i);
    return -1;
}

void UIKeyboard::pressShift() {
    const double now = NSClock::monotonic();
    if (capsLocked_) {
        // One tap ends the lock and also clears the one-shot state, so small letters return at
        // once.
        capsLocked_ = false;
        shifted_ = false;
        lastShiftTap_ = -1;
    } else if (lastShiftTap_ >= 0 && now - lastShiftTap_ <= kDoubleTapInterval) {
        // The second tap came soon enough after the first. Forgetting the time makes the next tap
        // end the lock instead of pairing with this one.
        capsLocked_ = true;
        lastShiftTap_ = -1;
    } else {
        shifted_ = !shifted_;
        // Remembered on turning Shift off as well, so two quick taps lock it even when an
        // automatic capital was already on.
        lastShiftTap_ = now;
    }
    layoutKeys();
}

void UIKeyboard::press(const UIKeyboardKey& key) {
    // Typing or Return can make the field give up the focus and may lead to reset, so the panel
    // holds itself until the checks below are done.
    Ref<UIKeyboard> keep(this);
    const UIKeyboardKey k = key;  // the keys are laid out anew by what follows
    switch (k.kind) {
    case UIKeyboardKey::Character:
        insertText(k.text);
        break;
    case UIKeyboardKey::Space:
        insertText(k.text);
        // After a blank the letters come back, as on a phone.
        if (page_ == UIKeyboardPage::Numbers || page_ == UIKeyboardPage::Symbols) {
            page_ = UIKeyboardPage::Letters;
            layoutKeys();
        }
        break;
    // Leaves at once; going on to the check below would switch off the Shift just turned on.
    case UIKeyboardKey::Shift: pressShift(); return;
    case UIKeyboardKey::Delete: deleteBackward(); break;
    case UIKeyboardKey::Return: pressReturn(); break;
    case UIKeyboardKey::Page:
        page_ = k.target;
        layoutKeys();
        return;
    }
    // A one-shot Shift ends with the key it capitalised.
    if (shown_ && !capsLocked_ && shifted_ && page_ == UIKeyboardPage::Letters &&
        !keyboardCapitalDue(liveInput())) {
        // Space, Delete and Return get here too. After the blank in "Hi. " a sentence field is due
        // a capital again, so Shift stays on; after "H" it goes off. Keys on the number pages
        // leave it as it is.
        shifted_ = false;
        layoutKeys();
    }
}

void UIKeyboard::openVariants() {
    // The layout may have changed since the hold began, which sets pressed_ to -1, so the index is
    // checked before use.
    if (pressed_ < 0 || pressed_ >= static_cast<int>(keys_.size())) return;
    const UIKeyboardKey& key = keys_[static_cast<size_t>(pressed_)];
    auto forms = keyboardVariantsOf(key.text);
    if (forms.empty()) return;
    closeVariants();
    variants_ = NSMakeAutoreleased<UIKeyboardVariantsView>(
        [](UIKeyboardVariantsView* v) { return v->initWithFrame(CGRectZero); });
    variants_->setOpaque(false);
    variants_->choices = std::move(forms);
    const float m = UIKeyboardVariantsView::kMargin;
    // Cells are at least a quarter of the panel's height wide, since a letter key is narrow for a
    // finger: on the upright phone 54 points against 31.4.
    variants_->cellWidth = std::max(key.frame.size.width, bounds().size.height / 4);
    const float width = variants_->cellWidth * static_cast<float>(variants_->choices.size()) + 2 * m;
    const float height = key.frame.size.height + 2 * m;
    // Above the key, its first form over the key itself, kept on the panel's width.
    float x = key.frame.origin.x - m;
    // Key "l" starts at 269.9 on the upright phone and has one form, so the row is 54 + 8 = 62
    // wide. It would start at 265.9 but is moved left to 320 - 62 = 258.
    x = std::max(0.0f, std::min(x, bounds().size.width - width));
    // For the top row the y is negative, 3 - 60.5 = -57.5 on the upright phone, so the forms stand
    // above the panel's own edge.
    variants_->setFrame(CGRectMake(x, key.frame.origin.y - height, width, height));
    variants_->selected = 0;
    addSubview(variants_);
    variants_->setNeedsDisplay();
}

void UIKeyboard::closeVariants() {
    if (!variants_) return;
    variants_->removeFromSuperview();
    variants_ = nullptr;
}

void UIKeyboard::cancelHold() {
    if (hold_) hold_->invalidate();
    hold_ = nullptr;
}

void UIKeyboard::touchesBegan(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch) return;
    // A new touch drops whatever an earlier one had started.
    cancelHold();
    closeVariants();
    pressed_ = keyIndexAt(touch->locationInView(this));
    setNeedsDisplay();
    if (pressed_ >= 0 && !keyboardVariantsOf(keys_[static_cast<size_t>(pressed_)].text).empty())
        hold_ = NSTimer::scheduledTimerWithTimeInterval(kLongPressDuration, false, [this](NSTimer*) {
            // The timer has fired and is done with, so it is forgotten before the row opens.
            hold_ = nullptr;
            openVariants();
        });
}

void UIKeyboard::touchesMoved(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch) return;
    const CGPoint p = touch->locationInView(this);
    if (variants_) {
        const CGPoint in = convertPointToView(p, variants_.get());
        // Only the sideways position counts. With cells 54 wide, a finger at 120 gives (120 - 4) /
        // 54 = 2.1, so cell 2.
        const float i = std::floor((in.x - UIKeyboardVariantsView::kMargin) / variants_->cellWidth);
        const auto last = static_cast<float>(variants_->choices.size() - 1);
        // Clamped before the conversion, because a finger left of the row gives a negative number
        // that size_t cannot hold. Beyond either end the nearest form stays selected.
        const auto chosen = static_cast<size_t>(std::max(0.0f, std::min(i, last)));
        if (chosen != variants_->selected) {
            variants_->selected = chosen;
            variants_->setNeedsDisplay();
        }
        // While the forms are open, sliding chooses among them and does not press other keys.
        return;
    }
    // Sliding onto another key: that key is the one pressed, and its hold starts anew.
    const int now = keyIndexAt(p);
    // Small movements within one key leave its hold timer running, so an unsteady finger can still
    // open the forms.
    if (now == pressed_) return;
    pressed_ = now;
    setNeedsDisplay();
    cancelHold();
    if (pressed_ >= 0 && !keyboardVariantsOf(keys_[static_cast<size_t>(pressed_)].text).empty())
        hold_ = NSTimer::scheduledTimerWithTimeInterval(kLongPressDuration, false, [this](NSTimer*) {
            hold_ = nullptr;
            openVariants();
        });
}

void UIKeyboard::touchesEnded(UITouchSet* touches, UIEvent*) {
    Ref<UIKeyboard> keep(this);
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    // The finger has lifted, so a hold that has not fired yet must not open a row afterwards.
    cancelHold();
    if (variants_) {
        // Copied before closeVariants lets go of the view that owns the text.
        const std::string chosen = variants_->choices[variants_->selected];
        closeVariants();
        pressed_ = -1;
        setNeedsDisplay();
        // Comes after the row is closed and the press cleared, because the field's own code may
        // run here and change the layout.
        insertText(chosen);
        // A chosen form uses up a one-shot Shift just as an ordinary character key does in press.
        if (!capsLocked_ && shifted_ && !keyboardCapitalDue(liveInput())) {
            shifted_ = false;
            layoutKeys();
        }
        return;
    }
    if (!touch) return;
    // The key under the finger when it lifts is the one typed, not the one first touched. Lifting
    // outside the keys types nothing.
    const int at = keyIndexAt(touch->locationInView(this));
    pressed_ = -1;
    setNeedsDisplay();
    if (at >= 0) press(keys_[static_cast<size_t>(at)]);
}

// The system took the touch away, so the press and any open forms are dropped without typing.
void UIKeyboard::touchesCancelled(UITouchSet*, UIEvent*) {
    cancelHold();
    closeVariants();
    pressed_ = -1;
    setNeedsDisplay();
}

void UIKeyboard::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    CGContextSetRGBFillColor(c, 0.82f, 0.84f, 0.87f, 1);
    CGContextFillRect(c, b);
    // The first key's height stands for every row; an empty list falls back to a quarter of the
    // panel.
    const float rowH = keys_.empty() ? b.size.height / 4 : keys_.front().frame.size.height;
    // On the upright phone the row is 52.5 high, which gives gaps of 2 across and 7 down, and the
    // fonts below come to 25 and 19 points.
    const float gapX = std::max(2.0f, std::round(b.size.width / 160)), gapY = std::max(3.0f, std::round(rowH / 8));
    UIFont* letterFont = UIFont::systemFontOfSize(std::round(rowH * 0.48f));
    UIFont* wordFont = UIFont::systemFontOfSize(std::round(rowH * 0.36f));
    for (size_t i = 0; i < keys_.size(); ++i) {
        const UIKeyboardKey& k = keys_[i];
        // Half the gap comes off each side, so neighbouring faces are one full gap apart while
        // their touch frames still meet.
        const CGRect r = CGRectMake(k.frame.origin.x + gapX / 2, k.frame.origin.y + gapY / 2, k.frame.size.width - gapX,
                                    k.frame.size.height - gapY);
        const bool pressed = static_cast<int>(i) == pressed_;
        const bool function = k.kind != UIKeyboardKey::Character && k.kind != UIKeyboardKey::Space;
        const bool shiftOn = k.kind == UIKeyboardKey::Shift && isShifted();
        const bool action = k.kind == UIKeyboardKey::Return && returnType_ != UIReturnKeyDefault;
        // Each key on a faint shadow, its face light for characters, darker for the others.
        CGContextSetRGBFillColor(c, 0.56f, 0.58f, 0.62f, 1);
        keyboardRoundedRect(c, CGRectOffset(r, 0, 1), 4);
        // The order decides which state wins: a coloured Return stays blue while pressed, and a
        // pressed Shift looks pressed even when it is on.
        if (action) CGContextSetRGBFillColor(c, 0.0f, 0.48f, 1.0f, 1);
        else if (pressed) CGContextSetRGBFillColor(c, 0.60f, 0.63f, 0.68f, 1);
        else if (function && !shiftOn) CGContextSetRGBFillColor(c, 0.69f, 0.72f, 0.77f, 1);
        else CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        keyboardRoundedRect(c, r, 4);
        const CGPoint centre = mid(r);
        const float s = std::round(rowH * 0.22f);
        if (action) CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        else CGContextSetRGBFillColor(c, 0.1f, 0.1f, 0.1f, 1);
        CGContextSetRGBStrokeColor(c, 0.1f, 0.1f, 0.1f, 1);
        if (k.kind == UIKeyboardKey::Shift) {
            // An upward arrow: outlined, filled while on, with a bar under it while locked.
            CGContextBeginPath(c);
            CGContextMoveToPoint(c, centre.x, centre.y - s);
            CGContextAddLineToPoint(c, centre.x + s, centre.y);
            CGContextAddLineToPoint(c, centre.x + s * 0.45f, centre.y);
            CGContextAddLineToPoint(c, centre.x + s * 0.45f, centre.y + s * 0.7f);
            CGContextAddLineToPoint(c, centre.x - s * 0.45f, centre.y + s * 0.7f);
            CGContextAddLineToPoint(c, centre.x - s * 0.45f, centre.y);
            CGContextAddLineToPoint(c, centre.x - s, centre.y);
            CGContextClosePath(c);
            CGContextSetLineWidth(c, 1.5f);
            // Filling or stroking uses up the current path, so only one of the two is done. The
            // lock bar is a separate rectangle.
            if (shiftOn) CGContextFillPath(c);
            else CGContextStrokePath(c);
            if (capsLocked_) CGContextFillRect(c, CGRectMake(centre.x - s * 0.45f, centre.y + s * 0.95f, s * 0.9f, 2));
            continue;
        }
        if (k.kind == UIKeyboardKey::Delete) {
            // A tag pointing left with a cross in it.
            const float hw = s * 1.1f, hh = s * 0.75f;
            CGContextBeginPath(c);
            CGContextMoveToPoint(c, centre.x - hw, centre.y);
            CGContextAddLineToPoint(c, centre.x - hw * 0.45f, centre.y - hh);
            CGContextAddLineToPoint(c, centre.x + hw, centre.y - hh);
            CGContextAddLineToPoint(c, centre.x + hw, centre.y + hh);
            CGContextAddLineToPoint(c, centre.x - hw * 0.45f, centre.y + hh);
            CGContextClosePath(c);
            CGContextSetLineWidth(c, 1.5f);
            CGContextStrokePath(c);
            // The cross sits right of the centre because the tag's point takes up the left part.
            const float x0 = centre.x + hw * 0.25f, d = hh * 0.45f;
            // Stroking the outline has used up its path, so the cross needs a new one. Its two
            // lines are separate strokes within it.
            CGContextBeginPath(c);
            CGContextMoveToPoint(c, x0 - d, centre.y - d);
            CGContextAddLineToPoint(c, x0 + d, centre.y + d);
            CGContextMoveToPoint(c, x0 + d, centre.y - d);
            CGContextAddLineToPoint(c, x0 - d, centre.y + d);
            CGContextStrokePath(c);
            continue;
        }
        // Counts characters and not bytes, so "€" gets the large font, while ".com", "123" and
        // "space" get the smaller one that fits words.
        const bool single = k.kind == UIKeyboardKey::Character && UITextCharacterCount(k.label) == 1;
        UIFont* font = single ? letterFont : wordFont;
        const CGSize size = sizeWithFont(k.label, font);
        drawAtPoint(k.label, CGPointMake(r.origin.x + std::round((r.size.width - size.width) / 2),
                                         r.origin.y + std::round((r.size.height - size.height) / 2)),
                    font);
    }
}
