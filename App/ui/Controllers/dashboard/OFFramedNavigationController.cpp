/*
 * Runs a navigation stack whose screens can sit inside a drawn border, with a banner strip,
 * navigation bar and bottom view that come and go per screen. controllerInfos_ runs parallel to
 * the stack and carries each screen's players, game and banner; pushes and pops must keep the two
 * in step. visibilityShould_ holds the parts wanted, visibilityDoes_ the parts now laid out. After
 * an animated change, surplus parts slide out before missing ones slide in; otherwise all are
 * placed at once. _repositionViews lays out the parts, _repositionContent sets the insets of the
 * visible screen.
 */
#include "OFFramedNavigationController.h"

#include <algorithm>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFBannerCell.h"
#include "OFBannerFrame.h"
#include "OFBannerProvider.h"
#include "OFContentFrameView.h"
#include "OFControllerLoaderObjC.h"
#include "OFCustomBottomView.h"
#include "OFFramedContentWrapperView.h"
#include "OFGameProfilePageInfo.h"
#include "OFLoadingController.h"
#include "OFPlayerBannerCell.h"
#include "OFTabBarItem.h"
#include "OFTableCellHelper.h"
#include "OFViewController.h"
#include "OFUser.h"
#include "UIKit/UIWindow.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFFramedNavigationController, OFNavigationController,
    cls.method("_userChanged:", &OFFramedNavigationController::_userChanged);
    cls.method("fullscreenFrameOn", &OFFramedNavigationController::fullscreenFrameOn);
    cls.method("fullscreenFrameOff", &OFFramedNavigationController::fullscreenFrameOff);
    cls.method("animationDidStop:finished:context:", &OFFramedNavigationController::animationDidStop);
    cls.method("setOnlineStatus:", &OFFramedNavigationController::setOnlineStatus);
    cls.method("setOwningTabBarItem:", &OFFramedNavigationController::setOwningTabBarItem);
)

namespace {

const char* const kFramedFullscreenFrameOn = "OFNSNotificationFullscreenFrameOn";
const char* const kSlidingOut = "slidingOut";
const char* const kSlidingIn = "slidingIn";
const char* const kNavBarAdjustment = "navBarAdjustment";

// A reply that holds no bool counts as the given default: no for the always-shown bar, yes for the
// frame.
bool answersYes(const NSArg& answer, bool otherwise) {
    if (auto* b = std::get_if<bool>(&answer)) return *b;
    return otherwise;
}

bool screenShouldAlwaysShowNavBar(UIViewController* screen) {
    static const SEL s = sel("shouldAlwaysShowNavBar");
    return screen && screen->respondsToSelector(s) && answersYes(screen->performSelector(s), false);
}

bool screenShouldApplyFrame(UIViewController* screen, OFFramedNavigationController* nav) {
    static const SEL s = sel("framedNavigationControllerShouldApplyFrame:");
    if (!screen || !screen->respondsToSelector(s)) return true;
    return answersYes(screen->performSelector(s, NSArg(static_cast<NSObject*>(nav))), true);
}

// Compares by resource id, because two OFUser objects may stand for the same player. A null on
// either side matches nothing, so an entry without a comparison is not rewritten.
bool sameFramedUser(OFUser* a, OFUser* b) { return a && b && a->resourceId() == b->resourceId(); }

}  // namespace

// --- creation --------------------------------------------------------------------------

bool OFFramedNavigationController::init() {
    if (!OFNavigationController::init()) return false;
    sharedInit();
    return true;
}

bool OFFramedNavigationController::initWithRootViewController(UIViewController* root) {
    if (!init()) return false;
    if (root) pushViewController(root, false);
    return true;
}

void OFFramedNavigationController::sharedInit() {
    // Guards against a second run, which would register the observer again and deliver each user
    // change twice.
    if (sharedInitDone_) return;
    sharedInitDone_ = true;
    fullscreenFrame_ = true;
    controllerInfos_.reserve(16);
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("_userChanged:"), OFNSNotificationUserChanged, nullptr);
}

OFFramedNavigationController::~OFFramedNavigationController() {
    auto* center = NSNotificationCenter::defaultCenter();
    // The notification center does not retain its observers, so a stack left registered could be
    // called after its end. Removing the two frame observers does no harm when they were not
    // added.
    center->removeObserver(this, OFNSNotificationUserChanged, nullptr);
    center->removeObserver(this, kFramedFullscreenFrameOn, nullptr);
    center->removeObserver(this, OFNSNotificationFullscreenFrameOff, nullptr);
    cancelPreviousPerformRequests(this);
    if (bannerView_) {
        bannerView_->setBannerSubview(nullptr);
        bannerView_->removeFromSuperview();
    }
    if (frameView_) frameView_->removeFromSuperview();
    // refreshBottomView may have put this view into the container outside the stack's own view,
    // where it would stay on screen after the stack is gone.
    if (customBottomView_) customBottomView_->removeFromSuperview();
}

