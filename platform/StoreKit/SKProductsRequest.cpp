#include "StoreKit/SKProductsRequest.h"

#include <algorithm>

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "StoreKit/SKProduct.h"
#include "StoreKit/SKProductsResponse.h"
#include "StoreKit/SKStore.h"

NS_IMPLEMENT_CLASS(SKProductsRequest, NSObject)

bool SKProductsRequest::initWithProductIdentifiers(NSSet* identifiers) {
    if (identifiers)
        for (NSObject* value : *identifiers)
            if (auto* s = NSCast<NSString>(value)) identifiers_.push_back(s->string());
    std::sort(identifiers_.begin(), identifiers_.end());
    return true;
}

void SKProductsRequest::start() {
    if (started_ || cancelled_) return;
    started_ = true;
    Ref<SKProductsRequest> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep] { keep->answer(); });
}

void SKProductsRequest::cancel() {
    cancelled_ = true;
    delegate_ = nullptr;
}

void SKProductsRequest::answer() {
    if (cancelled_ || !delegate_) return;
    SKStore* store = SKStore::defaultStore();
    Ref<NSError> error = store->productsRequestError();
    if (!error && !store->isReachable()) error = SKStore::unreachableError();
    if (error) {
        delegate_->requestDidFailWithError(this, error);
        return;
    }
    NSMutableArray* products = NSMutableArray::array();
    for (const SKStore::Product& p : store->products())
        if (std::binary_search(identifiers_.begin(), identifiers_.end(), p.identifier))
            products->addObject(SKStore::makeProduct(p));
    std::vector<std::string> invalid;
    for (const std::string& id : identifiers_)
        if (!store->productWithIdentifier(id)) invalid.push_back(id);
    delegate_->productsRequestDidReceiveResponse(this, SKProductsResponse::responseWithProducts(products, invalid));
    if (delegate_ && !cancelled_) delegate_->requestDidFinish(this);
}
