#pragma once
// What a products request tells its delegate, on the main run loop: either a
// response and then the end, or a failure.
class NSError;
class SKProductsRequest;
class SKProductsResponse;

class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(SKProductsRequest* request, SKProductsResponse* response) = 0;
    virtual void requestDidFinish(SKProductsRequest*) {}
    virtual void requestDidFailWithError(SKProductsRequest*, NSError*) {}
};
