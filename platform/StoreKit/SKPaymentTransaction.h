#pragma once
// One payment's passage through the store: purchasing, then purchased,
// failed (with the store's error) or, for a restore, restored (with the
// transaction it restores).
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "StoreKit/SKPayment.h"

enum SKPaymentTransactionState {
    SKPaymentTransactionStatePurchasing = 0,
    SKPaymentTransactionStatePurchased = 1,
    SKPaymentTransactionStateFailed = 2,
    SKPaymentTransactionStateRestored = 3,
};

// The store's error domain and codes.
extern const char* const SKErrorDomain;
enum SKErrorCode {
    SKErrorUnknown = 0,
    SKErrorClientInvalid = 1,
    SKErrorPaymentCancelled = 2,
    SKErrorPaymentInvalid = 3,
    SKErrorPaymentNotAllowed = 4,
};

class SKPaymentTransaction : public NSObject {
    NS_CLASS(SKPaymentTransaction, NSObject)

    // Autoreleased.
    static SKPaymentTransaction* transactionWithPayment(SKPayment* payment, const std::string& identifier);

    SKPayment* payment() const { return payment_.get(); }
    int transactionState() const { return state_; }
    // Only a failed transaction has an error.
    NSError* error() const { return error_.get(); }
    // Only a restored transaction has one: the purchase it restores.
    SKPaymentTransaction* originalTransaction() const { return original_.get(); }
    // Given by the store when the payment is added.
    const std::string& transactionIdentifier() const { return identifier_; }
    NSDate* transactionDate() const { return date_.get(); }

    // --- what the store sets
    void setTransactionState(int state) { state_ = state; }
    void setError(NSError* error) { error_ = error; }
    void setOriginalTransaction(SKPaymentTransaction* original) { original_ = original; }
    void setTransactionDate(NSDate* date) { date_ = date; }

    std::string description() const override;

private:
    Ref<SKPayment> payment_;
    int state_ = SKPaymentTransactionStatePurchasing;
    Ref<NSError> error_;
    Ref<SKPaymentTransaction> original_;
    std::string identifier_;
    Ref<NSDate> date_;
};
