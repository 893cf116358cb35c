/*
 * Shows a picture taken from a URL, an image or a default, with optional cross-fade, spinner,
 * frame, Facebook mark and rounded clipping. setImageUrl drops any running download, tries the
 * cache and otherwise starts a download, which reports back through _imageDownloaded or
 * _imageDownloadFailed. A picture becomes current in _resetView, either directly or when a
 * timer-driven fade ends; until then drawRect paints the incoming one over the current one. A
 * download is cancelled when the view leaves its window and asked for again when it returns.
 */
#include "OFImageView.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSLog.h"
#include "OFImageCache.h"
#include "OFImageLoader.h"
#include "OFImageViewDownload.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFUser.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFImageView, UIControl)

namespace {
constexpr double kFadeTick = 1.0 / 30;
constexpr float kDefaultCornerRadius = 5;

// Server data names the pictures; only the web's schemes may be fetched.
bool isFetchableUrl(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

bool OFImageView::initWithFrame(CGRect frame) {
    if (!UIControl::initWithFrame(frame)) return false;
    setOpaque(false);
    _recreateBorderPath();
    return true;
}

bool OFImageView::initWithCoder(NSCoder* coder) {
    if (!UIControl::initWithCoder(coder)) return false;
    // Only a view from a layout file gets these three settings here; initWithFrame leaves them as
    // declared.
    mShouldShowLoadingIndicator = true;
    mCrossFadeDuration = 0.25f;
    mShouldScaleImageToFillRect = true;
    if (auto* c = NSCast<UINibCoder>(coder)) {
        mUseSharpCorners = c->flag("useSharpCorners", false);
        mUnframed = c->flag("unframed", false);
        mCornerRadius = c->number("cornerRadius", 0);
        if (mCornerRadius < 0) c->fail("property \"cornerRadius\" is negative");
        // The path depends on the corner settings, so it is built after they have been read.
        _recreateBorderPath();
        if (UIImage* image = c->image("defaultImage")) setDefaultImage(image);
    }
    return true;
}

OFImageView::~OFImageView() {
    // The timer's closure holds a bare pointer to this view, so it must be stopped here, and a
    // running download must not outlive the view it reports to.
    cancelDownload();
    if (mFadingTimer) mFadingTimer->invalidate();
    if (mBorderPath) CGPathRelease(mBorderPath);
}

OFRequestHandle* OFImageView::inProgressRequest() const { return mDownload ? mDownload->handle() : nullptr; }

void OFImageView::setImageDownloadInvocation(OFInvocation* invocation) { mImageDownloadInvocation = invocation; }

void OFImageView::cancelDownload() {
    // The field is cleared first, so anything cancel sets off sees no download in progress; the
    // local reference keeps the object alive during the call.
    if (Ref<OFImageViewDownload> d = mDownload) {
        mDownload = nullptr;
        d->cancel();
    }
}

void OFImageView::_runDownloadInvocation() {
    // The local reference keeps the invocation alive even if its handler sets another one on this
    // view.
    if (Ref<OFInvocation> i = mImageDownloadInvocation) i->invoke();
}

// --- asking for a URL ---------------------------------------------------------------------

void OFImageView::_show(UIImage* image, bool crossFading) {
    if (crossFading)
        _fadeToNewImage(image);
    else
        _resetView(image);
    setNeedsDisplay();
}

void OFImageView::setImageUrl(const std::string& url, bool crossFading) {
    // The invocation may lead the owner to drop this view, so it is held until the method ends.
    Ref<OFImageView> keep(this);
    mImageUrl = url;
    // Cancelled before anything new is shown, so the old URL's picture can't arrive late and
    // replace the new one.
    cancelDownload();
    mDownloadInterrupted = false;
    const bool fetchable = isFetchableUrl(url);
    OFImageCache* cache = OFImageCache::sharedInstance();
    UIImage* cached = fetchable && cache ? cache->fetch(url) : nullptr;
    _show(cached, crossFading);
    // An empty URL means just the default image, and the invocation does not run; a cached or
    // refused URL does run it.
    if (url.empty()) {
        if (mDefaultImage) _show(mDefaultImage.get(), crossFading);
        return;
    }
    if (cached) {
        _runDownloadInvocation();
        return;
    }
    if (!fetchable) {
        // Treated as a load that failed: the default image stays and the owner hears of it.
        if (OFLogging::shouldLog(100)) NSLog("OFImageView refused to fetch '%s': not an http(s) URL", url.c_str());
        if (mDefaultImage) _show(mDefaultImage.get(), crossFading);
        _runDownloadInvocation();
        return;
    }
    if (mDefaultImage)
        _show(mDefaultImage.get(), crossFading);
    else
        showLoadingIndicator();
    mDownload = OFImageViewDownload::downloadForView(this, url);
}

void OFImageView::_imageDownloaded(UIImage* image) {
    if (!image) {
        _imageDownloadFailed();
        return;
    }
    Ref<OFImageView> keep(this);
    // Cleared before the invocation runs, so inProgressRequest already answers nullptr there and
    // the handler may ask for another URL.
    mDownload = nullptr;
    _fadeToNewImage(image);
    setNeedsDisplay();
    _runDownloadInvocation();
}

void OFImageView::_imageDownloadFailed() {
    Ref<OFImageView> keep(this);
    mDownload = nullptr;
    if (!mDefaultImage && OFLogging::shouldLog(100))
        NSLog("OFImageView download failed but doesn't have a default image!");
    // Without a default image this fades to nothing, and the old picture goes when the fade ends.
    _fadeToNewImage(mDefaultImage.get());
    setNeedsDisplay();
    _runDownloadInvocation();
}

void OFImageView::didMoveToWindow() {
    UIControl::didMoveToWindow();
    if (!window()) {
        // Only a download cut off here is restarted on return. setImageUrl and setImage clear the
        // flag, so a picture chosen while off the window isn't replaced by the old URL.
        if (mDownload) {
            cancelDownload();
            mDownloadInterrupted = true;
        }
    } else if (mDownloadInterrupted) {
        setImageUrl(mImageUrl, true);
    }
}

// --- showing and fading -------------------------------------------------------------------

bool OFImageView::_showsOverlayFor(UIImage* image) const {
    return mUseFacebookOverlay && image && image != mDefaultImage.get();
}

void OFImageView::_resetView(UIImage* image) {
    // The old mark and frame go first, because whether new ones are wanted depends on the new
    // image. The frame is added after the mark so that it lies on top, and a fade still running is
    // dropped in favour of this image.
    removeFacebookOverlay();
    _removeImageFrame();
    if (mLoadingView) {
        mLoadingView->stopAnimating();
        mLoadingView->removeFromSuperview();
        mLoadingView = nullptr;
    }
    mImage = image;
    if (_showsOverlayFor(image)) addFacebookOverlay();
    _addImageFrame();
    _stopFading();
}

void OFImageView::_stopFading() {
    mImageFadingIn = nullptr;
    mFadingImageAlpha = 0;
    if (Ref<NSTimer> t = mFadingTimer) {
        mFadingTimer = nullptr;
        t->invalidate();
    }
}

void OFImageView::_fadeToNewImage(UIImage* image) {
    // A new fade replaces a running one: mImage stays underneath at full strength and the alpha
    // starts again from 0.
    if (mFadingTimer) mFadingTimer->invalidate();
    mImageFadingIn = image;
    mFadingImageAlpha = 0;
    // The timer does not retain the view: the destructor and every new fade invalidate it.
    mFadingTimer = NSTimer::scheduledTimerWithTimeInterval(kFadeTick, true, [this](NSTimer* t) { _tickFading(t); });
    if (_showsOverlayFor(image)) addFacebookOverlay();
}

void OFImageView::_tickFading(NSTimer* timer) {
    if (timer != mFadingTimer.get()) {
        timer->invalidate();
        return;
    }
    Ref<OFImageView> keep(this);
    // At 0.25 seconds each tick adds about 0.133, so the eighth tick passes 1 and ends the fade. A
    // duration of zero or less ends it on the first tick.
    if (mCrossFadeDuration > 0)
        mFadingImageAlpha += static_cast<float>(kFadeTick) / mCrossFadeDuration;
    else
        mFadingImageAlpha = 1;
    setNeedsDisplay();
    if (mFadingImageAlpha < 1) return;
    // Both are held locally because _resetView ends in _stopFading, which clears the fading image.
    // The timer is invalidated last, as its own closure is still running.
    Ref<NSTimer> ending = mFadingTimer;
    Ref<UIImage> incoming = mImageFadingIn;
    mFadingImageAlpha = 0;
    mFadingTimer = nullptr;
    _resetView(incoming.get());
    setNeedsDisplay();
    ending->invalidate();
}

void OFImageView::setImage(UIImage* image) {
    mImageUrl.clear();
    cancelDownload();
    mDownloadInterrupted = false;
    // Null falls back to the default image. Unlike the URL route, this one never runs the download
    // invocation.
    _resetView(image ? image : mDefaultImage.get());
    setNeedsDisplay();
}

void OFImageView::setDefaultImage(UIImage* image) {
    // The default is shown at once, replacing the current picture and ending any fade, so it has
    // to be set before a URL is asked for, as useProfilePictureFromUser does.
    mDefaultImage = image;
    _resetView(image);
    setNeedsDisplay();
}

// --- profile pictures ---------------------------------------------------------------------

void OFImageView::useLocalPlayerProfilePictureDefault() {
    setDefaultImage(OFImageLoader::loadImage("OFProfileIconDefaultSelf.png"));
}

void OFImageView::useOtherPlayerProfilePictureDefault() {
    setDefaultImage(OFImageLoader::loadImage("OFProfileIconDefault.png"));
}

void OFImageView::useProfilePictureFromUser(OFUser* user) {
    // Forgets a frame set by useGameCenterProfilePicture; the default image set below rebuilds the
    // frame with the standard art.
    mImageFrameFileName.clear();
    if (!user) {
        useOtherPlayerProfilePictureDefault();
        setUseFacebookOverlay(false);
        setImageUrl("");
        return;
    }
    if (user->isLocalUser())
        useLocalPlayerProfilePictureDefault();
    else
        useOtherPlayerProfilePictureDefault();
    if (VuzoVedev::allowUserGeneratedContent()) {
        setUseFacebookOverlay(user->usesFacebookProfilePicture());
        setImageUrl(user->profilePictureUrl());
    } else {
        // The empty URL still matters here: it cancels a download left from an earlier user and
        // shows the default picture.
        setUseFacebookOverlay(false);
        setImageUrl("");
    }
}

void OFImageView::useGameCenterProfilePicture() {
    mImageFrameFileName = "OFGameCenterProfileFrame.png";
    // _addImageFrame leaves an existing frame alone, so the old one must go before the new art can
    // appear.
    _removeImageFrame();
    _addImageFrame();
    setDefaultImage(OFImageLoader::loadImage("OFProfileIconDefault.png"));
}

// --- Facebook mark, frame, corners --------------------------------------------------------

void OFImageView::setUseFacebookOverlay(bool use) {
    mUseFacebookOverlay = use;
    removeFacebookOverlay();
    if (_showsOverlayFor(mImage.get())) addFacebookOverlay();
}

void OFImageView::addFacebookOverlay() {
    const CGSize size = bounds().size;
    // A view of 32 by 48 gets no mark. This returns before removing an old one, so callers that
    // need it gone remove it first.
    if (size.width < 36 || size.height < 36) return;
    removeFacebookOverlay();
    UIImage* icon = OFImageLoader::loadImage("OFProfilePictureFacebookIcon.png");
    if (!icon) return;
    mFacebookOverlay = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) { return v->initWithImage(icon); });
    const CGSize is = icon->size();
    // Sits one point in from the bottom right: a 16-point icon in a 50-point view starts at 33.
    mFacebookOverlay->setFrame(CGRectMake(size.width - is.width - 1, size.height - is.height - 1, is.width, is.height));
    addSubview(mFacebookOverlay.get());
    if (mImageFrame) bringSubviewToFront(mImageFrame.get());
}

