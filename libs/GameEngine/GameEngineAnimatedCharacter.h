#pragma once
// A cut-out character: a node showing a tree of sprites moved and turned by
// keyframes. It holds any number of named animations (bundle resources of type
// "character", each loaded once and kept), plays one at a time in a loop,
// counts the loops, and can blend ("morph") from the current pose into another
// animation. The owner calls tick once a frame; nothing is scheduled.
//
// Clock values are whole milliseconds.
#include <string>

#include "CCNode.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/Ref.h"
#include "GameEngineAnimatedCharacterAnimation.h"

class GameEngineAnimatedCharacter : public CCNode {
    NS_CLASS(GameEngineAnimatedCharacter, CCNode)

    // Autoreleased, playing the named animation; nullptr (logged) when it
    // cannot be loaded.
    static GameEngineAnimatedCharacter* characterWithFile(const std::string& name);
    bool initWithFile(const std::string& name);
    // A character with no animation yet.
    bool init() override;

    void playAnimation(const std::string& name) { playAnimation(name, 0, 0); }
    // Switches to the named animation, restarting the clock and the loop
    // count. With a morph time (seconds) the current pose blends into the new
    // animation's pose at morphTarget (seconds) and the clock then goes on
    // from there. An animation that cannot be loaded leaves the current one
    // playing, with a log line; a morph into an animation of fewer components
    // than the current one is played as a plain switch, with a log line.
    void playAnimation(const std::string& name, float morphTime, float morphTarget);
    // Advances the clock by dt seconds and poses the active animation.
    void tick(float dt);

    int animationTime() const { return animationTime_; }
    void setAnimationTime(int ms) { animationTime_ = ms; }
    int animationFinishCount() const { return animationFinishCount_; }
    void setAnimationFinishCount(int n) { animationFinishCount_ = n; }
    int morphTime() const { return morphTime_; }
    void setMorphTime(int ms) { morphTime_ = ms; }
    int morphTimeInitial() const { return morphTimeInitial_; }
    void setMorphTimeInitial(int ms) { morphTimeInitial_ = ms; }
    NSMutableDictionary* dictAnimations() const { return dictAnimations_.get(); }
    void setDictAnimations(NSMutableDictionary* dict) { dictAnimations_ = dict; }
    GameEngineAnimatedCharacterAnimation* activeAnimation() const { return activeAnimation_.get(); }
    void setActiveAnimation(GameEngineAnimatedCharacterAnimation* animation);

private:
    Ref<NSMutableDictionary> dictAnimations_;
    int animationTime_ = 0;
    Ref<GameEngineAnimatedCharacterAnimation> activeAnimation_;
    int animationFinishCount_ = 0;
    int morphTime_ = 0;
    int morphTimeInitial_ = 0;
    int morphTarget_ = 0;
};
