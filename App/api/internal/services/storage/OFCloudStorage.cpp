/*
 * Passes the game's cloud storage calls to OFCloudStorageService and reports how they end to a
 * single delegate. Each call targets the shared object with a success and a failure invocation and
 * registers the returned handle under this class, so that all of them can be cancelled together.
 * The handlers look the delegate up when they run, so an outcome goes to whichever delegate is set
 * at that moment.
 */
#include "OFCloudStorage.h"

#include <atomic>

#include "Foundation/NSData.h"
#include "OFCloudStorageBlob.h"
#include "OFCloudStorageService.h"
#include "OFCloudStorageStatus_Object.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFRequestHandle.h"
#include "OFRequestHandlesForModule.h"

NS_IMPLEMENT_CLASS(OFCloudStorage, NSObject,
                   cls.method("_uploadSuccess", &OFCloudStorage::_uploadSuccess);
                   cls.method("_uploadFail:", &OFCloudStorage::_uploadFail);
                   cls.method("_downloadSuccess:", &OFCloudStorage::_downloadSuccess);
                   cls.method("_downloadFail:", &OFCloudStorage::_downloadFail);
                   cls.method("_downloadKeysForCurrentUserSuccess:", &OFCloudStorage::_downloadKeysForCurrentUserSuccess);
                   cls.method("_downloadKeysForCurrentUserFail", &OFCloudStorage::_downloadKeysForCurrentUserFail);)

namespace {
// Not owned: whoever sets a delegate must clear it before destroying it.
std::atomic<OFCloudStorageDelegate*> g_cloudStorageDelegate{nullptr};
}

OFCloudStorage* OFCloudStorage::shared() {
    // Lives for the process: invocations hold it while requests run.
    static OFCloudStorage* one = NSMake<OFCloudStorage>([](OFCloudStorage* c) { return c->init(); });
    return one;
}

// A request started without passing through here would not be reached by the cancel in
// setDelegate.
OFRequestHandle* OFCloudStorage::registered(OFRequestHandle* handle) {
    OFRequestHandlesForModule::addHandle(handle, staticClass());
    return handle;
}

void OFCloudStorage::setDelegate(OFCloudStorageDelegate* delegate) {
    g_cloudStorageDelegate = delegate;
    // The pointer is cleared before the cancel, so a handler that runs because of the cancel finds
    // no delegate to call. Swapping one delegate for another cancels nothing, and the new one
    // receives the outcomes still to come.
    if (!delegate) OFRequestHandlesForModule::cancelAllRequestsForModule(staticClass());
}

OFCloudStorageDelegate* OFCloudStorage::delegate() { return g_cloudStorageDelegate; }

// The success selector has no colon because _uploadSuccess takes no argument, while the failure
// handler receives a status object.
OFRequestHandle* OFCloudStorage::upload(NSData* data, const std::string& key) {
    OFCloudStorage* self = shared();
    return registered(OFCloudStorageService::uploadBlob(data, key,
                                                        OFInvocation::invocationForTarget(self, sel("_uploadSuccess")),
                                                        OFInvocation::invocationForTarget(self, sel("_uploadFail:"))));
}

OFRequestHandle* OFCloudStorage::downloadDataWithKey(const std::string& key) {
    OFCloudStorage* self = shared();
    return registered(OFCloudStorageService::downloadBlobWithKey(
        key, OFInvocation::invocationForTarget(self, sel("_downloadSuccess:")),
        OFInvocation::invocationForTarget(self, sel("_downloadFail:"))));
}

OFRequestHandle* OFCloudStorage::downloadKeysForCurrentUser() {
    OFCloudStorage* self = shared();
    return registered(OFCloudStorageService::getIndex(
        OFInvocation::invocationForTarget(self, sel("_downloadKeysForCurrentUserSuccess:")),
        OFInvocation::invocationForTarget(self, sel("_downloadKeysForCurrentUserFail"))));
}

namespace {
// A failure without a status object (no running service) reads as no answer.
int codeOf(OFCloudStorageStatus_Object* status) { return status ? status->getStatusCode() : 504; }
}  // namespace

void OFCloudStorage::_uploadSuccess() {
    if (auto* d = delegate()) d->didUpload();
}
void OFCloudStorage::_uploadFail(OFCloudStorageStatus_Object* status) {
    if (auto* d = delegate()) d->didFailUpload(codeOf(status));
}
void OFCloudStorage::_downloadSuccess(NSData* data) {
    if (auto* d = delegate()) d->didDownloadData(data);
}
void OFCloudStorage::_downloadFail(OFCloudStorageStatus_Object* status) {
    if (auto* d = delegate()) d->didFailDownloadData(codeOf(status));
}

// Collects the key of each OFCloudStorageBlob in the reply and skips other objects. A missing
// reply and a reply without keys both end as a failure, so didDownloadKeysForCurrentUser never
// gets an empty list.
void OFCloudStorage::_downloadKeysForCurrentUserSuccess(OFPaginatedSeries* series) {
    std::vector<std::string> keys;
    if (series)
        for (NSObject* o : *series->objects())
            if (auto* blob = dynamic_cast<OFCloudStorageBlob*>(o)) keys.push_back(blob->keyStr());
    if (keys.empty()) {
        _downloadKeysForCurrentUserFail();
        return;
    }
    if (auto* d = delegate()) d->didDownloadKeysForCurrentUser(keys);
}

void OFCloudStorage::_downloadKeysForCurrentUserFail() {
    if (auto* d = delegate()) d->didFailDownloadKeysForCurrentUser();
}
