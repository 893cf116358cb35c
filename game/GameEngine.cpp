/*
 * Supplies the game's own store products and opening scene to the engine base.
 */
#include "GameEngine.h"

#include "GameEngineDevice.h"
#include "GameEngineInAppProduct.h"
#include "GameEngineInAppPurchase.h"
#include "SceneController.h"

NS_IMPLEMENT_CLASS(GameEngine, GameEngineBase)

std::vector<GameEngine::Product> GameEngine::products(bool isPad) {
    const auto id = [isPad](const char* pad, const char* phone) { return std::string(isPad ? pad : phone); };
    // The ids must match those built in BirdTypeManager::init and GameHelper::seedPackProductId,
    // or a purchase would not be recognised there. Only the seed pack is marked consumable.
    return {
        {id("com.studio.BirdGameHD.UnlockAllBirds", "UnlockAllBirds"), "inAppBirdPack.png", false},
        {id("com.studio.BirdGameHD.Burpy", "Burpy"), "inAppBurpy.png", false},
        {id("com.studio.BirdGameHD.Perky", "Perky"), "inAppPerky.png", false},
        {id("com.studio.BirdGameHD.SeedPack5FIX", "SeedPack5"), "inAppSeeds.png", true},
    };
}

void GameEngine::registerInAppPurchaseProducts() {
    GameEngineInAppPurchase* store = GameEngineInAppPurchase::Instance();
    for (const Product& p : products(GameEngineDevice::Instance()->isIPad())) {
        // A product that cannot be made is skipped, and the others are still registered.
        if (GameEngineInAppProduct* product = GameEngineInAppProduct::productWithId(p.productId, p.imagePath, p.consumable))
            store->addProduct(product);
    }
}

void GameEngine::runGame() { SceneController::Instance()->showGameScene(); }
