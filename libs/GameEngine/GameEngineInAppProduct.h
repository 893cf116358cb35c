#pragma once
// One product of the store as the game registers it: identifier, shop image,
// consumable flag, and the localized title, description and price the store
// returns. The unlock delegate (not retained) grants what was bought.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "StoreKit/SKProduct.h"

class GameEngineInAppProduct;
class GameEngineInAppPurchase;

class GameEngineInAppPurchaseUnlockDelegate {
public:
    virtual ~GameEngineInAppPurchaseUnlockDelegate() = default;
    // Reason 0: a completed payment or restore.
    virtual void purchaseNotificationUnlockProduct(GameEngineInAppPurchase* service, GameEngineInAppProduct* product,
                                                   int reason) = 0;
};

class GameEngineInAppProduct : public NSObject {
    NS_CLASS(GameEngineInAppProduct, NSObject)

    // Autoreleased.
    static GameEngineInAppProduct* productWithId(const std::string& productId, const std::string& imagePath,
                                                 bool consumable);
    bool initWithProductId(const std::string& productId, const std::string& imagePath, bool consumable);

    // Nothing: the row refreshes from the fields.
    void update() {}

    const std::string& productId() const { return productId_; }
    void setProductId(const std::string& v) { productId_ = v; }
    SKProduct* productInformation() const { return productInformation_.get(); }
    void setProductInformation(SKProduct* p) { productInformation_ = p; }
    const std::string& imagePath() const { return imagePath_; }
    void setImagePath(const std::string& v) { imagePath_ = v; }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& v) { title_ = v; }
    // The localized description (named so beside NSObject's description).
    const std::string& productDescription() const { return description_; }
    void setProductDescription(const std::string& v) { description_ = v; }
    // "" until the store's information arrived.
    const std::string& price() const { return price_; }
    void setPrice(const std::string& v) { price_ = v; }
    bool hasPrice() const { return hasPrice_; }
    void setHasPrice(bool v) { hasPrice_ = v; }
    bool purchaseInProgress() const { return purchaseInProgress_; }
    void setPurchaseInProgress(bool v) { purchaseInProgress_ = v; }
    bool registered() const { return registered_; }
    void setRegistered(bool v) { registered_ = v; }
    bool consumable() const { return consumable_; }
    void setConsumable(bool v) { consumable_ = v; }
    GameEngineInAppPurchaseUnlockDelegate* unlockDelegate() const { return unlockDelegate_; }
    void setUnlockDelegate(GameEngineInAppPurchaseUnlockDelegate* d) { unlockDelegate_ = d; }

private:
    std::string productId_;
    Ref<SKProduct> productInformation_;
    std::string imagePath_;
    std::string title_;
    std::string description_;
    std::string price_;
    bool hasPrice_ = false;
    bool purchaseInProgress_ = false;
    bool registered_ = false;
    bool consumable_ = false;
    GameEngineInAppPurchaseUnlockDelegate* unlockDelegate_ = nullptr;
};