void OFFramedNavigationController::viewDidLoad() {
    OFNavigationController::viewDidLoad();
    UIView* own = view();
    frameView_ = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(own->bounds()); });
    frameView_->setAutoresizesSubviews(true);
    // A stack resized by its container keeps its frame down to the bottom edge.
    frameView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    frameView_->setClipsToBounds(true);
    // The border covers the content, so it must let touches through to the screen beneath it.
    frameView_->setUserInteractionEnabled(false);
    frameView_->setOpaque(false);
    frameView_->setBackgroundColor(UIColor::clearColor());

    auto* loader = OFControllerLoaderObjC::loader();
    auto* border = dynamic_cast<OFContentFrameView*>(loader->loadView("ContentFrame"));
    // Without its layout file the stack still draws a frame.
    if (!border)
        border = NSMakeAutoreleased<OFContentFrameView>(
            [&](OFContentFrameView* v) { return v->initWithFrame(frameView_->bounds()); });
    border->setRoundedCorners(false);
    border->setFrame(frameView_->bounds());
    border->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    frameView_->addSubview(border);

    bannerView_ = dynamic_cast<OFBannerFrame*>(loader->loadView("BannerFrame"));
    if (!bannerView_)
        bannerView_ = NSMakeAutoreleased<OFBannerFrame>([&](OFBannerFrame* v) {
            return v->initWithFrame(CGRectMake(0, 0, own->bounds().size.width, kBannerHeight));
        });

    visibilityDoes_ = OFFramedNavigationControllerVisibilityFlags::fromBits(
        OFFramedNavigationControllerVisibilityFlags::kNavBar);
    visibilityShould_ = OFFramedNavigationControllerVisibilityFlags{};
    _makeNavBarCoherent();
    _repositionViews();
    // A hidden part can rest above the top edge, such as a 44-point bar at y = -44; clipping keeps
    // it out of sight.
    own->setClipsToBounds(true);
    own->addSubview(frameView_.get());
    own->addSubview(bannerView_.get());
    own->bringSubviewToFront(navigationBar());
    // A view made again (after a memory warning) shows the top screen framed as before.
    if (UIViewController* top = topViewController()) {
        frameView_->setHidden(!wrapIfFramed(top));
        _positionViewsForController(top, false);
    }
}

// --- pushing and popping -------------------------------------------------------------

OFFramedControllerInfo* OFFramedNavigationController::topInfo() const {
    return controllerInfos_.empty() ? nullptr : controllerInfos_.back().get();
}

// The new screen inherits the context of the one below: if the top entry is about player A
// compared with B, so is the new one. With no entry, or no player in it, the local user stands in.
void OFFramedNavigationController::pushViewController(UIViewController* controller, bool animated) {
    OFFramedControllerInfo* top = topInfo();
    OFUser* user = top ? top->user() : nullptr;
    if (!user) user = VuzoVedev::localUser();
    _pushViewController(controller, animated, user, top ? top->comparedToUser() : nullptr);
}

void OFFramedNavigationController::pushViewController(UIViewController* controller, bool animated,
                                                      OFUser* inContextOfUser) {
    _pushViewController(controller, animated, inContextOfUser, nullptr);
}

void OFFramedNavigationController::pushViewControllerComparedTo(UIViewController* controller, bool animated,
                                                                OFUser* comparedTo) {
    _pushViewController(controller, animated, VuzoVedev::localUser(), comparedTo);
}

void OFFramedNavigationController::_pushViewController(UIViewController* controller, bool animated, OFUser* user,
                                                       OFUser* comparedTo) {
    if (!controller) return;
    const auto stack = viewControllers();
    // A screen may stand in the stack only once, since entries and banners are looked up by
    // controller. A repeated push is dropped silently.
    if (std::find(stack.begin(), stack.end(), controller) != stack.end()) return;
    Ref<UIViewController> keep(controller);
    Ref<OFUser> keepUser(user), keepCompared(comparedTo);
    isPushingOrPopping_ = true;
    // Asking for view() loads the stack's view on first use, for instance when
    // initWithRootViewController pushes the root. viewDidLoad then makes frameView_, which the
    // next step needs.
    view()->bringSubviewToFront(navigationBar());

    // Wrapping before the push lets the screen come in already framed. The border is hidden for a
    // screen that refuses it.
    frameView_->setHidden(!wrapIfFramed(controller));

    OFFramedControllerInfo* top = topInfo();
    // _changeUserTo writes to the last entry, so the new one must be in place first, or the screen
    // below would get the new screen's players. The game is inherited from the screen below.
    controllerInfos_.emplace_back(
        OFFramedControllerInfo::withController(controller, top ? top->clientApplicationInfo() : nullptr));
    OFFramedControllerInfo* info = controllerInfos_.back().get();
    _changeUserTo(user, comparedTo, false);
    OFNavigationController::pushViewController(controller, animated);
    info->setBanner(loadBannerFromController(controller));
    // The insets were set as the screen was shown, before its banner was
    // known; where no part slides in or out afterwards they would stay so,
    // with the screen's top under the banner.
    _safeSetContentInsets(controller);
    // An animated push is positioned from the did-show callback. Without animation that callback
    // can run inside the base push, before the banner is loaded, so the layout is done again here.
    if (!animated) _positionViewsForController(controller, false);
    isPushingOrPopping_ = false;
}

