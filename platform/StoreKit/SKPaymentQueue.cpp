#include "StoreKit/SKPaymentQueue.h"

#include <algorithm>

#include "Foundation/NSClock.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "StoreKit/SKStore.h"

NS_IMPLEMENT_CLASS(SKPaymentQueue, NSObject)

namespace {
SKPaymentQueue* g_queue = nullptr;

NSArray* arrayOf(const std::vector<Ref<SKPaymentTransaction>>& list) {
    NSMutableArray* a = NSMutableArray::array();
    for (const auto& t : list) a->addObject(t.get());
    return a;
}

NSDictionary* transactionRecord(SKPaymentTransaction* t) {
    SKPaymentTransaction* o = t->originalTransaction();
    NSError* e = t->error();
    return NSDictionary::dictionaryWithEntries({
        {"transactionIdentifier", NSString::stringWithString(t->transactionIdentifier())},
        {"productIdentifier", NSString::stringWithString(t->payment()->productIdentifier())},
        {"quantity", NSNumber::numberWithInt(t->payment()->quantity())},
        {"state", NSNumber::numberWithInt(t->transactionState())},
        {"date", NSNumber::numberWithDouble(t->transactionDate() ? t->transactionDate()->timeIntervalSince1970() : 0)},
        {"errorCode", NSNumber::numberWithLongLong(e ? e->code() : 0)},
        {"errorDescription", NSString::stringWithString(e ? e->localizedDescription() : "")},
        {"originalIdentifier", NSString::stringWithString(o ? o->transactionIdentifier() : "")},
    });
}

SKPaymentTransaction* transactionFromRecord(NSDictionary* r) {
    const std::string product = r->stringForKey("productIdentifier");
    const std::string id = r->stringForKey("transactionIdentifier");
    const int state = r->intForKey("state");
    if (product.empty() || id.empty() || state < SKPaymentTransactionStatePurchasing ||
        state > SKPaymentTransactionStateRestored)
        return nullptr;
    auto* t = SKPaymentTransaction::transactionWithPayment(
        SKPayment::paymentWithProductIdentifier(product, r->intForKey("quantity")), id);
    t->setTransactionState(state);
    t->setTransactionDate(NSDate::dateWithTimeIntervalSince1970(r->doubleForKey("date")));
    if (state == SKPaymentTransactionStateFailed)
        t->setError(SKStore::error(r->intForKey("errorCode"), r->stringForKey("errorDescription")));
    if (state == SKPaymentTransactionStateRestored) {
        auto* original = SKPaymentTransaction::transactionWithPayment(t->payment(), r->stringForKey("originalIdentifier"));
        original->setTransactionState(SKPaymentTransactionStatePurchased);
        t->setOriginalTransaction(original);
    }
    return t;
}
}  // namespace

SKPaymentQueue* SKPaymentQueue::defaultQueue() {
    if (!g_queue) {
        g_queue = new SKPaymentQueue();
        g_queue->load();
    }
    return g_queue;
}

void SKPaymentQueue::relaunch() {
    if (g_queue) g_queue->release();
    g_queue = nullptr;
}

bool SKPaymentQueue::canMakePayments() { return SKStore::defaultStore()->paymentsEnabled(); }

std::string SKPaymentQueue::transactionsFile() { return SKStore::storeDirectory() + "/transactions.plist"; }

void SKPaymentQueue::load() {
    const std::string path = transactionsFile();
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path)) return;
    std::string error;
    auto* list = NSCast<NSArray>(NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error));
    if (!list) {
        // Kept aside, not lost: the purchases in it may still be owed.
        NSLog("SKPaymentQueue: %s cannot be read (%s), moved to %s.corrupt", path, error, path);
        NSFileManager::defaultManager()->removeItemAtPath(path + ".corrupt");
        NSFileManager::defaultManager()->moveItemAtPath(path, path + ".corrupt");
        return;
    }
    for (NSObject* value : *list) {
        auto* record = NSCast<NSDictionary>(value);
        SKPaymentTransaction* t = record ? transactionFromRecord(record) : nullptr;
        if (t) transactions_.emplace_back(t);
        else NSLog("SKPaymentQueue: a transaction in %s is damaged, left out", path);
    }
}

