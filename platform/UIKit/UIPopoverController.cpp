/*
 * Shows a content controller's view in a framed panel with an arrow towards an anchor, above the
 * app's own windows. The presenting methods turn their anchor into screen coordinates and meet in
 * present(), which builds the views, turns them to the held orientation and has layoutFor() choose
 * a side and place the panel. All popovers share one window and one list of those showing, and
 * each holds a reference to itself while it shows. Everything ends in close(), which undoes what
 * present() set up, in an order that tolerates callbacks.
 */
#include "UIKit/UIPopoverController.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSLog.h"
#include "UIKit/UIAnimationCompletion.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIHeldOrientation.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIRoundedRect.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "UIKit/UIWindow.h"

NS_IMPLEMENT_CLASS(UIPopoverController, NSObject)

namespace {
// Asked through the class registry, so the answer follows the device idiom when the class is
// looked up, not when this file is initialised.
bool onLargeScreen() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }
// Phones have no popovers: screens that look the class up by name take their phone path.
[[maybe_unused]] const bool g_registered = (NSClass::setAvailability("UIPopoverController", &onLargeScreen), true);

// The pointers are not retained by the list. Each entry is backed by the reference present()
// takes, so adding to the list and retaining must stay paired, as must erasing and releasing in
// close().
std::vector<UIPopoverController*>& shownPopovers() {
    static auto* list = new std::vector<UIPopoverController*>();  // main thread only; lives with the process
    return *list;
}

// Made on first use and then kept for all popovers. Its level is one below the status bar's, so
// the status bar stays in front. The frame starts empty; present() sets it each time.
UIWindow* popoverWindow() {
    static Ref<UIWindow>* window = nullptr;
    if (!window) {
        window = new Ref<UIWindow>(Ref<UIWindow>::adopt(NSMake<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectZero); })));
        (*window)->setWindowLevel(UIWindowLevelStatusBar - 1);
    }
    return window->get();
}

// Transparent, over the whole screen: a touch on it is a touch outside the panel.
class UIPopoverOverlay : public UIView {
    NS_CLASS(UIPopoverOverlay, UIView)
    UIPopoverController* owner = nullptr;  // not retained; cleared on close
    // The panel is a sibling in front of this view, so touches on the panel do not arrive here.
    void touchesBegan(UITouchSet*, UIEvent*) override {
        if (owner) owner->tappedOutside();
    }
    // Only a hit on the overlay itself is reconsidered. The point goes through window coordinates
    // into each passthrough view, and if one contains it, nullptr keeps the overlay from claiming
    // the touch, so the popover is not dismissed by it. A view in no window is left out.
    UIView* hitTest(CGPoint p, UIEvent* event) override {
        UIView* hit = UIView::hitTest(p, event);
        if (hit != this || !owner) return hit;
        // Passthrough views take their own touches.
        for (const auto& v : owner->passthroughViews())
            if (v->window() && v->pointInside(v->convertPointFromWindow(convertPointToWindow(p)), event)) return nullptr;
        return hit;
    }
};