// Returns whether the border belongs over this screen; callers show or hide frameView_ by the
// answer. A screen that is already wrapped is left as it is, so repeated calls do no harm.
bool OFFramedNavigationController::wrapIfFramed(UIViewController* controller) {
    if (!controller || !screenShouldApplyFrame(controller, this)) return false;
    UIView* own = controller->view();
    if (dynamic_cast<OFFramedContentWrapperView*>(own)) return true;
    // A view made again after a memory warning may already stand in the stack's view.
    Ref<UIView> keep(own);
    // Parent, frame and mask are read now, because wrapping takes the view out of its parent and
    // the insets then resize it.
    UIView* parent = own->superview();
    const CGRect frame = own->frame();
    const unsigned mask = own->autoresizingMask();
    UIView* above = nullptr;
    if (parent) {
        const auto& siblings = parent->subviews();
        auto it = std::find(siblings.begin(), siblings.end(), own);
        // With siblings A, own, B, above becomes B and the wrapper later goes in just below it,
        // giving A, wrapper, B. If own is the last, above stays null and the wrapper is appended.
        if (it != siblings.end() && ++it != siblings.end()) above = *it;
    }
    auto* wrapper = NSMakeAutoreleased<OFFramedContentWrapperView>(
        [&](OFFramedContentWrapperView* w) { return w->initWithWrappedView(own); });
    controller->setView(wrapper);
    wrapper->setAutoresizingMask(mask);
    wrapper->setContentInsets(OFContentFrameView::getContentInsets());
    if (parent) {
        if (above) parent->insertSubviewBelowSubview(wrapper, above);
        else parent->addSubview(wrapper);
        wrapper->setFrame(frame);
    }
    return true;
}

UIViewController* OFFramedNavigationController::popViewControllerAnimated(bool animated) {
    isPushingOrPopping_ = true;
    const auto stack = viewControllers();
    // The screen about to be uncovered is wrapped before the pop, so that it comes in framed. The
    // root has nothing beneath it, so a stack of one leaves the border as it is.
    if (stack.size() > 1) frameView_->setHidden(!wrapIfFramed(stack[stack.size() - 2]));
    UIViewController* popped = OFNavigationController::popViewControllerAnimated(animated);
    // The entry goes only when the base really popped a screen; dropping it after a refused pop
    // would put entries and stack out of step.
    if (popped && !controllerInfos_.empty()) controllerInfos_.pop_back();
    if (OFFramedControllerInfo* top = topInfo()) _changeUserTo(top->user(), top->comparedToUser(), false);
    isPushingOrPopping_ = false;
    return popped;
}

NSArray* OFFramedNavigationController::popToViewController(UIViewController* controller, bool animated) {
    isPushingOrPopping_ = true;
    if (controller != topViewController()) {
        const auto stack = viewControllers();
        if (std::find(stack.begin(), stack.end(), controller) != stack.end())
            frameView_->setHidden(!wrapIfFramed(controller));
    }
    NSArray* popped = OFNavigationController::popToViewController(controller, animated);
    // One entry goes for each screen the base reports as popped: going from four screens back to
    // the second pops two and leaves two entries. A null result removes none.
    for (size_t i = 0, n = popped ? popped->count() : 0; i < n && !controllerInfos_.empty(); ++i)
        controllerInfos_.pop_back();
    if (OFFramedControllerInfo* top = topInfo()) _changeUserTo(top->user(), top->comparedToUser(), false);
    isPushingOrPopping_ = false;
    return popped;
}

NSArray* OFFramedNavigationController::popToRootViewControllerAnimated(bool animated) {
    isPushingOrPopping_ = true;
    // The stack's own pop to its root, not through the override above: each entry goes once.
    const auto stack = viewControllers();
    if (stack.size() > 1) frameView_->setHidden(!wrapIfFramed(stack.front()));
    NSArray* popped = stack.empty() ? NSArray::array()
                                    : UINavigationController::popToViewController(stack.front(), animated);
    for (size_t i = 0, n = popped ? popped->count() : 0; i < n && !controllerInfos_.empty(); ++i)
        controllerInfos_.pop_back();
    if (OFFramedControllerInfo* top = topInfo()) _changeUserTo(top->user(), top->comparedToUser(), true);
    isPushingOrPopping_ = false;
    return popped;
}

// --- context ----------------------------------------------------------------------------

OFUser* OFFramedNavigationController::currentUser() const {
    OFFramedControllerInfo* top = topInfo();
    return top ? top->user() : nullptr;
}

OFUser* OFFramedNavigationController::comparisonUser() const {
    OFFramedControllerInfo* top = topInfo();
    return top ? top->comparedToUser() : nullptr;
}

// The comparison stays, and the screen is not told through its selector. The banner is loaded
// again, because the provider may give another resource for another player.
void OFFramedNavigationController::changeUserContext(OFUser* user) {
    _changeUserTo(user, comparisonUser(), false);
    refreshBanner();
}

OFGameProfilePageInfo* OFFramedNavigationController::currentGameContext() const {
    OFFramedControllerInfo* top = topInfo();
    return top ? top->clientApplicationInfo() : nullptr;
}

void OFFramedNavigationController::changeGameContext(OFGameProfilePageInfo* game) {
    if (OFFramedControllerInfo* top = topInfo()) top->setClientApplicationInfo(game);
}

// Sets the local user against the picked one, whoever the screen was about before, and tells the
// screen. A null choice ends the comparison.
void OFFramedNavigationController::pickerFinishedWithSelectedUser(OFUser* user) {
    _changeUserTo(VuzoVedev::localUser(), user, true);
    if (UIViewController* top = topViewController()) _positionViewsForController(top, false);
}

