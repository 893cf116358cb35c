/*
 * Sets up one product record from its identifier, shop image and consumable flag, with empty texts
 * until a store answer fills them in.
 */
#include "GameEngineInAppProduct.h"

NS_IMPLEMENT_CLASS(GameEngineInAppProduct, NSObject)

GameEngineInAppProduct* GameEngineInAppProduct::productWithId(const std::string& productId,
                                                              const std::string& imagePath, bool consumable) {
    return NSMakeAutoreleased<GameEngineInAppProduct>(
        [&](GameEngineInAppProduct* p) { return p->initWithProductId(productId, imagePath, consumable); });
}

bool GameEngineInAppProduct::initWithProductId(const std::string& productId, const std::string& imagePath,
                                               bool consumable) {
    purchaseInProgress_ = false;
    consumable_ = consumable;
    productId_ = productId;
    imagePath_ = imagePath;
    // The price, its flag and the store object are not touched here; they start from the member
    // defaults of a new object.
    title_.clear();
    description_.clear();
    registered_ = false;
    return true;
}
