#pragma once
// The engine's purchase service: keeps the game's registered products, asks
// the store for their information, starts payments and restores, observes
// the payment queue from start-up, and reports every answer to its two
// delegates (the shop screen).
//
// A purchase is granted once: the product's unlock delegate is called through
// unlockProduct, which records the transaction in the storage and saves it
// before the transaction is finished, so a transaction delivered again (after
// a crash, or at the next launch) does not grant a second time. A transaction
// that arrives while no shop listens (left over from an earlier run) is
// granted by the service itself rather than finished unseen.
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEngineInAppProduct.h"
#include "StoreKit/SKPaymentQueue.h"
#include "StoreKit/SKProductsRequest.h"

class GameEngineInAppPurchaseProductInformationDelegate {
public:
    virtual ~GameEngineInAppPurchaseProductInformationDelegate() = default;
    // The count of products the store returned; 0 on failure.
    virtual void purchaseNotificationGotProductInformation(GameEngineInAppPurchase* service, int count) = 0;
    virtual void purchaseNotificationRestoreCompletedSuccess(GameEngineInAppPurchase* service, bool success) = 0;
};

class GameEngineInAppPurchaseTransactionDelegate {
public:
    virtual ~GameEngineInAppPurchaseTransactionDelegate() = default;
    virtual void purchaseNotificationDidFinishPaymentForProduct(GameEngineInAppPurchase* service,
                                                                GameEngineInAppProduct* product,
                                                                SKPaymentTransaction* transaction) = 0;
    // No transaction when payments are disabled.
    virtual void purchaseNotificationDidFailPaymentForProduct(GameEngineInAppPurchase* service,
                                                              GameEngineInAppProduct* product,
                                                              SKPaymentTransaction* transaction, NSError* error) = 0;
};

class GameEngineInAppPurchase : public NSObject, public SKProductsRequestDelegate, public SKPaymentTransactionObserver {
    NS_CLASS(GameEngineInAppPurchase, NSObject)

    static GameEngineInAppPurchase* Instance();
    // The singleton when it exists, else nullptr; makes nothing.
    static GameEngineInAppPurchase* existingInstance();
    // Becomes the singleton at once, lets the engine object register the
    // game's products, then observes the default payment queue.
    bool init() override;
    ~GameEngineInAppPurchase() override;

    void addProduct(GameEngineInAppProduct* product);
    void setUnlockDelegateForProduct(const std::string& productId, GameEngineInAppPurchaseUnlockDelegate* delegate);
    GameEngineInAppProduct* getProductWithId(const std::string& productId) const;
    GameEngineInAppProduct* getProductWithIndex(unsigned index) const;
    unsigned productsCount() const { return static_cast<unsigned>(availableProducts_.size()); }
    bool enabled() const;

    void getProductInformation();
    void cancelGetProductInformation();
    void purchaseProduct(GameEngineInAppProduct* product);
    void restorePurchases();

    // Calls the product's unlock delegate with reason 0 unless the
    // transaction was granted before; records and saves the grant. Answers
    // whether it called the delegate.
    bool unlockProduct(GameEngineInAppProduct* product, SKPaymentTransaction* transaction);

    // --- the store's side
    void productsRequestDidReceiveResponse(SKProductsRequest* request, SKProductsResponse* response) override;
    void requestDidFailWithError(SKProductsRequest* request, NSError* error) override;
    void requestDidFinish(SKProductsRequest*) override {}
    void paymentQueueUpdatedTransactions(SKPaymentQueue* queue, NSArray* transactions) override;
    void paymentQueueRemovedTransactions(SKPaymentQueue*, NSArray*) override {}
    void paymentQueueRestoreCompletedTransactionsFinished(SKPaymentQueue* queue) override;
    void paymentQueueRestoreCompletedTransactionsFailedWithError(SKPaymentQueue* queue, NSError* error) override;

    GameEngineInAppPurchaseProductInformationDelegate* delegateProductInformation() const { return delegateInfo_; }
    void setDelegateProductInformation(GameEngineInAppPurchaseProductInformationDelegate* d) { delegateInfo_ = d; }
    GameEngineInAppPurchaseTransactionDelegate* delegateTransaction() const { return delegateTransaction_; }
    void setDelegateTransaction(GameEngineInAppPurchaseTransactionDelegate* d) { delegateTransaction_ = d; }
    const std::vector<Ref<GameEngineInAppProduct>>& availableProducts() const { return availableProducts_; }
    const std::vector<std::string>& availableProductIds() const { return availableProductIds_; }
    SKProductsRequest* lastRequest() const { return lastRequest_.get(); }
    const std::string& strPurchaseId() const { return strPurchaseId_; }

private:
    GameEngineInAppPurchaseProductInformationDelegate* delegateInfo_ = nullptr;  // not retained
    GameEngineInAppPurchaseTransactionDelegate* delegateTransaction_ = nullptr;  // not retained
    std::vector<Ref<GameEngineInAppProduct>> availableProducts_;
    std::vector<std::string> availableProductIds_;
    Ref<SKProductsRequest> lastRequest_;
    std::string strPurchaseId_;
    Ref<SKPaymentQueue> observedQueue_;
};