// Works on the top entry only. Users are compared by pointer, so a fresh OFUser object for the
// same player counts as a change. The entry is updated before the screen is told, so a screen that
// asks currentUser() from its handler gets the new one.
void OFFramedNavigationController::_changeUserTo(OFUser* user, OFUser* comparedTo, bool notifyController) {
    OFFramedControllerInfo* top = topInfo();
    if (!top) return;
    bool changed = false;
    if (top->user() != user) {
        top->setUser(user);
        changed = true;
    }
    if (top->comparedToUser() != comparedTo) {
        top->setComparedToUser(comparedTo);
        changed = true;
    }
    static const SEL usersChanged = sel("profileUsersChanged:comparedToUser:");
    UIViewController* screen = top->controller();
    if (changed && notifyController && screen && screen->respondsToSelector(usersChanged))
        screen->performSelector(usersChanged, NSArg(static_cast<NSObject*>(user)),
                                NSArg(static_cast<NSObject*>(comparedTo)));
}

// Replaces the previous user in the covered entries too, so that screens uncovered later are about
// the right player. With previous id 7, an entry for 7 against 9 becomes the new user without a
// comparison, and one for 9 against 7 becomes 9 against the new user.
void OFFramedNavigationController::_userChanged(NSNotification* notification) {
    if (!notification || notification->name() != OFNSNotificationUserChanged) return;
    NSDictionary* info = notification->userInfo();
    auto* previous = dynamic_cast<OFUser*>(info ? info->objectForKey(OFNSNotificationInfoPreviousUser) : nullptr);
    auto* current = dynamic_cast<OFUser*>(info ? info->objectForKey(OFNSNotificationInfoCurrentUser) : nullptr);
    Ref<OFUser> keepCurrent(current);
    OFFramedControllerInfo* top = topInfo();
    // What the top screen was about before the rewrite: the screen hears of a change.
    Ref<OFUser> topUser(top ? top->user() : nullptr), topCompared(top ? top->comparedToUser() : nullptr);
    for (const auto& entry : controllerInfos_) {
        if (sameFramedUser(entry->user(), previous)) {
            entry->setUser(current);
            entry->setComparedToUser(nullptr);
        }
        if (sameFramedUser(entry->comparedToUser(), previous)) entry->setComparedToUser(current);
        if (dynamic_cast<OFPlayerBannerCell*>(entry->banner())) entry->banner()->changeResource(current);
    }
    if (!top) return;
    Ref<OFUser> user(top->user()), compared(top->comparedToUser());
    // The old values go back in so that _changeUserTo sees the difference and tells the screen;
    // with the entry already rewritten it would find nothing changed. The Refs keep both sets of
    // users alive through the exchange.
    top->setUser(topUser.get());
    top->setComparedToUser(topCompared.get());
    _changeUserTo(user.get(), compared.get(), true);
    if (UIViewController* screen = topViewController()) _positionViewsForController(screen, false);
}

// --- which parts show --------------------------------------------------------------------

OFFramedNavigationControllerVisibilityFlags OFFramedNavigationController::_visibilityFlagsForController(
    UIViewController* controller) {
    OFFramedNavigationControllerVisibilityFlags flags;
    if (!controller) return flags;
    auto* provider = dynamic_cast<OFBannerProvider*>(controller);
    // A banner that did not load leaves no empty strip behind.
    flags.showBanner = provider && provider->isBannerAvailableNow() && _getBannerCellForViewController(controller);
    const auto stack = viewControllers();
    // The root normally has no bar, while later screens do. A screen that asks for the bar through
    // its selector, or has a right button, gets it even at the root and even when hiding was
    // requested; the hide wish counts only in the last case.
    flags.showNavBar = screenShouldAlwaysShowNavBar(controller) ||
                       controller->navigationItem()->rightBarButtonItem() != nullptr ||
                       (!stack.empty() && stack.front() != controller && !viewControllerSpecificallyWantsTheNavBarHidden_);
    flags.showBottomView = dynamic_cast<OFCustomBottomView*>(controller) != nullptr;
    return flags;
}

void OFFramedNavigationController::_decideViewsForController(UIViewController* controller) {
    visibilityShould_ = _visibilityFlagsForController(controller);
}

// Brings everything to its final state at once. Setting visibilityDoes_ equal to visibilityShould_
// first lets the steps after it treat the slides as done. The bool is ignored.
void OFFramedNavigationController::_positionViewsForController(UIViewController* controller, bool) {
    if (!isViewLoaded()) return;
    _decideViewsForController(controller);
    visibilityDoes_ = visibilityShould_;
    _postSlideOut(controller);
    _postSlideIn(controller);
    _repositionViews();
    _repositionContent();
}

