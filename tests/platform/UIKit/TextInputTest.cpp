// Text fields and text views with the keyboard: the keyboard's notifications
// on the manual clock, typing checked by delegates, Return, Backspace and
// Escape from SDL's events, secure fields drawn as bullets, and a text view
// whose content grows with its lines.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSValue.h"
#include "Foundation/NSValueConversions.h"
#include "PlayOutAnimations.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"

namespace {
// Writes down each keyboard notification with its user info.
class KeyboardLog : public NSObject {
    NS_CLASS(KeyboardLog, NSObject)
public:
    struct Entry {
        std::string name;
        double at;
        CGRect begin, end, bounds;
        CGPoint centerEnd;
        double duration;
    };
    std::vector<Entry> entries;
    void note(NSNotification* n) {
        auto* info = n->userInfo();
        auto rect = [&](const char* key) {
            auto* v = NSCast<NSValue>(info ? info->objectForKey(key) : nullptr);
            return v ? v->CGRectValue() : CGRectMake(-1, -1, -1, -1);
        };
        auto* center = NSCast<NSValue>(info ? info->objectForKey(UIKeyboardCenterEndUserInfoKey) : nullptr);
        entries.push_back({n->name(), NSClock::monotonic(), rect(UIKeyboardFrameBeginUserInfoKey),
                           rect(UIKeyboardFrameEndUserInfoKey), rect(UIKeyboardBoundsUserInfoKey),
                           center ? center->CGPointValue() : CGPointMake(-1, -1),
                           NSDoubleValue(info ? info->objectForKey(UIKeyboardAnimationDurationUserInfoKey) : nullptr)});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : entries) out.push_back(e.name);
        return out;
    }
};
NS_IMPLEMENT_CLASS(KeyboardLog, NSObject, cls.method("note:", &KeyboardLog::note);)

// A field delegate that records what it is asked and refuses as told.
class FieldDelegate : public NSObject, public UITextFieldDelegate {
    NS_CLASS(FieldDelegate, NSObject)
public:
    std::vector<std::string> calls;
    std::vector<NSRange> ranges;
    int refuseChangeNumber = -1;  // the n-th change (from 0) is refused
    bool allowBegin = true, allowEnd = true, clearWhileAsked = false;
    bool textFieldShouldBeginEditing(UITextField*) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(UITextField*) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(UITextField*) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(UITextField*) override { calls.push_back("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(UITextField* f, NSRange r, const std::string& s) override {
        calls.push_back("change:" + s);
        ranges.push_back(r);
        if (clearWhileAsked) f->setText("");
        return static_cast<int>(ranges.size()) - 1 != refuseChangeNumber;
    }
    bool textFieldShouldReturn(UITextField*) override {
        calls.push_back("return");
        return true;
    }
};
NS_IMPLEMENT_CLASS(FieldDelegate, NSObject)

class ViewDelegate : public NSObject, public UITextViewDelegate {
    NS_CLASS(ViewDelegate, NSObject)
public:
    std::vector<std::string> calls;
    bool textViewShouldBeginEditing(UITextView*) override {
        calls.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(UITextView*) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(UITextView*) override {
        calls.push_back("shouldEnd");
        return true;
    }
    void textViewDidEndEditing(UITextView*) override { calls.push_back("didEnd"); }
    bool textViewShouldChangeTextInRange(UITextView*, NSRange, const std::string& s) override {
        calls.push_back("change:" + s);
        return true;
    }
    void textViewDidChange(UITextView*) override { calls.push_back("didChange"); }
};
NS_IMPLEMENT_CLASS(ViewDelegate, NSObject)

class TextInputTest : public testing::Test {
protected:
    void SetUp() override {
        UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
        window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
        window->makeKeyWindow();
        field = NSMakeAutoreleased<UITextField>([](UITextField* f) { return f->initWithFrame(CGRectMake(20, 40, 200, 31)); });
        other = NSMakeAutoreleased<UITextField>([](UITextField* f) { return f->initWithFrame(CGRectMake(20, 90, 200, 31)); });
        window->addSubview(field);
        window->addSubview(other);
        log = NSMakeAutoreleased<KeyboardLog>([](KeyboardLog* l) { return l->init(); });
        for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                 UIKeyboardWillHideNotification, UIKeyboardDidHideNotification})
            NSNotificationCenter::defaultCenter()->addObserver(log, sel("note:"), name, nullptr);
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(log);
        if (UIResponder* first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
        UIKeyboard::reset();
        UIWindow::resignKeyWindow();
        UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
        playOutAnimations(clock);
    }
    // Moves the run loop's clock on and runs what came due.
    void advance(double seconds) {
        clock.advance(seconds);
        NSRunLoop::mainRunLoop()->runOnce(0);
    }
    static SDL_Event key(SDL_Keycode sym) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event text(const char* s) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, s, sizeof e.text.text - 1);
        return e;
    }

    NSManualMonotonicClock clock;
    UIWindow* window = nullptr;
    UITextField* field = nullptr;
    UITextField* other = nullptr;
    KeyboardLog* log = nullptr;
};

