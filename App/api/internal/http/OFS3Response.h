#pragma once
// The reply to a stored-blob download: bytes, the caller's value and the status code.
#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFS3Response : public NSObject {
    NS_CLASS(OFS3Response, NSObject)

    bool initWithData(NSData* data, NSObject* userParam, int statusCode);
    static OFS3Response* responseWithData(NSData* data, NSObject* userParam, int statusCode);
    NSData* data() const { return data_; }
    NSObject* userParam() const { return userParam_; }
    int statusCode() const { return statusCode_; }

private:
    Ref<NSData> data_;
    Ref<NSObject> userParam_;
    int statusCode_ = 0;
};
