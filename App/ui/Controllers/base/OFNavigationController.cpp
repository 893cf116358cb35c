/*
 * Dresses a navigation stack and keeps it in order as screens change. viewDidLoad makes the stack
 * its own delegate, so each shown screen comes back through the two delegate callbacks: the first
 * schedules a reordering of the bar's layers, the second compares the screen's kind with the
 * previous one and slides the tab bar when it differs. The slide works on the frames of a
 * container found by class name above the stack's view. The loading overlay is separate: one
 * controller is held at a time, and its parent depends on the intro flow and on
 * setLoadingViewParent.
 */
#include "OFNavigationController.h"

#include <cmath>

#include "OFBadgeView.h"
#include "OFCustomBottomView.h"
#include "OFPatternedGradientView.h"
#include "OFLoadingController.h"
#include "OFImageLoader.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"
#include "OFColors.h"

// Registered under its name because navigationControllerWillShowViewController calls it later
// through a selector.
NS_IMPLEMENT_CLASS(OFNavigationController, UINavigationController,
    cls.method("_orderViewDepths", &OFNavigationController::_orderViewDepths);
)

namespace {
// A static inside a function is built on first use, so the name can be set or read at any point of
// start-up. The reference lets setTabBarClassNames replace it.
std::string& containerClassName() {
    static std::string name = "OFTabBarContainer";
    return name;
}
std::string& barClassName() {
    static std::string name = "OFTabBar";
    return name;
}
constexpr float kLargeScreenExtraSlide = 376;
}  // namespace

void OFNavigationController::setTabBarClassNames(const std::string& container, const std::string& bar) {
    containerClassName() = container;
    barClassName() = bar;
}

// Undoes what the stack set up on itself: the delegate pointer to itself, and a _orderViewDepths
// call that may still be waiting for its delay.
OFNavigationController::~OFNavigationController() {
    if (delegate() == this) setDelegate(nullptr);
    cancelPreviousPerformRequests(this);
}

void OFNavigationController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    setDelegate(this);
    navigationBar()->setBarStyle(UIBarStyleBlack);
    navigationBar()->setTintColor(OFColors::navBarColor());
    // The default parent of the loading overlay, until setLoadingViewParent names another.
    mLoadingViewParent = view();
    UIImage* image = OFImageLoader::loadImage("OFNavBar.png");
    // The left 5 points of the image keep their shape and the column after them stretches to the
    // bar's width. Without the image the views are still added, with an empty bar background.
    addBackgroundAndOverlayImage(image ? image->stretchableImageWithLeftCapWidth(5, 0) : nullptr);
}

void OFNavigationController::addBackgroundAndOverlayImage(UIImage* image) {
    UINavigationBar* bar = navigationBar();
    CGRect barFrame = bar->frame();
    UIImageView* imageView = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(image); });
    imageView->setFrame(CGRectMake(0, 0, barFrame.size.width, barFrame.size.height));
    imageView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    imageView->setUserInteractionEnabled(false);
    bar->addSubview(imageView);
    // At the back, so that the title and buttons of the bar are drawn over the image.
    bar->sendSubviewToBack(imageView);
    mNavBarBackgroundView = imageView;

    UIView* background = OFPatternedGradientView::defaultView(view()->frame());
    background->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    mBackgroundView = background;
    view()->addSubview(background);
    view()->sendSubviewToBack(background);
}

// Takes the view off the screen only; mBackgroundView still holds it, so backgroundView() goes on
// returning it.
void OFNavigationController::hideBackground() {
    if (mBackgroundView) mBackgroundView->removeFromSuperview();
}

bool OFNavigationController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == VuzoVedev::getDashboardOrientation();
}

UIViewController* OFNavigationController::popViewControllerAnimated(bool animated) {
    return UINavigationController::popViewControllerAnimated(animated);
}