// The frame round the content, with its arrow.
class UIPopoverPanel : public UIView {
    // Draws from three values that layoutFor() sets together with the panel's frame: the way the
    // arrow points, its tip and the body rectangle. UIPopoverArrowDirectionUnknown means a centred
    // panel without an arrow.
    NS_CLASS(UIPopoverPanel, UIView)
    UIPopoverArrowDirection arrow = UIPopoverArrowDirectionUp;
    CGPoint tip = CGPointZero;  // own coordinates
    CGRect body = CGRectZero;   // own coordinates
    // The bundle's frame and arrow; false (nothing drawn) when the art is missing.
    bool drawFromArt() {
        if (arrow == UIPopoverArrowDirectionUnknown) {
            UIImage* frame = UIImage::imageNamed("UIPopoverFrame.png");
            if (!frame) return false;
            frame->stretchableImageWithLeftCapWidth(20, 20)->drawInRect(body);
            return true;
        }
        // The name and box start as those for an arrow pointing right, so that direction falls to
        // the empty default case below.
        const char* name = "UIPopoverArrowRight.png";
        const float a = UIPopoverController::kArrowSize;
        // The arrow's picture reaches one point into the body, over its edge.
        CGRect box = CGRectMake(tip.x - a - 1, tip.y - a, a + 1, 2 * a);
        // For an arrow pointing up, the body's top edge is at tip.y + a while the box runs from
        // tip.y to tip.y + a + 1, giving the one point of overlap. The other directions mirror
        // this.
        switch (arrow) {
        case UIPopoverArrowDirectionUp: name = "UIPopoverArrowUp.png", box = CGRectMake(tip.x - a, tip.y, 2 * a, a + 1); break;
        case UIPopoverArrowDirectionDown: name = "UIPopoverArrowDown.png", box = CGRectMake(tip.x - a, tip.y - a - 1, 2 * a, a + 1); break;
        case UIPopoverArrowDirectionLeft: name = "UIPopoverArrowLeft.png", box = CGRectMake(tip.x, tip.y - a, a + 1, 2 * a); break;
        default: break;
        }
        UIImage* frame = UIImage::imageNamed("UIPopoverFrame.png");
        UIImage* pointer = UIImage::imageNamed(name);
        // Both pictures must be present before either is drawn. Otherwise drawRect would paint its
        // plain version over a half-drawn frame.
        if (!frame || !pointer) return false;
        frame->stretchableImageWithLeftCapWidth(20, 20)->drawInRect(body);
        pointer->drawInRect(box);
        return true;
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        if (!c) return;
        // The shadow, the body's shape moved down by 2 points, is painted first so that the frame
        // covers all but its lower edge, whether the frame comes from pictures or from plain
        // fills.
        CGContextSetRGBFillColor(c, 0, 0, 0, 0.25f);
        UIFillRoundedRect(c, CGRectOffset(body, 0, 2), 10);
        if (drawFromArt()) return;
        CGContextSetRGBFillColor(c, 0.11f, 0.16f, 0.25f, 1);
        UIFillRoundedRect(c, body, 10);
        if (arrow == UIPopoverArrowDirectionUnknown) return;
        // The arrow: a triangle from the body's edge to the tip.
        const float a = UIPopoverController::kArrowSize;
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, tip.x, tip.y);
        // The base of the triangle lies a + 1 from the tip, one point inside the body, so no gap
        // shows where the two fills meet.
        switch (arrow) {
        case UIPopoverArrowDirectionUp:
            CGContextAddLineToPoint(c, tip.x - a, tip.y + a + 1);
            CGContextAddLineToPoint(c, tip.x + a, tip.y + a + 1);
            break;
        case UIPopoverArrowDirectionDown:
            CGContextAddLineToPoint(c, tip.x - a, tip.y - a - 1);
            CGContextAddLineToPoint(c, tip.x + a, tip.y - a - 1);
            break;
        case UIPopoverArrowDirectionLeft:
            CGContextAddLineToPoint(c, tip.x + a + 1, tip.y - a);
            CGContextAddLineToPoint(c, tip.x + a + 1, tip.y + a);
            break;
        default:
            CGContextAddLineToPoint(c, tip.x - a - 1, tip.y - a);
            CGContextAddLineToPoint(c, tip.x - a - 1, tip.y + a);
            break;
        }
        CGContextClosePath(c);
        CGContextFillPath(c);
        CGContextSetRGBFillColor(c, 1, 1, 1, 0.18f);
        // A faint one-point highlight under the top edge, drawn in by 10 at each end to match the
        // corner radius and stay off the rounded corners.
        CGContextFillRect(c, CGRectMake(body.origin.x + 10, body.origin.y + 1, body.size.width - 20, 1));
    }
};
}  // namespace

NS_IMPLEMENT_CLASS(UIPopoverOverlay, UIView)
NS_IMPLEMENT_CLASS(UIPopoverPanel, UIView)

