#pragma once
// The queue of payments with the store. Payments, restores and finishing are
// asked for on the main thread and answered to the observers on later turns
// of the main run loop, never during the call.
//
// Transactions stay on the queue until finished, also across launches: the
// unfinished ones are kept in Library/StoreKit/transactions.plist, and when the
// first observer joins the queue of a new launch they are delivered to it
// again; those that were still purchasing then settle as the store says.
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "StoreKit/SKPayment.h"
#include "StoreKit/SKPaymentTransaction.h"
#include "StoreKit/SKPaymentTransactionObserver.h"

class SKPaymentQueue : public NSObject {
    NS_CLASS(SKPaymentQueue, NSObject)

    // Made on first use, reading the unfinished transactions of earlier launches.
    static SKPaymentQueue* defaultQueue();
    // The catalogue's "PaymentsEnabled".
    static bool canMakePayments();

    // Observers are not retained: one removes itself before it goes.
    void addTransactionObserver(SKPaymentTransactionObserver* observer);
    void removeTransactionObserver(SKPaymentTransactionObserver* observer);

    void addPayment(SKPayment* payment);
    // Takes a settled transaction off the queue; one still purchasing stays (logged).
    void finishTransaction(SKPaymentTransaction* transaction);
    void restoreCompletedTransactions();

    // The unfinished transactions (SKPaymentTransaction), oldest first (autoreleased).
    NSArray* transactions() const;

    // A new launch, as far as the store goes: the default queue is dropped
    // (its pending answers still arrive), and the next defaultQueue reads the
    // file again. Tests.
    static void relaunch();
    static std::string transactionsFile();
    // Called after a purchase is recorded and before its transaction is, so
    // that a test can kill the process between the two files.
    static std::function<void()>& betweenRecordsHook();

private:
    void load();
    bool persist() const;
    void notifyUpdated(std::vector<Ref<SKPaymentTransaction>> transactions);
    void settle(SKPaymentTransaction* transaction);
    // Runs `call` for each observer, on a later turn of the main run loop.
    void post(std::function<void(SKPaymentTransactionObserver*)> call);

    std::vector<SKPaymentTransactionObserver*> observers_;
    std::vector<Ref<SKPaymentTransaction>> transactions_;
    bool launchDelivered_ = false;
};
