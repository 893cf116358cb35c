#pragma once
// A request to buy a quantity of one product.
#include <string>

#include "Foundation/NSObject.h"

class SKProduct;

class SKPayment : public NSObject {
    NS_CLASS(SKPayment, NSObject)

    // Autoreleased; one of the product (nullptr for a null product).
    static SKPayment* paymentWithProduct(const SKProduct* product);
    static SKPayment* paymentWithProductIdentifier(const std::string& identifier, int quantity = 1);

    const std::string& productIdentifier() const { return productIdentifier_; }
    int quantity() const { return quantity_; }

private:
    std::string productIdentifier_;
    int quantity_ = 1;
};
