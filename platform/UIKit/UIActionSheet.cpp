/*
 * Puts up a sheet of buttons, either in a window shared by all sheets or, on the pad idiom, in a
 * popover, and tells a delegate which button closed it. The show methods all register the sheet in
 * one list through beginShowing, bring it on screen, send did-present and then let a queued
 * scripted answer act. Every way of closing passes through dismissWithClickedButtonIndex and then
 * finishDismiss, which takes the sheet off the list and undoes the state of that showing. The
 * list's references keep shown sheets alive, so code that closes a sheet takes its own reference
 * first.
 */
#include "UIKit/UIActionSheet.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Foundation/Ref.h"
#include "UIKit/UIAnimationCompletion.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIPopoverController.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIActionSheet, UIModalPanel)

namespace {
constexpr float kSheetMargin = 20;
constexpr float kSheetButtonHeight = 44;
constexpr float kSheetGap = 8;
// Stands in place of kSheetGap above the cancel button, not on top of it: layout() adds only the
// difference, 16 - 8 = 8.
constexpr float kCancelGap = 16;

// A sheet counts as visible exactly while it is in this list. The list is never deleted, so a
// delegate destroyed while statics are torn down can still walk it in delegateWillGo.
std::vector<Ref<UIActionSheet>>& shownSheets() {
    static auto* list = new std::vector<Ref<UIActionSheet>>();  // main thread only; lives with the process
    return *list;
}
std::deque<int>& scriptedSheetAnswers() {
    static auto* answers = new std::deque<int>();
    return *answers;
}
// Sheets show above the game and the screens, below alerts.
UIWindow* sheetWindow() {
    static UIWindow* window = nullptr;
    if (!window) window = UIModalPanel::makeWindow(UIWindowLevelAlert - 1);
    return window;
}
UIFont* sheetTitleFont() { return UIFont::systemFontOfSize(13); }
UIFont* sheetButtonFont() { return UIFont::boldSystemFontOfSize(19); }
constexpr float kPopoverWidth = 272;
}  // namespace

// The popover tells the sheet of a tap outside it.
struct UIActionSheet::PopoverLink : UIPopoverControllerDelegate {
    UIActionSheet* sheet = nullptr;
    void popoverControllerDidDismissPopover(UIPopoverController*) override {
        // The sheet owns this link, so if the dismissal dropped the last reference to the sheet,
        // the link would be destroyed while its own method runs.
        Ref<UIActionSheet> keep(sheet);
        // Closed already by the popover: no slide, straight to the callbacks.
        keep->dismissWithClickedButtonIndex(keep->cancel_, false);
    }
};

UIActionSheetDelegate::~UIActionSheetDelegate() { UIActionSheet::delegateWillGo(this); }

// delegate_ is a plain pointer the sheet does not own. Setting it to null makes the check before
// each later callback skip the call.
void UIActionSheet::delegateWillGo(UIActionSheetDelegate* delegate) {
    for (auto& s : shownSheets())
        if (s->delegate_ == delegate) s->delegate_ = nullptr;
}

// The order of the pushes fixes the indexes. "Delete" as destructive, "Copy" and "Move" as others
// and "Cancel" give 0, 1, 2 and 3, so destructive_ is 0 and cancel_ is 3. An empty destructive or
// cancel title leaves its index at -1.
bool UIActionSheet::initWithTitle(const std::string& title, UIActionSheetDelegate* delegate,
                                  const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                                  const std::vector<std::string>& otherButtonTitles) {
    if (!UIView::initWithFrame(CGRectZero)) return false;
    title_ = title;
    delegate_ = delegate;
    if (!destructiveButtonTitle.empty()) {
        destructive_ = 0;
        buttons_.push_back(destructiveButtonTitle);
    }
    buttons_.insert(buttons_.end(), otherButtonTitles.begin(), otherButtonTitles.end());
    if (!cancelButtonTitle.empty()) {
        // Read before the push, when the size is still the index the cancel button is about to
        // get.
        cancel_ = static_cast<int>(buttons_.size());
        buttons_.push_back(cancelButtonTitle);
    }
    setOpaque(false);
    // The sheet's own background does the dimming. prepareForPopover clears it and finishDismiss
    // puts it back, so the value there has to match this one.
    setBackgroundColor(UIColor::colorWithWhite(0, 0.4f));
    return true;
}

