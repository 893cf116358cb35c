#pragma once
// Game Center's leaderboard screen. Game Center does not exist on this
// platform (there is no GKLocalPlayer class), so the screen cannot be made:
// initialisation fails and callers get nil, as on a device without Game
// Center.
#include <string>

#include "UIKit/UIViewController.h"

class GKLeaderboardViewController;

class GKLeaderboardViewControllerDelegate {
public:
    virtual ~GKLeaderboardViewControllerDelegate() = default;
    virtual void leaderboardViewControllerDidFinish(GKLeaderboardViewController* viewController) = 0;
};

class GKLeaderboardViewController : public UIViewController {
    NS_CLASS(GKLeaderboardViewController, UIViewController)

    // Autoreleased; nullptr while Game Center is absent. An empty category is
    // the default leaderboard.
    static GKLeaderboardViewController* controllerWithCategory(const std::string& category,
                                                               GKLeaderboardViewControllerDelegate* delegate);
    bool init() override;

    const std::string& category() const { return category_; }
    void setCategory(const std::string& category) { category_ = category; }
    GKLeaderboardViewControllerDelegate* leaderboardDelegate() const { return delegate_; }
    void setLeaderboardDelegate(GKLeaderboardViewControllerDelegate* d) { delegate_ = d; }

    // Whether Game Center exists here: the system offers it (GKLocalPlayer).
    static bool gameCenterPresent();

private:
    std::string category_;
    GKLeaderboardViewControllerDelegate* delegate_ = nullptr;  // not retained
};