using Names = std::vector<std::string>;

// Renders a view alone into RGBA pixels.
std::vector<uint8_t> renderTextInput(UIView* view) {
    const int w = static_cast<int>(view->bounds().size.width), h = static_cast<int>(view->bounds().size.height);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(px.data(), w, h, 8, w * 4, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    CGContextTranslateCTM(c, 0, static_cast<float>(h));
    CGContextScaleCTM(c, 1, -1);
    UIGraphicsPushContext(c);
    view->drawRect(view->bounds());
    UIGraphicsPopContext();
    CGContextRelease(c);
    return px;
}

// On a landscape phone the keyboard rests along the screen's left edge (the
// landscape bottom): 162 x 480 screen points, 480 x 162 upright; did-show
// follows will-show after the 0.3 s slide, and resigning mirrors it.
TEST_F(TextInputTest, KeyboardPostsItsNotificationsOnTheClock) {
    const double start = NSClock::monotonic();
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(log->names(), Names{UIKeyboardWillShowNotification});
    EXPECT_TRUE(UIKeyboard::isVisible());
    advance(0.29);
    EXPECT_EQ(log->entries.size(), 1u);
    advance(0.02);
    ASSERT_EQ(log->names(), (Names{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification}));
    EXPECT_NEAR(log->entries[1].at - start, 0.3, 0.02);
    for (const auto& e : log->entries) {
        EXPECT_TRUE(CGRectEqualToRect(e.end, CGRectMake(0, 0, 162, 480))) << NSStringFromCGRect(e.end);
        EXPECT_TRUE(CGRectEqualToRect(e.begin, CGRectMake(-162, 0, 162, 480))) << NSStringFromCGRect(e.begin);
        EXPECT_TRUE(CGRectEqualToRect(e.bounds, CGRectMake(0, 0, 480, 162)));
        EXPECT_FLOAT_EQ(e.centerEnd.x, 81);
        EXPECT_FLOAT_EQ(e.centerEnd.y, 240);
        EXPECT_DOUBLE_EQ(e.duration, 0.3);
    }
    // The panel itself ends where the notification said.
    const CGRect panel = UIKeyboard::shared()->frame();
    EXPECT_NEAR(panel.origin.x, 0, 0.01);
    EXPECT_NEAR(panel.origin.y, 0, 0.01);
    EXPECT_NEAR(panel.size.width, 162, 0.01);
    EXPECT_NEAR(panel.size.height, 480, 0.01);

    // Going to another field keeps the keyboard up.
    ASSERT_TRUE(other->becomeFirstResponder());
    advance(1);
    EXPECT_EQ(log->entries.size(), 2u);

    ASSERT_TRUE(other->resignFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    advance(0.31);
    ASSERT_EQ(log->names(), (Names{UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                                   UIKeyboardWillHideNotification, UIKeyboardDidHideNotification}));
    EXPECT_TRUE(CGRectEqualToRect(log->entries[2].begin, CGRectMake(0, 0, 162, 480)));
    EXPECT_TRUE(CGRectEqualToRect(log->entries[3].end, CGRectMake(-162, 0, 162, 480)));
}

// The panel's size follows the status bar's orientation.
TEST_F(TextInputTest, KeyboardSizeFollowsTheOrientation) {
    struct Case {
        int orientation;
        CGRect end;
    } cases[] = {
        {UIInterfaceOrientationPortrait, CGRectMake(0, 264, 320, 216)},
        {UIInterfaceOrientationPortraitUpsideDown, CGRectMake(0, 0, 320, 216)},
        {UIInterfaceOrientationLandscapeRight, CGRectMake(0, 0, 162, 480)},
        {UIInterfaceOrientationLandscapeLeft, CGRectMake(158, 0, 162, 480)},
    };
    for (const auto& c : cases) {
        UIApplication::sharedApplication()->setStatusBarOrientation(c.orientation);
        log->entries.clear();
        ASSERT_TRUE(field->becomeFirstResponder());
        ASSERT_EQ(log->entries.size(), 1u);
        EXPECT_TRUE(CGRectEqualToRect(log->entries[0].end, c.end))
            << c.orientation << ": " << NSStringFromCGRect(log->entries[0].end);
        field->resignFirstResponder();
        advance(0.5);
    }
}

// Typing "abc" asks the delegate three times, each at the end of the text;
// refusing the second character leaves "ac". SDL's text and keys take the
// same path; Return asks the delegate; Escape resigns.
TEST_F(TextInputTest, TypingGoesThroughTheDelegate) {
    auto* d = NSMakeAutoreleased<FieldDelegate>([](FieldDelegate* x) { return x->init(); });
    d->refuseChangeNumber = 1;
    field->setDelegate(d);
    ASSERT_TRUE(field->becomeFirstResponder());
    for (const char* ch : {"a", "b", "c"}) UIKeyboard::insertText(ch);
    EXPECT_EQ(field->text(), "ac");
    ASSERT_EQ(d->ranges.size(), 3u);
    EXPECT_EQ(d->ranges[0], NSMakeRange(0, 0));
    EXPECT_EQ(d->ranges[1], NSMakeRange(1, 0));
    EXPECT_EQ(d->ranges[2], NSMakeRange(1, 0));

    d->calls.clear();
    EXPECT_TRUE(UIKeyboard::handleSDLEvent(text("\xC3\xA9")));  // é, two bytes
    EXPECT_EQ(field->text(), "ac\xC3\xA9");
    EXPECT_TRUE(UIKeyboard::handleSDLEvent(key(SDLK_BACKSPACE)));
    EXPECT_EQ(field->text(), "ac");
    EXPECT_EQ(d->ranges.back(), NSMakeRange(2, 2));
    EXPECT_TRUE(UIKeyboard::handleSDLEvent(key(SDLK_RETURN)));
    EXPECT_EQ(field->text(), "ac");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::handleSDLEvent(key(SDLK_ESCAPE)));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(d->calls, (Names{"change:\xC3\xA9", "change:", "return", "shouldEnd", "didEnd"}));
    // With nobody editing, keys are left to others.
    EXPECT_FALSE(UIKeyboard::handleSDLEvent(key(SDLK_BACKSPACE)));
}

// A physical keyboard in a window: SDL's events through the application's
// own event pump reach the field that has the focus and no other. An input
// method's composition shows as marked text until its character is
// committed; the arrow keys, Home and End move the insertion point, where
// typing and Backspace then work, each change asked of the delegate there.
TEST_F(TextInputTest, APhysicalKeyboardTypesIntoTheFocusedField) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    auto* d = NSMakeAutoreleased<FieldDelegate>([](FieldDelegate* x) { return x->init(); });
    other->setDelegate(d);
    ASSERT_TRUE(other->becomeFirstResponder());
    auto pump = [](std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) SDL_PushEvent(&e);
        UIApplication::sharedApplication()->pumpEvents();
    };
    pump({text("Zo")});
    EXPECT_EQ(other->text(), "Zo");
    // A dead key, then the letter it makes: composed, then committed.
    SDL_Event composing;
    std::memset(&composing, 0, sizeof composing);
    composing.type = SDL_TEXTEDITING;
    std::strncpy(composing.edit.text, "\xC2\xA8", sizeof composing.edit.text - 1);  // the diaeresis alone
    pump({composing});
    EXPECT_EQ(other->text(), "Zo");
    EXPECT_EQ(other->markedText(), "\xC2\xA8");
    composing.edit.text[0] = 0;
    pump({composing, text("\xC3\xAB")});  // ë
    EXPECT_EQ(other->text(), "Zo\xC3\xAB");
    EXPECT_EQ(other->markedText(), "");
    // Back over the ë (two bytes, one character), a letter there, Home, a
    // letter at the start, End, Backspace at the end.
    pump({key(SDLK_LEFT), text("x")});
    EXPECT_EQ(other->text(), "Zox\xC3\xAB");
    EXPECT_EQ(d->ranges.back(), NSMakeRange(2, 0));
    pump({key(SDLK_RIGHT), key(SDLK_RIGHT), key(SDLK_BACKSPACE)});
    EXPECT_EQ(other->text(), "Zox");
    pump({key(SDLK_HOME), text("A"), key(SDLK_LEFT), key(SDLK_BACKSPACE)});
    EXPECT_EQ(other->text(), "AZox");  // nothing before the start to erase
    pump({key(SDLK_END), key(SDLK_BACKSPACE), key(SDLK_RETURN)});
    EXPECT_EQ(other->text(), "AZo");
    EXPECT_EQ(d->calls.back(), "return");
    EXPECT_EQ(field->text(), "");
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Refusals: a delegate that will not begin or end, pasted line ends in a
// one-line field, bytes that are not UTF-8, and a delegate that changes the
// text under the range it was asked about.
TEST_F(TextInputTest, FieldRefusesWhatWouldBreakIt) {
    auto* d = NSMakeAutoreleased<FieldDelegate>([](FieldDelegate* x) { return x->init(); });
    field->setDelegate(d);
    d->allowBegin = false;
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(UIKeyboard::isVisible());
    EXPECT_TRUE(log->entries.empty());
    d->allowBegin = true;
    ASSERT_TRUE(field->becomeFirstResponder());

    UIKeyboard::insertText("one\ntwo\r\nthree\rfour");
    EXPECT_EQ(field->text(), "one two three four");
    UIKeyboard::insertText("\xFF\xFE");
    UIKeyboard::insertText("\xC3");
    EXPECT_EQ(field->text(), "one two three four");

    field->setText("abcdef");
    d->clearWhileAsked = true;
    UIKeyboard::deleteBackward();
    EXPECT_EQ(field->text(), "");
    d->clearWhileAsked = false;

    d->allowEnd = false;
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isFirstResponder());
    d->allowEnd = true;
    EXPECT_TRUE(field->resignFirstResponder());
}

