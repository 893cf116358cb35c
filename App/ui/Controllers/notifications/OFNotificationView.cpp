/*
 * Drives a banner from a class-level show call to its removal. The show calls load the layout and
 * give scheduleConfiguration() a closure that holds banner and host; it runs a configure method,
 * which sets the images, records the host, places the banner and fills in the text. A text banner
 * then presents itself at once, a request banner when its loader reports back.
 * _presentForDuration() starts the slide-in, whose end schedules _dismiss(), and the end of the
 * slide-out removes the view. mStarted lets a banner start only once, and mPresenting tells the
 * two animation ends apart.
 */
#include "OFNotificationView.h"

#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSTimer.h"
#include "OFControllerLoaderObjC.h"
#include "OFImageLoader.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFNotificationData.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CALayer.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIWindow.h"
#include "UIView+VuzoVedev.h"
#include "VuzoVedev.h"

// The method strings have to match the sel() names used below, for the delayed _dismiss and the
// two request callbacks. No method here assigns the registered fields, so each use checks them for
// null.
NS_IMPLEMENT_CLASS(OFNotificationView, UIView,
    cls.field("notice", &OFNotificationView::notice_);
    cls.field("statusIndicator", &OFNotificationView::statusIndicator_);
    cls.field("backgroundImage", &OFNotificationView::backgroundImage_);
    cls.field("notificationImage", &OFNotificationView::notificationImage_);
    cls.field("viewToMove", &OFNotificationView::viewToMove_);
    cls.method("_dismiss", &OFNotificationView::_dismiss);
    cls.method("_requestSucceeded:nextCall:", &OFNotificationView::_requestSucceeded);
    cls.method("_requestFailed:nextCall:", &OFNotificationView::_requestFailed);
)

UIView* OFLoadBannerView(const std::string& name) { return OFControllerLoaderObjC::loader()->loadView(name); }

UIImage* OFNotificationView::loadImage(const std::string& name) {
    return name.empty() ? nullptr : OFImageLoader::loadImage(name);
}

// No superview holds the banner yet, so the timer's closure keeps it alive until configure has
// run. The timer fires once.
void OFNotificationView::scheduleConfiguration(UIView* banner, std::function<void()> configure) {
    Ref<UIView> keep = banner;
    NSTimer* timer = NSTimer::timerWithTimeInterval(0, false, [keep, configure = std::move(configure)](NSTimer*) {
        configure();
    });
    NSRunLoop::mainRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
}

// --- the class-level show operations ---------------------------------------------------------

void OFNotificationView::showNotificationWithText(const std::string& text, const std::string& imageName,
                                                  const std::string& status, UIView* view) {
    OFNotificationView* banner = loadBanner<OFNotificationView>(notificationViewName());
    if (!banner || !view) return;
    Ref<UIView> host = view;
    // The strings are captured by copy and banner and host by Ref, since the caller's arguments
    // may be gone when the timer fires.
    scheduleConfiguration(banner, [banner = Ref<OFNotificationView>(banner), text, imageName, status, host] {
        banner->configureWithText(text, imageName, status, host);
    });
}

void OFNotificationView::showNotificationWithRequest(OFOAuthAPIRequestLoader* loader, NSObject* notice,
                                                     UIView* view) {
    OFNotificationView* banner = loadBanner<OFNotificationView>(notificationViewName());
    // A notice of another class, or none, gives an empty text; the request still runs.
    auto* data = dynamic_cast<OFNotificationData*>(notice);
    if (!banner || !view) {
        // The request is what matters: it runs without its banner.
        if (loader) loader->loadSynchronously(false);
        return;
    }
    const std::string text = data ? data->notificationText() : std::string();
    Ref<UIView> host = view;
    Ref<OFOAuthAPIRequestLoader> request = loader;
    scheduleConfiguration(banner, [banner = Ref<OFNotificationView>(banner), request, text, host] {
        banner->configureWithRequest(request, text, host);
    });
}

// --- configuring ---------------------------------------------------------------------------------

void OFNotificationView::configureWithText(const std::string& text, const std::string& imageName,
                                           const std::string& status, UIView* view) {
    // The order of these steps matters: _buildViewWithText() stretches the image set here,
    // _calcFrameAndTransform() needs the host, and the slide-in takes the placed position as its
    // end.
    setupDefaultImages();
    if (!imageName.empty() && notificationImage_) {
        notificationImage_->setDefaultImage(loadImage(imageName));
        notificationImage_->setUnframed(true);
        notificationImage_->setUseSharpCorners(true);
        notificationImage_->setShouldScaleImageToFillRect(false);
    }
    _setPresentationView(view);
    _calcFrameAndTransform();
    _buildViewWithText(text);
    _makeStatusIconActiveAndDismiss(status);
}

