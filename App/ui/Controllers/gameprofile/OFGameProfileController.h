#pragma once
// The page of one game: a panel of large buttons opening its leaderboards,
// achievements, challenges, forums, fan club and who is playing it, built
// from the game's profile as the server describes it. It is the root of the
// dashboard's "This Game" tab (the local game) and is pushed for any other
// game. Offline it disables what needs the server and says so when nothing
// of the game works offline. Main thread only.
#include <string>

#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"

class NSArray;
class NSNotification;
class OFBadgeButton;
class OFButtonPanel;
class OFGameProfilePageInfo;
class OFUser;
class UIView;

class OFGameProfileController : public OFViewController {
    NS_CLASS(OFGameProfileController, OFViewController)

    // Feature bits of the panel.
    enum : unsigned {
        kFeatureLeaderboards = 1,
        kFeatureAchievements = 2,
        kFeatureChallenges = 4,
        kFeatureForums = 8,  // user-generated content is allowed on this device
    };

    bool init() override;
    ~OFGameProfileController() override;

    // --- opening a game's page -------------------------------------------------
    // Pushes the page on the open dashboard (inside a comparison with another
    // player when one is given and the stack is framed), or opens the
    // dashboard on "MyRivor" with it. An empty id means the local game.
    static void showGameProfileWithClientApplicationId(const std::string& clientApplicationId, OFUser* compareToUser);
    static void showGameProfileWithClientApplicationId(const std::string& clientApplicationId);
    static void showGameProfileWithLocalApplication();
    // Hands a screen about to be pushed the game it is about, by its class.
    static void setPushControllerData(UIViewController* controller, OFGameProfilePageInfo* info);
    // The forum rules are shown once per process; tests start over.
    static void _resetForumRulesShown();

    // --- state ------------------------------------------------------------------
    const std::string& clientApplicationId() const { return mClientApplicationId; }
    void setClientApplicationId(const std::string& id) { mClientApplicationId = id; }
    OFGameProfilePageInfo* gameProfileInfo() const { return mGameProfileInfo.get(); }
    bool wasOfflineLastRefresh() const { return mWasOfflineLastRefresh; }
    bool usingLongButtons() const { return mUsingLongButtons; }
    OFButtonPanel* buttonPanel() const { return mButtonPanel.get(); }
    UIButton* leaderboardsButton() const { return mLeaderboardsButton.get(); }
    UIButton* achievementsButton() const { return mAchievementsButton.get(); }
    UIButton* discussionsButton() const { return mDiscussionsButton.get(); }
    UIButton* whosPlayingButton() const { return mWhosPlayingButton.get(); }
    OFBadgeButton* challengesButton() const { return mChallengesButton.get(); }
    OFBadgeButton* fanClubButton() const { return mFanClubButton.get(); }
    UIButton* discussionsLongButton() const { return mDiscussionsLongButton.get(); }
    UIButton* whosPlayingLongButton() const { return mWhosPlayingLongButton.get(); }
    OFBadgeButton* fanClubLongButton() const { return mFanClubLongButton.get(); }

    // Width x height of each button for a panel of that many (points).
    static CGSize _buttonSizeForMaxButtons(int maxButtons);
    // The mask of kFeature bits for a profile (nil: none of the first three).
    static unsigned featureMask(OFGameProfilePageInfo* info);

    // --- pushing ----------------------------------------------------------------
    void pushController(UIViewController* controller);
    UIViewController* pushControllerByName(const std::string& name);

    // --- button actions -----------------------------------------------------------
    void pressedLeaderboards();
    void pressedAchievements();
    void pressedChallenges();
    void pressedDiscussions();
    void pressedFanClub();
    void pressedWhosPlaying();
    void pressedEnableVuzoVedev();

    // --- the dashboard's calls ------------------------------------------------------
    void setOwningTabBarItem(NSObject* item) override;
    void setOnlineStatus(bool online);
    void refreshView() { _refreshView(); }
    void profileUsersChanged(OFUser* user, OFUser* comparedTo);

    // Banner of the framed stack: only while the page is its stack's root.
    bool isBannerAvailableNow();
    std::string bannerCellControllerName() { return "FeaturedGame"; }
    NSObject* getBannerResource() { return nullptr; }
    void onBannerClicked() {}
    bool supportsComparison() { return false; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // --- steps ------------------------------------------------------------------------
    void _downloadGameProfileInfo();
    void _downloadedGameProfile(NSObject* reply);
    void _failedDownloadingGameProfile();
    void _refreshView();
    void _switchToOnlineMode();
    void _stayInOfflineMode();
    void _approvalDenied();
    void _switchDashboardMode();
    void _unviewedChallengeCountChanged(NSNotification* notification);
    void _unreadAnnouncementCountChanged(NSNotification* notification);

private:
    void registerForBadgeNotifications();
    void configureButton(UIButton* button, int row);
    void configureLongButton(UIButton* button);
    void placeButton(UIButton* button, int position, CGSize size);
    void setFanClubBadge(unsigned count);
    void refreshTabBadge();
    bool isLocalGame() const;

    Ref<UIButton> mLeaderboardsButton, mAchievementsButton, mDiscussionsButton, mWhosPlayingButton;
    Ref<OFBadgeButton> mChallengesButton, mFanClubButton;
    Ref<UIButton> mDiscussionsLongButton, mWhosPlayingLongButton;
    Ref<OFBadgeButton> mFanClubLongButton;
    Ref<UIView> mBackgroundView;
    Ref<OFButtonPanel> mButtonPanel;
    std::string mClientApplicationId;
    Ref<OFGameProfilePageInfo> mGameProfileInfo;
    bool mWasOfflineLastRefresh = false;
    bool mUsingLongButtons = false;
    bool mObservingBadges = false;
    unsigned mTabChallengeCount = 0, mTabAnnouncementCount = 0;
    bool mProfileAnswered = false;
    bool mOfflineAlertShown = false;
};
