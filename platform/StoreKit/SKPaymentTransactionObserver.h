#pragma once
// What the payment queue tells its observers, on the main run loop.
class NSArray;
class NSError;
class SKPaymentQueue;

class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    // Transactions (SKPaymentTransaction) whose state changed, or that are
    // still unfinished when the observer joins the queue.
    virtual void paymentQueueUpdatedTransactions(SKPaymentQueue* queue, NSArray* transactions) = 0;
    // Transactions finished and taken off the queue.
    virtual void paymentQueueRemovedTransactions(SKPaymentQueue*, NSArray*) {}
    virtual void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue*) {}
    virtual void paymentQueueRestoreCompletedTransactionsFailedWithError(SKPaymentQueue*, NSError*) {}
};
