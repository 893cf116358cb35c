/*
 * Reports code 507, which isAnyError() counts as an error but isNetworkError() does not.
 */
#pragma once
#include "OFCloudStorageStatus_Object.h"

class OFCloudStorageStatus_InsufficientStorage : public OFCloudStorageStatus_Object {
    NS_CLASS(OFCloudStorageStatus_InsufficientStorage, OFCloudStorageStatus_Object)

    int getStatusCode() const override { return 507; }
};
