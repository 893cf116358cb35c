/*
 * Carries one image fetch from start to a single answer for the view that asked. downloadForView
 * ties a new object to the view and starts the fetch, whose two selectors lead back here and on to
 * the view. Cancelling, or an answer, clears both the view and the handle, so a second reply goes
 * nowhere.
 */
#include "OFImageViewDownload.h"

#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFRequestHandle.h"
#include "UIKit/UIImage.h"
#include "OFImageFetchInterim.h"

NS_IMPLEMENT_CLASS(OFImageViewDownload, NSObject,
                   cls.method("_imageDownloaded:", &OFImageViewDownload::imageDownloaded);
                   cls.method("_imageDownloadFailed", &OFImageViewDownload::imageDownloadFailed);)

OFImageViewDownload* OFImageViewDownload::downloadForView(OFImageView* view, const std::string& url) {
    auto* d = NSCreate<OFImageViewDownload>();
    // Set before start, because a fetch that answers at once already needs the view.
    d->mView = view;
    d->start(url);
    return d;
}

OFImageViewDownload::~OFImageViewDownload() { cancel(); }

void OFImageViewDownload::start(const std::string& url) {
    // Keeps this object alive through the call: mHandle is still written after an immediate answer
    // has run.
    Ref<OFImageViewDownload> keep(this);
    OFInvocation* onSuccess = OFInvocation::invocationForTarget(this, sel("_imageDownloaded:"));
    OFInvocation* onFailure = OFInvocation::invocationForTarget(this, sel("_imageDownloadFailed"));
    mHandle = OFImageFetchInterim::getImageFromUrl(url, OFImageView::staticClass(), onSuccess, onFailure);
}

void OFImageViewDownload::cancel() {
    mView = nullptr;
    if (Ref<OFRequestHandle> h = mHandle) {
        // Cleared before the cancel call, so a nested cancel finds no handle.
        mHandle = nullptr;
        h->cancel();
    }
}

void OFImageViewDownload::imageDownloaded(NSObject* image) {
    OFImageView* view = mView;
    // Both members are cleared first because the view may drop this download or start another
    // during its callback; no member is touched afterwards.
    mView = nullptr;
    mHandle = nullptr;
    if (view) view->_imageDownloaded(NSCast<UIImage>(image));
}

void OFImageViewDownload::imageDownloadFailed() {
    OFImageView* view = mView;
    mView = nullptr;
    mHandle = nullptr;
    if (view) view->_imageDownloadFailed();
}
