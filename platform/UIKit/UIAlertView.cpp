/*
 * Shows alerts as a stack in one window of their own, with only the newest in view. show() hides
 * the alerts already up and adds the new one to a shared list; dismiss() takes one off and brings
 * back the newest that is left, or hides the window when none is. The list both defines visibility
 * and keeps the alerts alive, so the two methods hold their own reference while they call the
 * delegate. layout() computes the frames afresh on each call, shrinking text and buttons to fit
 * the screen.
 */
#include "UIKit/UIAlertView.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Foundation/Ref.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIAlertView, UIModalPanel)

namespace {

constexpr float kPanelWidth = 284;
constexpr float kAlertPadding = 16;
constexpr float kAlertGap = 8;
constexpr float kAlertButtonHeight = 40;
constexpr float kMinButtonHeight = 28;

std::vector<Ref<UIAlertView>>& shownAlerts() {
    static std::vector<Ref<UIAlertView>> list;
    return list;
}

std::deque<int>& scriptedAlertAnswers() {
    static std::deque<int> answers;
    return answers;
}

// The window alerts are shown in, above the game's; made on first use.
UIWindow* alertWindow() {
    static UIWindow* window = nullptr;
    if (!window) window = UIModalPanel::makeWindow(UIWindowLevelAlert);
    return window;
}

UIFont* alertTitleFont() { return UIFont::boldSystemFontOfSize(17); }
UIFont* messageFont() { return UIFont::systemFontOfSize(15); }
UIFont* alertButtonFont() { return UIFont::boldSystemFontOfSize(16); }


// Zero for no text or no room, a negative height included; layout() then leaves out the gap beside
// it too.
float textHeight(const std::string& text, UIFont* font, float width, float maxHeight = 10000) {
    if (text.empty() || !font || maxHeight <= 0) return 0;
    return sizeWithFont(text, font, CGSizeMake(width, maxHeight), UILineBreakModeWordWrap).height;
}

}  // namespace

UIAlertView* UIAlertView::alertWithTitle(const std::string& title, const std::string& message,
                                         UIAlertViewDelegate* delegate, const std::string& cancelButtonTitle,
                                         const std::vector<std::string>& otherButtonTitles) {
    return NSMakeAutoreleased<UIAlertView>([&](UIAlertView* a) {
        return a->initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
    });
}

bool UIAlertView::initWithTitle(const std::string& title, const std::string& message, UIAlertViewDelegate* delegate,
                                const std::string& cancelButtonTitle,
                                const std::vector<std::string>& otherButtonTitles) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    title_ = title;
    message_ = message;
    delegate_ = delegate;
    hasCancel_ = !cancelButtonTitle.empty();
    // Pushed first, so the cancel button has index 0 and the others follow from 1, although
    // layout() puts it lowest in a column.
    if (hasCancel_) buttons_.push_back(cancelButtonTitle);
    buttons_.insert(buttons_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    // The dimmed screen behind the panel.
    setBackgroundColor(UIColor::colorWithWhite(0, 0.45f));
    return true;
}

void UIAlertView::show() {
    if (isVisible()) return;
    Ref<UIAlertView> keep(this);
    if (delegate_) delegate_->willPresentAlertView(this);
    clearPress();
    auto& list = shownAlerts();
    // Runs before this alert joins the list, so it hides only those below it.
    for (auto& other : list) other->setHidden(true);
    list.emplace_back(this);
    placeOnScreen(alertWindow());
    // An alert dismissed while another covered it is still hidden from then, so showing it again
    // has to undo that.
    setHidden(false);
    alertWindow()->makeVisible();
    if (delegate_) delegate_->didPresentAlertView(this);
    answerFromScript(scriptedAlertAnswers(), title_);
}

