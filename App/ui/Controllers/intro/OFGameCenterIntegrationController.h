#pragma once
// "GameCenterIntegration": the closing note of the intro flow where Game
// Center is used; continuing closes the flow.
#include "Foundation/Ref.h"
#include "OFViewController.h"

class UILabel;

class OFGameCenterIntegrationController : public OFViewController {
    NS_CLASS(OFGameCenterIntegrationController, OFViewController)

    ~OFGameCenterIntegrationController() override;

    UILabel* nowPlayingLabel() const { return mNowPlayingLabel; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void onContinue();

private:
    Ref<UILabel> mNowPlayingLabel;
};