// Starts the first half of a change and returns whether an animation runs; if so, animationDidStop
// carries on with the second half. With bar and banner shown, and bar and bottom view wanted, only
// the banner is going and the bar stays.
bool OFFramedNavigationController::_slideStuffOutForVC(UIViewController* controller) {
    _decideViewsForController(controller);
    const unsigned going = visibilityDoes_.bits() & ~visibilityShould_.bits();
    if (!going) return false;
    UIView::beginAnimations(kSlidingOut, nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    visibilityDoes_ = OFFramedNavigationControllerVisibilityFlags::fromBits(visibilityDoes_.bits() &
                                                                             visibilityShould_.bits());
    _repositionViews();
    UIView::commitAnimations();
    return true;
}

bool OFFramedNavigationController::_slideStuffInForVC(UIViewController* controller) {
    _decideViewsForController(controller);
    const unsigned coming = visibilityShould_.bits() & ~visibilityDoes_.bits();
    if (!coming) return false;
    // The bar is unhidden while visibilityDoes_ still lacks it, so this layout outside the
    // animation block puts it above the top edge, and the block below can slide it down.
    if ((coming & OFFramedNavigationControllerVisibilityFlags::kNavBar) && isNavigationBarHidden()) {
        UINavigationController::setNavigationBarHidden(false, false);
        _repositionViews();
        _repositionContent();
    }
    UIView::beginAnimations(kSlidingIn, nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    visibilityDoes_ = OFFramedNavigationControllerVisibilityFlags::fromBits(visibilityDoes_.bits() |
                                                                             visibilityShould_.bits());
    _repositionViews();
    UIView::commitAnimations();
    return true;
}

void OFFramedNavigationController::animationDidStop(const std::string& animationID, bool, NSObject*) {
    // Works for the screen visible now, which may differ from the one the slide was started for.
    UIViewController* shown = visibleViewController();
    if (animationID == kSlidingOut) {
        _postSlideOut(shown);
        // With nothing to slide in, no further animation will end, so the closing step runs here.
        if (!_slideStuffInForVC(shown)) _postSlideIn(shown);
    } else if (animationID == kSlidingIn) {
        _postSlideIn(shown);
    } else if (animationID == kNavBarAdjustment) {
        _makeNavBarCoherent();
    }
}

void OFFramedNavigationController::_postSlideOut(UIViewController* controller) {
    // The bottom view is dropped only once its slide out has ended, or it would vanish in
    // mid-movement.
    if (!visibilityDoes_.showBottomView && customBottomView_) {
        customBottomView_->removeFromSuperview();
        customBottomView_ = nullptr;
    }
    // A screen shown without a slide gets its bottom view here too.
    auto* wantsBottom = dynamic_cast<OFCustomBottomView*>(topViewController());
    const bool newBottom = visibilityShould_.showBottomView && wantsBottom &&
                           wantsBottom->getBottomView() != customBottomView_.get();
    if (visibilityShould_.showBottomView != visibilityDoes_.showBottomView || newBottom) {
        // refreshBottomView positions the top screen, which comes back into this method. The
        // second pass does not get here again, because both flags then agree and the view is
        // already in place; this relies on getBottomView returning the same view between calls.
        refreshBottomView();
        _repositionContent();
    }
    _makeNavBarCoherent();
    if (!bannerView_) return;
    if (visibilityShould_.showBanner) {
        visibilityShould_.showBanner = false;
        OFBannerCell* banner = _getBannerCellForViewController(controller);
        if (banner) {
            visibilityShould_.showBanner = true;
            // The old banner is told before the swap, because the helper reads whichever cell is
            // in the strip.
            if (bannerView_->bannerSubview() != banner) _currentBannerDidDisappear();
            bannerView_->setBannerSubview(banner);
            // Also sent when the banner stayed the same, so a cell can get viewDidAppear several
            // times without a viewDidDisappear between.
            _currentBannerDidAppear();
        }
    } else if (bannerView_->bannerSubview()) {
        _currentBannerDidDisappear();
        bannerView_->setBannerSubview(nullptr);
    }
}

// --- layout ---------------------------------------------------------------------------------

float OFFramedNavigationController::bottomPadding() const {
    if (fullscreenFrame_) return 0;
    if (VuzoVedev::isLargeScreen()) return 55.0f;
    return VuzoVedev::isInLandscapeMode() ? 40.0f : 50.0f;
}

// Expects the full stack size in frameRect and works down from the top: bar, strip, frame, each
// placed from the bottom edge of the one before. A hidden bar or strip is moved up by its own
// height, so it takes no room. On the small screen, with a 480-point stack, a 44-point bar, no
// banner, no keyboard and the full-screen frame on, the strip ends at 44 and the frame is 436
// high; without the bar the frame starts at 0 and is 480 high.
void OFFramedNavigationController::_getRectsForFrameInfo(OFFramedNavigationFrameInfo& info) const {
    const bool large = VuzoVedev::isLargeScreen();
    info.navBarRect.origin.y = info.flags.showNavBar ? 0 : -info.navBarRect.size.height;
    if (large)
        info.bannerRect.size = CGSizeMake(640, kLargeBannerHeight);
    else
        info.bannerRect.size = CGSizeMake(VuzoVedev::isInLandscapeMode() ? 480 : 320, kBannerHeight);
    // The strip spans the stack as laid out now: a fixed width in a stack not yet at
    // its final size would be stretched out of proportion by the later resize.
    if (info.frameRect.size.width > 0) info.bannerRect.size.width = info.frameRect.size.width;
    info.bannerRect.origin.x = 0;
    info.bannerRect.origin.y =
        CGRectGetMaxY(info.navBarRect) - (info.flags.showBanner ? 0 : info.bannerRect.size.height);
    info.frameRect.origin.x = 0;
    info.frameRect.origin.y = CGRectGetMaxY(info.bannerRect) - (info.flags.showBanner ? kBannerOverlap : 0);
    float height = info.frameRect.size.height - info.frameRect.origin.y;
    if (isKeyboardShown_) height -= keyboardHeight_;
    height -= bottomPadding();
    if (large) height += 7.0f;
    info.frameRect.size.height = height;
    // The bottom view is cut from the frame's lower end: a frame from 44 to 480 and a 50-point
    // view give y = 430 and a frame 386 high.
    if (info.flags.showBottomView) {
        info.bottomViewRect.origin.y = CGRectGetMaxY(info.frameRect) - info.bottomViewRect.size.height;
        info.frameRect.size.height -= info.bottomViewRect.size.height;
    }
}

OFFramedNavigationFrameInfo OFFramedNavigationController::currentFrameInfo(
    OFFramedNavigationControllerVisibilityFlags flags) {
    OFFramedNavigationFrameInfo info;
    const CGSize own = view()->bounds().size;
    info.bannerRect = bannerView_ ? bannerView_->frame() : CGRectZero;
    info.frameRect.origin = frameView_ ? frameView_->frame().origin : CGPointZero;
    // The frame starts from the whole stack size, not its present one, since _getRectsForFrameInfo
    // subtracts from it. Feeding the last result back would shrink it at each pass: under a
    // 44-point bar 480 becomes 436, then 392.
    info.frameRect.size = own;
    info.navBarRect = navigationBar()->frame();
    info.bottomViewRect = customBottomView_ ? customBottomView_->frame() : CGRectZero;
    info.flags = flags;
    return info;
}

void OFFramedNavigationController::_repositionViews() {
    if (!isViewLoaded() || !frameView_) return;
    // Uses the parts now laid out, unlike the insets, which use the parts wanted. When this is
    // called inside an animation block, the frame changes below slide.
    OFFramedNavigationFrameInfo info = currentFrameInfo(visibilityDoes_);
    _getRectsForFrameInfo(info);
    // The border and the banner lie over the content, which comes in below the bar.
    UIView* own = view();
    own->bringSubviewToFront(frameView_.get());
    if (bannerView_) own->bringSubviewToFront(bannerView_.get());
    own->bringSubviewToFront(navigationBar());
    navigationBar()->setFrame(info.navBarRect);
    frameView_->setFrame(info.frameRect);
    if (bannerView_) bannerView_->setFrame(info.bannerRect);
    if (customBottomView_) customBottomView_->setFrame(info.bottomViewRect);
}

void OFFramedNavigationController::_repositionContent() { _safeSetContentInsets(visibleViewController()); }

// Works from the parts the screen wants rather than those showing, so the content need not move
// again once the slides are over.
UIEdgeInsets OFFramedNavigationController::_calculateInsetsFor(UIViewController* controller) {
    const OFFramedNavigationControllerVisibilityFlags flags = _visibilityFlagsForController(controller);
    OFFramedNavigationFrameInfo info = currentFrameInfo(flags);
    _getRectsForFrameInfo(info);
    UIEdgeInsets insets = OFContentFrameView::getContentInsets();
    insets.top += info.frameRect.origin.y;
    // The wrapper is taken to begin below a shown bar, so the bar's height comes off again: with a
    // 44-point bar and no banner, top is 8 + 44 - 44 = 8.
    if (flags.showNavBar) insets.top -= info.navBarRect.size.height;
    if (isKeyboardShown_) insets.bottom += keyboardHeight_;
    if (flags.showBottomView) insets.bottom += info.bottomViewRect.size.height;
    return insets;
}

// viewIfLoaded keeps a layout pass from loading a screen's view early. A screen that refused the
// frame has no wrapper, and its layout is left alone.
void OFFramedNavigationController::_safeSetContentInsets(UIViewController* controller) {
    if (!controller || !isViewLoaded()) return;
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(controller->viewIfLoaded()))
        wrapper->setContentInsets(_calculateInsetsFor(controller));
}

// Answers true only for a wrapper that is the view of a stacked screen; the wrapper then skips its
// own placement. Setting the insets moves the wrapped view and not the wrapper, so this does not
// call itself again.
bool OFFramedNavigationController::frameWasSet(OFFramedContentWrapperView* wrapper) {
    for (UIViewController* screen : viewControllers()) {
        if (screen->viewIfLoaded() == wrapper) {
            _safeSetContentInsets(screen);
            return true;
        }
    }
    return false;
}

void OFFramedNavigationController::refreshBottomView() {
    UIViewController* top = topViewController();
    auto* provider = dynamic_cast<OFCustomBottomView*>(top);
    UIView* bottom = provider ? provider->getBottomView() : nullptr;
    if (bottom != customBottomView_.get()) {
        if (customBottomView_) customBottomView_->removeFromSuperview();
        customBottomView_ = bottom;
    }
    if (customBottomView_ && isViewLoaded()) {
        UIView* own = view();
        const CGRect b = own->bounds();
        // Starts the view just below the stack's bottom edge, at the stack's width; the
        // positioning at the end of this method moves it to its place.
        customBottomView_->setFrame(CGRectMake(customBottomView_->frame().origin.x, b.size.height, b.size.width,
                                               customBottomView_->frame().size.height));
        UIView* parent = own->superview();
        if (!parent || dynamic_cast<UIWindow*>(parent)) parent = own;
        if (customBottomView_->superview() != parent) parent->addSubview(customBottomView_.get());
        parent->bringSubviewToFront(customBottomView_.get());
    }
    if (top) _positionViewsForController(top, false);
}

// Brings the bar's real hidden state into line with visibilityDoes_. The calls name
// UINavigationController directly, because the override in this class would record a wish and
// decide the parts again. When both already agree, nothing is laid out.
void OFFramedNavigationController::_makeNavBarCoherent() {
    if (!isViewLoaded()) return;
    if (visibilityDoes_.showNavBar && isNavigationBarHidden()) {
        UINavigationController::setNavigationBarHidden(false, false);
    } else if (!visibilityDoes_.showNavBar && !isNavigationBarHidden()) {
        UINavigationController::setNavigationBarHidden(true, false);
    } else {
        return;
    }
    _repositionViews();
    _repositionContent();
}

// Records a wish for the whole stack, not for one screen, and _visibilityFlagsForController may
// still overrule a hide. In an animated hide the bar only slides up here; _makeNavBarCoherent
// really hides it once the animation has stopped, since a bar hidden at once would not be seen
// sliding.
void OFFramedNavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    viewControllerSpecificallyWantsTheNavBarHidden_ = hidden;
    if (animated) {
        UIView::beginAnimations(kNavBarAdjustment, nullptr);
        UIView::setAnimationDuration(kNavBarAdjustmentDuration);
        UIView::setAnimationDelegate(this);
        UIView::setAnimationDidStopSelector(sel("animationDidStop:finished:context:"));
    }
    _decideViewsForController(visibleViewController());
    // The bar follows the wish now (sliding with the block), not only at the next change of screens.
    visibilityDoes_.showNavBar = visibilityShould_.showNavBar;
    if (visibilityDoes_.showNavBar && isNavigationBarHidden()) {
        UINavigationController::setNavigationBarHidden(false, false);
        if (animated) {
            // From where a hidden bar rests, so that it slides down into place.
            CGRect bar = navigationBar()->frame();
            bar.origin.y = -bar.size.height;
            // Animations are off for this jump to the start position, y = -44 for a 44-point bar,
            // so that only the slide down to 0 in _repositionViews is animated.
            UIView::setAnimationsEnabled(false);
            navigationBar()->setFrame(bar);
            UIView::setAnimationsEnabled(true);
        }
    }
    _repositionViews();
    if (animated) UIView::commitAnimations();
    else _makeNavBarCoherent();
    _repositionContent();
}