// Backspace takes away one character as a reader sees it (an extended
// grapheme cluster), whatever number of code points it is made of.
TEST_F(TextInputTest, BackspaceErasesAWholeCharacter) {
    const struct {
        const char* name;
        const char* text;
        const char* after;
    } cases[] = {
        {"plain", "ab", "a"},
        {"combining accent", "ae\u0301", "a"},
        {"flag", "a\U0001F1EB\U0001F1F7", "a"},
        {"second of two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"},
        {"skin tone", "a\U0001F44D\U0001F3FD", "a"},
        {"joined family", "a\U0001F468\u200D\U0001F469\u200D\U0001F467", "a"},
        {"keycap", "a1\uFE0F\u20E3", "a"},
        {"Hangul jamo", "a\u1100\u1161\u11A8", "a"},
        {"line end", "a\r\n", "a"},
    };
    auto* view = NSMakeAutoreleased<UITextView>([](UITextView* v) { return v->initWithFrame(CGRectMake(0, 150, 300, 60)); });
    window->addSubview(view);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(field->becomeFirstResponder());
        field->setText(c.text);
        UIKeyboard::deleteBackward();
        EXPECT_EQ(field->text(), c.after);
        ASSERT_TRUE(view->becomeFirstResponder());
        view->setText(c.text);
        UIKeyboard::deleteBackward();
        EXPECT_EQ(view->text(), c.after);
    }
    view->resignFirstResponder();
}

