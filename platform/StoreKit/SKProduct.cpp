#include "StoreKit/SKProduct.h"

NS_IMPLEMENT_CLASS(SKProduct, NSObject)

SKProduct* SKProduct::productWithIdentifier(const std::string& identifier, const std::string& title,
                                            const std::string& description, NSNumber* price, NSLocale* priceLocale) {
    return NSMakeAutoreleased<SKProduct>([&](SKProduct* p) {
        p->productIdentifier_ = identifier;
        p->localizedTitle_ = title;
        p->localizedDescription_ = description;
        p->price_ = price;
        p->priceLocale_ = priceLocale;
        return true;
    });
}

std::string SKProduct::description() const { return "<SKProduct " + productIdentifier_ + ">"; }