void OFNotificationView::configureWithRequest(OFOAuthAPIRequestLoader* loader, const std::string& text,
                                              UIView* view) {
    setupDefaultImages();
    _setPresentationView(view);
    _calcFrameAndTransform();
    _buildViewWithText(text);
    if (!loader) return;
    // The loader's own invocations are read before they are replaced and travel along as the next
    // call. Both are replaced before the load starts, so its result finds the banner's handlers in
    // place.
    loader->setSuccessInvocation(
        OFInvocation::invocationForTarget(this, sel("_requestSucceeded:nextCall:"), loader->successInvocation()));
    loader->setFailureInvocation(
        OFInvocation::invocationForTarget(this, sel("_requestFailed:nextCall:"), loader->failureInvocation()));
    loader->loadSynchronously(false);
}

// The banner is presented first, then the result goes to the invocation the loader had before, if
// there was one.
void OFNotificationView::_requestSucceeded(NSObject* result, OFInvocation* next) {
    _makeStatusIconActiveAndDismiss("");
    if (next) next->invokeWith(result);
}

void OFNotificationView::_requestFailed(NSObject* result, OFInvocation* next) {
    _makeStatusIconActiveAndDismiss(kFailureStatus);
    if (next) next->invokeWith(result);
}

void OFNotificationView::setupDefaultImages() {
    if (backgroundImage_) {
        backgroundImage_->setDefaultImage(loadImage(_getBackgroundImageName()));
        backgroundImage_->setUnframed(true);
        backgroundImage_->setUseSharpCorners(true);
    }
    if (statusIndicator_) statusIndicator_->setUnframed(true);
}

std::string OFNotificationView::_getBackgroundImageName() const {
    // Here 0 is top left, 2 top right and 3 bottom right; other values fall to bottom left.
    // Smaller screens only tell top from bottom.
    const int position = VuzoVedev::notificationPosition();
    if (VuzoVedev::isLargeScreen()) {
        switch (position) {
            case 0: return "OFNotificationBackgroundIPadTopLeft.png";
            case 2: return "OFNotificationBackgroundIPadTopRight.png";
            case 3: return "OFNotificationBackgroundIPadBottomRight.png";
            default: return "OFNotificationBackgroundIPadBottomLeft.png";
        }
    }
    return position == 0 || position == 2 ? "OFNotificationBackgroundIPhoneTop.png"
                                           : "OFNotificationBackgroundIPhoneBottom.png";
}

// --- placement -------------------------------------------------------------------------------------

namespace {
bool onShownWindow(UIView* view) {
    UIWindow* window = view ? view->window() : nullptr;
    return window && !window->isHidden();
}
}  // namespace

// Whether the host is on a shown window is noted now, so that a host that has left can later be
// told from one that was never shown.
void OFNotificationView::_setPresentationView(UIView* view) {
    presentationView_ = view;
    mHostWasShown = onShownWindow(view);
    mParentViewIsRotatedInternally = view && OFIsRotatedInternally(view);
}

bool OFNotificationView::_presentationViewWasRemoved() const {
    // Only meaningful while the banner waits. After _presentForDuration() or _abandon() the host
    // pointer is null, and this is true for a host that was shown at placement.
    return mHostWasShown && !onShownWindow(presentationView_);
}

void OFNotificationView::_abandon() {
    // Setting mStarted makes a later _presentForDuration() return at once, for instance when a
    // request ends after the banner was given up.
    mStarted = true;
    presentationView_ = nullptr;
}

void OFNotificationView::_calcFrameAndTransform() {
    if (!presentationView_) return;
    const OFNotificationLocation where =
        OFFindSubviewLocation(presentationView_, this, VuzoVedev::notificationPosition(), 2.0f);
    // A view's frame is only well defined under the identity transform, so any old transform is
    // cleared before the frame is set and the new one applied last.
    setTransform(CGAffineTransformIdentity);
    setFrame(where.frame);
    setTransform(where.transform);
    if (viewToMove_) {
        CGRect moved = viewToMove_->frame();
        // The offset is added to the current frame, so a second placement would shift the view
        // again.
        moved.origin.x += where.slideOffset.x;
        moved.origin.y += where.slideOffset.y;
        viewToMove_->setFrame(moved);
    }
}

void OFNotificationView::_buildViewWithText(const std::string& text) {
    // Hidden until the outcome is known; _makeStatusIconActiveAndDismiss() shows it when there is
    // a status image.
    if (statusIndicator_) statusIndicator_->setHidden(true);
    if (notice_) notice_->setText(text);
    if (backgroundImage_) {
        backgroundImage_->setContentMode(UIViewContentModeScaleToFill);
        backgroundImage_->setShouldScaleImageToFillRect(true);
        if (UIImage* image = backgroundImage_->defaultImage()) {
            // Keeps all but the last 50 points as the left cap: an image 320 wide gets a cap of
            // 270, the next column stretches and the 49 points at the right keep their shape.
            const int cap = static_cast<int>(std::trunc(image->size().width - 50.0));
            backgroundImage_->setDefaultImage(image->stretchableImageWithLeftCapWidth(cap, 0));
        }
    }
}

// --- showing -----------------------------------------------------------------------------------------

