#pragma once
// The engine's one front to the social client and to Game Center. Made at
// start-up, which starts the social client with the game's credentials
// (Deployment.plist: "SocialProductKey", "SocialProductSecret") and settings.
// Achievements and scores go to the social client; leaderboards and
// achievements open in Game Center when the player prefers it (the storage's
// preferred online service 1) and it is available, else in the client's
// dashboard. Game Center is absent on this platform, so the dashboard it is.
// Main thread only.
#include <string>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "GameKit/GKAchievementViewController.h"
#include "GameKit/GKLeaderboardViewController.h"
#include "OFNotificationDelegate.h"
#include "UIKit/UIViewController.h"

class GameEngineVuzovedev : public NSObject,
                            public OFNotificationDelegate,
                            public GKLeaderboardViewControllerDelegate,
                            public GKAchievementViewControllerDelegate {
    NS_CLASS(GameEngineVuzovedev, NSObject)

    static GameEngineVuzovedev* Instance();
    // Reads "OFGameCenter.plist" and starts the social client.
    bool init() override;

    // The social client's start-up settings.
    static NSDictionary* clientSettings();

    void unlockAchievement(const std::string& achievementId);
    void submitForLeaderboard(const std::string& leaderboardId, int score, const std::string& displayText);
    // YES when the player approved the social network; else shows the approval screen.
    bool approveIfNotApproved();

    void openLeaderboardFor(const std::string& leaderboardId);
    void openLeaderboard();
    void openAchievements();
    void openCommunity();
    void openGameCenterLeaderboard();
    // Opens the screen a social menu button names ("openLeaderboard", ...);
    // answers whether the name is one of them.
    bool openByName(const std::string& message);

    void gameCenterViewLeaderboardCategory(const std::string& category);
    void gameCenterViewLeaderboard();
    void gameCenterViewAchievments();
    void leaderboardViewControllerDidFinish(GKLeaderboardViewController* viewController) override;
    void achievementViewControllerDidFinish(GKAchievementViewController* viewController) override;

    // GKLocalPlayer exists and the system version is 4.1 or later.
    bool isGameCenterAvailable() const;
    // The same test on given facts (versions compare part by part, numerically).
    static bool isGameCenterAvailable(bool gameKitPresent, const std::string& systemVersion);

    // Notification delegate of the social client: only category 6 shows.
    bool isVuzoVedevNotificationAllowed(OFNotificationData* notification) override;
    void handleDisallowedNotification(OFNotificationData*) override {}
    void notificationWillShow(OFNotificationData*) override {}

    bool canReceiveCallbacksNow() const { return true; }
    void showGameFeed() {}
    void hideGameFeed() {}

    UIViewController* gameCenterViewController() const { return gameCenterViewController_.get(); }
    NSDictionary* mappings() const { return mappings_.get(); }
    NSObject* completeDelegateTarget() const { return completeDelegateTarget_; }
    void setCompleteDelegateTarget(NSObject* target) { completeDelegateTarget_ = target; }
    bool vuzovedevInitialized() const { return vuzovedevInitialized_; }

private:
    bool useGameCenter() const;
    void presentGameCenter(UIViewController* controller);
    void closeGameCenter();

    Ref<UIViewController> gameCenterViewController_;
    Ref<NSDictionary> mappings_;
    NSObject* completeDelegateTarget_ = nullptr;
    bool vuzovedevInitialized_ = false;
};
