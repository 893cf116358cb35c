/*
 * Carries the owner's id and the key name of one stored blob, but not the blob's bytes; those are
 * fetched separately by key.
 */
#pragma once
// One key the signed-in player has stored ("cloud_store").
#include <string>

#include "OFResource.h"

class OFCloudStorageBlob : public OFResource {
    NS_CLASS(OFCloudStorageBlob, OFResource)

    static std::string getResourceName() { return "cloud_store"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_cloud_storage_blob_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    const std::string& userId() const { return mUserId; }
    void setUserId(const std::string& v) { mUserId = v; }
    const std::string& keyStr() const { return mKeyStr; }
    void setKeyStr(const std::string& v) { mKeyStr = v; }

private:
    // Both are empty until the setters named in dataDictionary fill them.
    std::string mUserId, mKeyStr;
};