UIPopoverControllerDelegate::~UIPopoverControllerDelegate() { UIPopoverController::delegateWillGo(this); }

// Runs from the delegate's destructor. The delegate is held as a plain pointer, so a showing
// popover would otherwise call a destroyed object on the next tap outside.
void UIPopoverController::delegateWillGo(UIPopoverControllerDelegate* delegate) {
    for (UIPopoverController* p : shownPopovers())
        if (p->delegate_ == delegate) p->delegate_ = nullptr;
}

bool UIPopoverController::initWithContentViewController(UIViewController* controller) {
    content_ = controller;
    return true;
}

UIPopoverController::~UIPopoverController() {
    if (visible_) close(false, false);
}

// While showing, the new view replaces the old one in the same panel. The old view is removed only
// if loaded, since asking for it would load it just to take it away.
void UIPopoverController::setContentViewController(UIViewController* controller, bool) {
    if (visible_ && content_ && content_->isViewLoaded()) content_->view()->removeFromSuperview();
    content_ = controller;
    if (visible_ && controller && panel_) {
        UIView* v = controller->view();
        v->setFrame(CGRectMake(0, 0, 10, 10));
        panel_->addSubview(v);
        // tip_ is already in the turned view's coordinates, so it serves as an empty anchor
        // without conversion, and arrow_ as the only permitted direction keeps the panel on its
        // side. For a centred popover the tip is the old centre, so the centre is kept too.
        layoutFor(CGRectMake(tip_.x, tip_.y, 0, 0), arrow_);
    }
}

// A size set by hand wins over the content controller's wish; 320 by 480 is used only when there
// is no content.
CGSize UIPopoverController::popoverContentSize() const {
    if (sizeSet_) return size_;
    return content_ ? content_->contentSizeForViewInPopover() : CGSizeMake(320, 480);
}

void UIPopoverController::setPopoverContentSize(CGSize size, bool) {
    size_ = size;
    // A separate flag, so that whatever size was given counts as set, even zero.
    sizeSet_ = true;
}

void UIPopoverController::setPassthroughViews(const std::vector<UIView*>& views) {
    passthrough_.clear();
    // Null entries are dropped here because the overlay's hitTest uses each view without a check.
    for (UIView* v : views)
        if (v) passthrough_.emplace_back(v);
}

// Answers a copy, so a caller may dismiss popovers while going through it without upsetting the
// loop. The pointers are not retained.
std::vector<UIPopoverController*> UIPopoverController::visiblePopovers() { return shownPopovers(); }

