#include "UIKit/UIKeyboard.h"

#include <cmath>
#include <string>

#include "CoreGraphics/CGBitmapContext.h"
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
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIKeyboard, UIView)

namespace {
// The panel lives from its first showing to reset(); held here, released by reset.
UIKeyboard* g_panel = nullptr;
int g_changeDepth = 0;

const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};

bool isLandscape(int orientation) {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

int currentOrientation() {
    UIApplication* app = UIApplication::sharedApplication();
    int o = app ? app->statusBarOrientation() : UIInterfaceOrientationPortrait;
    return (o >= 1 && o <= 4) ? o : UIInterfaceOrientationPortrait;
}

// Off the screen past the edge the panel rests against.
CGRect offscreenFrame(int orientation) {
    CGRect r = UIKeyboard::frameOnScreen(orientation);
    switch (orientation) {
    case UIInterfaceOrientationPortraitUpsideDown: r.origin.y -= r.size.height; break;
    case UIInterfaceOrientationLandscapeRight: r.origin.x -= r.size.width; break;
    case UIInterfaceOrientationLandscapeLeft: r.origin.x += r.size.width; break;
    default: r.origin.y += r.size.height; break;
    }
    return r;
}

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

UIKeyboard::~UIKeyboard() {
    if (pending_) pending_->invalidate();
}

UIKeyboard* UIKeyboard::shared() { return g_panel; }

bool UIKeyboard::isVisible() { return g_panel && g_panel->shown_; }

bool UIKeyboard::isMoving() { return g_panel && g_panel->pending_; }

CGSize UIKeyboard::sizeForOrientation(int orientation) {
    const bool large = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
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
        return CGRectMake(screen.size.width - s.height, 0, s.height, s.width);
    case UIInterfaceOrientationPortraitUpsideDown: return CGRectMake(0, 0, s.width, s.height);
    default: return CGRectMake(0, screen.size.height - s.height, s.width, s.height);
    }
}

UIKeyInput* UIKeyboard::currentInput() { return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()); }

