#pragma once
// The game's side of cloud storage: upload a blob under a key, fetch it
// back, list the player's keys. Outcomes reach the one delegate of the
// process; clearing it cancels the class's requests.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSData;
class OFCloudStorageStatus_Object;
class OFPaginatedSeries;
class OFRequestHandle;

class OFCloudStorageDelegate {
public:
    virtual ~OFCloudStorageDelegate() = default;
    virtual void didUpload() {}
    // The status code: 406 bad key or no blob, 507 too large, 404 refused, 504 no answer.
    virtual void didFailUpload(int) {}
    // nullptr when the stored bytes could not be read.
    virtual void didDownloadData(NSData*) {}
    virtual void didFailDownloadData(int) {}
    virtual void didDownloadKeysForCurrentUser(const std::vector<std::string>&) {}
    virtual void didFailDownloadKeysForCurrentUser() {}
};

// Class methods only; the class is the module its requests are registered under.
class OFCloudStorage : public NSObject {
    NS_CLASS(OFCloudStorage, NSObject)

    // nullptr when refused locally (the failure reaches the delegate all the same).
    static OFRequestHandle* upload(NSData* data, const std::string& key);
    static OFRequestHandle* downloadDataWithKey(const std::string& key);
    static OFRequestHandle* downloadKeysForCurrentUser();

    static void setDelegate(OFCloudStorageDelegate* delegate);
    static OFCloudStorageDelegate* delegate();

    // The invocations' targets (on the one shared object).
    void _uploadSuccess();
    void _uploadFail(OFCloudStorageStatus_Object* status);
    void _downloadSuccess(NSData* data);
    void _downloadFail(OFCloudStorageStatus_Object* status);
    void _downloadKeysForCurrentUserSuccess(OFPaginatedSeries* series);
    void _downloadKeysForCurrentUserFail();

private:
    static OFCloudStorage* shared();
    static OFRequestHandle* registered(OFRequestHandle* handle);
};
