#pragma once
// The in-run display on the play layer: the distance in meters (top right),
// the pause button (top left), three seed slots with the number of abilities
// available, and the pulsing start hint. The distance shown is the run's score.
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "CCSprite.h"
#include "CCLabelBMFont.h"
#include "CCLabelAtlas.h"
#include "Support/CCArray.h"

class CCLayer;
class GameEngineCamera;
class GameHelper;

class Stats : public NSObject {
    NS_CLASS(Stats, NSObject)

    bool initWithLayer(CCLayer* layer);

    void reset();
    void show(bool on);
    void showStars(bool on);
    // YES: the hint after a left-half touch before the run; NO: the default.
    void showStartHint(bool on);
    void showStartInfo(bool on);
    // One flying step.
    void tick(float dt);
    // Meters: the camera's x offset / 10, truncated.
    void updateScore();
    void updateStars(bool dim);

    int score() const { return score_; }
    void setScore(int s) { score_ = s; }
    bool visible() const { return visible_; }
    bool isShowingStartInfo() const { return isShowingStartInfo_; }
    void setIsShowingStartInfo(bool on) { isShowingStartInfo_ = on; }
    CCLabelBMFont* lbStart() const { return lbStart_.get(); }
    CCLabelAtlas* lbScore() const { return lbScore_.get(); }
    CCLabelAtlas* lbSeeds() const { return lbSeeds_.get(); }
    CCSprite* spX() const { return spX_.get(); }
    CCSprite* spPause() const { return spPause_.get(); }
    CCArray* stars() const { return stars_.get(); }

    static constexpr const char* kStartText = "Touch to begin!";
    static constexpr const char* kStartHintText = "Touch on the right side to flap your wings!";

private:
    CCLayer* layer_ = nullptr;  // the play layer, which owns this display
    GameEngineCamera* camera_ = nullptr;
    Ref<CCSprite> spPause_;
    Ref<CCSprite> spX_;
    GameHelper* gh_ = nullptr;
    Ref<CCLabelAtlas> lbScore_;
    Ref<CCLabelAtlas> lbSeeds_;
    Ref<CCLabelBMFont> lbStart_;
    int score_ = 0;
    int prevScore_ = -1;
    bool lbStartGrow_ = true;
    bool visible_ = false;
    bool isShowingStartInfo_ = false;
    int prevStartsCollected_ = -1;
    Ref<CCArray> stars_;
};