void OFImageView::removeFacebookOverlay() {
    if (Ref<UIImageView> o = mFacebookOverlay) {
        mFacebookOverlay = nullptr;
        o->removeFromSuperview();
    }
}

void OFImageView::_removeImageFrame() {
    if (Ref<UIImageView> f = mImageFrame) {
        mImageFrame = nullptr;
        f->removeFromSuperview();
    }
}

void OFImageView::_addImageFrame() {
    if (!mImage || mUseSharpCorners || mUnframed || mImageFrame) return;
    UIImage* art = OFImageLoader::loadImage(mImageFrameFileName.empty() ? "OFProfilePhotoFrame.png" : mImageFrameFileName);
    const CGSize size = bounds().size;
    mImageFrame = NSMakeAutoreleased<UIImageView>([&](UIImageView* v) {
        return v->initWithFrame(CGRectMake(-kFrameLeft, -kFrameTop, size.width + kFrameLeft + kFrameRight,
                                           size.height + kFrameTop + kFrameBottom));
    });
    mImageFrame->setImage(art);
    mImageFrame->setContentMode(UIViewContentModeScaleToFill);
    addSubview(mImageFrame.get());
    bringSubviewToFront(mImageFrame.get());
}

void OFImageView::setUnframed(bool unframed) {
    if (unframed == mUnframed) return;
    mUnframed = unframed;
    _removeImageFrame();
    _addImageFrame();
}