// Takes the anchor in the turned view's coordinates, picks the side, and sets arrow_, tip_, frame_
// and the frames of the panel and the content. The panel must already exist.
void UIPopoverController::layoutFor(CGRect anchor, unsigned permitted) {
    const CGRect screen = turned_->bounds();
    CGSize size = popoverContentSize();
    // Leaves space for the border and an arrow on both sides, so the body with its border is at
    // most the screen less two arrow lengths, however large a content size was asked for.
    size.width = std::min(size.width, screen.size.width - 2 * kBorder - 2 * kArrowSize);
    size.height = std::min(size.height, screen.size.height - 2 * kBorder - 2 * kArrowSize);
    const float w = size.width + 2 * kBorder, h = size.height + 2 * kBorder;
    const float midX = CGRectGetMidX(anchor), midY = CGRectGetMidY(anchor);
    // Gives the panel the smallest frame holding body and arrow, then shifts tip and body by that
    // frame's origin into the panel's own coordinates. It reads arrow_ and tip_, so both must be
    // set before it is called.
    auto place = [&](CGRect body, CGRect arrowBox) {
        frame_ = CGRectUnion(body, arrowBox);
        auto* panel = static_cast<UIPopoverPanel*>(panel_.get());
        panel->setFrame(frame_);
        panel->arrow = arrow_;
        panel->tip = CGPointMake(tip_.x - frame_.origin.x, tip_.y - frame_.origin.y);
        panel->body = CGRectOffset(body, -frame_.origin.x, -frame_.origin.y);
        panel->setNeedsDisplay();
        if (content_) {
            UIView* v = content_->view();
            v->setFrame(CGRectMake(panel->body.origin.x + kBorder, panel->body.origin.y + kBorder, size.width, size.height));
        }
    };
    // No arrow and no choice of side: `permitted` is ignored, and the body is passed as its own
    // arrow box so that the union adds nothing.
    if (centred_) {
        arrow_ = UIPopoverArrowDirectionUnknown;
        tip_ = CGPointMake(midX, midY);
        // The upper limit is raised to at least the lower one because std::clamp requires its
        // limits in order; a body wider than the screen then starts at the screen's left edge.
        const float x = std::clamp(midX - w / 2, screen.origin.x, std::max(screen.origin.x, CGRectGetMaxX(screen) - w));
        const float y = std::clamp(midY - h / 2, screen.origin.y, std::max(screen.origin.y, CGRectGetMaxY(screen) - h));
        const CGRect body = CGRectMake(x, y, w, h);
        place(body, body);
        return;
    }
    // The direction is the way the arrow points, so Up puts the body below the anchor and its room
    // is what lies beneath. The order is the preference: the first permitted side with enough room
    // wins, even if a later one has more.
    struct Choice {
        UIPopoverArrowDirection dir;
        float room;
    } choices[] = {
        {UIPopoverArrowDirectionUp, screen.size.height - CGRectGetMaxY(anchor) - kArrowSize},
        {UIPopoverArrowDirectionDown, CGRectGetMinY(anchor) - kArrowSize},
        {UIPopoverArrowDirectionLeft, screen.size.width - CGRectGetMaxX(anchor) - kArrowSize},
        {UIPopoverArrowDirectionRight, CGRectGetMinX(anchor) - kArrowSize},
    };
    UIPopoverArrowDirection dir = UIPopoverArrowDirectionUnknown;
    // Starts far below any real room, so that a permitted side with negative room can still become
    // the best.
    float best = -1e9f;
    UIPopoverArrowDirection bestDir = UIPopoverArrowDirectionUp;
    for (const auto& ch : choices) {
        if (!(permitted & ch.dir)) continue;
        // Above or below the anchor the height must fit, beside it the width. If the height needed
        // is 400 and there is 300 below and 500 above, Up is passed over and Down is taken.
        const float need = (ch.dir == UIPopoverArrowDirectionUp || ch.dir == UIPopoverArrowDirectionDown) ? h : w;
        if (ch.room >= need) {
            dir = ch.dir;
            break;
        }
        if (ch.room > best) best = ch.room, bestDir = ch.dir;
    }
    // When no permitted side fits, the one with the most room is used. The body is then kept on
    // the screen only along the anchor's edge, not away from it.
    if (dir == UIPopoverArrowDirectionUnknown) dir = bestDir;
    CGRect body;
    CGPoint tip;
    // Slides the body along the anchor without moving the tip. On a screen 1024 wide with w = 340
    // and the anchor's middle at 900, the body would start at 730 and is held at 1024 - 340 = 684,
    // while the tip stays at 900.
    auto clampX = [&](float x) { return std::clamp(x, screen.origin.x, std::max(screen.origin.x, CGRectGetMaxX(screen) - w)); };
    auto clampY = [&](float y) { return std::clamp(y, screen.origin.y, std::max(screen.origin.y, CGRectGetMaxY(screen) - h)); };
    switch (dir) {
    case UIPopoverArrowDirectionUp:
        tip = CGPointMake(midX, CGRectGetMaxY(anchor));
        body = CGRectMake(clampX(midX - w / 2), tip.y + kArrowSize, w, h);
        break;
    case UIPopoverArrowDirectionDown:
        tip = CGPointMake(midX, CGRectGetMinY(anchor));
        body = CGRectMake(clampX(midX - w / 2), tip.y - kArrowSize - h, w, h);
        break;
    case UIPopoverArrowDirectionLeft:
        tip = CGPointMake(CGRectGetMaxX(anchor), midY);
        body = CGRectMake(tip.x + kArrowSize, clampY(midY - h / 2), w, h);
        break;
    default:
        tip = CGPointMake(CGRectGetMinX(anchor), midY);
        body = CGRectMake(tip.x - kArrowSize - w, clampY(midY - h / 2), w, h);
        break;
    }
    arrow_ = dir;
    tip_ = tip;
    // The arrow's box lies between the tip and the body.
    const float a = kArrowSize;
    CGRect arrowBox;
    switch (dir) {
    case UIPopoverArrowDirectionUp: arrowBox = CGRectMake(tip.x - a, tip.y, 2 * a, a); break;
    case UIPopoverArrowDirectionDown: arrowBox = CGRectMake(tip.x - a, tip.y - a, 2 * a, a); break;
    case UIPopoverArrowDirectionLeft: arrowBox = CGRectMake(tip.x, tip.y - a, a, 2 * a); break;
    default: arrowBox = CGRectMake(tip.x - a, tip.y - a, a, 2 * a); break;
    }
    place(body, arrowBox);
}

