/*
 * Runs the content's arrival and departure as two layer transitions that both end in
 * animationDidStop, where the container's hidden flag tells which one has finished. showController
 * and hideController each retain this object once, and animationDidStop gives that hold back, so
 * the calls must stay paired. The content controller is kept until its departure has run. Modal
 * calls branch on the screen size: the large screen puts the modal's view inside the content's
 * view, otherwise the base class does the work. Keyboard notifications, observed only on the large
 * screen, move the container first and then adjust the framed navigation controllers inside it.
 */
#include "OFRootController.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFFramedNavigationController.h"
#include "OFImageLoader.h"
#include "OFKeyboardAdjustment.h"
#include "OFTabBarController.h"
#include "OFTabBarItem.h"
#include "QuartzCore/CAAnimationClock.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "QuartzCore/CATransition.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewCompositor.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// The notification centre and the delayed modal dismissal find their methods by these strings, so
// each one must match the text given to sel() further down.
NS_IMPLEMENT_CLASS(OFRootController, UIViewController,
    cls.field("containerView", &OFRootController::containerView_);
    cls.field("bgOverlay", &OFRootController::bgOverlay_);
    cls.method("_keyboardWillShow:", &OFRootController::_keyboardWillShow);
    cls.method("_keyboardWillHide:", &OFRootController::_keyboardWillHide);
    cls.method("_dashboardWillRotate:", &OFRootController::_dashboardWillRotate);
    cls.method("modalDismissDidEnd", &OFRootController::modalDismissDidEnd);
)

namespace {

// 3 and 4 are UIKit's two landscape interface orientations; 1 and 2 are the portrait ones.
bool isRootLandscape(int orientation) { return orientation == 3 || orientation == 4; }

}  // namespace

// A modal may outlive this controller, so its parent link is cleared first. The delayed
// modalDismissDidEnd call is cancelled along with the observers, or it could arrive after the
// object has gone.
OFRootController::~OFRootController() {
    releaseModal(nonFullscreenModal_.get());
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    NSObject::cancelPreviousPerformRequests(this);
}

void OFRootController::loadView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const bool landscape = isRootLandscape(VuzoVedev::getDashboardOrientation());
    // The screen's bounds are taken as portrait and swapped for landscape: 768 x 1024 becomes 1024
    // x 768.
    const CGRect whole = landscape ? CGRectMake(0, 0, screen.size.height, screen.size.width) : screen;
    auto* root = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(whole); });
    root->setOpaque(false);
    root->setBackgroundColor(UIColor::clearColor());
    // The overlay is added before the container, so the content is drawn over the dimming and not
    // under it.
    bgOverlay_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(whole); });
    bgOverlay_->setOpaque(false);
    bgOverlay_->setBackgroundColor(UIColor::colorWithWhite(0.0f, 0.6f));
    bgOverlay_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(bgOverlay_.get());
    containerView_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(whole); });
    containerView_->setOpaque(false);
    containerView_->setBackgroundColor(UIColor::clearColor());
    containerView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(containerView_.get());
    setView(root);
}

void OFRootController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (!VuzoVedev::isLargeScreen() || !containerView_) return;
    containerView_->setBackgroundColor(UIColor::clearColor());
    bgDropShadow_ = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithFrame(containerView_->bounds()); });
    if (UIImage* shadow = OFImageLoader::loadImage("OFDashboardShadow.png"))
        bgDropShadow_->setImage(shadow->stretchableImageWithLeftCapWidth(30, 30));
    bgDropShadow_->setOpaque(false);
    // The margin left of and above the dashboard is assumed to be the same on the right and below.
    // Bounds at (20, 30) of 400 x 600 give a shadow at (0, 0) of 440 x 660.
    const CGRect dash = VuzoVedev::getDashboardBounds();
    // Out to the screen's edge on every side of the dashboard.
    bgDropShadow_->setFrame(CGRectMake(dash.origin.x - dash.origin.x, dash.origin.y - dash.origin.y,
                                       dash.size.width + 2 * dash.origin.x, dash.size.height + 2 * dash.origin.y));
    // Index 0 keeps the shadow beneath the content that showController adds to the same container
    // later.
    containerView_->insertSubviewAtIndex(bgDropShadow_.get(), 0);
}

void OFRootController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The flag stops a second appearance without a disappearance between them from registering the
    // observers twice, which would deliver each notification twice.
    if (!VuzoVedev::isLargeScreen() || observing_) return;
    auto* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("_keyboardWillShow:"), UIKeyboardWillShowNotification, nullptr);
    center->addObserver(this, sel("_keyboardWillHide:"), UIKeyboardWillHideNotification, nullptr);
    center->addObserver(this, sel("_dashboardWillRotate:"), OFNSNotificationDashboardOrientationChanged, nullptr);
    observing_ = true;
}