void OFNavigationController::navigationControllerWillShowViewController(UINavigationController*, UIViewController*,
                                                                        bool) {
    // This callback comes before the screen is shown, while the bar's subviews can still change,
    // so the ordering waits 0.05 seconds.
    performSelectorAfterDelay(sel("_orderViewDepths"), nullptr, 0.05);
}

void OFNavigationController::_orderViewDepths() {
    if (mNavBarBackgroundView) navigationBar()->sendSubviewToBack(mNavBarBackgroundView);
    UIViewController* top = visibleViewController();
    UIView* titleView = top ? top->navigationItem()->titleView() : nullptr;
    if (titleView && titleView->superview()) titleView->superview()->bringSubviewToFront(titleView);
}

void OFNavigationController::navigationControllerDidShowViewController(UINavigationController*,
                                                                       UIViewController* shown, bool animated) {
    mIsTabBarHidden = dynamic_cast<OFCustomBottomView*>(shown) != nullptr;
    // The slide moves frames relative to where they are, so it may run only on a change. Two
    // screens with bottom views in a row slide the bar once; a second slide would push it further
    // down and grow the content again.
    if (mIsTabBarHidden != mWasTabBarHidden) slideTabBarInController(shown, mIsTabBarHidden, animated);
    mWasTabBarHidden = mIsTabBarHidden;
}

void OFNavigationController::showLoadingIndicator() {
    if (mLoadingController) {
        UIView* overlay = mLoadingController->viewIfLoaded();
        // An overlay already on the stack's own view is kept, so repeated calls don't restart it.
        if (overlay && overlay->superview() == viewIfLoaded()) return;
        // An overlay left in another parent goes before the new one comes.
        if (overlay) overlay->removeFromSuperview();
        mLoadingController = nullptr;
    }
    mLoadingController = OFLoadingController::loadingControllerWithText("");
    if (!mLoadingController) return;
    UIView* overlay = mLoadingController->view();
    overlay->setFrame(view()->bounds());
    // The overlay goes below the navigation bar when the bar is a child of the chosen parent,
    // which leaves the bar visible and usable. In another parent there is no bar to insert it
    // under, so it goes on top.
    UIView* parent = mLoadingViewParent ? mLoadingViewParent.get() : view();
    if (isActiveIntroFlow())
        // The intro container places it below its content frame.
        VuzoVedev::activeIntroNavigationController()->performSelector(sel("displayLoadingView:"),
                                                                      NSArg(static_cast<NSObject*>(overlay)));
    else if (navigationBar()->superview() == parent)
        parent->insertSubviewBelowSubview(overlay, navigationBar());
    else
        parent->addSubview(overlay);
    mLoadingController->showLoadingScreen();
}

// True only when the intro controller is the direct parent. The null check matters: without an
// intro, a stack with no parent would otherwise compare null with null and match.
bool OFNavigationController::isActiveIntroFlow() const {
    UIViewController* intro = VuzoVedev::activeIntroNavigationController();
    return intro && parentViewController() == intro;
}

void OFNavigationController::hideLoadingIndicator() {
    if (!mLoadingController) return;
    mLoadingController->hide();
    // Dropped after hiding, so the next showLoadingIndicator builds a new overlay.
    mLoadingController = nullptr;
}