UIKeyboard* UIKeyboard::panel() {
    if (!g_panel) {
        g_panel = NSMake<UIKeyboard>([](UIKeyboard* k) { return k->initWithFrame(CGRectZero); });
        g_panel->setOpaque(false);
        g_panel->window_ = NSMakeAutoreleased<UIWindow>(
            [](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
        g_panel->window_->setBackgroundColor(UIColor::clearColor());
        g_panel->window_->setOpaque(false);
        // Above the application's windows, below alerts.
        g_panel->window_->setWindowLevel(UIWindowLevelStatusBar - 1);
        g_panel->window_->setHidden(true);
    }
    return g_panel;
}

void UIKeyboard::update() {
    if (g_changeDepth > 0) return;
    UIKeyInput* input = currentInput();
    const bool wanted = input && input->wantsKeyboard();
    if (wanted && !isVisible()) panel()->show();
    else if (!wanted && isVisible()) g_panel->hide();
}

void UIKeyboard::beginResponderChange() { ++g_changeDepth; }

void UIKeyboard::endResponderChange() {
    if (g_changeDepth > 0 && --g_changeDepth == 0) update();
}

void UIKeyboard::show() {
    Ref<UIKeyboard> keep(this);
    orientation_ = currentOrientation();
    shown_ = true;
    if (pending_) pending_->invalidate();
    const CGSize upright = sizeForOrientation(orientation_);
    const CGRect begin = offscreenFrame(orientation_);
    const CGRect end = frameOnScreen(orientation_);
    setTransform(CGAffineTransformIdentity);
    setBounds(CGRectMake(0, 0, upright.width, upright.height));
    setTransform(CGAffineTransformMakeRotation(rotationFor(orientation_)));
    setCenter(mid(begin));
    setNeedsDisplay();
    // The profile may have changed since the panel was made.
    window_->setFrame(UIScreen::mainScreen()->bounds());
    if (superview() != window_.get()) window_->addSubview(this);
    window_->setHidden(false);
    window_->makeVisible();
    post(UIKeyboardWillShowNotification, orientation_, true);
    UIView::beginAnimations("UIKeyboard", nullptr);
    UIView::setAnimationDuration(kAnimationDuration);
    setCenter(mid(end));
    UIView::commitAnimations();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    pending_ = NSTimer::scheduledTimerWithTimeInterval(kAnimationDuration, false, [this](NSTimer*) {
        pending_ = nullptr;
        didFinish(true);
    });
}

void UIKeyboard::hide() {
    Ref<UIKeyboard> keep(this);
    shown_ = false;
    if (pending_) pending_->invalidate();
    post(UIKeyboardWillHideNotification, orientation_, false);
    UIView::beginAnimations("UIKeyboard", nullptr);
    UIView::setAnimationDuration(kAnimationDuration);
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
    if (!showing && window_) window_->setHidden(true);
    post(showing ? UIKeyboardDidShowNotification : UIKeyboardDidHideNotification, orientation_, showing);
}

void UIKeyboard::post(const char* name, int orientation, bool showing) {
    const CGSize upright = sizeForOrientation(orientation);
    const CGRect on = frameOnScreen(orientation), off = offscreenFrame(orientation);
    const CGRect begin = showing ? off : on, end = showing ? on : off;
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
        Ref<UIResponder> keep(first);
        first->resignFirstResponder();
    }
}

bool UIKeyboard::handleSDLEvent(const SDL_Event& e) {
    if (e.type == SDL_TEXTINPUT) {
        insertText(e.text.text);
        return true;
    }
    if (e.type != SDL_KEYDOWN || !currentInput()) return false;
    switch (e.key.keysym.sym) {
    case SDLK_BACKSPACE: deleteBackward(); return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: pressReturn(); return true;
    case SDLK_ESCAPE: dismiss(); return true;
    default: return false;
    }
}

void UIKeyboard::reset() {
    UIKeyboard* k = g_panel;
    if (!k) return;
    g_panel = nullptr;
    g_changeDepth = 0;
    if (k->pending_) k->pending_->invalidate();
    k->pending_ = nullptr;
    k->removeFromSuperview();
    if (k->window_) k->window_->setHidden(true);
    k->window_ = nullptr;
    k->release();
}

std::string UIKeyboard::keyAt(CGPoint p) const {
    const CGRect b = bounds();
    const float rowH = b.size.height / 4, keyW = b.size.width / 10;
    if (p.x < 0 || p.y < 0 || p.x >= b.size.width || p.y >= b.size.height) return {};
    const int row = static_cast<int>(p.y / rowH);
    if (row == 3) return p.x >= b.size.width - 2 * keyW ? "\n" : " ";
    const std::string keys = kRows[row];
    const float indent = (b.size.width - keyW * static_cast<float>(keys.size())) / 2;
    if (row == 2 && p.x >= b.size.width - 1.5f * keyW) return "\b";
    const float i = std::floor((p.x - indent) / keyW);
    if (i < 0 || i >= static_cast<float>(keys.size())) return {};
    return std::string(1, keys[static_cast<size_t>(i)]);
}

void UIKeyboard::touchesEnded(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch) return;
    const std::string key = keyAt(touch->locationInView(this));
    if (key == "\b") deleteBackward();
    else if (key == "\n") pressReturn();
    else if (!key.empty()) insertText(key);
}

void UIKeyboard::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const CGRect b = bounds();
    CGContextSetRGBFillColor(c, 0.78f, 0.80f, 0.84f, 1);
    CGContextFillRect(c, b);
    const float rowH = b.size.height / 4, keyW = b.size.width / 10, gap = 3;
    UIFont* font = UIFont::systemFontOfSize(std::round(rowH * 0.45f));
    auto key = [&](CGRect r, const char* label, bool dark) {
        r = CGRectInset(r, gap, gap);
        if (dark) CGContextSetRGBFillColor(c, 0.62f, 0.65f, 0.70f, 1);
        else CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillRect(c, r);
        CGContextSetRGBFillColor(c, 0.1f, 0.1f, 0.1f, 1);
        const CGSize s = sizeWithFont(label, font);
        drawAtPoint(label, CGPointMake(r.origin.x + std::round((r.size.width - s.width) / 2),
                                       r.origin.y + std::round((r.size.height - s.height) / 2)), font);
    };
    for (int row = 0; row < 3; ++row) {
        const std::string keys = kRows[row];
        const float indent = (b.size.width - keyW * static_cast<float>(keys.size())) / 2;
        for (size_t i = 0; i < keys.size(); ++i) {
            const char label[2] = {static_cast<char>(keys[i] - 'a' + 'A'), 0};
            key(CGRectMake(indent + keyW * static_cast<float>(i), rowH * static_cast<float>(row), keyW, rowH), label,
                false);
        }
    }
    key(CGRectMake(b.size.width - 1.5f * keyW, rowH * 2, 1.5f * keyW, rowH), "del", true);
    key(CGRectMake(0, rowH * 3, b.size.width - 2 * keyW, rowH), "space", false);
    key(CGRectMake(b.size.width - 2 * keyW, rowH * 3, 2 * keyW, rowH), "return", true);
}
