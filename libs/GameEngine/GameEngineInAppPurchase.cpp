/*
 * Carries a purchase from the product list to the grant. Creating the service registers the
 * products and then observes the payment queue. A product request fills the registered products
 * with the store's data, matched by identifier, and that data is what a payment is made from.
 * Queue updates are matched to a product the same way, handed to the transaction delegate or,
 * without one, to unlockProduct, and then finished. The grant records in GameEngineStorage are the
 * memory that outlasts a run.
 */
#include "GameEngineInAppPurchase.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSString.h"
#include "GameEngineBase.h"
#include "GameEngineStorage.h"
#include "StoreKit/SKProductsResponse.h"

NS_IMPLEMENT_CLASS(GameEngineInAppPurchase, NSObject)

namespace {
// A plain pointer that holds no reference: init sets it and the destructor clears it.
GameEngineInAppPurchase* g_inAppPurchase = nullptr;

// One key per transaction: identifier "42" gives "InAppGranted_42". Buying a consumable again
// brings a new identifier, so it is granted again, while the same transaction delivered twice
// finds its record.
std::string grantKey(SKPaymentTransaction* t) { return "InAppGranted_" + t->transactionIdentifier(); }
}  // namespace

GameEngineInAppPurchase* GameEngineInAppPurchase::Instance() {
    // The result of NSMake is not assigned because init stores the pointer itself, before it does
    // anything that could call Instance() again.
    if (!g_inAppPurchase) NSMake<GameEngineInAppPurchase>([](GameEngineInAppPurchase* p) { return p->init(); });
    return g_inAppPurchase;
}

GameEngineInAppPurchase* GameEngineInAppPurchase::existingInstance() { return g_inAppPurchase; }

bool GameEngineInAppPurchase::init() {
    availableProducts_.clear();
    availableProductIds_.clear();
    // Set before the products are registered: code reached from there that asks for Instance()
    // gets this object instead of starting a second one. A further service made later leaves the
    // first in place.
    if (!g_inAppPurchase) g_inAppPurchase = this;
    // The engine object exists before the services (it is made first at
    // start-up); a service made on its own (tests) registers nothing here.
    if (GameEngineBase* engine = GameEngineBase::existingInstance()) engine->registerInAppPurchaseProducts();
    // Observing starts after registration, since a leftover transaction can only be matched to a
    // product already in the list. The queue is retained so that the destructor leaves the same
    // one it joined.
    observedQueue_ = SKPaymentQueue::defaultQueue();
    observedQueue_->addTransactionObserver(this);
    return true;
}

GameEngineInAppPurchase::~GameEngineInAppPurchase() {
    if (observedQueue_) observedQueue_->removeTransactionObserver(this);
    if (lastRequest_) lastRequest_->cancel();
    // Only the object that is the singleton clears the pointer; another instance going away leaves
    // it alone.
    if (g_inAppPurchase == this) g_inAppPurchase = nullptr;
}

void GameEngineInAppPurchase::addProduct(GameEngineInAppProduct* product) {
    if (!product) return;
    product->setPurchaseInProgress(false);
    product->setRegistered(false);
    // The identifier is copied, so it must be final by now: a later setProductId would change what
    // getProductWithId matches but not what the store is asked for. Duplicates are accepted, and
    // lookups by identifier then find the first.
    availableProductIds_.push_back(product->productId());
    availableProducts_.emplace_back(product);
}

void GameEngineInAppPurchase::setUnlockDelegateForProduct(const std::string& productId,
                                                          GameEngineInAppPurchaseUnlockDelegate* delegate) {
    // An unknown identifier is ignored without a log line, so the product has to be added before
    // its delegate is set.
    if (GameEngineInAppProduct* p = getProductWithId(productId)) p->setUnlockDelegate(delegate);
}

GameEngineInAppProduct* GameEngineInAppPurchase::getProductWithId(const std::string& productId) const {
    for (const auto& p : availableProducts_)
        if (p->productId() == productId) return p.get();
    return nullptr;
}

GameEngineInAppProduct* GameEngineInAppPurchase::getProductWithIndex(unsigned index) const {
    // The index is unsigned, so a negative number passed in becomes a huge one and also ends in
    // nullptr.
    return index < availableProducts_.size() ? availableProducts_[index].get() : nullptr;
}

bool GameEngineInAppPurchase::enabled() const { return SKPaymentQueue::canMakePayments(); }

