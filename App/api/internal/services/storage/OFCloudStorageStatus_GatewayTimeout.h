/*
 * Reports code 504, for which the base's isNetworkError() and isAnyError() both answer true.
 */
#pragma once
#include "OFCloudStorageStatus_Object.h"

class OFCloudStorageStatus_GatewayTimeout : public OFCloudStorageStatus_Object {
    NS_CLASS(OFCloudStorageStatus_GatewayTimeout, OFCloudStorageStatus_Object)

    int getStatusCode() const override { return 504; }
};
