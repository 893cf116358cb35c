#pragma once
// The run's summary over the play layer: why the bird died, the distance,
// the best distance of the cave type; the run is added to the totals, the
// distance achievements and the bird kinds' unlock checks run, a new best is
// submitted to the cave type's leaderboard, the seeds are kept (in whole
// threes) and the store is saved. Menu, high scores and retry.
#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "LrBase.h"

class LrSummary : public LrBase {
    NS_CLASS(LrSummary, LrBase)

    bool init() override;
    void show() override;
    void hide() override;
    void newsFeedCheck(float dt);
    void updateBestScore();

    void btnMainClicked(NSObject* sender);
    void btnHighscoreClicked(NSObject* sender);
    void btnRetryClicked(NSObject* sender);
    // Called 0.7 s after retry: the play layer starts a new run.
    void doReset();

    // The message of a death reason; empty for reasons without one.
    static std::string deathMessage(int reason);
    // A distance as the boards show it beside other players': "1,289 m".
    static std::string scoreDisplayText(int meters);

    // The game scene; not retained, as it owns this layer.
    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* d) { delegate_ = d; }
    CCLabelBMFont* lbMessage() const { return lbMessage_; }
    CCLabelBMFont* lbScoreVal() const { return lbScoreVal_; }
    CCLabelBMFont* lbBestVal() const { return lbBestVal_; }
    CCSprite* spriteBush1() const { return spriteBush1_; }
    CCSprite* spriteBush2() const { return spriteBush2_; }

private:
    NSObject* delegate_ = nullptr;
    // Children of the layer.
    CCLabelBMFont* lbMessage_ = nullptr;
    CCLabelBMFont* lbScoreVal_ = nullptr;
    CCLabelBMFont* lbBestVal_ = nullptr;
    CCSprite* spriteBush1_ = nullptr;
    CCSprite* spriteBush2_ = nullptr;
};
