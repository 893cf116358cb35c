#pragma once
// The game's engine object: registers the game's store products and starts
// the game once the engine's singletons exist.
#include <string>
#include <vector>

#include "GameEngineBase.h"

class GameEngine : public GameEngineBase {
    NS_CLASS(GameEngine, GameEngineBase)

    // One product of the game's store.
    struct Product {
        std::string productId;
        std::string imagePath;
        bool consumable;
    };
    // The four products in registration order; the store knows them by
    // longer identifiers on an iPad.
    static std::vector<Product> products(bool isPad);

    void registerInAppPurchaseProducts() override;
    // Builds the game scene and runs it with the fade.
    void runGame() override;
};