// `clicked` decides only whether the clicked callback is sent; will-dismiss and did-dismiss follow
// either way.
void UIAlertView::dismiss(int buttonIndex, bool clicked) {
    if (!isVisible()) return;
    Ref<UIAlertView> keep(this);
    if (clicked && delegate_) delegate_->alertViewClickedButtonAtIndex(this, buttonIndex);
    if (!isVisible()) return;  // the delegate dismissed it already
    if (delegate_) delegate_->alertViewWillDismissWithButtonIndex(this, buttonIndex);
    clearPress();
    auto& list = shownAlerts();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    removeFromSuperview();
    // When the alert dismissed was not the newest, the last in the list is already in view and
    // this changes nothing.
    if (list.empty()) alertWindow()->setHidden(true);
    else list.back()->setHidden(false);
    // The alert is off the list by now, so the delegate can show it again from here.
    if (delegate_) delegate_->alertViewDidDismissWithButtonIndex(this, buttonIndex);
}

// There is no animation, so the flag is ignored, and a dismissal from code reports a click just as
// a tap does.
void UIAlertView::dismissWithClickedButtonIndex(int buttonIndex, bool) { dismiss(buttonIndex, true); }

bool UIAlertView::isVisible() const {
    const auto& list = shownAlerts();
    return std::any_of(list.begin(), list.end(), [this](const Ref<UIAlertView>& a) { return a.get() == this; });
}

std::vector<UIAlertView*> UIAlertView::visibleAlerts() {
    std::vector<UIAlertView*> out;
    for (auto& a : shownAlerts()) out.push_back(a.get());
    return out;
}

void UIAlertView::scriptAnswers(const std::vector<int>& buttonIndexes) {
    scriptedAlertAnswers().insert(scriptedAlertAnswers().end(), buttonIndexes.begin(), buttonIndexes.end());
}

void UIAlertView::clearScriptedAnswers() { scriptedAlertAnswers().clear(); }

size_t UIAlertView::scriptedAnswersLeft() { return scriptedAlertAnswers().size(); }

// --- geometry --------------------------------------------------------------------------------

UIAlertView::Layout UIAlertView::layout() const {
    Layout l;
    const CGRect b = bounds();
    // In bounds 320 wide the panel takes its full 284, leaving 252 inside; below 300 it narrows to
    // keep a gap at each side.
    const float width = std::min(kPanelWidth, b.size.width - 2 * kAlertGap);
    const float inner = width - 2 * kAlertPadding;
    const size_t n = buttons_.size();
    const bool sideBySide = n == 2;
    const size_t rows = sideBySide ? 1 : n;
    // The buttons always fit on the screen: the title and a long message
    // give up lines first, down to buttons of the least height.
    const float room = b.size.height - 2 * kAlertGap;
    // Three stacked buttons need at least 3 * 28 + 2 * 8 = 100. With bounds 320 high the room is
    // 304, which leaves 304 - 48 - 100 - 8 = 148 for the title and message.
    const float buttonsAtLeast = rows * kMinButtonHeight + (rows ? (rows - 1) * kAlertGap : 0);
    const float textRoom = room - 3 * kAlertPadding - buttonsAtLeast - kAlertGap;
    const float titleH = textHeight(title_, alertTitleFont(), inner, textRoom);
    // The title is measured first and the message gets what remains, which may be nothing.
    const float messageH = textHeight(message_, messageFont(), inner, textRoom - titleH);
    float buttonH = kAlertButtonHeight;
    const float textH = titleH + (titleH > 0 && messageH > 0 ? kAlertGap : 0) + messageH;
    float height = kAlertPadding + textH + (n ? kAlertPadding : 0) + rows * buttonH +
                   (rows ? (rows - 1) * kAlertGap : 0) + kAlertPadding;
    if (height > room && rows > 0) {
        // Spreads the excess over the rows. In that case, a title of 20 and a message of 128 make
        // 340 with buttons of 40, which is 36 too many: each of the three gives up 12 and the
        // height comes to exactly 304.
        buttonH = std::max(kMinButtonHeight, buttonH - (height - room) / static_cast<float>(rows));
        height = kAlertPadding + textH + kAlertPadding + rows * buttonH + (rows - 1) * kAlertGap + kAlertPadding;
    }
    // Rounded so the panel's corner keeps to whole points from the bounds' origin. Its top never
    // rises above the upper gap, even if the panel is too tall.
    l.panel = CGRectMake(b.origin.x + std::round((b.size.width - width) / 2),
                         b.origin.y + std::max(kAlertGap, std::round((b.size.height - height) / 2)), width, height);
    float y = l.panel.origin.y + kAlertPadding;
    const float x = l.panel.origin.x + kAlertPadding;
    l.title = CGRectMake(x, y, inner, titleH);
    if (titleH > 0) y += titleH + (messageH > 0 ? kAlertGap : 0);
    l.message = CGRectMake(x, y, inner, messageH);
    y += messageH + kAlertPadding;
    l.buttons.assign(n, CGRectNull);
    if (sideBySide) {
        // Two buttons split an inner width of 252 into 122 each, in index order, so a cancel
        // button stands on the left.
        const float w = (inner - kAlertGap) / 2;
        l.buttons[0] = CGRectMake(x, y, w, buttonH);
        l.buttons[1] = CGRectMake(x + w + kAlertGap, y, w, buttonH);
    } else {
        // The cancel button goes last.
        std::vector<int> order;
        // `order` says which row a button gets, while its frame is stored under its own index.
        // Three buttons with cancel at 0 are placed 1, 2, 0, so buttons[0] is the lowest frame.
        for (int i = 0; i < static_cast<int>(n); ++i)
            if (i != cancelButtonIndex()) order.push_back(i);
        if (cancelButtonIndex() >= 0 && n > 0) order.push_back(cancelButtonIndex());
        for (int i : order) {
            l.buttons[static_cast<size_t>(i)] = CGRectMake(x, y, inner, buttonH);
            y += buttonH + kAlertGap;
        }
    }
    return l;
}

