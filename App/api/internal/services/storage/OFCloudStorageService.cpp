/*
 * Moves blobs between the game and two stores: the API server's own, addressed by key, and S3,
 * addressed by URLs the caller supplies. Uploads are packed before sending and downloads unpacked
 * on arrival while compression is enabled. Callers' invocations are wrapped as the next call of a
 * handler here, which turns a raw loader or response into a blob or status object before passing
 * it on. Requests to the key store that are refused locally call the failure invocation at once
 * and return nullptr.
 */
#include "OFCloudStorageService.h"

#include <zlib.h>

#include <vector>

#include "Foundation/NSData.h"
#include "Network/NSHTTPURLResponse.h"
#include "OFCloudStorageBlob.h"
#include "OFCloudStorageStatus_GatewayTimeout.h"
#include "OFCloudStorageStatus_InsufficientStorage.h"
#include "OFCloudStorageStatus_NotAcceptable.h"
#include "OFCloudStorageStatus_NotFound.h"
#include "OFCloudStorageStatus_Ok.h"
#include "OFCompressableData.h"
#include "Foundation/NSMutableData.h"
#include "OFInvocationForwarder.h"
#include "OFRequestHandle.h"
#include "OFS3Response.h"
#include "OFS3UploadParameters.h"
#include "OFInvocation.h"
#include "OFLogging.h"
#include "OFOAuthAPIRequestLoader.h"
#include "OFOAuthURLResponse.h"
#include "OFProvider.h"
#include "OFQueryStringWriter.h"

NS_IMPLEMENT_CLASS(OFCloudStorageService, OFService,
                   cls.method("onBlobDownloaded:nextCall:", &OFCloudStorageService::onBlobDownloaded);
                   cls.method("onDownloadFailure:nextCall:", &OFCloudStorageService::onDownloadFailure);
                   cls.method("onUploadFailure:nextCall:", &OFCloudStorageService::onUploadFailure);
                   cls.method("onS3BlobDownloaded:nextCall:", &OFCloudStorageService::onS3BlobDownloaded);)
OF_IMPLEMENT_SERVICE(OFCloudStorageService)

bool OFCloudStorageService::init() {
    if (!OFService::init()) return false;
    // The status objects are made once here and the same ones are handed to every failure
    // invocation.
    mOk = NSCreate<OFCloudStorageStatus_Ok>();
    mNotAcceptable = NSCreate<OFCloudStorageStatus_NotAcceptable>();
    mNotFound = NSCreate<OFCloudStorageStatus_NotFound>();
    mGatewayTimeout = NSCreate<OFCloudStorageStatus_GatewayTimeout>();
    mInsufficientStorage = NSCreate<OFCloudStorageStatus_InsufficientStorage>();
    return true;
}

void OFCloudStorageService::populateKnownResourceMap(OFResourceMap& map) { addKnownResource<OFCloudStorageBlob>(map); }

// The three switches live on the service object, so calling one while there is no service changes
// nothing.
void OFCloudStorageService::disableCompression() {
    if (auto* s = sharedInstance()) s->mCompressionDisabled = true;
}
void OFCloudStorageService::enableVeboseCompression() {
    if (auto* s = sharedInstance()) s->mVerbose = true;
}
void OFCloudStorageService::useLegacyHeaderlessCompression() {
    if (auto* s = sharedInstance()) s->mHeaderless = true;
}
bool OFCloudStorageService::isCompressionDisabled() {
    auto* s = sharedInstance();
    return s && s->mCompressionDisabled;
}
bool OFCloudStorageService::isVerboseCompression() {
    auto* s = sharedInstance();
    return s && s->mVerbose;
}
bool OFCloudStorageService::isLegacyHeaderlessCompression() {
    auto* s = sharedInstance();
    return s && s->mHeaderless;
}

