#pragma once
// Game Center's achievements screen; like the leaderboard screen it cannot
// be made on this platform (initialisation fails, callers get nil).
#include "UIKit/UIViewController.h"

class GKAchievementViewController;

class GKAchievementViewControllerDelegate {
public:
    virtual ~GKAchievementViewControllerDelegate() = default;
    virtual void achievementViewControllerDidFinish(GKAchievementViewController* viewController) = 0;
};

class GKAchievementViewController : public UIViewController {
    NS_CLASS(GKAchievementViewController, UIViewController)

    // Autoreleased; nullptr while Game Center is absent.
    static GKAchievementViewController* controllerWithDelegate(GKAchievementViewControllerDelegate* delegate);
    bool init() override;

    GKAchievementViewControllerDelegate* achievementDelegate() const { return delegate_; }
    void setAchievementDelegate(GKAchievementViewControllerDelegate* d) { delegate_ = d; }

private:
    GKAchievementViewControllerDelegate* delegate_ = nullptr;  // not retained
};