UIActionSheet* UIActionSheet::sheetWithTitle(const std::string& title, UIActionSheetDelegate* delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::string& destructiveButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles) {
    return NSMakeAutoreleased<UIActionSheet>([&](UIActionSheet* s) {
        return s->initWithTitle(title, delegate, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    });
}

UIActionSheet::~UIActionSheet() {
    // link_ dies with the sheet, while the popover may still be held elsewhere and must not call
    // into it.
    if (popover_) popover_->setDelegate(nullptr);
}

void UIActionSheet::setTitle(const std::string& title) {
    title_ = title;
    // Frames are never cached: layout() measures the title anew each time, so a redraw picks up
    // its new height.
    setNeedsDisplay();
}

void UIActionSheet::setActionSheetStyle(UIActionSheetStyle style) {
    style_ = style;
    setNeedsDisplay();
}

// Goes by the current special indexes, which the setters can change. With "Delete", "Copy" and
// "Cancel" it gives 1; with nothing but special buttons it gives -1.
int UIActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancel_ && i != destructive_) return i;
    return -1;
}

// --- geometry ----------------------------------------------------------------------

UIActionSheet::Layout UIActionSheet::layout() const {
    // The one source of geometry for drawing, taps and the slide distance. The buttons vector is
    // indexed by button index, not by row, whatever order the buttons are placed in.
    Layout l;
    const CGRect b = bounds();
    const float width = b.size.width;
    const float inner = inPopover() ? width - 2 * kSheetGap : width - 2 * kSheetMargin;
    float titleH = 0;
    if (!title_.empty())
        titleH = sizeWithFont(title_, sheetTitleFont(), CGSizeMake(inner, 200), UILineBreakModeWordWrap).height;
    const int n = numberOfButtons();
    if (inPopover()) {
        // A popover has no cancel button: a tap outside it cancels.
        l.panel = b;
        float y = b.origin.y + kSheetGap;
        l.title = CGRectMake(b.origin.x + kSheetGap, y, width - 2 * kSheetGap, titleH);
        if (titleH > 0) y += titleH + kSheetGap;
        // The cancel button's slot stays CGRectNull in a popover, so that the other frames still
        // line up with their indexes.
        l.buttons.assign(static_cast<size_t>(n), CGRectNull);
        for (int i = 0; i < n; ++i) {
            if (i == cancel_) continue;
            l.buttons[static_cast<size_t>(i)] =
                CGRectMake(b.origin.x + kSheetGap, y, width - 2 * kSheetGap, kSheetButtonHeight);
            y += kSheetButtonHeight + kSheetGap;
        }
        return l;
    }
    // setCancelButtonIndex takes any number. One outside the list sets no button apart and, above
    // all, is not used to index the frames below.
    const bool cancelApart = cancel_ >= 0 && cancel_ < n;
    // Must agree with the steps of y below. Three buttons with a cancel and no title take 8 + 3 *
    // 52 + 8 + 8 = 180: the frames start at 8, 60 and 120 from the panel's top, and the last ends
    // at 164, leaving 16 below it.
    float height = kSheetGap + (titleH > 0 ? titleH + kSheetGap : 0) +
                   static_cast<float>(n) * (kSheetButtonHeight + kSheetGap) +
                   (cancelApart ? kCancelGap - kSheetGap : 0) + kSheetGap;
    // The panel hangs from the bottom edge: in bounds 480 high, a panel of 180 starts at 300.
    l.panel = CGRectMake(b.origin.x, b.origin.y + b.size.height - height, width, height);
    float y = l.panel.origin.y + kSheetGap;
    l.title = CGRectMake(b.origin.x + kSheetMargin, y, inner, titleH);
    if (titleH > 0) y += titleH + kSheetGap;
    l.buttons.assign(static_cast<size_t>(n), CGRectNull);
    // The cancel button is passed over here and placed after the loop, so it comes out lowest even
    // when its index is not the last.
    for (int i = 0; i < n; ++i) {
        if (i == cancel_) continue;
        l.buttons[static_cast<size_t>(i)] = CGRectMake(b.origin.x + kSheetMargin, y, inner, kSheetButtonHeight);
        y += kSheetButtonHeight + kSheetGap;
    }
    if (cancelApart)
        l.buttons[static_cast<size_t>(cancel_)] =
            CGRectMake(b.origin.x + kSheetMargin, y + kCancelGap - kSheetGap, inner, kSheetButtonHeight);
    return l;
}

