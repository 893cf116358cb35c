/*
 * Holds the state of a run that the game's objects share, and credits bought seed packs. init
 * loads the cave type before it calls reset, because the starting level and the random seed depend
 * on it. Each reset begins a new run, during which incDifficulty raises the level and the scroll
 * speed together.
 */
#include "GameHelper.h"

#include <cmath>
#include <ctime>

#include "GameEngineDevice.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineMath.h"
#include "GameEngineRandom.h"
#include "GameEngineStorage.h"

NS_IMPLEMENT_CLASS(GameHelper, NSObject)

namespace {
std::optional<unsigned> g_fixedSeed;

constexpr const char* kSeedPackPad = "com.studio.BirdGameHD.SeedPack5FIX";
constexpr const char* kSeedPack = "SeedPack5";
}  // namespace

GameHelper* GameHelper::Instance() {
    static GameHelper* helper = nullptr;
    if (!helper) helper = NSMake<GameHelper>([](GameHelper* h) { return h->init(); });
    return helper;
}

bool GameHelper::init() {
    if (!NSObject::init()) return false;
    caveType_ = getCaveType();
    // The store must exist before the first Instance() call; otherwise no delegate is set here and
    // seed pack purchases do not reach grantProduct.
    if (GameEngineInAppPurchase* store = GameEngineInAppPurchase::existingInstance())
        store->setUnlockDelegateForProduct(seedPackProductId(), this);
    reset();
    return true;
}

void GameHelper::reset() {
    resetDifficulty();
    mustReset_ = false;
    // Reloaded from the store, so seeds counted only in memory are dropped by a reset.
    collectedStars_ = GameEngineStorage::Instance()->getIntValueForKey("seeds");
    showingMenu_ = false;
    deathReason_ = GameHelperDeathReasonAlive;
    finalScore_ = -1;
    tutorialEndBehavior_ = 1;
}

void GameHelper::resetDifficulty() {
    unsigned seed;
    // Cave type 4 gives level 40 and seed 615, type 5 gives level 48 and seed 738.
    if (caveType_ > 3) {
        // The hidden practice caves always lay the same landscape.
        difficultyLevel_ = 8 * (caveType_ + 1);
        seed = static_cast<unsigned>(123 * (caveType_ + 1));
    } else {
        difficultyLevel_ = caveType_ == 2 ? 51 : caveType_ == 3 ? 80 : 1;
        seed = g_fixedSeed ? *g_fixedSeed : static_cast<unsigned>(static_cast<int>(std::time(nullptr)));
    }
    lastSeed_ = seed;
    GameEngineRandom::Instance()->srand(seed);
    setScrollSpeedToDifficultyLevel();
}

void GameHelper::incDifficulty() {
    // 100 is the top of the range that the scroll speed is scaled from.
    if (++difficultyLevel_ >= 101) difficultyLevel_ = 100;
    setScrollSpeedToDifficultyLevel();
}

void GameHelper::setScrollSpeedToDifficultyLevel() {
    // Level 1 maps to speed 2.5 and level 100 to 5. Call this after each change of the level,
    // since the speed is stored and not derived on reading.
    scrollSpeed_ = GameEngineMath::Instance()->scaleValueWithSource(static_cast<float>(difficultyLevel_), 1.0f,
                                                                     100.0f, 2.5f, 5.0f);
}

int GameHelper::getSpikeOffsetToIncDifficulty() const { return difficultyLevel_ < 30 ? 5 : 6; }

int GameHelper::getCaveType() const {
    GameEngineStorage* store = GameEngineStorage::Instance();
    return store->hasKey("caveType") ? store->getIntValueForKey("caveType") : 1;
}

// The level, speed and random seed keep their old values until the next reset.
void GameHelper::setCaveType(int type) {
    caveType_ = type;
    GameEngineStorage::Instance()->setValueForKey("caveType", type);
}

std::string GameHelper::getLeaderboardForCaveType() const {
    switch (caveType_) {
    case 0: return "834956";
    case 1: return "741557";
    case 2: return "741567";
    case 3: return "741577";
    default: return "";
    }
}

void GameHelper::setDeathReason(int reason) {
    // The first reason wins until reset, so a later collision cannot replace the real cause.
    if (deathReason_ == GameHelperDeathReasonAlive) deathReason_ = reason;
}

void GameHelper::setFinalScore(int score) {
    // -1 marks a score not yet set; later calls in the same run are ignored.
    if (finalScore_ == -1) finalScore_ = score;
}

// Treats the position as the sprite's centre and ignores its scale. A sprite 40 wide at x 100 with
// range 10 accepts x from 70 to 130, edges included. The point must be in the same coordinates as
// the sprite's position.
bool GameHelper::isSpriteClicked(CCSprite* sprite, CGPoint p, float range) const {
    if (!sprite) return false;
    const CGPoint c = sprite->position();
    const CGSize s = sprite->contentSize();
    const float left = c.x - s.width / 2 - range, right = c.x + s.width / 2 + range;
    const float bottom = c.y - s.height / 2 - range, top = c.y + s.height / 2 + range;
    return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
}

void GameHelper::purchaseNotificationUnlockProduct(GameEngineInAppPurchase*, GameEngineInAppProduct* product, int) {
    if (product) grantProduct(product->productId());
}

void GameHelper::grantProduct(const std::string& productId) {
    if (productId != kSeedPack && productId != kSeedPackPad) return;
    GameEngineStorage* store = GameEngineStorage::Instance();
    collectedStars_ = store->getIntValueForKey("seeds") + 15;
    // The stored count is rounded down to a multiple of 3: with 7 stored, memory holds 22 and the
    // store gets 21.
    store->setValueForKey("seeds", (collectedStars_ / 3) * 3);
}

std::string GameHelper::seedPackProductId() {
    return GameEngineDevice::Instance()->isIPad() ? kSeedPackPad : kSeedPack;
}

// Takes effect at the next reset, and only for cave types up to 3. An empty value returns to
// seeding from the clock.
void GameHelper::setFixedSeed(std::optional<unsigned> seed) { g_fixedSeed = seed; }

std::optional<unsigned> GameHelper::fixedSeed() { return g_fixedSeed; }
