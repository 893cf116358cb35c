#pragma once
// The game-wide state, reached through Instance(): the chosen cave type, the
// difficulty level and the scroll speed that follows from it, the player's
// seeds, why and with what score the run ended, and the requests through
// which the menu screens send the play layer back to the menu or into a new
// run. It seeds the engine's generator for every run (so a seed gives a
// landscape) and grants the seed pack bought in the shop.
#include <optional>
#include <string>

#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameEngineInAppProduct.h"

// Why a run ended.
enum GameHelperDeathReason {
    GameHelperDeathReasonAlive = 0,
    GameHelperDeathReasonSpike = 1,
    GameHelperDeathReasonPlane = 2,
    GameHelperDeathReasonGround = 3,
};

class GameHelper : public NSObject, public GameEngineInAppPurchaseUnlockDelegate {
    NS_CLASS(GameHelper, NSObject)

    static GameHelper* Instance();

    // The cave type from the store, the seed pack's unlock delegate, then reset.
    bool init() override;

    // A new run's state: difficulty and seed, requests cleared, the stored
    // seeds reloaded, alive, no score, the tutorial leading to the menu.
    void reset();
    // The starting level of the cave type and a fresh seed for the engine's
    // generator (the clock's seconds, or the fixed seed when one is set).
    void resetDifficulty();
    // One level up, never past 100.
    void incDifficulty();
    // 2.5 points per step at level 1 up to 5.0 at level 100, unclamped.
    void setScrollSpeedToDifficultyLevel();
    // Spikes between two difficulty steps: 5 below level 30, else 6.
    int getSpikeOffsetToIncDifficulty() const;

    // The stored "caveType", 1 when none is stored; read every time.
    int getCaveType() const;
    // Sets and stores it.
    void setCaveType(int type);
    // The leaderboard of the current cave type; "" for none.
    std::string getLeaderboardForCaveType() const;

    // The first reason of a run sticks.
    void setDeathReason(int reason);
    // The first score of a run sticks.
    void setFinalScore(int score);
    void starCollected() { ++collectedStars_; }

    // Whether p lies in the sprite's box (centred on its position, its
    // content size unscaled) grown by `range` on every side, borders included.
    bool isSpriteClicked(CCSprite* sprite, CGPoint p, float range = 0) const;

    // The store's notice that a product was bought or restored: the seed pack
    // adds 15 seeds, stored in whole threes; other products are not ours.
    void purchaseNotificationUnlockProduct(GameEngineInAppPurchase* service, GameEngineInAppProduct* product,
                                           int reason) override;
    void grantProduct(const std::string& productId);

    // The seed pack's identifier on this device.
    static std::string seedPackProductId();

    // A fixed seed for every run's landscape in place of the clock (replays
    // and tests); nullopt restores the clock.
    static void setFixedSeed(std::optional<unsigned> seed);
    static std::optional<unsigned> fixedSeed();
    // The seed the last resetDifficulty gave the engine's generator.
    unsigned lastSeed() const { return lastSeed_; }

    int deathReason() const { return deathReason_; }
    float scrollSpeed() const { return scrollSpeed_; }
    void setScrollSpeed(float s) { scrollSpeed_ = s; }
    bool mustReset() const { return mustReset_; }
    void setMustReset(bool v) { mustReset_ = v; }
    bool showingMenu() const { return showingMenu_; }
    void setShowingMenu(bool v) { showingMenu_ = v; }
    int difficultyLevel() const { return difficultyLevel_; }
    bool menuActive() const { return menuActive_; }
    void setMenuActive(bool v) { menuActive_ = v; }
    int finalScore() const { return finalScore_; }
    int caveType() const { return caveType_; }
    int collectedStars() const { return collectedStars_; }
    void setCollectedStars(int n) { collectedStars_ = n; }
    int tutorialEndBehavior() const { return tutorialEndBehavior_; }
    void setTutorialEndBehavior(int v) { tutorialEndBehavior_ = v; }
    CCLayer* gameLayer() const { return gameLayer_.get(); }
    void setGameLayer(CCLayer* layer) { gameLayer_ = layer; }

private:
    int deathReason_ = 0;
    float scrollSpeed_ = 0;
    bool mustReset_ = false;
    bool showingMenu_ = false;
    int difficultyLevel_ = 1;
    bool menuActive_ = false;
    int finalScore_ = -1;
    int caveType_ = 1;
    int collectedStars_ = 0;
    int tutorialEndBehavior_ = 1;
    Ref<CCLayer> gameLayer_;
    unsigned lastSeed_ = 0;
};
