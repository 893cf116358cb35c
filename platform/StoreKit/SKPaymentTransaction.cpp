#include "StoreKit/SKPaymentTransaction.h"

#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(SKPaymentTransaction, NSObject)

const char* const SKErrorDomain = "SKErrorDomain";

SKPaymentTransaction* SKPaymentTransaction::transactionWithPayment(SKPayment* payment, const std::string& identifier) {
    return NSMakeAutoreleased<SKPaymentTransaction>([&](SKPaymentTransaction* t) {
        t->payment_ = payment;
        t->identifier_ = identifier;
        return true;
    });
}

std::string SKPaymentTransaction::description() const {
    return NSFormat("<SKPaymentTransaction %s %s state %d>", identifier_.c_str(),
                    payment_ ? payment_->productIdentifier().c_str() : "-", state_);
}
