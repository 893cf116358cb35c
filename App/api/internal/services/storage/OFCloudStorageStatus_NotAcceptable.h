/*
 * Reports code 406, an error to isAnyError() but not a network error.
 */
#pragma once
#include "OFCloudStorageStatus_Object.h"

class OFCloudStorageStatus_NotAcceptable : public OFCloudStorageStatus_Object {
    NS_CLASS(OFCloudStorageStatus_NotAcceptable, OFCloudStorageStatus_Object)

    int getStatusCode() const override { return 406; }
};