bool OFCloudStorageService::charIsAlpha(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool OFCloudStorageService::charIsNum(char16_t c) { return c >= '0' && c <= '9'; }
bool OFCloudStorageService::charIsPunctAllowedInKey(char16_t c) { return c == '_' || c == '-'; }

// The key must start with an ASCII letter, followed by letters, digits, '_' or '-'. "save_1"
// passes; "1save", "_save" and "my key" do not. Bytes are read as unsigned, so any part of a
// multi-byte UTF-8 character falls outside the ranges. Slashes and dots are kept out too, which
// matters because downloadBlobWithKey puts the key into a request path.
bool OFCloudStorageService::keyIsValid(const std::string& key) {
    if (key.empty() || !charIsAlpha(static_cast<unsigned char>(key[0]))) return false;
    for (unsigned char c : key)
        if (!charIsAlpha(c) && !charIsNum(c) && !charIsPunctAllowedInKey(c)) return false;
    return true;
}

OFRequestHandle* OFCloudStorageService::uploadBlob(NSData* blob, const std::string& key, OFInvocation* onSuccess,
                                                   OFInvocation* onFailure) {
    OFCloudStorageService* service = sharedInstance();
    if (!service) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    if (!blob) {
        if (onFailure) onFailure->invokeWith(service->mNotAcceptable);
        return nullptr;
    }
    if (isCompressionEnabled()) blob = OFCompressableData::serializedDataFromData(blob);
    // The limit applies to what is sent, so it is checked after packing: a blob over the limit may
    // still go if it packs small enough. A size of exactly kMaxBlobSize is accepted.
    if (blob->length() > kMaxBlobSize) {
        OFLog(kOFLogRankDiagnostic, "Cloud storage blob is too large. Blob will not be uploaded. Max size is 256k.");
        if (onFailure) onFailure->invokeWith(service->mInsufficientStorage);
        return nullptr;
    }
    if (!keyIsValid(key)) {
        OFLog(kOFLogRankDiagnostic,
              "Cloud storage key is not acceptable. Blob will not be uploaded. Key may only include characters, "
              "numbers, underscores and dashes.");
        if (onFailure) onFailure->invokeWith(service->mNotAcceptable);
        return nullptr;
    }
    OFQueryStringWriter* params = OFQueryStringWriter::writer();
    params->ioNSStringToKey("key", key);
    params->ioNSDataToKey("blob", blob);
    // The failure goes through onUploadFailure first, which turns the loader into a status object;
    // the success invocation needs no such step and is passed on directly.
    OFInvocation* failed = OFInvocation::invocationForTarget(service, sel("onUploadFailure:nextCall:"), onFailure);
    return service->postAction("/cloud_stores", params->getQueryParametersAsOFURLRequestParameters(), onSuccess,
                               failed, 0, nullptr);
}

OFRequestHandle* OFCloudStorageService::downloadBlobWithKey(const std::string& key, OFInvocation* onSuccess,
                                                            OFInvocation* onFailure) {
    OFCloudStorageService* service = sharedInstance();
    // A key that upload would refuse is refused here too, before it becomes part of the path.
    if (!service || !keyIsValid(key)) {
        if (onFailure) onFailure->invokeWith(service ? service->mNotAcceptable.get() : nullptr);
        return nullptr;
    }
    OFProvider* provider = providerForActions();
    OFInvocation* succeeded = OFInvocation::invocationForTarget(service, sel("onBlobDownloaded:nextCall:"), onSuccess);
    OFInvocation* failed = OFInvocation::invocationForTarget(service, sel("onDownloadFailure:nextCall:"), onFailure);
    if (!provider) {
        // Goes through the wrapped invocation rather than onFailure, so that onDownloadFailure
        // still chooses the status; with no loader, that is the gateway timeout.
        failed->invoke();
        return nullptr;
    }
    // The reply is the blob itself, not resources: it bypasses the reader.
    return provider->performAction("cloud_stores/" + key + ".blob", nullptr, "GET", succeeded, failed, 0, nullptr, true);
}

OFRequestHandle* OFCloudStorageService::getIndex(OFInvocation* onSuccess, OFInvocation* onFailure) {
    OFCloudStorageService* service = sharedInstance();
    if (!service) {
        if (onFailure) onFailure->invoke();
        return nullptr;
    }
    // The reply is read as resources, unlike a blob download, and both invocations are passed on
    // without a handler in between.
    return service->getAction("cloud_stores.xml", nullptr, onSuccess, onFailure, 0, nullptr);
}

void OFCloudStorageService::onBlobDownloaded(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    // A reply without data becomes an empty blob, so the unpacking step is given an object in
    // either case.
    NSData* body = loader && loader->data() ? NSData::dataWithData(loader->data()) : NSData::data();
    if (isCompressionEnabled()) body = OFCompressableData::uncompressedDataFromSerializedData(body);
    if (next) next->invokeWith(body);
}

// Without an HTTP response the result is the gateway timeout. A 507 means insufficient storage
// only when uploading; the same 507 on a download, or a 403 or 500 either way, gives mNotFound.
OFCloudStorageStatus_Object* OFCloudStorageService::statusForLoader(OFOAuthAPIRequestLoader* loader,
                                                                    bool uploading) const {
    OFOAuthURLResponse* response = loader ? loader->oauthResponse() : nullptr;
    NSHTTPURLResponse* http = response ? response->urlResponse() : nullptr;
    if (!http) return mGatewayTimeout;
    long status = http->statusCode();
    if (uploading && status == 507) return mInsufficientStorage;
    if (status == 200) return mOk;
    return mNotFound;
}

void OFCloudStorageService::onDownloadFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    if (next) next->invokeWith(statusForLoader(loader, false));
}