// No direction, or the unknown one, is read as any direction, since layoutFor() needs at least one
// permitted side to choose from. Without a view the rectangle is taken to be in screen coordinates
// already.
void UIPopoverController::presentPopoverFromRect(CGRect rect, UIView* view, unsigned permitted, bool animated) {
    if (permitted == 0 || permitted == UIPopoverArrowDirectionUnknown) permitted = UIPopoverArrowDirectionAny;
    centred_ = false;
    present(view ? view->convertRectToView(rect, nullptr) : rect, permitted, animated);
}

// The centre is that of the view, or of the whole screen when there is none. The permitted
// directions passed on have no effect while centred_ is set.
void UIPopoverController::presentPopoverInCentreOfView(UIView* view, bool animated) {
    centred_ = true;
    present(view ? view->convertRectToView(view->bounds(), nullptr) : UIScreen::mainScreen()->bounds(),
            UIPopoverArrowDirectionAny, animated);
}

// Serves both a first showing and a repeated call. On a popover already showing it only moves it:
// no second reference, list entry, fade or appearance callbacks.
void UIPopoverController::present(CGRect anchor, unsigned permitted, bool animated) {
    if (!content_) {
        NSLog("UIPopoverController: nothing to show");
        return;
    }
    // The content controller's callbacks run before the end of this method and may drop the
    // caller's last reference.
    Ref<UIPopoverController> keep(this);
    UIWindow* window = popoverWindow();
    window->setFrame(UIScreen::mainScreen()->bounds());
    // The three views are made together, so testing one stands for all. They are kept after
    // closing and used again the next time.
    if (!overlay_) {
        turned_ = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectZero); });
        turned_->setOpaque(false);
        auto* overlay = NSMakeAutoreleased<UIPopoverOverlay>([&](UIPopoverOverlay* o) { return o->initWithFrame(CGRectZero); });
        overlay->setOpaque(false);
        overlay_ = overlay;
        auto* panel = NSMakeAutoreleased<UIPopoverPanel>([](UIPopoverPanel* p) { return p->initWithFrame(CGRectZero); });
        panel->setOpaque(false);
        panel_ = panel;
    }
    // Turning comes before the conversion of the anchor and before the overlay takes its bounds,
    // as both depend on how the view is turned.
    UITurnViewAsHeld(turned_.get(), UIScreen::mainScreen()->bounds());
    if (turned_->superview() != window) window->addSubview(turned_.get());
    // The anchor, given on the screen, as the turned screen has it.
    anchor = turned_->convertRectFromView(anchor, nullptr);
    // Set on each showing, because close() clears it while the overlay itself is kept.
    static_cast<UIPopoverOverlay*>(overlay_.get())->owner = this;
    overlay_->setFrame(turned_->bounds());
    // The overlay goes in before the panel; the other way round it would cover the panel and take
    // the touches meant for the content.
    if (overlay_->superview() != turned_.get()) turned_->addSubview(overlay_.get());
    if (panel_->superview() != turned_.get()) turned_->addSubview(panel_.get());
    UIView* contentView = content_->view();
    if (contentView->superview() != panel_.get()) panel_->addSubview(contentView);
    layoutFor(anchor, permitted);
    // Remembered now because visible_ changes just below, while the fade and viewDidAppear further
    // down still need the earlier state.
    const bool wasVisible = visible_;
    if (!visible_) {
        visible_ = true;
        retain();  // a showing popover lives until it closes
        shownPopovers().push_back(this);
        content_->viewWillAppear(animated);
    }
    window->makeVisible();
    window->setHidden(false);
    if (animated && !wasVisible) {
        panel_->setAlpha(0);
        UIView::beginAnimations("UIPopoverShow", nullptr);
        UIView::setAnimationDuration(0.2);
        panel_->setAlpha(1);
        UIView::commitAnimations();
    }
    // Sent as soon as the fade has been committed, without waiting for its 0.2 seconds to pass.
    if (!wasVisible) content_->viewDidAppear(animated);
}

