#pragma once
// One download of an image view, standing between the client's image fetch
// and the view. The fetch's invocations retain their target; aiming them at
// this small object instead of the view means a pending download never keeps
// a view alive, and a view that goes away (or asks for another URL) detaches
// itself, so a late reply reaches nothing.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFImageView;
class OFRequestHandle;
class UIImage;

class OFImageViewDownload : public NSObject {
    NS_CLASS(OFImageViewDownload, NSObject)

    // Autoreleased; starts the fetch of `url` for `view` (not retained).
    static OFImageViewDownload* downloadForView(OFImageView* view, const std::string& url);

    // The client's handle, nullptr when the fetch answered at once.
    OFRequestHandle* handle() const { return mHandle.get(); }
    // Cancels the fetch and forgets the view: nothing is delivered after this.
    void cancel();
    bool isAttached() const { return mView != nullptr; }

    // The fetch's outcomes (by selector).
    void imageDownloaded(NSObject* image);
    void imageDownloadFailed();

    ~OFImageViewDownload() override;

private:
    void start(const std::string& url);

    OFImageView* mView = nullptr;
    Ref<OFRequestHandle> mHandle;
};