std::function<void()>& SKPaymentQueue::betweenRecordsHook() {
    static std::function<void()> hook;
    return hook;
}

bool SKPaymentQueue::persist() const {
    NSMutableArray* list = NSMutableArray::array();
    for (const auto& t : transactions_) list->addObject(transactionRecord(t));
    NSFileManager::defaultManager()->createDirectoryAtPath(SKStore::storeDirectory(), true);
    std::string error;
    if (NSPropertyListSerialization::writePropertyListToFile(list, transactionsFile(), true, &error)) return true;
    NSLog("SKPaymentQueue: cannot keep the transactions in %s: %s", transactionsFile(), error);
    return false;
}

void SKPaymentQueue::post(std::function<void(SKPaymentTransactionObserver*)> call) {
    Ref<SKPaymentQueue> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep, call = std::move(call)] {
        // An observer removed meanwhile is not called.
        const std::vector<SKPaymentTransactionObserver*> observers = keep->observers_;
        for (SKPaymentTransactionObserver* o : observers)
            if (std::find(keep->observers_.begin(), keep->observers_.end(), o) != keep->observers_.end()) call(o);
    });
}

void SKPaymentQueue::notifyUpdated(std::vector<Ref<SKPaymentTransaction>> list) {
    if (list.empty()) return;
    Ref<NSArray> array(arrayOf(list));
    post([this, array](SKPaymentTransactionObserver* o) { o->paymentQueueUpdatedTransactions(this, array); });
}

void SKPaymentQueue::addTransactionObserver(SKPaymentTransactionObserver* observer) {
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
    observers_.push_back(observer);
    if (launchDelivered_) return;
    launchDelivered_ = true;
    // What earlier launches left: delivered again, and the payments still
    // pending then settle.
    const std::vector<Ref<SKPaymentTransaction>> left = transactions_;
    notifyUpdated(left);
    Ref<SKPaymentQueue> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep, left] {
        for (const auto& t : left) keep->settle(t);
    });
}

void SKPaymentQueue::removeTransactionObserver(SKPaymentTransactionObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void SKPaymentQueue::addPayment(SKPayment* payment) {
    if (!payment) return;
    SKStore* store = SKStore::defaultStore();
    Ref<SKPaymentTransaction> t(SKPaymentTransaction::transactionWithPayment(payment, store->nextTransactionIdentifier()));
    t->setTransactionDate(NSDate::dateWithTimeIntervalSince1970(NSClock::now()));
    transactions_.push_back(t);
    if (!persist()) {
        // A payment that cannot be kept across launches is not made.
        t->setTransactionState(SKPaymentTransactionStateFailed);
        t->setError(SKStore::error(SKErrorUnknown, "The payment cannot be recorded on this device."));
        notifyUpdated({t});
        return;
    }
    notifyUpdated({t});
    Ref<SKPaymentQueue> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep, t] { keep->settle(t); });
}

