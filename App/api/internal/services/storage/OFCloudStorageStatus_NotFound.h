/*
 * Reports code 404, an error to isAnyError() but not a network error.
 */
#pragma once
#include "OFCloudStorageStatus_Object.h"

class OFCloudStorageStatus_NotFound : public OFCloudStorageStatus_Object {
    NS_CLASS(OFCloudStorageStatus_NotFound, OFCloudStorageStatus_Object)

    int getStatusCode() const override { return 404; }
};