CGRect UIActionSheet::panelRect() const { return layout().panel; }

// Adds up the same steps as the popover branch of layout(), and the two must change together. No
// title and two buttons beside the cancel give 8 + 2 * 52 = 112. The inner width is the same as
// well, so the title wraps alike in both.
CGSize UIActionSheet::sizeInPopover() const {
    const float inner = kPopoverWidth - 2 * kSheetGap;
    float height = kSheetGap;
    if (!title_.empty())
        height +=
            sizeWithFont(title_, sheetTitleFont(), CGSizeMake(inner, 200), UILineBreakModeWordWrap).height + kSheetGap;
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != cancel_) height += kSheetButtonHeight + kSheetGap;
    return CGSizeMake(kPopoverWidth, height);
}

// --- showing -----------------------------------------------------------------------

void UIActionSheet::beginShowing() {
    // Sent before the sheet joins the list, so isVisible() is still false inside this callback.
    if (delegate_) delegate_->willPresentActionSheet(this);
    dismissing_ = false;
    clearPress();
    shownSheets().emplace_back(this);
}

// On any other idiom it returns before touching anything, so the caller can go on to the sliding
// form.
bool UIActionSheet::prepareForPopover() {
    if (UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad) return false;
    popoverContent_ = NSCreate<UIViewController>();
    // This closes a ring: the sheet holds the controller, and the controller holds the sheet as
    // its view. finishDismiss breaks it by clearing popoverContent_.
    popoverContent_->setView(this);
    popover_ = NSCreate<UIPopoverController>();
    popover_->initWithContentViewController(popoverContent_.get());
    if (!link_) link_ = std::make_unique<PopoverLink>();
    link_->sheet = this;
    popover_->setDelegate(link_.get());
    // Drops any turn left in the transform, so the content stands upright inside the popover.
    setTransform(CGAffineTransformIdentity);
    setBackgroundColor(UIColor::clearColor());
    popover_->setPopoverContentSize(sizeInPopover());
    // Comes last, so the delegate's will-present already finds popover() set.
    beginShowing();
    return true;
}

void UIActionSheet::presentedInPopover() {
    setNeedsDisplay();
    if (delegate_) delegate_->didPresentActionSheet(this);
    // Follows did-present, so the delegate has heard of the sheet before a scripted tap is taken
    // up.
    answerFromScript(scriptedSheetAnswers(), title_);
}

void UIActionSheet::showFromRect(CGRect rect, UIView* view, bool animated) {
    if (isVisible()) return;
    // The callbacks below can dismiss the sheet and so drop the list's reference; this one keeps
    // it alive to the end of the method.
    Ref<UIActionSheet> keep(this);
    // showInView asks prepareForPopover again, which does no harm: it has changed nothing when it
    // returns false. The rectangle and `animated` play no part on that path.
    if (!prepareForPopover()) return showInView(view);
    popover_->presentPopoverFromRect(rect, view, UIPopoverArrowDirectionAny, animated);
    presentedInPopover();
}

void UIActionSheet::showFromBarButtonItem(UIBarButtonItem* item, bool animated) {
    if (isVisible()) return;
    Ref<UIActionSheet> keep(this);
    if (!prepareForPopover()) return showInView(nullptr);
    popover_->presentPopoverFromBarButtonItem(item, UIPopoverArrowDirectionAny, animated);
    if (!popover_->isPopoverVisible()) {
        // An item on no bar: the middle of the screen rather than nowhere.
        popover_->presentPopoverInCentreOfView(nullptr, animated);
    }
    presentedInPopover();
}