CGRect UIAlertView::panelRect() const { return layout().panel; }

// --- drawing and touches ------------------------------------------------------------------------

void UIAlertView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const Layout l = layout();
    // A light rim round a deep blue panel.
    CGContextSetRGBFillColor(context, 0.86f, 0.89f, 0.96f, 1);
    UIFillRoundedRect(context, l.panel, 12);
    CGContextSetRGBFillColor(context, 0.10f, 0.16f, 0.36f, 1);
    // Inset by 2 with the radius also 2 less, so the rim is equally wide along the sides and round
    // the corners.
    UIFillRoundedRect(context, CGRectInset(l.panel, 2, 2), 10);

    UIColor::whiteColor()->setFill();
    if (!title_.empty())
        drawInRect(title_, l.title, alertTitleFont(), UILineBreakModeWordWrap, UITextAlignmentCenter);
    if (!message_.empty())
        drawInRect(message_, l.message, messageFont(), UILineBreakModeWordWrap, UITextAlignmentCenter);

    UIFont* font = alertButtonFont();
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const CGRect r = l.buttons[i];
        const bool pressed = static_cast<int>(i) == highlightedButtonIndex();
        const bool cancel = static_cast<int>(i) == cancelButtonIndex();
        // Pressed is tested before cancel, so any button lights up the same way; its text then
        // turns dark to stay readable on the light fill.
        if (pressed) CGContextSetRGBFillColor(context, 0.90f, 0.93f, 1.0f, 1);
        else if (cancel) CGContextSetRGBFillColor(context, 0.30f, 0.36f, 0.55f, 1);
        else CGContextSetRGBFillColor(context, 0.42f, 0.52f, 0.78f, 1);
        UIFillRoundedRect(context, r, 8);
        if (pressed) CGContextSetRGBFillColor(context, 0.10f, 0.16f, 0.36f, 1);
        else UIColor::whiteColor()->setFill();
        const float lineH = font->lineHeight();
        // The box is one line high and centred by hand: a line of 20 in a button of 40 starts 10
        // down. Longer titles are cut at the tail, 4 points short of the edge.
        drawInRect(buttons_[i], CGRectMake(r.origin.x + 4, r.origin.y + std::round((r.size.height - lineH) / 2),
                                           r.size.width - 8, lineH),
                   font, UILineBreakModeTailTruncation, UITextAlignmentCenter, 1);
    }
}
