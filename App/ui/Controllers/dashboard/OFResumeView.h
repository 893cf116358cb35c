#pragma once
// A small tab that hangs from the top of the screen and sends its action to
// its target when touched (taking the player back to the game).
#include "Foundation/NSSelector.h"
#include "Foundation/Ref.h"
#include "UIKit/UIView.h"

class OFResumeView : public UIView {
    NS_CLASS(OFResumeView, UIView)

    static constexpr float kInset = 5.0f;
    static constexpr float kLandscapeBottom = 39.0f;
    static constexpr float kPortraitBottom = 44.0f;

    // The target is not retained.
    bool initWithAction(SEL action, NSObject* target);
    ~OFResumeView() override;

    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    UIView* backgroundView() const { return mBackgroundView.get(); }

private:
    Ref<UIView> mBackgroundView;
    NSObject* mTarget = nullptr;
    SEL mAction = nullptr;
};
