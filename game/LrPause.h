#pragma once
// The pause screen over a run: resume, or leave the run for the main menu.
#include "LrBase.h"

class LrGame;

class LrPause : public LrBase {
    NS_CLASS(LrPause, LrBase)

    bool init() override;

    void btnResumeClicked(NSObject* sender);
    void btnBackClicked(NSObject* sender);

    // The play layer; not retained (the scene owns both).
    LrGame* delegate() const { return delegate_; }
    void setDelegate(LrGame* d) { delegate_ = d; }

private:
    LrGame* delegate_ = nullptr;
};