void OFRootController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (!observing_) return;
    auto* center = NSNotificationCenter::defaultCenter();
    center->removeObserver(this, UIKeyboardWillShowNotification, nullptr);
    center->removeObserver(this, UIKeyboardWillHideNotification, nullptr);
    center->removeObserver(this, OFNSNotificationDashboardOrientationChanged, nullptr);
    observing_ = false;
}

void OFRootController::addTransition(CALayer* layer, const char* type, const std::string& subtype, bool toSelf) {
    if (!layer) return;
    CATransition* transition = CATransition::animation();
    transition->setType(type);
    transition->setSubtype(subtype);
    transition->setDuration(kTransitionDuration);
    transition->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    // Only a transition delegated to this object reaches animationDidStop, which releases one
    // hold. Pass true only after a matching retain(); the modal transitions pass false because
    // they take no hold.
    if (toSelf) transition->setDelegate(this);
    layer->addAnimation(transition, "");
}

void OFRootController::showController(UIViewController* controller) {
    if (!controller) return;
    UIView* root = view();
    contentController_ = controller;
    // The content hears viewWillAppear before its view joins the container, and viewDidAppear only
    // from animationDidStop, once the slide is over.
    controller->viewWillAppear(true);
    UIView* content = controller->view();
    content->setFrame(VuzoVedev::getDashboardBounds());
    containerView_->setHidden(false);
    containerView_->addSubview(content);
    root->bringSubviewToFront(containerView_.get());
    // Retained by the transition until it ends.
    retain();
    addTransition(containerView_->layer(), kCATransitionMoveIn, transitionIn_, true);
    // Touches are ignored while the content is moving; animationDidStop turns them on again.
    content->setUserInteractionEnabled(false);
    // Set outside the animation block so that the fade starts from fully transparent whatever the
    // overlay showed before.
    bgOverlay_->setAlpha(0.0f);
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kTransitionDuration);
    bgOverlay_->setAlpha(1.0f);
    UIView::commitAnimations();
    holdMoveInThroughFirstFrame();
}

// The frame after the tap lays out, renders and uploads the whole new tree
// (tenths of a second on a software rasteriser), after its step has fixed
// the time it shows. Were the slide's clock left to run through that frame,
// the next one would show it already a good way in; so the slide and the
// overlay's fade are moved on by what that frame took, and the next frame
// follows the first as after any other.
void OFRootController::holdMoveInThroughFirstFrame() {
    struct Held {
        Ref<CALayer> layer;
        std::string key;
        Ref<CAAnimation> animation;
    };
    // Notes every animation now on the two layers, the slide and the fade among them, so this must
    // run after both have been added. The animation itself is kept beside its key, to recognise it
    // again two steps later.
    std::vector<Held> held;
    for (UIView* v : {containerView_.get(), bgOverlay_.get()}) {
        CALayer* layer = v->layer();
        for (const std::string& key : layer->animationKeys())
            held.push_back({Ref<CALayer>(layer), key, Ref<CAAnimation>(layer->animationForKey(key))});
    }
    const double added = CACurrentMediaTime();
    CAAnimationClock& clock = CAAnimationClock::shared();
    // At the step of the frame that first draws the tree, then at the next.
    clock.performOnNextStep([held = std::move(held), added, &clock]() mutable {
        // The count is read before the new tree is drawn, so the inner step can tell whether a
        // frame was drawn at all. If none was, lastCompositeSeconds would describe an older frame,
        // and nothing is delayed.
        const uint64_t drawnBefore = UIViewCompositor::shared().composites();
        clock.performOnNextStep([held = std::move(held), added, drawnBefore, &clock] {
            const UIViewCompositor& compositor = UIViewCompositor::shared();
            if (compositor.composites() == drawnBefore) return;  // no frame drawn in between
            // Never back before the slide's own start.
            const double delay = std::min(compositor.lastCompositeSeconds(), clock.frameTime() - added);
            // If drawing took 0.3 s and 0.35 s have passed since the slide was added, the delay is
            // 0.3; had drawing taken 0.4 s, it would be held to 0.35. An animation that was
            // removed or replaced meanwhile no longer matches its key and is left alone.
            for (const Held& h : held)
                if (h.layer->animationForKey(h.key) == h.animation.get()) h.layer->delayAnimationForKey(h.key, delay);
        });
    });
}

