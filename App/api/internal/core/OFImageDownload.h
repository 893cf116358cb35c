#pragma once
// One picture fetched over HTTP(S) for a module of the client: the success
// invocation receives the decoded UIImage, the failure invocation nothing (a
// reply that is not an image counts as a failure). The request holds this
// object through its userInfo, so cancelling the request through its handle
// drops it and neither invocation runs.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFHTTPRequest;
class OFInvocation;
class OFRequestHandle;

class OFImageDownload : public NSObject {
    NS_CLASS(OFImageDownload, NSObject)

    // Starts the download; the handle (autoreleased, also registered under
    // the module) cancels it. A URL that is not http or https is refused: the
    // failure invocation runs and the answer is nullptr.
    static OFRequestHandle* start(const std::string& url, const NSClass* module, OFInvocation* onSuccess,
                                  OFInvocation* onFailure);

    void requestFinished(OFHTTPRequest* request);
    void requestFailed(OFHTTPRequest* request);

private:
    Ref<OFInvocation> onSuccess_;
    Ref<OFInvocation> onFailure_;
};
