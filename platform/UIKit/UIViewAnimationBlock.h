#pragma once
// One committed UIView animation block: the layer animations it made and the
// delegate it reports to. It is the delegate of each of its animations, so it
// lives (with the block's delegate and context) until the last one stopped.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "QuartzCore/CAAnimationDelegate.h"

class UIViewAnimationBlock : public NSObject, public CAAnimationDelegate {
    NS_CLASS(UIViewAnimationBlock, NSObject)

    std::string name;
    Ref<NSObject> context;
    Ref<NSObject> delegate;
    SEL willStartSelector = nullptr;
    SEL didStopSelector = nullptr;

    // The animations made for it; with none it reports at the next step.
    void setAnimationCount(int count);

    void animationDidStart(CAAnimation* animation) override;
    void animationDidStop(CAAnimation* animation, bool finished) override;

private:
    void reportStart();
    void reportStop();

    int count_ = 0;
    int stopped_ = 0;
    bool started_ = false;
    bool finished_ = true;
};