// A bar item is not a view, so the anchor is the view its navigation bar made for it. An item
// without a bar, or without a view there, logs a line and shows nothing.
void UIPopoverController::presentPopoverFromBarButtonItem(UIBarButtonItem* item, unsigned permitted, bool animated) {
    UINavigationBar* bar = item ? item->navigationBar() : nullptr;
    UIView* itemView = bar ? bar->viewForBarButtonItem(item) : nullptr;
    if (!itemView) {
        NSLog("UIPopoverController: the bar item is on no bar that shows");
        return;
    }
    presentPopoverFromRect(itemView->bounds(), itemView, permitted, animated);
}

void UIPopoverController::tappedOutside() {
    if (!visible_) return;
    // The delegate is free to drop its reference while being asked, and the popover is still used
    // afterwards.
    Ref<UIPopoverController> keep(this);
    // The delegate can refuse and leave the popover showing; without a delegate a touch outside
    // closes it.
    if (delegate_ && !delegate_->popoverControllerShouldDismissPopover(this)) return;
    close(true, true);
}

// Closing from code does not tell the delegate; it hears only of a dismissal by a touch outside.
void UIPopoverController::dismissPopoverAnimated(bool animated) { close(animated, false); }

void UIPopoverController::close(bool animated, bool tellDelegate) {
    if (!visible_) return;
    // Cleared before any callback, so a dismissal made from within one returns at once and the
    // reference is not released twice.
    visible_ = false;
    Ref<UIPopoverController> keep(this);
    release();  // the reference taken when shown; `keep` holds it to the end
    auto& list = shownPopovers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The overlay outlives this showing and does not retain its owner, so a late touch must not
    // find the pointer.
    if (overlay_) static_cast<UIPopoverOverlay*>(overlay_.get())->owner = nullptr;
    if (content_) content_->viewWillDisappear(animated);
    if (overlay_) overlay_->removeFromSuperview();
    if (panel_) panel_->removeFromSuperview();
    if (turned_) turned_->removeFromSuperview();
    // Takes the content view out of the panel as well, so that it is free for another parent. A
    // view never loaded is not loaded for this.
    if (content_ && content_->isViewLoaded()) content_->view()->removeFromSuperview();
    if (content_) content_->viewDidDisappear(animated);
    // The window is shared, so it is hidden only when no popover is left. `list` refers to the
    // live list and therefore counts one presented during the callbacks above.
    if (list.empty()) popoverWindow()->setHidden(true);
    // Told last, when the popover is fully taken down, so the delegate may present it again or let
    // go of it; `keep` holds it until this method returns.
    if (tellDelegate && delegate_) delegate_->popoverControllerDidDismissPopover(this);
}
