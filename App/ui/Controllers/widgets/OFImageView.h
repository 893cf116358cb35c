#pragma once
// The dashboard's picture control. It shows its default image at once, then
// the URL's image from the shared image cache, or downloads it through the
// client (with a spinner when there is no default image) and cross-fades to
// it on a 1/30 s timer. It clips to rounded corners, lays a picture frame
// round itself, marks Facebook pictures with a small icon and sends
// touch-up-inside for a single tap.
//
// Only http and https URLs are fetched: anything else (a "file:" URL in
// server data) counts as a failed load. A download is cancelled when the view
// leaves its window (and asked again when it comes back) or is destroyed,
// so no reply reaches a view that is gone. The owner's invocation runs once
// per load, whatever the outcome.
#include <string>

#include "CoreGraphics/CGPath.h"
#include "Foundation/NSTimer.h"
#include "Foundation/Ref.h"
#include "OFImageViewDownload.h"
#include "OFInvocation.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"

class OFRequestHandle;
class OFUser;

class OFImageView : public UIControl {
    NS_CLASS(OFImageView, UIControl)

    // The picture frame reaches this far round the view.
    static constexpr float kFrameLeft = 7, kFrameTop = 5, kFrameRight = 5, kFrameBottom = 9;

    // Made in code: no spinner, no cross-fade, drawn at the image's own size.
    bool initWithFrame(CGRect frame) override;
    // From a layout file: spinner on, cross-fade 0.25 s, scaled to fill.
    // Also defaultImage, useSharpCorners, cornerRadius, unframed.
    bool initWithCoder(NSCoder* coder) override;
    ~OFImageView() override;

    void setImageUrl(const std::string& url) { setImageUrl(url, false); }
    void setImageUrl(const std::string& url, bool crossFading);
    const std::string& imageUrl() const { return mImageUrl; }
    UIImage* image() const { return mImage.get(); }
    // Forgets the URL; nullptr shows the default image.
    void setImage(UIImage* image);
    UIImage* defaultImage() const { return mDefaultImage.get(); }
    void setDefaultImage(UIImage* image);

    void useProfilePictureFromUser(OFUser* user);
    void useGameCenterProfilePicture();
    void useLocalPlayerProfilePictureDefault();
    void useOtherPlayerProfilePictureDefault();

    bool useFacebookOverlay() const { return mUseFacebookOverlay; }
    void setUseFacebookOverlay(bool use);
    void addFacebookOverlay();
    void removeFacebookOverlay();
    UIImageView* facebookOverlay() const { return mFacebookOverlay.get(); }

    bool unframed() const { return mUnframed; }
    void setUnframed(bool unframed);
    UIImageView* imageFrame() const { return mImageFrame.get(); }
    const std::string& imageFrameFileName() const { return mImageFrameFileName; }
    float cornerRadius() const { return mCornerRadius; }
    void setCornerRadius(float radius);
    bool useSharpCorners() const { return mUseSharpCorners; }
    void setUseSharpCorners(bool sharp);
    // Retained; nullptr returns to the built path.
    void setCustomClippingPath(CGPathRef path);
    // The clip path in use, nullptr for none.
    CGPathRef borderPath() const { return mBorderPath; }

    void showLoadingIndicator();
    UIActivityIndicatorView* loadingView() const { return mLoadingView.get(); }

    OFRequestHandle* inProgressRequest() const;
    bool shouldScaleImageToFillRect() const { return mShouldScaleImageToFillRect; }
    void setShouldScaleImageToFillRect(bool v) { mShouldScaleImageToFillRect = v; }
    bool shouldShowLoadingIndicator() const { return mShouldShowLoadingIndicator; }
    void setShouldShowLoadingIndicator(bool v) { mShouldShowLoadingIndicator = v; }
    float crossFadeDuration() const { return mCrossFadeDuration; }
    void setCrossFadeDuration(float seconds) { mCrossFadeDuration = seconds; }
    OFInvocation* imageDownloadInvocation() const { return mImageDownloadInvocation.get(); }
    void setImageDownloadInvocation(OFInvocation* invocation);

    // The fade under way: the incoming image (nullptr when none) and its alpha.
    UIImage* imageFadingIn() const { return mImageFadingIn.get(); }
    float fadingImageAlpha() const { return mFadingImageAlpha; }

    void setHidden(bool hidden) override;
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;

    // The download's outcomes (called by the download).
    void _imageDownloaded(UIImage* image);
    void _imageDownloadFailed();

protected:
    void didMoveToWindow() override;

private:
    void commonInit();
    void cancelDownload();
    void _resetView(UIImage* image);
    void _fadeToNewImage(UIImage* image);
    void _show(UIImage* image, bool crossFading);
    void _tickFading(NSTimer* timer);
    void _stopFading();
    void _recreateBorderPath();
    void _addImageFrame();
    void _removeImageFrame();
    void _runDownloadInvocation();
    bool _showsOverlayFor(UIImage* image) const;

    Ref<UIImage> mDefaultImage;
    std::string mImageUrl;
    Ref<UIImage> mImage;
    Ref<OFImageViewDownload> mDownload;
    bool mDownloadInterrupted = false;
    bool mShouldScaleImageToFillRect = false;
    bool mShouldShowLoadingIndicator = false;
    float mCrossFadeDuration = 0;
    Ref<UIImage> mImageFadingIn;
    float mFadingImageAlpha = 0;
    Ref<NSTimer> mFadingTimer;
    Ref<UIActivityIndicatorView> mLoadingView;
    CGPathRef mBorderPath = nullptr;
    bool mUseSharpCorners = false;
    bool mUsingCustomBorderPath = false;
    float mCornerRadius = 0;
    Ref<OFInvocation> mImageDownloadInvocation;
    bool mUseFacebookOverlay = false;
    Ref<UIImageView> mFacebookOverlay;
    std::string mImageFrameFileName;
    bool mUnframed = false;
    Ref<UIImageView> mImageFrame;
};