// A tap on a field makes it the first responder and brings the keyboard.
TEST_F(TextInputTest, TapBeginsEditing) {
    UITouchInput input;
    const UITouchInput::FingerID f{1, 1};
    input.touchDown(f, CGPointMake(60, 55), 1.0);
    input.flush();
    input.touchUp(f, CGPointMake(60, 55), 1.05);
    input.flush();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible());
    EXPECT_TRUE(field->isCaretVisible());
    // The caret blinks every half second.
    advance(0.51);
    EXPECT_FALSE(field->isCaretVisible());
    advance(0.5);
    EXPECT_TRUE(field->isCaretVisible());
}

// A secure field draws exactly what a plain field holding bullets draws,
// and not what the plain text would.
TEST_F(TextInputTest, SecureFieldDrawsBullets) {
    auto make = [](const std::string& text, bool secure) {
        auto* f = NSMakeAutoreleased<UITextField>([](UITextField* x) { return x->initWithFrame(CGRectMake(0, 0, 120, 30)); });
        f->setBorderStyle(UITextBorderStyleRoundedRect);
        f->setText(text);
        f->setSecureTextEntry(secure);
        return f;
    };
    const auto secure = renderTextInput(make("abc", true));
    const auto bullets = renderTextInput(make("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", false));
    const auto plain = renderTextInput(make("abc", false));
    const auto empty = renderTextInput(make("", false));
    EXPECT_EQ(make("abc", true)->displayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(secure, bullets);
    EXPECT_NE(secure, plain);
    EXPECT_NE(secure, empty);
}

// Each line end typed into a text view adds one line to its content height;
// Return in a text view is a line end, and the delegate hears every step.
TEST_F(TextInputTest, TextViewGrowsOneLinePerLineEnd) {
    auto* tv = NSMakeAutoreleased<UITextView>([](UITextView* v) { return v->initWithFrame(CGRectMake(0, 150, 300, 60)); });
    window->addSubview(tv);
    auto* d = NSMakeAutoreleased<ViewDelegate>([](ViewDelegate* x) { return x->init(); });
    tv->setDelegate(d);
    ASSERT_TRUE(tv->becomeFirstResponder());
    EXPECT_TRUE(UIKeyboard::isVisible());
    UIKeyboard::insertText("hello");
    const float line = tv->font()->lineHeight();
    const float one = tv->contentSize().height;
    EXPECT_NEAR(one, line + 2 * UITextView::kTextInset, 1);
    for (int i = 1; i <= 4; ++i) {
        UIKeyboard::pressReturn();
        EXPECT_NEAR(tv->contentSize().height - one, line * static_cast<float>(i), 1) << i;
    }
    UIKeyboard::insertText("x");
    EXPECT_NEAR(tv->contentSize().height - one, line * 4, 1);
    UIKeyboard::deleteBackward();
    UIKeyboard::deleteBackward();
    EXPECT_NEAR(tv->contentSize().height - one, line * 3, 1);
    EXPECT_EQ(tv->text(), "hello\n\n\n");
    // The end of the text stays in sight.
    EXPECT_NEAR(tv->contentOffset().y, tv->contentSize().height - 60, 1);
    // Room kept below the text (the keyboard over the view's lower part):
    // typing keeps the end above it, and shorter text scrolls back no further.
    tv->setContentInset(UIEdgeInsets{0, 0, 40, 0});
    UIKeyboard::pressReturn();
    EXPECT_NEAR(tv->contentOffset().y, tv->contentSize().height + 40 - 60, 1);
    tv->setText("hello");
    EXPECT_NEAR(tv->contentOffset().y, std::max(0.0f, tv->contentSize().height + 40 - 60), 1);
    tv->setText("hello\n\n\n");
    tv->setContentInset(UIEdgeInsets{});
    tv->resignFirstResponder();
    EXPECT_EQ(d->calls.front(), "shouldBegin");
    EXPECT_EQ(d->calls[1], "didBegin");
    EXPECT_EQ(d->calls[2], "change:hello");
    EXPECT_EQ(d->calls[3], "didChange");
    EXPECT_EQ(d->calls[4], "change:\n");
    EXPECT_EQ(d->calls[d->calls.size() - 2], "shouldEnd");
    EXPECT_EQ(d->calls.back(), "didEnd");

    // A text view that is not editable takes no text and no focus.
    tv->setEditable(false);
    EXPECT_FALSE(tv->becomeFirstResponder());
}

// Field and text view blink their caret alike: typing shows it at once, and
// once editing ends it stays off however long the clock runs.
TEST_F(TextInputTest, TheCaretBlinksShowsOnTypingAndStopsWithEditing) {
    auto* tv = NSMakeAutoreleased<UITextView>([](UITextView* v) { return v->initWithFrame(CGRectMake(0, 150, 300, 60)); });
    window->addSubview(tv);
    struct Editor {
        const char* what;
        UIResponder* responder;
        std::function<bool()> caret;
    } editors[] = {
        {"field", field, [this] { return field->isCaretVisible(); }},
        {"text view", tv, [tv] { return tv->isCaretVisible(); }},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.what);
        ASSERT_TRUE(e.responder->becomeFirstResponder());
        EXPECT_TRUE(e.caret());
        advance(0.51);
        EXPECT_FALSE(e.caret());
        UIKeyboard::insertText("a");
        EXPECT_TRUE(e.caret());
        EXPECT_TRUE(e.responder->resignFirstResponder());
        EXPECT_FALSE(e.caret());
        advance(0.51);
        advance(0.51);
        EXPECT_FALSE(e.caret());
    }
}

}  // namespace
