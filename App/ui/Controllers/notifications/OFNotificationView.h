#pragma once
// The in-game banner over the running game: loaded by name from its layout
// file, configured on a later turn of the main run loop (default mode only,
// so never while a scroll view tracks a finger), placed in the host view by
// the notification position (turned with the dashboard when the host is
// drawn rotated), slid in from its edge in 0.25 s, kept for its time (2 s for
// text and request banners) and slid out in 0.5 s, then removed. Nothing
// queues banners: two at once overlap, each on its own timeline.
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimationDelegate.h"
#include "UIKit/UIView.h"

class NSObject;
class OFImageView;
class OFInvocation;
class OFOAuthAPIRequestLoader;
class UIImage;
class UILabel;

class OFNotificationView : public UIView, public CAAnimationDelegate {
    NS_CLASS(OFNotificationView, UIView)

    static constexpr double kSlideInSeconds = 0.25;
    static constexpr double kSlideOutSeconds = 0.5;
    static constexpr double kShortStay = 2.0;
    static constexpr double kLongStay = 4.0;
    static constexpr const char* kFailureStatus = "VuzoVedevStatusIconNotificationFailure.png";

    static std::string notificationViewName() { return "NotificationView"; }

    // Load the layout and configure it on a later run-loop turn. The status
    // is an image name, "" for none (success).
    static void showNotificationWithText(const std::string& text, const std::string& imageName,
                                         const std::string& status, UIView* view);
    static void showNotificationWithRequest(OFOAuthAPIRequestLoader* loader, NSObject* notice, UIView* view);

    void configureWithText(const std::string& text, const std::string& imageName, const std::string& status,
                           UIView* view);
    // Shows when the request ends (failure icon on failure), passing its result on.
    void configureWithRequest(OFOAuthAPIRequestLoader* loader, const std::string& text, UIView* view);

    // The steps, for subclasses.
    void setupDefaultImages();
    std::string _getBackgroundImageName() const;
    void _setPresentationView(UIView* view);
    void _calcFrameAndTransform();
    void _buildViewWithText(const std::string& text);
    void _makeStatusIconActiveAndDismiss(const std::string& status);
    void _presentForDuration(double seconds);
    void _dismiss();
    CGPoint _calcOffScreenPosition(CGPoint p) const;
    void _animateFromPosition(CGPoint from, CGPoint to, double seconds, CAAnimationDelegate* delegate,
                              bool removeOnCompletion, const std::string& fillMode);
    void _animateKeypath(const std::string& keyPath, double from, double to, double seconds,
                         CAAnimationDelegate* delegate, bool removeOnCompletion, const std::string& fillMode);
    void animationDidStop(CAAnimation* animation, bool finished) override;
    void _requestSucceeded(NSObject* result, OFInvocation* next);
    void _requestFailed(NSObject* result, OFInvocation* next);

    UILabel* notice() const { return notice_; }
    OFImageView* statusIndicator() const { return statusIndicator_; }
    OFImageView* backgroundImage() const { return backgroundImage_; }
    OFImageView* notificationImage() const { return notificationImage_; }
    UIView* viewToMove() const { return viewToMove_; }
    UIView* presentationView() const { return presentationView_; }
    bool isPresenting() const { return mPresenting; }
    bool parentViewIsRotatedInternally() const { return mParentViewIsRotatedInternally; }
    double notificationDuration() const { return mNotificationDuration; }
    // Whether the slide-in has begun (the banner is past its waiting state).
    bool hasStarted() const { return mStarted; }
    // Whether the host view was on a shown window when the banner was placed
    // and has left it since (removed, or its window hidden).
    bool _presentationViewWasRemoved() const;

    // An image of the client's resources (nullptr when missing).
    static UIImage* loadImage(const std::string& name);

protected:
    // The layout `name` as a view of class T (nullptr when it does not load).
    template <class T> static T* loadBanner(const std::string& name);
    // Runs `configure` on a zero-interval timer of the main run loop's default mode.
    static void scheduleConfiguration(UIView* banner, std::function<void()> configure);
    // Ends a waiting banner without showing it: it lets go of its host and never starts.
    void _abandon();

    Ref<UILabel> notice_;
    Ref<OFImageView> statusIndicator_;
    Ref<OFImageView> backgroundImage_;
    Ref<OFImageView> notificationImage_;
    bool mParentViewIsRotatedInternally = false;
    bool mPresenting = false;
    bool mStarted = false;
    bool mHostWasShown = false;
    double mNotificationDuration = 0;
    Ref<UIView> presentationView_;
    Ref<UIView> viewToMove_;
};

UIView* OFLoadBannerView(const std::string& name);

template <class T> T* OFNotificationView::loadBanner(const std::string& name) {
    return dynamic_cast<T*>(OFLoadBannerView(name));
}
