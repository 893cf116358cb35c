#pragma once
// The feed strip's animated loading state: five feature icons that fade in
// one after another and then dim and brighten in a wave (one flag, shared by
// every loading view, says which way the next wave goes), over the loading
// background, with a line of text that fades in and out every 3 s, a random
// one of the loading texts each cycle ("Loading... What's new?" while there
// are none). Leaving its window stops the icons; entering one starts again
// with the fade-in. Main thread only.
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimationDelegate.h"
#include "UIKit/UIView.h"

class UIImageView;
class UILabel;

class OFGameFeedLoadingView : public UIView, public CAAnimationDelegate {
    NS_CLASS(OFGameFeedLoadingView, UIView)

    static constexpr const char* kDefaultText = "Loading... What's new?";
    static constexpr double kTextCycleSeconds = 3.0;

    bool initWithFrame(CGRect frame) override;
    ~OFGameFeedLoadingView() override;

    NSArray* loadingTextArray() const { return loadingTextArray_; }
    void setLoadingTextArray(NSArray* texts) { loadingTextArray_ = texts; }
    const std::vector<Ref<UIImageView>>& icons() const { return icons_; }
    UILabel* textLabel() const { return textLabel_; }

    void drawRect(CGRect rect) override;
    void didMoveToWindow() override;
    void animateIn();
    void iconAnimationLoop();
    void textAnimationLoop();
    void animationDidStop(CAAnimation* animation, bool finished) override;

private:
    void stopAnimations();

    std::vector<Ref<UIImageView>> icons_;
    Ref<UILabel> textLabel_;
    Ref<NSArray> loadingTextArray_;
};
