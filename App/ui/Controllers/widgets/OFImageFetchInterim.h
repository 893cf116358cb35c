#pragma once
// The client's image fetch as the image view uses it, until the client's own
// entry point (VuzoVedev) is in place: a cache hit answers at once, else an
// HTTP request whose outcome is stored in the cache and handed on.
#include <string>

#include "Foundation/NSObject.h"

class OFInvocation;
class OFRequestHandle;

class OFImageFetchInterim : public NSObject {
    NS_CLASS(OFImageFetchInterim, NSObject)

    // nullptr when answered at once (empty URL, cache hit).
    static OFRequestHandle* getImageFromUrl(const std::string& url, NSClass* module, OFInvocation* onSuccess,
                                            OFInvocation* onFailure);

    void imageLoadingSuccess(NSObject* request);
    void imageLoadingFailed(NSObject* request);
};