void UIActionSheet::showInView(UIView* view) {
    if (isVisible()) return;
    Ref<UIActionSheet> keep(this);
    if (prepareForPopover()) {
        popover_->presentPopoverInCentreOfView(view, true);
        presentedInPopover();
        return;
    }
    beginShowing();
    UIWindow* window = sheetWindow();
    // Has to come before center() is read, as that position is where the slide ends.
    placeOnScreen(window);
    window->makeVisible();
    window->setHidden(false);
    // The whole sheet (dimming and panel) rises from the bottom of the screen as held.
    const CGPoint rest = center();
    const float drop = panelRect().size.height;
    // The drop is measured in the sheet's own coordinates, but the centre moves in those of its
    // parent, so it is turned by the transform without its offset. With a quarter turn (a 0, b 1,
    // c -1, d 0) a drop of 180 becomes (-180, 0), and the sheet comes in from the side.
    const CGPoint down = CGPointApplyAffineTransform(CGPointMake(0, drop), CGAffineTransformMake(transform().a, transform().b, transform().c, transform().d, 0, 0));
    // The starting place and alpha are set outside the animation block, so they apply at once;
    // only the changes between begin and commit are animated.
    setCenter(CGPointMake(rest.x + down.x, rest.y + down.y));
    setAlpha(0);
    UIView::beginAnimations("UIActionSheetShow", nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    setCenter(rest);
    setAlpha(1);
    UIView::commitAnimations();
    // Sent once the slide is committed, not when it ends.
    if (delegate_) delegate_->didPresentActionSheet(this);
    answerFromScript(scriptedSheetAnswers(), title_);
}

void UIActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated) {
    if (!isVisible() || dismissing_) return;
    Ref<UIActionSheet> keep(this);
    if (delegate_) delegate_->actionSheetClickedButtonAtIndex(this, buttonIndex);
    if (!isVisible() || dismissing_) return;  // the delegate dismissed it already
    if (delegate_) delegate_->actionSheetWillDismissWithButtonIndex(this, buttonIndex);
    // From here takesTaps() is false and a second call returns at the top, so the sheet cannot be
    // answered again during its slide.
    dismissing_ = true;
    clearPress();
    setUserInteractionEnabled(false);
    if (inPopover()) {
        // Detached first, so that the popover's closing does not come back through the link as a
        // cancel.
        popover_->setDelegate(nullptr);
        popover_->dismissPopoverAnimated(animated);
        finishDismiss(buttonIndex);
        return;
    }
    if (!animated) {
        finishDismiss(buttonIndex);
        return;
    }
    const float drop = panelRect().size.height;
    const CGPoint down = CGPointApplyAffineTransform(CGPointMake(0, drop), CGAffineTransformMake(transform().a, transform().b, transform().c, transform().d, 0, 0));
    UIView::beginAnimations("UIActionSheetHide", nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    // The block's copy of the reference holds the sheet until the slide is over. The flag is
    // ignored, so the sheet is finished off however the animation ended.
    UIAnimationCompletion::attach([keep, buttonIndex](bool) { keep->finishDismiss(buttonIndex); });
    setCenter(CGPointMake(center().x + down.x, center().y + down.y));
    setAlpha(0);
    UIView::commitAnimations();
}

void UIActionSheet::finishDismiss(int buttonIndex) {
    if (!isVisible()) return;
    // Erasing the list entry and letting go of the controller may drop the last other references,
    // and members are still used after that. It is also the value std::remove looks for.
    Ref<UIActionSheet> keep(this);
    dismissing_ = false;
    setUserInteractionEnabled(true);
    auto& list = shownSheets();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    removeFromSuperview();
    setAlpha(1);
    if (popover_) {
        popover_->setDelegate(nullptr);
        // From here inPopover() is false and layout() gives the full-width form again.
        popover_ = nullptr;
        popoverContent_ = nullptr;  // the view controller lets go of the sheet
        setBackgroundColor(UIColor::colorWithWhite(0, 0.4f));
    }
    // All sheets share the window, so it hides only when the last one has gone.
    if (list.empty()) sheetWindow()->setHidden(true);
    // Comes after all the clearing up, so the delegate may show the same sheet again from this
    // callback.
    if (delegate_) delegate_->actionSheetDidDismissWithButtonIndex(this, buttonIndex);
}

bool UIActionSheet::isVisible() const {
    const auto& list = shownSheets();
    return std::any_of(list.begin(), list.end(), [this](const Ref<UIActionSheet>& s) { return s.get() == this; });
}

// The pointers are borrowed: the list vouches for each sheet only while it shows, so a caller that
// dismisses one should hold a Ref to it.
std::vector<UIActionSheet*> UIActionSheet::visibleSheets() {
    std::vector<UIActionSheet*> out;
    for (auto& s : shownSheets()) out.push_back(s.get());
    return out;
}

void UIActionSheet::scriptAnswers(const std::vector<int>& buttonIndexes) {
    // Added behind the answers still waiting: {1} and then {0, 2} queue as 1, 0, 2.
    scriptedSheetAnswers().insert(scriptedSheetAnswers().end(), buttonIndexes.begin(), buttonIndexes.end());
}
void UIActionSheet::clearScriptedAnswers() { scriptedSheetAnswers().clear(); }
size_t UIActionSheet::scriptedAnswersLeft() { return scriptedSheetAnswers().size(); }

// --- drawing ------------------------------------------------------------------------

void UIActionSheet::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    const Layout l = layout();
    // The black styles pass over the panel art and are filled by hand; the other styles use it
    // when the bundle has it.
    const bool black = style_ == UIActionSheetStyleBlackTranslucent || style_ == UIActionSheetStyleBlackOpaque;
    if (inPopover()) {
        // The popover's frame is the panel.
    } else if (UIImage* art = UIImage::imageNamed("UIActionSheetPanel.png"); art && !black) {
        art->stretchableImageWithLeftCapWidth(8, 8)->drawInRect(l.panel);
    } else {
        if (black) CGContextSetRGBFillColor(c, 0.05f, 0.05f, 0.06f, style_ == UIActionSheetStyleBlackOpaque ? 1.0f : 0.85f);
        else CGContextSetRGBFillColor(c, 0.24f, 0.29f, 0.37f, 0.94f);
        CGContextFillRect(c, l.panel);
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.25f);
        CGContextFillRect(c, CGRectMake(l.panel.origin.x, l.panel.origin.y, l.panel.size.width, 1));
    }
    if (!title_.empty()) {
        CGContextSetRGBFillColor(c, 0.9f, 0.92f, 0.95f, 1);
        drawInRect(title_, l.title, sheetTitleFont(), UILineBreakModeWordWrap, UITextAlignmentCenter);
    }
    for (int i = 0; i < numberOfButtons(); ++i) {
        const CGRect r = l.buttons[static_cast<size_t>(i)];
        const bool down = i == highlightedButtonIndex();
        // Destructive is tested first, so a button given both indexes looks destructive, here and
        // in the fills below.
        const char* artName = i == destructive_ ? "UIActionSheetDestructive.png"
                              : i == cancel_    ? "UIActionSheetCancel.png"
                                                : "UIActionSheetButton.png";
        // A pressed button never uses art. It takes the blue fill below, which also stands in, in
        // other colours, for art that is not there.
        if (UIImage* art = down ? nullptr : UIImage::imageNamed(artName)) {
            art->stretchableImageWithLeftCapWidth(10, 0)->drawInRect(r);
        } else {
            if (down) CGContextSetRGBFillColor(c, 0.02f, 0.45f, 0.92f, 1);
            else if (i == destructive_) CGContextSetRGBFillColor(c, 0.82f, 0.12f, 0.1f, 1);
            else if (i == cancel_) CGContextSetRGBFillColor(c, 0.12f, 0.14f, 0.18f, 1);
            else CGContextSetRGBFillColor(c, 0.96f, 0.96f, 0.97f, 1);
            UIFillRoundedRect(c, r, 10);
        }
        const bool lightText = down || i == destructive_ || i == cancel_;
        if (lightText) CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        else CGContextSetRGBFillColor(c, 0.05f, 0.05f, 0.08f, 1);
        const std::string& text = buttons_[static_cast<size_t>(i)];
        const CGSize s = sizeWithFont(text, sheetButtonFont());
        drawAtPoint(text, CGPointMake(r.origin.x + (r.size.width - s.width) / 2, r.origin.y + (r.size.height - s.height) / 2),
                    sheetButtonFont());
    }
}