void OFImageView::setCornerRadius(float radius) {
    mCornerRadius = radius;
    _recreateBorderPath();
    _removeImageFrame();
    _addImageFrame();
    setNeedsDisplay();
}

void OFImageView::setUseSharpCorners(bool sharp) {
    mUseSharpCorners = sharp;
    _recreateBorderPath();
    _removeImageFrame();
    _addImageFrame();
    setNeedsDisplay();
}

void OFImageView::setCustomClippingPath(CGPathRef path) {
    // Retained before the old one is released, so passing the path already held can't free it.
    if (path) CGPathRetain(path);
    if (mBorderPath) CGPathRelease(mBorderPath);
    mBorderPath = path;
    mUsingCustomBorderPath = path != nullptr;
    // The custom flag must already be off, or _recreateBorderPath would return without building
    // the computed path.
    if (!path) _recreateBorderPath();
    setNeedsDisplay();
}

void OFImageView::_recreateBorderPath() {
    // A custom path stays as given when the view is resized or its corners change.
    if (mUsingCustomBorderPath) return;
    if (mBorderPath) CGPathRelease(mBorderPath);
    mBorderPath = nullptr;
    // Sharp corners leave the path null, and drawRect then doesn't clip.
    if (mUseSharpCorners) return;
    const float w = bounds().size.width, h = bounds().size.height;
    const float r = mCornerRadius != 0 ? mCornerRadius : kDefaultCornerRadius;
    CGMutablePathRef p = CGPathCreateMutable();
    // Starts halfway up the left edge and rounds the four corners clockwise from the top left, so
    // each arc has a straight stretch on both sides to join.
    CGPathMoveToPoint(p, nullptr, 0, h / 2);
    CGPathAddArcToPoint(p, nullptr, 0, 0, w / 2, 0, r);
    CGPathAddArcToPoint(p, nullptr, w, 0, w, h / 2, r);
    CGPathAddArcToPoint(p, nullptr, w, h, w / 2, h, r);
    CGPathAddArcToPoint(p, nullptr, 0, h, 0, h / 2, r);
    CGPathCloseSubpath(p);
    mBorderPath = p;
}