// Starts the departure only. The content's view and controller stay in place until
// animationDidStop, because the reveal still has to show them leaving.
void OFRootController::hideController() {
    if (!contentController_) return;
    contentController_->viewWillDisappear(true);
    retain();
    addTransition(containerView_->layer(), kCATransitionReveal, transitionOut_, true);
    // Hiding the container is the change the reveal animates, and also the mark by which
    // animationDidStop knows that this was a departure.
    containerView_->setHidden(true);
    UIView::beginAnimations("", nullptr);
    UIView::setAnimationDuration(kTransitionDuration);
    bgOverlay_->setAlpha(0.0f);
    UIView::commitAnimations();
}

// The local reference is taken before release(), which may give up the last other hold, and it
// lasts through the presenter's call at the end, which may destroy the dashboard.
void OFRootController::animationDidStop(CAAnimation*, bool finished) {
    Ref<OFRootController> keep = this;
    release();  // the transition's hold
    // The local reference keeps the content alive for the calls below after contentController_ has
    // been cleared.
    if (Ref<UIViewController> content = contentController_) {
        content->view()->setUserInteractionEnabled(true);
        if (containerView_->isHidden()) {
            content->viewDidDisappear(true);
            content->view()->removeFromSuperview();
            content->setView(nullptr);
            contentController_ = nullptr;
            // A modal hidden inside the content goes with it.
            releaseModal(nonFullscreenModal_.get());
            nonFullscreenModal_ = nullptr;
        } else {
            content->viewDidAppear(true);
        }
    }
    // The presenter opens or destroys the dashboard from here.
    VuzoVedev::animationDidStop(finished);
}

void OFRootController::cleanupSubviews() {
    // Takes the first subview afresh on each pass, because removing one changes the list being
    // read.
    UIView* root = view();
    while (!root->subviews().empty()) root->subviews().front()->removeFromSuperview();
}

void OFRootController::presentNonFullScreenModalViewController(UIViewController* controller, bool animated) {
    if (!controller || !contentController_) return;
    releaseModal(nonFullscreenModal_.get());
    nonFullscreenModal_ = controller;
    // Its presenter, as on the small screen: a modal that closes itself
    // (a browser's Done) is dismissed through this controller.
    controller->setParentViewController(this);
    // The modal is a subview of the content's view, so it moves and leaves with the content.
    // Without content there is nowhere to put it, and the call does nothing.
    UIView* host = contentController_->view();
    host->addSubview(controller->view());
    controller->viewWillAppear(true);
    controller->view()->setFrame(host->bounds());
    if (animated) addTransition(controller->view()->layer(), kCATransitionMoveIn, kCATransitionFromTop, false);
}

void OFRootController::dismissNonFullScreenModalViewControllerAnimated(bool animated) {
    // The modal is hidden at once but stays in nonFullscreenModal_ until modalDismissDidEnd, so
    // with animation modalViewController() goes on returning it for another half second.
    if (!nonFullscreenModal_) return;
    UIView* modalView = nonFullscreenModal_->view();
    modalView->setHidden(true);
    if (animated) {
        addTransition(modalView->layer(), kCATransitionReveal, kCATransitionFromBottom, false);
        modalView->setHidden(true);
        // The hidden modal is forgotten once its reveal has run, so that closing
        // the dashboard is not taken for closing a modal that no longer shows.
        performSelectorAfterDelay(sel("modalDismissDidEnd"), nullptr, kTransitionDuration);
    } else {
        modalDismissDidEnd();
    }
}

void OFRootController::modalDismissDidEnd() {
    // The delayed call may come after the content has gone or after another modal has been
    // presented. A null or visible modal means there is nothing to finish here.
    if (!nonFullscreenModal_ || !nonFullscreenModal_->view()->isHidden()) return;
    // Holds the modal past the clearing of the member, since its view is still needed for the
    // removal.
    Ref<UIViewController> modal = nonFullscreenModal_;
    nonFullscreenModal_ = nullptr;
    releaseModal(modal.get());
    modal->view()->removeFromSuperview();
}

void OFRootController::releaseModal(UIViewController* modal) {
    // Only a modal this controller still presents: another presenter may have taken it since.
    if (modal && modal->parentViewController() == this) modal->setParentViewController(nullptr);
}

void OFRootController::presentModalViewController(UIViewController* controller, bool animated) {
    if (VuzoVedev::isLargeScreen()) presentNonFullScreenModalViewController(controller, animated);
    else UIViewController::presentModalViewController(controller, animated);
}

void OFRootController::dismissModalViewControllerAnimated(bool animated) {
    if (VuzoVedev::isLargeScreen()) dismissNonFullScreenModalViewControllerAnimated(animated);
    else UIViewController::dismissModalViewControllerAnimated(animated);
}