// --- banner ----------------------------------------------------------------------------------

OFBannerCell* OFFramedNavigationController::loadBannerFromController(UIViewController* controller) {
    // Null means no strip: the screen is no provider, has no banner now, or its cell did not load
    // or is of another class.
    auto* provider = dynamic_cast<OFBannerProvider*>(controller);
    if (!provider || !provider->isBannerAvailableNow()) return nullptr;
    UITableViewCell* cell = OFControllerLoaderObjC::loader()->loadCell(provider->bannerCellControllerName());
    if (!cell) return nullptr;
    auto* banner = dynamic_cast<OFBannerCell*>(cell);
    if (!banner) {
        NSLog("An %s isn't an OFTableViewCell", cell->className());
        return nullptr;
    }
    banner->setBannerProvider(controller);
    banner->changeResource(provider->getBannerResource());
    return banner;
}

// Loads a new cell even when one is already there. The entry cuts the old cell's link to the
// screen, and the positioning then swaps the cells in the strip, or empties it when no banner came
// back.
void OFFramedNavigationController::refreshBanner() {
    UIViewController* top = topViewController();
    if (OFFramedControllerInfo* info = topInfo()) info->setBanner(loadBannerFromController(top));
    if (top) _positionViewsForController(top, false);
}

// Updates the cell in place instead of loading a new one, and only when it is about the local
// user; a banner for another player must not turn into the local one.
void OFFramedNavigationController::refreshProfile() {
    auto* banner = dynamic_cast<OFPlayerBannerCell*>(_getCurrentBannerCell());
    if (banner && banner->user() && banner->user()->isLocalUser()) banner->changeResource(VuzoVedev::localUser());
}

