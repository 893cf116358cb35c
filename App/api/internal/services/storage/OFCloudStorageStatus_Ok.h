/*
 * Reports code 200, the one value for which isAnyError() answers false.
 */
#pragma once
#include "OFCloudStorageStatus_Object.h"

class OFCloudStorageStatus_Ok : public OFCloudStorageStatus_Object {
    NS_CLASS(OFCloudStorageStatus_Ok, OFCloudStorageStatus_Object)

    int getStatusCode() const override { return 200; }
};
