#pragma once
// Counts the application's starts per installed version and asks the player,
// at most so often, to rate the game in the store. Every counter lives in the
// shared storage. The application delegate calls updateStatistics each time
// the application becomes active; the game raises the special counter during
// play and calls showRatingAlert after a run.
//
// The player's answer is saved at once: opening the review page does not make
// the application resign active on this platform, so the save at resign
// would not come.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "UIKit/UIAlertView.h"

class GameEngineStatistics : public NSObject, public UIAlertViewDelegate {
    NS_CLASS(GameEngineStatistics, NSObject)

    static GameEngineStatistics* Instance();
    bool init() override;

    // The bundle's "CFBundleVersion" ("" when the bundle has no Info.plist).
    std::string getCurrentVersion() const;
    void updateLastPlayedVersion();
    void updateStatistics();
    void incSpecialRatingCounter();
    int getGameStartCount(bool overall) const;
    // Answers whether the alert was shown.
    bool showRatingAlert();
    void alertViewClickedButtonAtIndex(UIAlertView* alertView, int buttonIndex) override;

    // The store's review page of this edition (Deployment.plist's template
    // with "APP_ID" replaced by the edition's store id).
    static std::string reviewURL();

    UIAlertView* ratingAlert() const { return ratingAlert_.get(); }
    void setRatingAlert(UIAlertView* alert) { ratingAlert_ = alert; }
    const std::string& lastPlayedVersion() const { return lastPlayedVersion_; }
    void setLastPlayedVersion(const std::string& v) { lastPlayedVersion_ = v; }

private:
    Ref<UIAlertView> ratingAlert_;
    std::string lastPlayedVersion_;
};
