#pragma once
// The game-wide state shared by the play layer, the bird, the obstacles and
// the display: cave type, difficulty and the scroll speed derived from it,
// the seeds collected, why and with what score the run ended. One per
// process, reached through Instance().
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "CCLayer.h"


// Why a run ended; the first reason of a run sticks.
enum GameHelperDeathReason {
    GameHelperDeathReasonAlive = 0,
    GameHelperDeathReasonSpike = 1,
    GameHelperDeathReasonPlane = 2,
    GameHelperDeathReasonGround = 3,
};

class GameHelper : public NSObject {
    NS_CLASS(GameHelper, NSObject)

    static GameHelper* Instance();

    bool init() override;
    // A new run (or the way back to the menu): difficulty and seed, the
    // stored seeds, no death reason, no final score.
    void reset();
    // Difficulty level and the engine's random seed from the cave type.
    void resetDifficulty();
    // One level up, never past 100.
    void incDifficulty();
    // 2.5 points per step at level 1 up to 5.0 at level 100, not clamped.
    void setScrollSpeedToDifficultyLevel();
    int getSpikeOffsetToIncDifficulty() const { return difficultyLevel_ < 30 ? 5 : 6; }

    // The stored "caveType", 1 when none is stored.
    int getCaveType() const;
    void setCaveType(int type);

    // Taken only while no reason / no score is set this run.
    void setDeathReason(int reason);
    void setFinalScore(int score);
    // A seed picked up.
    void starCollected() { ++collectedStars_; }

    int deathReason() const { return deathReason_; }
    int finalScore() const { return finalScore_; }
    int collectedStars() const { return collectedStars_; }
    void setCollectedStars(int n) { collectedStars_ = n; }
    float scrollSpeed() const { return scrollSpeed_; }
    void setScrollSpeed(float s) { scrollSpeed_ = s; }
    int difficultyLevel() const { return difficultyLevel_; }
    int caveType() const { return caveType_; }
    bool showingMenu() const { return showingMenu_; }
    void setShowingMenu(bool on) { showingMenu_ = on; }
    bool menuActive() const { return menuActive_; }
    void setMenuActive(bool on) { menuActive_ = on; }
    bool mustReset() const { return mustReset_; }
    void setMustReset(bool on) { mustReset_ = on; }
    int tutorialEndBehavior() const { return tutorialEndBehavior_; }
    void setTutorialEndBehavior(int b) { tutorialEndBehavior_ = b; }
    // The play layer: the parent of effects the bird and the spikes add.
    CCLayer* gameLayer() const { return gameLayer_.get(); }
    void setGameLayer(CCLayer* layer);

private:
    int deathReason_ = 0;
    float scrollSpeed_ = 2.5f;
    bool mustReset_ = false;
    bool showingMenu_ = false;
    int difficultyLevel_ = 1;
    bool menuActive_ = false;
    int finalScore_ = -1;
    int caveType_ = 1;
    int collectedStars_ = 0;
    int tutorialEndBehavior_ = 1;
    Ref<CCLayer> gameLayer_;
};
