/*
 * Closes a run: show presents the result and, through updateBestScore, also books it into the
 * totals, achievements, unlocks, best score and seeds. Because of that, show must be called once
 * per finished run, or the distance is added again. The buttons do not switch screens themselves;
 * main and retry set flags in GameHelper, retry after a delay in which the scene fades.
 */
#include "LrSummary.h"

#include "BirdTypeManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineImageButton.h"
#include "GameEngineNewsFeed.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameEngineVuzovedev.h"
#include "GameHelper.h"
#include "SpikeManager.h"

// sel() looks for newsFeedCheck: and doReset under these names, so they must match the strings
// below.
NS_IMPLEMENT_CLASS(LrSummary, LrBase,
    cls.method("newsFeedCheck:", &LrSummary::newsFeedCheck);
    cls.method("btnMainClicked:", &LrSummary::btnMainClicked);
    cls.method("btnHighscoreClicked:", &LrSummary::btnHighscoreClicked);
    cls.method("btnRetryClicked:", &LrSummary::btnRetryClicked);
    cls.method("doReset", &LrSummary::doReset);
    cls.field("lbMessage", &LrSummary::lbMessage_);
    cls.field("lbScoreVal", &LrSummary::lbScoreVal_);
    cls.field("lbBestVal", &LrSummary::lbBestVal_);
)

namespace {
// Achievements for the meters flown over all runs and cave types.
const struct {
    // The total must exceed this: 500 m unlock nothing, 501 m unlock the first entry.
    int above;
    const char* achievement;
} kTotalAchievements[] = {
    {500, "974122"}, {1000, "974142"}, {5000, "974152"}, {10000, "974172"}, {25000, "1100202"}, {50000, "1100222"},
};
}  // namespace

bool LrSummary::init() {
    if (!initFromDict("menu", "LrSummary")) return false;
    spriteBush1_ = addBush(this, 1, -1);
    spriteBush2_ = addBush(this, 2, -1);
    NSSend(spriteBush1_, &CCNode::setVisible, false);
    NSSend(spriteBush2_, &CCNode::setVisible, false);
    return true;
}

std::string LrSummary::scoreDisplayText(int meters) {
    // Widened before the sign is dropped, as the lowest int has no positive counterpart in int.
    std::string digits = std::to_string(meters < 0 ? -static_cast<long long>(meters) : meters);
    // Commas go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. The minus sign is added afterwards and does not count as a
    // digit.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return (meters < 0 ? "-" : "") + digits + " m";
}

std::string LrSummary::deathMessage(int reason) {
    switch (reason) {
        case 1: return "Crashed!";
        case 2: return "Hit by the plane!";
        case 3: return "Hit ground too hard!";
        default: return {};
    }
}

void LrSummary::show() {
    schedule(sel("newsFeedCheck:"));
    // The screens' entrance: placed for the device's aspect ratio, buttons flying in.
    LrBase::show();
    GameHelper* gh = GameHelper::Instance();
    const std::string message = deathMessage(gh->deathReason());
    // A reason without a message leaves the label's text alone.
    if (!message.empty() && lbMessage_) lbMessage_->setString(message);
    for (CCSprite* bush : {spriteBush1_, spriteBush2_}) {
        if (!bush) continue;
        bush->setVisible(true);
        // The bushes start almost invisible and dark grey, then reach full colour and opacity
        // together in half a second.
        bush->setOpacity(40);
        bush->setColor(ccc3(30, 30, 30));
        bush->runAction(CCTintTo::actionWithDuration(0.5f, 255, 255, 255));
        bush->runAction(CCFadeTo::actionWithDuration(0.5f, 255));
    }
    // Undoes the fade that btnRetryClicked ran on the nodes; those without an opacity are passed
    // over.
    for (GameEngineNodeProtocol* node : nodes())
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(node->node())) rgba->setOpacity(255);
    if (lbScoreVal_) lbScoreVal_->setString(std::to_string(gh->finalScore()));
    updateBestScore();
    fitBushesToDevice(spriteBush1_, spriteBush2_);
    GameEngineStatistics::Instance()->showRatingAlert();
}

void LrSummary::hide() {
    unschedule(sel("newsFeedCheck:"));
    LrBase::hide();
    NSSend(spriteBush1_, &CCNode::setVisible, false);
    NSSend(spriteBush2_, &CCNode::setVisible, false);
}

void LrSummary::newsFeedCheck(float dt) { GameEngineNewsFeed::Instance()->showNewsIfAvailable(dt, this, 100); }

void LrSummary::updateBestScore() {
    GameHelper* gh = GameHelper::Instance();
    GameEngineStorage* storage = GameEngineStorage::Instance();
    GameEngineVuzovedev* social = GameEngineVuzovedev::Instance();
    const int caveType = gh->getCaveType();
    const int score = gh->finalScore();
    const std::string suffix = std::to_string(caveType);

    // Two running sums are kept, one per cave type and one over all of them. Both include this run
    // before the achievements and the unlock checks look at them.
    const int caveTotal = storage->addToValueForKey("totalScore" + suffix, score);
    const int total = storage->addToValueForKey("totalScore", score);

    // Each threshold already passed is reported again after every run: a total of 6000 reports the
    // entries for 500, 1000 and 5000.
    for (const auto& a : kTotalAchievements)
        if (total > a.above) social->unlockAchievement(a.achievement);
    // This one depends on the single run and not on a total.
    if (caveType == 3 && score > 1000) social->unlockAchievement("974192");

    BirdTypeManager* kinds = BirdTypeManager::Instance();
    for (int i = 0; i < kinds->count(); ++i) kinds->getBirdTypeAt(i)->checkUnlockWithTotal(total, caveTotal, score);

    // Only a strictly better run is a new best.
    if (storage->updateValueIfGreaterForKey("bestScore" + suffix, score)) {
        const std::string leaderboard = gh->getLeaderboardForCaveType();
        if (!leaderboard.empty()) social->submitForLeaderboard(leaderboard, score, scoreDisplayText(score));
    }
    // Read after the update, so a new best shows at once.
    if (lbBestVal_) lbBestVal_->setString(std::to_string(storage->getIntValueForKey("bestScore" + suffix)));

    // Seeds are kept in whole threes, the price of one ability.
    storage->setValueForKey("seeds", gh->collectedStars() / 3 * 3);
    storage->save();
}

void LrSummary::btnMainClicked(NSObject*) { GameHelper::Instance()->setShowingMenu(true); }

void LrSummary::btnHighscoreClicked(NSObject*) {
    const std::string leaderboard = GameHelper::Instance()->getLeaderboardForCaveType();
    if (!leaderboard.empty()) GameEngineVuzovedev::Instance()->openLeaderboardFor(leaderboard);
}

void LrSummary::btnRetryClicked(NSObject*) {
    darkenBushes(spriteBush1_, spriteBush2_);
    // The first bush carries the timer. Its 0.7 s cover the 0.3 s fade of the nodes and the 0.5 s
    // fade of the spikes, so the reset comes after both.
    if (spriteBush1_)
        spriteBush1_->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(0.7f),
                                                    CCCallFunc::actionWithTarget(this, sel("doReset"))));
    // The fading buttons take no more touches.
    for (GameEngineNodeProtocol* node : nodes()) node->node()->runAction(CCFadeTo::actionWithDuration(0.3f, 0));
    SpikeManager::Instance()->fadeTo(0, 0.5f);
}

void LrSummary::doReset() { GameHelper::Instance()->setMustReset(true); }