// --- spinner, visibility, geometry, drawing, touches --------------------------------------

void OFImageView::showLoadingIndicator() {
    if (!mShouldShowLoadingIndicator) return;
    // An existing spinner is reused, centred again and restarted.
    if (!mLoadingView) {
        mLoadingView = NSMakeAutoreleased<UIActivityIndicatorView>(
            [](UIActivityIndicatorView* v) { return v->initWithActivityIndicatorStyle(UIActivityIndicatorViewStyleGray); });
        mLoadingView->setHidesWhenStopped(true);
        addSubview(mLoadingView.get());
    }
    const CGSize size = bounds().size;
    mLoadingView->setCenter(CGPointMake(size.width / 2, size.height / 2));
    mLoadingView->startAnimating();
}

void OFImageView::setHidden(bool hidden) {
    const bool wasHidden = isHidden();
    UIControl::setHidden(hidden);
    if (wasHidden && !hidden) setNeedsDisplay();
}

void OFImageView::setFrame(CGRect frame) {
    UIControl::setFrame(frame);
    // The computed path, frame, spinner and mark all depend on the size, so each is brought up to
    // date here.
    _recreateBorderPath();
    const CGSize size = bounds().size;
    if (mImageFrame)
        mImageFrame->setFrame(CGRectMake(-kFrameLeft, -kFrameTop, size.width + kFrameLeft + kFrameRight,
                                         size.height + kFrameTop + kFrameBottom));
    if (mLoadingView) mLoadingView->setCenter(CGPointMake(size.width / 2, size.height / 2));
    // Removed first because a view that has shrunk below 36 points gets no new mark and would
    // otherwise keep the old one.
    removeFacebookOverlay();
    if (_showsOverlayFor(mImage.get()) || (mImageFadingIn && _showsOverlayFor(mImageFadingIn.get()))) addFacebookOverlay();
}

void OFImageView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const CGRect rect = bounds();
    auto drawOne = [&](UIImage* image, float alpha) {
        // Saving and restoring the state keeps one image's clip from carrying over to the next.
        CGContextSaveGState(context);
        if (mBorderPath) {
            CGContextBeginPath(context);
            CGContextAddPath(context, mBorderPath);
            CGContextClip(context);
        }
        if (mShouldScaleImageToFillRect) {
            image->drawInRect(rect, kCGBlendModeNormal, alpha);
        } else {
            // Unscaled images are centred: one 20 points wide in a 50-point view starts at 15.
            const CGSize s = image->size();
            image->drawAtPoint(CGPointMake(rect.origin.x + (rect.size.width - s.width) / 2,
                                           rect.origin.y + (rect.size.height - s.height) / 2),
                               kCGBlendModeNormal, alpha);
        }
        CGContextRestoreGState(context);
    };
    if (mImage)
        drawOne(mImage.get(), 1);
    else
        CGContextClearRect(context, rect);
    if (mImageFadingIn) drawOne(mImageFadingIn.get(), mFadingImageAlpha);
}

void OFImageView::touchesEnded(UITouchSet* touches, UIEvent* event) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    // Only a single tap counts as a press. The second tap of a quick double tap has a count of 2
    // and is passed on as cancelled, so the control doesn't act twice.
    if (touch && touch->tapCount() == 1)
        UIControl::touchesEnded(touches, event);
    else
        UIControl::touchesCancelled(touches, event);
}