void OFNotificationView::_makeStatusIconActiveAndDismiss(const std::string& status) {
    // On a banner that has already started, this call does nothing and only the icon and text
    // below change.
    _presentForDuration(kShortStay);
    if (!statusIndicator_) return;
    if (!status.empty()) {
        statusIndicator_->setDefaultImage(loadImage(status));
        statusIndicator_->setHidden(false);
        return;
    }
    statusIndicator_->setHidden(true);
    if (notice_ && notificationImage_ && !notificationImage_->image()) {
        // No picture: the text takes its place.
        CGRect r = notice_->frame();
        const float w = notificationImage_->frame().size.width;
        // The right edge stays where it was: with a picture 40 wide, a text at x 50 and 200 wide
        // moves to x 10 and becomes 240 wide, still ending at 250.
        r.origin.x -= w;
        r.size.width += w;
        notice_->setFrame(r);
    }
}

void OFNotificationView::_presentForDuration(double seconds) {
    // Without a host there is nothing to slide into, and a banner starts once at most.
    if (mStarted || !presentationView_) return;
    mStarted = true;
    mPresenting = true;
    mNotificationDuration = seconds;
    const CGPoint p = layer()->position();
    // The layer already has its final position p, so the slide-in can be removed when it ends and
    // the banner stays at p.
    _animateFromPosition(_calcOffScreenPosition(p), p, kSlideInSeconds, this, true, kCAFillModeRemoved);
    presentationView_->addSubview(this);
    // The host now owns the banner as a subview; letting go of it here avoids the two keeping each
    // other alive.
    presentationView_ = nullptr;
}

void OFNotificationView::_dismiss() {
    const CGPoint p = layer()->position();
    // Only the animation moves the banner; the layer's own position stays p. The forwards fill
    // holds it off screen until animationDidStop() removes the view, otherwise it would jump back
    // into sight.
    _animateFromPosition(p, _calcOffScreenPosition(p), kSlideOutSeconds, this, false, kCAFillModeForwards);
}

void OFNotificationView::animationDidStop(CAAnimation* animation, bool) {
    // removeFromSuperview() may drop the last other reference, so the banner holds itself until
    // the method returns.
    Ref<OFNotificationView> keep = this;
    if (mPresenting) {
        mPresenting = false;
        // The stay is counted from the end of the slide-in: a text banner takes 0.25 + 2 + 0.5 =
        // 2.75 s in all.
        performSelectorAfterDelay(sel("_dismiss"), nullptr, mNotificationDuration);
        return;
    }
    // The slide-out is not removed on completion, so it is taken off here by its key path, the key
    // it was added under.
    if (auto* property = dynamic_cast<CAPropertyAnimation*>(animation))
        layer()->removeAnimationForKey(property->keyPath());
    removeFromSuperview();
}

// The result lies one banner height from p along a single axis. In a host rotated internally the
// orientation picks the axis: with h 50 and p (160, 240), orientation 3 gives (110, 240), or (210,
// 240) when inverted.
CGPoint OFNotificationView::_calcOffScreenPosition(CGPoint p) const {
    const float h = bounds().size.height;
    const int orientation = VuzoVedev::getDashboardOrientation();
    if (mParentViewIsRotatedInternally) {
        CGPoint d = CGPointZero;
        switch (orientation) {
            case 1: d = CGPointMake(0, h); break;
            case 2: d = CGPointMake(0, -h); break;
            case 3: d = CGPointMake(-h, 0); break;
            case 4: d = CGPointMake(h, 0); break;
            default: break;
        }
        if (VuzoVedev::invertNotifications()) d = CGPointMake(-d.x, -d.y);
        return CGPointMake(p.x + d.x, p.y + d.y);
    }
    // Down when exactly one of the two holds or neither does not apply: not inverted in
    // orientation 1 gives p.y + h, inverted gives p.y - h, and orientation 2 swaps them.
    const bool down = VuzoVedev::invertNotifications() == (orientation == 2);
    return CGPointMake(p.x, down ? p.y + h : p.y - h);
}

// Each changed axis adds its own animation, and each one reports its end to the delegate.
// animationDidStop() counts on one end per slide, so from and to should differ in one axis only.
void OFNotificationView::_animateFromPosition(CGPoint from, CGPoint to, double seconds, CAAnimationDelegate* delegate,
                                              bool removeOnCompletion, const std::string& fillMode) {
    if (from.x != to.x) _animateKeypath("position.x", from.x, to.x, seconds, delegate, removeOnCompletion, fillMode);
    if (from.y != to.y) _animateKeypath("position.y", from.y, to.y, seconds, delegate, removeOnCompletion, fillMode);
}

void OFNotificationView::_animateKeypath(const std::string& keyPath, double from, double to, double seconds,
                                         CAAnimationDelegate* delegate, bool removeOnCompletion,
                                         const std::string& fillMode) {
    CABasicAnimation* animation = CABasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(CAAnimationValue::number(static_cast<float>(from)));
    animation->setToValue(CAAnimationValue::number(static_cast<float>(to)));
    animation->setDuration(seconds);
    animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
    animation->setDelegate(delegate);
    animation->setRemovedOnCompletion(removeOnCompletion);
    animation->setFillMode(fillMode);
    // The key path doubles as the key, so a new slide on the same axis replaces the one before it.
    layer()->addAnimation(animation, keyPath);
}
