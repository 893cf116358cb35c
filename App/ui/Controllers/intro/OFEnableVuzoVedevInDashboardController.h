#pragma once
// Inside the dashboard, for a player who declined the network earlier: the
// game's name, a button that turns the network on (approval recorded, the
// account confirmed in the dashboard's modal, then the tabs reloaded online)
// and one to the game's leaderboards, hidden for a game without them (the
// enable button then takes the middle between the two places).
#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"

class OFEnableVuzoVedevInDashboardController : public OFViewController {
    NS_CLASS(OFEnableVuzoVedevInDashboardController, OFViewController)

    ~OFEnableVuzoVedevInDashboardController() override;

    UILabel* appNameLabel() const { return mAppNameLabel; }
    UIButton* enableVuzoVedevButton() const { return mEnableVuzoVedevButton; }
    UIButton* leaderboardsButton() const { return mLeaderboardsButton; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void clickedEnableVuzoVedev();
    void clickedLeaderboards();
    void _switchToOnlineMode();
    void _stayInOfflineMode();

private:
    Ref<UILabel> mAppNameLabel;
    Ref<UIButton> mEnableVuzoVedevButton;
    Ref<UIButton> mLeaderboardsButton;
};