void SKPaymentQueue::settle(SKPaymentTransaction* t) {
    if (t->transactionState() != SKPaymentTransactionStatePurchasing) return;
    if (std::find(transactions_.begin(), transactions_.end(), t) == transactions_.end()) return;
    SKStore* store = SKStore::defaultStore();
    const std::string& product = t->payment()->productIdentifier();
    SKStore::Outcome outcome = store->outcomeForProduct(product);
    if (!store->isReachable()) outcome = SKStore::Outcome::unreachable();
    else if (!store->paymentsEnabled())
        outcome = SKStore::Outcome::failed(SKErrorPaymentNotAllowed, "Payments are not allowed on this device.");
    else if (!store->productWithIdentifier(product))
        outcome = SKStore::Outcome::failed(SKErrorPaymentInvalid, "The product \"" + product + "\" is not in the store.");
    if (outcome.state == SKPaymentTransactionStatePurchasing) return;
    // A purchase is recorded first, then its transaction: a launch killed in
    // between finds the transaction still purchasing and settles it again,
    // and the purchase record, kept once per transaction, is not doubled.
    if (outcome.state == SKPaymentTransactionStatePurchased &&
        !store->recordPurchase(product, t->transactionIdentifier()))
        outcome = SKStore::Outcome::failed(SKErrorUnknown, "The purchase cannot be recorded on this device.");
    else if (outcome.state == SKPaymentTransactionStatePurchased && betweenRecordsHook())
        betweenRecordsHook()();
    t->setTransactionState(outcome.state);
    t->setTransactionDate(NSDate::dateWithTimeIntervalSince1970(NSClock::now()));
    if (outcome.state == SKPaymentTransactionStateFailed) t->setError(SKStore::error(outcome.code, outcome.description));
    if (!persist() && outcome.state == SKPaymentTransactionStatePurchased) {
        // Not reported as bought while its transaction is not kept: the file
        // still holds it purchasing, so the next launch settles and delivers it.
        t->setTransactionState(SKPaymentTransactionStatePurchasing);
        NSLog("SKPaymentQueue: the purchase of %s is kept purchasing until its transaction can be recorded", product);
        return;
    }
    notifyUpdated({Ref<SKPaymentTransaction>(t)});
}

void SKPaymentQueue::finishTransaction(SKPaymentTransaction* transaction) {
    auto it = std::find(transactions_.begin(), transactions_.end(), transaction);
    if (it == transactions_.end()) return;
    if (transaction->transactionState() == SKPaymentTransactionStatePurchasing) {
        NSLog("SKPaymentQueue: %@ is still purchasing and cannot be finished", transaction);
        return;
    }
    Ref<SKPaymentTransaction> done = *it;
    transactions_.erase(it);
    persist();
    Ref<NSArray> array(arrayOf({done}));
    post([this, array](SKPaymentTransactionObserver* o) { o->paymentQueueRemovedTransactions(this, array); });
}

void SKPaymentQueue::restoreCompletedTransactions() {
    Ref<SKPaymentQueue> keep(this);
    NSRunLoop::mainRunLoop()->perform([keep] {
        SKStore* store = SKStore::defaultStore();
        Ref<NSError> error = store->restoreError();
        if (!error && !store->isReachable()) error = SKStore::unreachableError();
        if (error) {
            keep->post([q = keep.get(), error](SKPaymentTransactionObserver* o) {
                o->paymentQueueRestoreCompletedTransactionsFailedWithError(q, error);
            });
            return;
        }
        std::vector<Ref<SKPaymentTransaction>> restored;
        for (const auto& [product, originalId] : store->restorableProducts()) {
            SKPayment* payment = SKPayment::paymentWithProductIdentifier(product);
            auto* original = SKPaymentTransaction::transactionWithPayment(payment, originalId);
            original->setTransactionState(SKPaymentTransactionStatePurchased);
            Ref<SKPaymentTransaction> t(SKPaymentTransaction::transactionWithPayment(payment, store->nextTransactionIdentifier()));
            t->setTransactionState(SKPaymentTransactionStateRestored);
            t->setTransactionDate(NSDate::dateWithTimeIntervalSince1970(NSClock::now()));
            t->setOriginalTransaction(original);
            keep->transactions_.push_back(t);
            restored.push_back(t);
        }
        if (!restored.empty()) keep->persist();
        keep->notifyUpdated(restored);
        keep->post([q = keep.get()](SKPaymentTransactionObserver* o) {
            o->paymentQueueRestoreCompletedTransactionsFinished(q);
        });
    });
}

NSArray* SKPaymentQueue::transactions() const { return arrayOf(transactions_); }