void GameEngineInAppPurchase::getProductInformation() {
    // At most one request is under way; a new one replaces the old, whose late answer no longer
    // matches lastRequest_.
    cancelGetProductInformation();
    NSMutableArray* ids = NSMutableArray::array();
    for (const std::string& id : availableProductIds_) ids->addObject(NSString::stringWithString(id));
    // The set folds repeated identifiers into one before the store is asked.
    NSSet* set = NSSet::setWithArray(ids);
    // Adopting takes over the reference NSMake hands out instead of adding another.
    lastRequest_ = Ref<SKProductsRequest>::adopt(
        NSMake<SKProductsRequest>([&](SKProductsRequest* r) { return r->initWithProductIdentifiers(set); }));
    // The delegate is set before start so that even an immediate answer reaches this object.
    lastRequest_->setDelegate(this);
    lastRequest_->start();
}

void GameEngineInAppPurchase::cancelGetProductInformation() {
    if (!lastRequest_) return;
    lastRequest_->cancel();
    // Clearing the reference is what makes both request callbacks disregard anything the cancelled
    // request still sends.
    lastRequest_ = nullptr;
}

void GameEngineInAppPurchase::purchaseProduct(GameEngineInAppProduct* product) {
    if (!product) return;
    // Recorded before any check, so it names the last product asked for, even when the attempt
    // fails.
    strPurchaseId_ = product->productId();
    if (enabled()) {
        // Raised before the payment is queued; raised afterwards, it could overwrite an update
        // that had already cleared it.
        product->setPurchaseInProgress(true);
        if (SKPayment* payment = SKPayment::paymentWithProduct(product->productInformation())) {
            SKPaymentQueue::defaultQueue()->addPayment(payment);
            // The flag stays up here: the outcome arrives later through
            // paymentQueueUpdatedTransactions.
            return;
        }
        // Without the store's information there is nothing to pay for: the
        // row would otherwise wait for an answer that never comes.
        product->setPurchaseInProgress(false);
        NSLog("GameEngineInAppPurchase: no store information for '%s', nothing to buy", product->productId());
        // Failures found before a payment is queued pass a null transaction, so the delegate must
        // not rely on one. The error code tells them apart: 124 for missing store information, 123
        // for disabled payments.
        if (delegateTransaction_)
            delegateTransaction_->purchaseNotificationDidFailPaymentForProduct(
                this, product, nullptr,
                NSError::errorWithDomain("iap", 124,
                                         NSDictionary::dictionaryWithObject(
                                             NSString::stringWithString("The store has not described this item yet"),
                                             NSLocalizedDescriptionKey)));
        return;
    }
    if (delegateTransaction_)
        delegateTransaction_->purchaseNotificationDidFailPaymentForProduct(
            this, product, nullptr,
            NSError::errorWithDomain("iap", 123,
                                     NSDictionary::dictionaryWithObject(
                                         NSString::stringWithString("In App Purchases are disabled on this device"),
                                         NSLocalizedDescriptionKey)));
}

void GameEngineInAppPurchase::restorePurchases() { SKPaymentQueue::defaultQueue()->restoreCompletedTransactions(); }

bool GameEngineInAppPurchase::unlockProduct(GameEngineInAppProduct* product, SKPaymentTransaction* transaction) {
    // Without an unlock delegate nothing is granted and nothing is recorded.
    if (!product || !product->unlockDelegate()) return false;
    GameEngineStorage* storage = GameEngineStorage::Instance();
    // A call without a transaction skips the record, so each such call grants.
    if (transaction && storage->getBoolValueForKey(grantKey(transaction))) {
        NSLog("GameEngineInAppPurchase: transaction %s of '%s' was granted before", transaction->transactionIdentifier(),
              product->productId());
        return false;
    }
    // The grant comes before its record: a crash between the two leads to a second grant rather
    // than a purchase that is marked as granted but was never given.
    product->unlockDelegate()->purchaseNotificationUnlockProduct(this, product, 0);
    if (transaction) storage->setValueForKey(grantKey(transaction), true);
    storage->save();
    return true;
}

