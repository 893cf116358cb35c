#pragma once
// The root view controller: accepts every orientation (the director turns the
// content itself).
#include "UIKit/UIViewController.h"

class GameEngineRootViewController : public UIViewController {
    NS_CLASS(GameEngineRootViewController, UIViewController)

    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }
    void willRotateToInterfaceOrientation(int, double) override {}
};
