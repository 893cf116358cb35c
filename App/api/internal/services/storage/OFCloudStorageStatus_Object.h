#pragma once
// The outcome of a key-addressed cloud storage operation, as an HTTP-like
// code: the base answers 0, each subclass its own code.
#include "Foundation/NSObject.h"

class OFCloudStorageStatus_Object : public NSObject {
    NS_CLASS(OFCloudStorageStatus_Object, NSObject)

    virtual int getStatusCode() const { return 0; }
    bool isAnyError() const { return getStatusCode() != 200; }
    bool isNetworkError() const { return getStatusCode() == 504; }
};