// Moves the tab bar out (down) or back in and gives its height to the content or takes it away.
// Every early return comes before beginAnimations, so an animation block once opened is also
// committed. Sliding down and then up by the same amounts restores the frames.
void OFNavigationController::slideTabBarInController(UIViewController* controller, bool down, bool animated) {
    NSClass* containerClass = NSClass::named(containerClassName());
    NSClass* barClass = NSClass::named(barClassName());
    if (!containerClass || !barClass) return;
    UIView* container = OFFindSuperviewByClass(view(), containerClass);
    if (!container) return;
    UIView* tabBar = nullptr;
    for (UIView* sub : container->subviews())
        if (sub->isKindOfClass(barClass)) tabBar = sub;
    if (!tabBar) return;
    float h = tabBar->frame().size.height;
    if (animated) {
        UIView::beginAnimations("tabBarSlide", nullptr);
        UIView::setAnimationDuration(kTabBarSlideDuration);
    }
    // The badges standing over the bar go out of sight with it.
    float distance = h + OFBadgeView::minimumSize().height + (VuzoVedev::isLargeScreen() ? kLargeScreenExtraSlide : 0);
    // Height of the last content view resized in the loop; the shown controller's view is fitted
    // to it afterwards.
    float lastHeight = 0;
    for (UIView* sub : container->subviews()) {
        // A bottom view the stack keeps beside its own view is not the content:
        // grown or shrunk with it, the list popped to would take its height.
        if (isOwnAccessoryView(sub)) continue;
        // The bar travels the full distance, but the content changes by the bar's height only.
        // With a bar of 50 and badges of 20, the bar moves 70 (446 on a large screen) while the
        // content grows by 50.
        CGRect frame = sub->frame();
        if (sub == tabBar) {
            frame.origin.y += down ? distance : -distance;
        } else {
            frame.size.height += down ? h : -h;
            lastHeight = frame.size.height;
        }
        sub->setFrame(frame);
    }
    if (controller && controller->viewIfLoaded()) {
        CGRect frame = controller->view()->frame();
        // The controller's view fills what the navigation and status bars leave: content of 480
        // with bars of 44 and 20 gives 416.
        frame.size.height = lastHeight - _getNavigationBarOffset() - _getStatusBarOffset();
        controller->view()->setFrame(frame);
    }
    if (animated) UIView::commitAnimations();
}

void OFNavigationController::addCloseButtonToViewController(UIViewController* controller, NSObject* target,
                                                            SEL action) {
    // The short form puts a Cancel button on the right.
    addCloseButtonToViewController(controller, target, action, false, UIBarButtonSystemItemCancel);
}

void OFNavigationController::addCloseButtonToViewController(UIViewController* controller, NSObject* target,
                                                            SEL action, bool leftSide, int systemItem) {
    if (!controller) return;
    UIBarButtonItem* item =
        UIBarButtonItem::systemItem(static_cast<UIBarButtonSystemItem>(systemItem), target, action);
    if (leftSide)
        controller->navigationItem()->setLeftBarButtonItem(item);
    else
        controller->navigationItem()->setRightBarButtonItem(item);
}

// Reads the controller's title once, so call this after the title is set; a later title doesn't
// reach the label.
void OFNavigationController::addTitleLabelToViewController(UIViewController* controller) {
    if (!controller) return;
    UILabel* label = NSCreate<UILabel>();
    label->setFont(UIFont::boldSystemFontOfSize(18));
    label->setText(controller->title());
    label->setTextColor(OFColors::darkGreen());
    label->setShadowColor(OFColors::brightGreen());
    label->setShadowOffset(CGSizeMake(-2, 2));
    label->setLineBreakMode(UILineBreakModeMiddleTruncation);
    label->setBackgroundColor(UIColor::clearColor());
    // The label is made as large as its text on one line, within 250 by 30, so the bar can centre
    // a short title.
    CGRect rect = label->textRectForBounds(CGRectMake(0, 0, 250, 30), 1);
    label->setFrame(CGRectMake(0, 0, rect.size.width, rect.size.height));
    controller->navigationItem()->setTitleView(label);
}

// A hidden bar still has a frame, so its height counts only while it shows.
float OFNavigationController::_getNavigationBarOffset() {
    return isNavigationBarHidden() ? 0 : navigationBar()->frame().size.height;
}

float OFNavigationController::_getStatusBarOffset() {
    CGRect frame = UIApplication::sharedApplication()->statusBarFrame();
    // The status bar's frame doesn't turn with the dashboard: in landscape it is tall and narrow,
    // and its thickness is the width.
    return VuzoVedev::isInLandscapeMode() ? frame.size.width : frame.size.height;
}
