#pragma once
// What a REST request tells its caller; every method is optional.
class NSError;
class NSHTTPURLResponse;
class NSObject;
class OFFBRequest;

class OFFBRequestDelegate {
public:
    virtual ~OFFBRequestDelegate() = default;
    virtual void requestLoading(OFFBRequest*) {}
    virtual void requestDidReceiveResponse(OFFBRequest*, NSHTTPURLResponse*) {}
    virtual void requestDidFailWithError(OFFBRequest*, NSError*) {}
    // The reply's value: a dictionary, an array, a string or NSNull.
    virtual void requestDidLoad(OFFBRequest*, NSObject* /*result*/) {}
    virtual void requestWasCancelled(OFFBRequest*) {}
};
