#pragma once
// The store's answer to a products request: the products it knows, in the
// order of its catalogue, and the identifiers it does not know.
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class SKProductsResponse : public NSObject {
    NS_CLASS(SKProductsResponse, NSObject)

    // Autoreleased; `products` holds SKProduct objects.
    static SKProductsResponse* responseWithProducts(NSArray* products, std::vector<std::string> invalidIdentifiers);

    NSArray* products() const { return products_.get(); }
    const std::vector<std::string>& invalidProductIdentifiers() const { return invalid_; }

private:
    Ref<NSArray> products_;
    std::vector<std::string> invalid_;
};
