#pragma once
// The player's small blobs stored on the server under keys of the game's
// choosing, the key list, and the compression the storage transfers use.
// A service singleton: initializeService at start-up, shutdownService at shutdown.
#include <string>

#include "Foundation/Ref.h"
#include "OFService.h"

class NSData;
#include "OFCloudStorageStatus_Object.h"
class OFOAuthAPIRequestLoader;
class OFS3Response;
class OFS3UploadParameters;

class OFCloudStorageService : public OFService {
    NS_CLASS(OFCloudStorageService, OFService)
    OF_SERVICE(OFCloudStorageService)

    // What one upload may hold, serialized.
    static constexpr std::size_t kMaxBlobSize = 262144;

    bool init() override;
    void populateKnownResourceMap(OFResourceMap& map) override;

    static void disableCompression();
    static void enableVeboseCompression();
    static void useLegacyHeaderlessCompression();
    // The three switches of the running service: off when it starts (so
    // compression is on), set once by the client's start-up; a call without
    // a running service does nothing and reads as off.
    static bool isCompressionDisabled();
    static bool isVerboseCompression();
    static bool isLegacyHeaderlessCompression();
    static bool isCompressionEnabled() { return !isCompressionDisabled(); }

    // A letter first, then letters, digits, '_' and '-' (ASCII only).
    static bool keyIsValid(const std::string& key);
    static bool charIsAlpha(char16_t c);
    static bool charIsNum(char16_t c);
    static bool charIsPunctAllowedInKey(char16_t c);

    // Refusals (no blob, too large, a bad key) run the failure invocation at
    // once with a status object and answer nullptr; the size is checked
    // before the key. Failure receives an OFCloudStorageStatus_Object.
    static OFRequestHandle* uploadBlob(NSData* blob, const std::string& key, OFInvocation* onSuccess,
                                       OFInvocation* onFailure);
    // Success receives the blob's bytes (nullptr when they cannot be read).
    static OFRequestHandle* downloadBlobWithKey(const std::string& key, OFInvocation* onSuccess,
                                                OFInvocation* onFailure);
    // Success receives a series of OFCloudStorageBlob.
    static OFRequestHandle* getIndex(OFInvocation* onSuccess, OFInvocation* onFailure);

    // The storage transfers' forms: headered, or a bare zlib stream in the
    // legacy mode; nullptr for nothing to work on or a broken stream.
    static NSData* compressBlob(NSData* blob);
    static NSData* uncompressBlob(NSData* blob);

    // Posts the blob (compressed when compression is on) with the server's
    // pre-signed form to the form's action URL. No action or no blob: logged,
    // and neither invocation runs. Success and failure receive an
    // OFS3Response carrying userData (failure: without data).
    static void uploadS3Blob(NSData* blob, OFS3UploadParameters* parameters, NSObject* userData,
                             OFInvocation* onSuccess, OFInvocation* onFailure);
    static void uploadS3Blob(NSData* blob, OFS3UploadParameters* parameters, OFInvocation* onSuccess,
                             OFInvocation* onFailure) {
        uploadS3Blob(blob, parameters, nullptr, onSuccess, onFailure);
    }
    // Fetches a stored blob by URL; success receives an OFS3Response whose
    // data is unpacked when compression is on (nullptr when it cannot be).
    static OFRequestHandle* downloadS3Blob(const std::string& url, NSObject* userData, OFInvocation* onSuccess,
                                           OFInvocation* onFailure);
    static OFRequestHandle* downloadS3Blob(const std::string& url, OFInvocation* onSuccess, OFInvocation* onFailure) {
        return downloadS3Blob(url, nullptr, onSuccess, onFailure);
    }

    OFCloudStorageStatus_Object* getStatusObject_Ok() const { return mOk; }
    OFCloudStorageStatus_Object* getStatusObject_NotAcceptable() const { return mNotAcceptable; }
    OFCloudStorageStatus_Object* getStatusObject_NotFound() const { return mNotFound; }
    OFCloudStorageStatus_Object* getStatusObject_GatewayTimeout() const { return mGatewayTimeout; }
    OFCloudStorageStatus_Object* getStatusObject_InsufficientStorage() const { return mInsufficientStorage; }

    // The chained handlers (on the caller's thread).
    void onBlobDownloaded(OFOAuthAPIRequestLoader* loader, OFInvocation* next);
    void onDownloadFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next);
    void onUploadFailure(OFOAuthAPIRequestLoader* loader, OFInvocation* next);
    void onS3BlobDownloaded(OFS3Response* response, OFInvocation* next);

private:
    // The status a failed transfer reports; `uploading` tells 507 apart.
    OFCloudStorageStatus_Object* statusForLoader(OFOAuthAPIRequestLoader* loader, bool uploading) const;

    bool mCompressionDisabled = false, mVerbose = false, mHeaderless = false;
    Ref<OFCloudStorageStatus_Object> mOk, mNotAcceptable, mNotFound, mGatewayTimeout, mInsufficientStorage;
};