void OFCloudStorageService::onUploadFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next) {
    if (next) next->invokeWith(statusForLoader(loader, true));
}

// Returns nullptr for a missing or empty blob and when zlib fails, so the caller must be ready to
// keep the original. The headerless setting picks a bare zlib stream instead of the
// OFCompressableData format, and uncompressBlob must run under the same setting to read the
// result.
NSData* OFCloudStorageService::compressBlob(NSData* blob) {
    if (!blob || blob->length() == 0) {
        OFLog(kOFLogRankDiagnostic, "Trying to compress a nil or empty blob");
        return nullptr;
    }
    if (!isLegacyHeaderlessCompression()) return OFCompressableData::serializedDataFromData(blob);
    // zlib can make incompressible data slightly larger and needs room for that; twice the input
    // plus 128 is more than its worst case, for example 328 bytes for a 100-byte blob. compress
    // then overwrites outLength with the size really used, which the log line and the returned
    // data rely on.
    uLongf outLength = 128 + 2 * blob->length();
    std::vector<Bytef> out(outLength);
    if (::compress(out.data(), &outLength, static_cast<const Bytef*>(blob->bytes()), blob->length()) != Z_OK) {
        OFLog(kOFLogRankDiagnostic, "Failed to compress blob.");
        return nullptr;
    }
    // Packing 1000 bytes into 250 logs 25 percent. The check for an empty blob above also keeps
    // this division from having a zero divisor.
    if (isVerboseCompression())
        NSLog("VuzoVedev: BLOB compressed. Compressed size is %d percent of original size.",
                    int(outLength * 100 / blob->length()));
    return NSData::dataWithBytes(out.data(), outLength);
}

// The counterpart of compressBlob: it chooses the decoder by the current headerless setting, not
// by looking at the data.
NSData* OFCloudStorageService::uncompressBlob(NSData* blob) {
    if (!blob || blob->length() == 0) {
        OFLog(kOFLogRankDiagnostic, "Trying to decompress a nil or empty blob");
        return nullptr;
    }
    if (!isLegacyHeaderlessCompression()) return OFCompressableData::uncompressedDataFromSerializedData(blob);
    return OFCompressableData::inflateBounded(blob->bytes(), blob->length());
}