OFBannerCell* OFFramedNavigationController::_getCurrentBannerCell() const {
    return bannerView_ ? dynamic_cast<OFBannerCell*>(bannerView_->bannerSubview()) : nullptr;
}

void OFFramedNavigationController::_currentBannerDidAppear() {
    if (OFBannerCell* banner = _getCurrentBannerCell()) banner->viewDidAppear();
}

void OFFramedNavigationController::_currentBannerDidDisappear() {
    if (OFBannerCell* banner = _getCurrentBannerCell()) banner->viewDidDisappear();
}

// Goes by controller and not by position, so it also works in the middle of a pop, while the
// entries of leaving screens are still there.
OFBannerCell* OFFramedNavigationController::_getBannerCellForViewController(UIViewController* controller) const {
    for (const auto& info : controllerInfos_)
        if (info->controller() == controller) return info->banner();
    return nullptr;
}

OFBannerCell* OFFramedNavigationController::_getBannerCellForBannerView(UIView* view) const {
    for (const auto& info : controllerInfos_)
        if (info->banner() && info->banner()->contentView() == view) return info->banner();
    return nullptr;
}

// --- keyboard, full-screen frame, status -----------------------------------------------------

void OFFramedNavigationController::adjustForKeyboard(bool shown, float height) {
    isKeyboardShown_ = shown;
    keyboardHeight_ = height;
    // During a push or pop the values are only stored; the layout that follows the change takes
    // them up.
    if (!isPushingOrPopping_)
        if (UIViewController* top = topViewController()) _positionViewsForController(top, false);
}

