#include "StoreKit/SKPayment.h"

#include "StoreKit/SKProduct.h"

NS_IMPLEMENT_CLASS(SKPayment, NSObject)

SKPayment* SKPayment::paymentWithProduct(const SKProduct* product) {
    if (!product) return nullptr;
    return paymentWithProductIdentifier(product->productIdentifier());
}

SKPayment* SKPayment::paymentWithProductIdentifier(const std::string& identifier, int quantity) {
    return NSMakeAutoreleased<SKPayment>([&](SKPayment* p) {
        p->productIdentifier_ = identifier;
        p->quantity_ = quantity < 1 ? 1 : quantity;
        return true;
    });
}
