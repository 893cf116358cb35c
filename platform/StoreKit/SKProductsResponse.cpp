#include "StoreKit/SKProductsResponse.h"

NS_IMPLEMENT_CLASS(SKProductsResponse, NSObject)

SKProductsResponse* SKProductsResponse::responseWithProducts(NSArray* products,
                                                             std::vector<std::string> invalidIdentifiers) {
    return NSMakeAutoreleased<SKProductsResponse>([&](SKProductsResponse* r) {
        r->products_ = products ? products : NSArray::array();
        r->invalid_ = std::move(invalidIdentifiers);
        return true;
    });
}