void OFFramedNavigationController::setShouldHandleFullscreenFrame(bool handle) {
    if (handle == shouldHandleFullscreenFrame_) return;
    shouldHandleFullscreenFrame_ = handle;
    auto* center = NSNotificationCenter::defaultCenter();
    if (handle) {
        center->addObserver(this, sel("fullscreenFrameOn"), kFramedFullscreenFrameOn, nullptr);
        center->addObserver(this, sel("fullscreenFrameOff"), OFNSNotificationFullscreenFrameOff, nullptr);
    } else {
        center->removeObserver(this, kFramedFullscreenFrameOn, nullptr);
        center->removeObserver(this, OFNSNotificationFullscreenFrameOff, nullptr);
        // With the observers gone, no notification could bring the frame back to full height, so
        // it is done here.
        if (!fullscreenFrame_) {
            fullscreenFrame_ = true;
            _repositionViews();
        }
    }
}

void OFFramedNavigationController::fullscreenFrameOn() {
    fullscreenFrame_ = true;
    _repositionViews();
}

// Makes bottomPadding() count: on the small screen in portrait a 436-point frame shrinks to 386.
// The insets do not depend on the padding, so the content needs no new layout.
void OFFramedNavigationController::fullscreenFrameOff() {
    fullscreenFrame_ = false;
    _repositionViews();
}

void OFFramedNavigationController::setOnlineStatus(bool online) {
    refreshBanner();
    // Covered screens are told too, so that they are up to date when uncovered.
    static const SEL status = sel("setOnlineStatus:");
    for (UIViewController* screen : viewControllers())
        if (screen->respondsToSelector(status)) screen->performSelector(status, NSArg(online));
}

// A tab is handed only to the screen visible in the tab's own stack. Null, or an object that is no
// tab, goes to the screens of this whole stack.
void OFFramedNavigationController::setOwningTabBarItem(NSObject* item) {
    if (item == owningTabBarItem_) return;
    owningTabBarItem_ = item;
    std::vector<UIViewController*> screens;
    if (auto* tab = dynamic_cast<OFTabBarItem*>(item)) {
        auto* stack = dynamic_cast<OFNavigationController*>(tab->viewController());
        if (UIViewController* top = stack ? stack->visibleViewController() : nullptr) screens.push_back(top);
    } else {
        // The tab is gone: no screen of the stack may pass a badge on to it.
        screens = viewControllers();
    }
    // Plain screens keep their tab to set its badge; others may take it by selector.
    static const SEL setItem = sel("setOwningTabBarItem:");
    for (UIViewController* screen : screens) {
        if (auto* plain = dynamic_cast<OFViewController*>(screen)) plain->setOwningTabBarItem(item);
        else if (screen->respondsToSelector(setItem)) screen->performSelector(setItem, NSArg(item));
    }
}

void OFFramedNavigationController::setBadgeValue(const std::string& value) {
    OFNavigationController::setBadgeValue(value);
    if (auto* tab = dynamic_cast<OFTabBarItem*>(owningTabBarItem_)) tab->setBadgeValue(value);
}

void OFFramedNavigationController::showLoadingIndicator() {
    OFNavigationController::showLoadingIndicator();
    OFLoadingController* loading = loadingController();
    UIView* overlay = loading ? loading->viewIfLoaded() : nullptr;
    if (!overlay || !frameView_) return;
    overlay->removeFromSuperview();
    // Either way the overlay lies beneath the border. Inside frameView_ it is clipped to the frame
    // and takes no touches, because frameView_ takes none; in the stack's own view it can receive
    // them.
    if (shouldHandleFullscreenFrame_) {
        frameView_->addSubview(overlay);
        frameView_->sendSubviewToBack(overlay);
    } else {
        view()->insertSubviewBelowSubview(overlay, frameView_.get());
    }
}

// --- appearance -----------------------------------------------------------------------------

void OFFramedNavigationController::viewDidAppear(bool animated) {
    OFNavigationController::viewDidAppear(animated);
    // The container may have sized the stack since it was laid out.
    _repositionViews();
    _repositionContent();
    _currentBannerDidAppear();
}

void OFFramedNavigationController::viewDidDisappear(bool animated) {
    OFNavigationController::viewDidDisappear(animated);
    _currentBannerDidDisappear();
}

void OFFramedNavigationController::navigationControllerWillShowViewController(UINavigationController* nav,
                                                                              UIViewController* shown,
                                                                              bool animated) {
    // Set before the screen shows, so that an animated screen comes in already laid out for the
    // parts it wants.
    _safeSetContentInsets(shown);
    OFNavigationController::navigationControllerWillShowViewController(nav, shown, animated);
}

void OFFramedNavigationController::navigationControllerDidShowViewController(UINavigationController* nav,
                                                                             UIViewController* shown,
                                                                             bool animated) {
    OFNavigationController::navigationControllerDidShowViewController(nav, shown, animated);
    if (!animated) {
        _positionViewsForController(shown, false);
        return;
    }
    // When nothing has to slide out, no animation will end to start the slide in, so it is started
    // here; the same holds for the closing step when nothing slides in.
    if (!_slideStuffOutForVC(shown)) {
        _postSlideOut(shown);
        if (!_slideStuffInForVC(shown)) _postSlideIn(shown);
    }
}