void GameEngineInAppPurchase::productsRequestDidReceiveResponse(SKProductsRequest* request,
                                                                SKProductsResponse* response) {
    // Answers from a replaced or cancelled request are dropped, so they cannot end the current
    // one.
    if (request != lastRequest_.get()) return;
    NSArray* products = response ? response->products() : nullptr;
    unsigned count = 0;
    if (products)
        for (NSObject* value : *products) {
            auto* sk = NSCast<SKProduct>(value);
            if (!sk) continue;
            // Counts every product in the answer, registered or not: three returned with two of
            // them known reports 3.
            ++count;
            Ref<NSNumberFormatter> formatter =
                Ref<NSNumberFormatter>::adopt(NSMake<NSNumberFormatter>([](NSNumberFormatter* f) { return f->init(); }));
            formatter->setFormatterBehavior(NSNumberFormatterBehavior10_4);
            formatter->setNumberStyle(NSNumberFormatterCurrencyStyle);
            // Each product brings its own price locale, so the text shows the currency the store
            // charges in, not the device's.
            formatter->setLocale(sk->priceLocale());
            for (const auto& p : availableProducts_) {
                // The loop goes on after a match, so entries sharing an identifier are all filled.
                if (p->productId() != sk->productIdentifier()) continue;
                p->setProductInformation(sk);
                p->setTitle(sk->localizedTitle());
                p->setProductDescription(sk->localizedDescription());
                p->setPrice(formatter->stringFromNumber(sk->price()));
                p->setHasPrice(true);
            }
        }
    // The delegate may release the service during the callback, hence the extra reference. The
    // request is cleared before the call so that a new one started from inside it is not wiped out
    // afterwards.
    Ref<GameEngineInAppPurchase> keep(this);
    lastRequest_ = nullptr;
    if (delegateInfo_) delegateInfo_->purchaseNotificationGotProductInformation(this, static_cast<int>(count));
}

void GameEngineInAppPurchase::requestDidFailWithError(SKProductsRequest* request, NSError* error) {
    NSLog("GameEngineInAppPurchase: the store did not answer: %s", error ? error->localizedDescription() : "");
    // Only the request under way speaks for the list (a cancelled one is silent anyway).
    if (request != lastRequest_.get()) return;
    // Information from an earlier successful answer stays in the products; only the count of 0
    // reports the failure.
    if (delegateInfo_) delegateInfo_->purchaseNotificationGotProductInformation(this, 0);
}

void GameEngineInAppPurchase::paymentQueueUpdatedTransactions(SKPaymentQueue* queue, NSArray* transactions) {
    if (!transactions) return;
    // Holds the service for the whole batch, since a delegate called for one transaction may
    // release it while others still wait.
    Ref<GameEngineInAppPurchase> keep(this);
    for (NSObject* value : *transactions) {
        auto* t = NSCast<SKPaymentTransaction>(value);
        if (!t || !t->payment()) continue;
        GameEngineInAppProduct* product = getProductWithId(t->payment()->productIdentifier());
        if (!product) {
            NSLog("GameEngineInAppPurchase: transaction %s for the unknown product '%s' left unfinished",
                  t->transactionIdentifier(), t->payment()->productIdentifier());
            // Skipping finishTransaction keeps the transaction in the queue, so the store can
            // deliver it again once the product is registered.
            continue;
        }
        // Keeps the product valid through the callbacks below, whatever they do to its other
        // references.
        Ref<GameEngineInAppProduct> keepProduct(product);
        switch (t->transactionState()) {
            case SKPaymentTransactionStatePurchased:
            case SKPaymentTransactionStateRestored: {
                // A restored purchase is reported as its original, which gives every restore the
                // same grant key. Original "100" restored as "205" and later as "310" is looked up
                // as "InAppGranted_100" both times, so it is granted once.
                SKPaymentTransaction* reported =
                    t->transactionState() == SKPaymentTransactionStateRestored && t->originalTransaction()
                        ? t->originalTransaction()
                        : t;
                // With a delegate present the service neither lowers the progress flag nor calls
                // unlockProduct; both are left to the delegate, which has to grant within this
                // call because the transaction is finished right after it.
                if (delegateTransaction_)
                    delegateTransaction_->purchaseNotificationDidFinishPaymentForProduct(this, product, reported);
                else {
                    product->setPurchaseInProgress(false);
                    unlockProduct(product, reported);
                }
                break;
            }
            case SKPaymentTransactionStateFailed:
                if (delegateTransaction_)
                    delegateTransaction_->purchaseNotificationDidFailPaymentForProduct(this, product, t, t->error());
                else product->setPurchaseInProgress(false);
                break;
            default:
                continue;  // still purchasing: neither reported nor finished
        }
        // Finishes the delivered transaction, not the original it may have been reported as.
        // Failed ones are finished too, or they would stay in the queue.
        queue->finishTransaction(t);
    }
}

void GameEngineInAppPurchase::paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue*) {
    // Marks only the end of the restore; the restored purchases themselves come through
    // paymentQueueUpdatedTransactions.
    if (delegateInfo_) delegateInfo_->purchaseNotificationRestoreCompletedSuccess(this, true);
}

void GameEngineInAppPurchase::paymentQueueRestoreCompletedTransactionsFailedWithError(SKPaymentQueue*, NSError* error) {
    NSLog("GameEngineInAppPurchase: restore failed: %s", error ? error->localizedDescription() : "");
    if (delegateInfo_) delegateInfo_->purchaseNotificationRestoreCompletedSuccess(this, false);
}