UIViewController* OFRootController::modalViewController() const {
    // A modal shown inside the content is unknown to the base class, so it is looked for here
    // first.
    return nonFullscreenModal_ ? nonFullscreenModal_.get() : UIViewController::modalViewController();
}

bool OFRootController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == VuzoVedev::getDashboardOrientation();
}

void OFRootController::_keyboardWillShow(NSNotification*) {
    if (keyboardShowing_) return;
    // The flag must change before the adjustment, which reads it to decide whether to lift.
    // Repeated notifications of the same kind stop at the test above.
    keyboardShowing_ = true;
    _adjustForKeyboard(VuzoVedev::getDashboardOrientation());
}

void OFRootController::_keyboardWillHide(NSNotification*) {
    if (!keyboardShowing_) return;
    keyboardShowing_ = false;
    _adjustForKeyboard(VuzoVedev::getDashboardOrientation());
}

void OFRootController::_dashboardWillRotate(NSNotification* note) {
    if (!keyboardShowing_ || !note || !note->userInfo()) return;
    auto* newO = dynamic_cast<NSNumber*>(note->userInfo()->objectForKey(OFNSNotificationInfoNewOrientation));
    auto* oldO = dynamic_cast<NSNumber*>(note->userInfo()->objectForKey(OFNSNotificationInfoOldOrientation));
    if (!newO || !oldO) return;
    // Only a change between portrait and landscape matters: 1 to 3 adjusts again, while 3 to 4
    // leaves the container where it is. The new orientation is taken from the notification rather
    // than asked of the dashboard.
    if (isRootLandscape(newO->intValue()) != isRootLandscape(oldO->intValue())) _adjustForKeyboard(newO->intValue());
}

// The container is lifted only in landscape with the keyboard up. Its centre then lies 30 below
// half its height, which puts its top edge at y = 30 for any height: 700 high gives a centre of
// 380, and 380 - 350 = 30. Otherwise the centre returns to the fixed value for the orientation.
// Only the centre moves; the size is untouched.
void OFRootController::_adjustForKeyboard(int orientation) {
    if (!containerView_) return;
    const bool lift = keyboardShowing_ && isRootLandscape(orientation);
    CGPoint c = containerView_->center();
    if (lift) c.y = containerView_->bounds().size.height * 0.5f + kLandscapeKeyboardLift;
    else c.y = isRootLandscape(orientation) ? kLandscapeCenterY : kPortraitCenterY;
    containerView_->setCenter(c);
    _adjustController(contentController_.get(), lift);
}

void OFRootController::_adjustController(UIViewController* controller, bool compensate) {
    // Goes through all the tabs, not just the visible one, so that a screen switched to later is
    // already adjusted. A tab without a controller passes null, which fails both casts and does
    // nothing.
    if (auto* tabs = dynamic_cast<OFTabBarController*>(controller)) {
        for (const auto& item : tabs->tabBar()->items()) _adjustController(item->viewController(), compensate);
    }
    if (auto* framed = dynamic_cast<OFFramedNavigationController*>(controller)) {
        auto* screen = dynamic_cast<OFKeyboardAdjustment*>(framed->topViewController());
        const float height = screen ? screen->_keyboardAdjustment() : 0.0f;
        // A top screen that offers no figure, or one of zero, has any earlier adjustment taken
        // off.
        if (screen) framed->adjustForKeyboard(compensate && height > 0, height);
        else framed->adjustForKeyboard(false, 0);
        if (screen && compensate && height > 0) {
            // The screen's figure suits a taller dashboard than the lifted one
            // here: a bottom view still under the keyboard comes up the rest.
            UIView* bottom = framed->customBottomView();
            UIView* parent = bottom ? bottom->superview() : nullptr;
            // The keyboard's frame is converted from window coordinates, which needs a parent that
            // is in a window.
            if (parent && parent->window()) {
                const CGRect keyboard =
                    parent->convertRectFromView(UIKeyboard::frameOnScreen(VuzoVedev::getDashboardOrientation()), nullptr);
                // Measured after the first adjustment has been made. A bottom view ending at 620
                // with the keyboard starting at 580 is 40 under, so a figure of 200 is sent again
                // as 240: the whole amount, not the difference. Zero or less means the view is
                // already clear.
                const float under = static_cast<float>(CGRectGetMaxY(bottom->frame()) - CGRectGetMinY(keyboard));
                if (under > 0) framed->adjustForKeyboard(true, height + under);
            }
        }
    }
}