namespace {
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

// Posts the blob as a multipart form built from the server's upload parameters. Unlike uploadBlob
// it packs through compressBlob, so the headerless setting checked there applies. userData travels
// with the request and comes back in the response, which lets the caller tell which upload has
// ended.
void OFCloudStorageService::uploadS3Blob(NSData* blob, OFS3UploadParameters* parameters, NSObject* userData,
                                         OFInvocation* onSuccess, OFInvocation* onFailure) {
    if (!parameters || parameters->action().empty()) {
        OFLog(kOFLogRankDiagnostic, "Trying to upload a blob without a upload url");
        return;
    }
    if (!blob) {
        OFLog(kOFLogRankDiagnostic, "Trying to upload a nil blob");
        return;
    }
    if (isCompressionEnabled()) {
        // An empty blob has nothing to compress and goes as it is.
        if (NSData* packed = compressBlob(blob)) blob = packed;
    }
    // The form comes from the server: only a web address is posted to.
    OFBlobInvocationForwarder* request =
        isWebAddress(parameters->action()) ? OFBlobInvocationForwarder::blobForwarderWithString(
                                                 parameters->action(), onSuccess, onFailure, userData, true)
                                           : nullptr;
    if (!request) {
        OFLog(kOFLogRankDiagnostic, "Blob upload url is not a web address: %s", parameters->action().c_str());
        // No request was made, so the caller gets a response with no data and status 0, still
        // carrying its userData.
        if (onFailure) onFailure->invokeWith(OFS3Response::responseWithData(nullptr, userData, 0));
        return;
    }
    request->setRequestMethod("POST");
    NSData* body = parameters->createS3HttpBodyForBlob(blob);
    request->setPostBody(NSMutableData::dataWithData(body));
    // The boundary named in the header must be the one that separates the parts in the body, or
    // the receiver cannot split the form.
    request->addRequestHeader("Content-Type", "multipart/form-data;boundary=" + OFS3UploadParameters::getMultiPartBoundary());
    // Started last, once the method, body and header are in place.
    request->startAsynchronous();
}

OFRequestHandle* OFCloudStorageService::downloadS3Blob(const std::string& url, NSObject* userData,
                                                       OFInvocation* onSuccess, OFInvocation* onFailure) {
    // With a service running, the response passes through onS3BlobDownloaded to be unpacked;
    // without one, onSuccess receives it as it arrived.
    OFInvocation* unpacked = onSuccess;
    if (OFCloudStorageService* service = sharedInstance())
        unpacked = OFInvocation::invocationForTarget(service, sel("onS3BlobDownloaded:nextCall:"), onSuccess);
    OFBlobInvocationForwarder* request =
        isWebAddress(url) ? OFBlobInvocationForwarder::blobForwarderWithString(url, unpacked, onFailure, userData, true)
                          : nullptr;
    if (!request) {
        if (onFailure) onFailure->invokeWith(OFS3Response::responseWithData(nullptr, userData, 0));
        return nullptr;
    }
    request->startAsynchronous();
    // The handle wraps the running forwarder so that the caller has something to refer to the
    // download by; a refused address returns nullptr instead.
    return OFRequestHandle::requestHandle(request);
}

// Unpacks the body by building a new response that keeps the original's user data and status code.
// With compression off, or with no response, what came in is passed on unchanged.
void OFCloudStorageService::onS3BlobDownloaded(OFS3Response* response, OFInvocation* next) {
    if (response && isCompressionEnabled()) {
        NSData* data = response->data();
        // An empty body stays empty rather than turning into "no data".
        if (data && data->length() > 0) response = OFS3Response::responseWithData(uncompressBlob(data),
                                                                                   response->userParam(),
                                                                                   response->statusCode());
    }
    if (next) next->invokeWith(response);
}
