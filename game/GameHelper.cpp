#include "GameHelper.h"

#include <ctime>

#include "CCLayer.h"
#include "GameEngineMath.h"
#include "GameEngineRandom.h"
#include "GameEngineStorage.h"

NS_IMPLEMENT_CLASS(GameHelper, NSObject)

GameHelper* GameHelper::Instance() {
    static GameHelper* helper = nullptr;
    if (!helper) helper = NSMake<GameHelper>([](GameHelper* h) { return h->init(); });
    return helper;
}

bool GameHelper::init() {
    if (!NSObject::init()) return false;
    caveType_ = getCaveType();
    reset();
    return true;
}

void GameHelper::reset() {
    resetDifficulty();
    mustReset_ = false;
    collectedStars_ = GameEngineStorage::Instance()->getIntValueForKey("seeds");
    showingMenu_ = false;
    deathReason_ = 0;
    finalScore_ = -1;
    tutorialEndBehavior_ = 1;
}

void GameHelper::resetDifficulty() {
    unsigned seed = static_cast<unsigned>(static_cast<int>(std::time(nullptr)));
    switch (caveType_) {
        case 0:
        case 1: difficultyLevel_ = 1; break;
        case 2: difficultyLevel_ = 51; break;
        case 3: difficultyLevel_ = 80; break;
        default:
            difficultyLevel_ = 8 * (caveType_ + 1);
            seed = static_cast<unsigned>(123 * (caveType_ + 1));
            break;
    }
    GameEngineRandom::Instance()->srand(seed);
    setScrollSpeedToDifficultyLevel();
}

void GameHelper::incDifficulty() {
    if (++difficultyLevel_ >= 101) difficultyLevel_ = 100;
    setScrollSpeedToDifficultyLevel();
}

void GameHelper::setScrollSpeedToDifficultyLevel() {
    scrollSpeed_ =
        GameEngineMath::Instance()->scaleValueWithSource(static_cast<float>(difficultyLevel_), 1.0f, 100.0f, 2.5f, 5.0f);
}

int GameHelper::getCaveType() const {
    GameEngineStorage* storage = GameEngineStorage::Instance();
    return storage->hasKey("caveType") ? storage->getIntValueForKey("caveType") : 1;
}

void GameHelper::setCaveType(int type) {
    caveType_ = type;
    GameEngineStorage::Instance()->setValueForKey("caveType", type);
}

void GameHelper::setDeathReason(int reason) {
    if (deathReason_ == 0) deathReason_ = reason;
}

void GameHelper::setFinalScore(int score) {
    if (finalScore_ == -1) finalScore_ = score;
}

void GameHelper::setGameLayer(CCLayer* layer) { gameLayer_ = layer; }
