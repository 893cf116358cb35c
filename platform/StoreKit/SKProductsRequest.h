#pragma once
// Asks the store about a set of product identifiers. `start` answers at once;
// the delegate hears on a later turn of the main run loop. The request keeps
// itself alive until it has answered; `cancel` silences it.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/NSSet.h"
#include "Foundation/Ref.h"
#include "StoreKit/SKProductsRequestDelegate.h"

class SKProductsRequest : public NSObject {
    NS_CLASS(SKProductsRequest, NSObject)

    // `identifiers` holds NSString objects.
    bool initWithProductIdentifiers(NSSet* identifiers);

    SKProductsRequestDelegate* delegate() const { return delegate_; }
    void setDelegate(SKProductsRequestDelegate* delegate) { delegate_ = delegate; }
    const std::vector<std::string>& productIdentifiers() const { return identifiers_; }

    // Main thread. A second start while one is under way does nothing.
    void start();
    void cancel();
    bool isCancelled() const { return cancelled_; }

private:
    void answer();

    std::vector<std::string> identifiers_;
    SKProductsRequestDelegate* delegate_ = nullptr;  // not retained
    bool started_ = false;
    bool cancelled_ = false;
};
